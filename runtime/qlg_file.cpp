/*
 * Writes and reads log files made of a scrambled fixed-size header followed by length-prefixed,
 * scrambled records. To write, SetUp fixes the file name and Open(nullptr) opens or repairs that
 * file; printed records then gather in pending_ until the batch is due, and the header is
 * rewritten less often than records are stored. To read, Open takes a path and ReadNext walks the
 * records. Because the header may lag behind the records, both ways of opening take in records
 * found after the offset it states. Public methods of the log take mutex_, and those ending in
 * Locked expect it to be held.
 */
#include "runtime/qlg_file.h"

#include <cstdarg>
#include <cstring>
#include <utility>

#include "runtime/byte_order.h"
#include "runtime/platform/clock.h"
#include "runtime/text_utils.h"

const char kQlgDefaultKeyText[] = "qzlmtwrkx";

namespace {

constexpr char kMaker[] = "Quazmere";
constexpr char kFileText[] = "Log file";

struct KindName {
  uint16_t kind;
  const char* name;
};
// Every file defines these kinds, in this order; only kind 0 is written.
const KindName kKinds[] = {
    {0, "日志系统日志"},
    {15, "XPACK包日志"},
    {11, "日志系统数据日志"},
};
constexpr uint16_t kKindText = 0;
// Records of this kind are counted in packet_count as well as in record_count.
constexpr uint16_t kKindPacket = 15;

}  // namespace

// ------------------------------------------------------------------ header

void QlgHeader::Encode(uint8_t out[kQlgHeaderSize]) const {
  // Clearing first gives any bytes that no field covers a fixed value. Numbers are stored low byte
  // first whatever the machine's own order.
  std::memset(out, 0, kQlgHeaderSize);
  PutLE16(out + 0, version);
  PutLE16(out + 2, kind_count);
  std::memcpy(out + 4, maker, 12);
  std::memcpy(out + 16, file_text, 12);
  std::memcpy(out + kQlgKeyField, key, 12);
  PutLE32(out + 40, data_start);
  PutLE32(out + 44, write_offset);
  PutLE32(out + 48, end_offset);
  PutLE32(out + 52, record_count);
  PutLE32(out + 56, packet_count);
  std::memcpy(out + 60, kinds, sizeof(kinds));
}

void QlgHeader::Decode(const uint8_t in[kQlgHeaderSize]) {
  version = GetLE16(in + 0);
  kind_count = GetLE16(in + 2);
  std::memcpy(maker, in + 4, 12);
  std::memcpy(file_text, in + 16, 12);
  std::memcpy(key, in + kQlgKeyField, 12);
  data_start = GetLE32(in + 40);
  write_offset = GetLE32(in + 44);
  end_offset = GetLE32(in + 48);
  record_count = GetLE32(in + 52);
  packet_count = GetLE32(in + 56);
  std::memcpy(kinds, in + 60, sizeof(kinds));
}

// Also serves as the test for the right key text, since a header unscrambled with another one is
// not expected to show these two texts. The comparisons take in the terminating zero, so a longer
// text that merely begins the same way fails. The offset checks keep later code from taking header
// bytes for records.
bool QlgHeader::IsValid() const {
  return end_offset >= write_offset && write_offset >= kQlgHeaderSize && data_start == kQlgHeaderSize &&
         version == kQlgVersion && std::memcmp(maker, kMaker, sizeof(kMaker)) == 0 &&
         std::memcmp(file_text, kFileText, sizeof(kFileText)) == 0;
}

// XOR is its own inverse, so the same call scrambles and unscrambles. The text ends at its first
// zero byte or at text_limit, whichever comes first; a null or empty text leaves the data as it
// is.
void QlgXor(uint8_t* data, size_t length, const char* text, size_t text_limit) {
  const size_t n = text != nullptr ? strnlen(text, text_limit) : 0;
  if (n == 0) return;
  // Every log record is scrambled: eight bytes at a time against the text
  // repeated, whose place in the repetition advances by eight modulo its
  // length with each word.
  constexpr size_t kWord = sizeof(uint64_t);
  size_t i = 0;
  if (n <= 64 && length >= kWord) {
    // The extra eight bytes let a whole word be read from any start below n without wrapping. With
    // n = 11 the starts run 0, 8, 5, 2, as 16 and 13 each lose 11.
    uint8_t repeated[64 + kWord];
    for (size_t k = 0; k < n + kWord; ++k) repeated[k] = static_cast<uint8_t>(text[k % n]);
    size_t at = 0;  // where data[i] falls in the repetition
    for (; i + kWord <= length; i += kWord) {
      uint64_t word, mask;
      std::memcpy(&word, data + i, kWord);
      std::memcpy(&mask, repeated + at, kWord);
      word ^= mask;
      std::memcpy(data + i, &word, kWord);
      at += kWord;
      while (at >= n) at -= n;
    }
  }
  // Finishes the tail, or does all the work when the word loop was skipped. After 24 bytes with n
  // = 11 it goes on at text[2].
  for (size_t j = i % n; i < length; ++i) {
    data[i] ^= static_cast<uint8_t>(text[j]);
    if (++j == n) j = 0;
  }
}

// The header is scrambled with the file's own key, and the key field with key_text. The key is
// copied out first because the first pass also runs over its field; putting the plain key back
// before the second pass leaves that field scrambled by key_text alone, which is what lets a
// reader recover the key before anything else.
void QlgScrambleHeader(uint8_t bytes[kQlgHeaderSize], const std::string& key_text) {
  char key[12];
  std::memcpy(key, bytes + kQlgKeyField, sizeof(key));
  QlgXor(bytes, kQlgHeaderSize, key, sizeof(key));
  std::memcpy(bytes + kQlgKeyField, key, sizeof(key));
  QlgXor(bytes + kQlgKeyField, sizeof(key), key_text.c_str(), key_text.size());
}

// Goes the other way round: the key is recovered from its field with key_text, then opens the
// rest. The pass over the whole header garbles the key field, so the plain key is written there
// last.
void QlgUnscrambleHeader(uint8_t bytes[kQlgHeaderSize], const std::string& key_text) {
  char key[12];
  std::memcpy(key, bytes + kQlgKeyField, sizeof(key));
  QlgXor(reinterpret_cast<uint8_t*>(key), sizeof(key), key_text.c_str(), key_text.size());
  QlgXor(bytes, kQlgHeaderSize, key, sizeof(key));
  std::memcpy(bytes + kQlgKeyField, key, sizeof(key));
}

// ------------------------------------------------------------------ CQZLog

CQZLog::CQZLog(QlgOptions options) : options_(std::move(options)), random_(std::random_device{}()) {
  CPMUTEX hold(mutex_);
  // A batch grows past neither batch_bytes nor, when it holds a single record, kQlgMaxRecord, so
  // this reservation spares later reallocations.
  if (options_.batch_bytes > 0) pending_.reserve(options_.batch_bytes + kQlgMaxRecord);
  SetUpFreshLocked();
}

CQZLog::~CQZLog() { Close(); }

// Used for stamps, file dates and the header interval. The age of a batch is measured with
// MonotonicMs instead, so a time_source does not influence it.
TimeSnapshot CQZLog::Now() const { return options_.time_source ? options_.time_source() : TimeNow(); }

// Brings the object back to the closed state with a new header and a new random key. The
// directory, prefix and extension stay, but path_ is emptied, so writing again needs another SetUp
// first.
void CQZLog::SetUpFreshLocked() {
  header_ = QlgHeader();
  header_.kind_count = static_cast<uint16_t>(sizeof(kKinds) / sizeof(kKinds[0]));
  SafeStrNCopy(header_.maker, kMaker, sizeof(header_.maker));
  SafeStrNCopy(header_.file_text, kFileText, sizeof(header_.file_text));
  // Key characters lie between 32 and 121. None is zero, which matters because QlgXor stops the
  // key at its first zero byte.
  for (size_t i = 0; i < kQlgKeyLength; ++i) header_.key[i] = static_cast<char>(random_() % 90 + 32);
  header_.key[kQlgKeyLength] = '\0';
  for (size_t i = 0; i < header_.kind_count; ++i) {
    uint8_t* entry = header_.kinds + i * kQlgKindEntrySize;
    PutLE16(entry, kKinds[i].kind);
    SafeStrCopy(reinterpret_cast<char*>(entry + 2), kKinds[i].name, 20);
    entry[23] = 1;  // enabled
  }
  mode_ = kClosed;
  path_.clear();
  sequence_ = 0;
  date_ = 0;
  read_offset_ = kQlgHeaderSize;
}

bool CQZLog::SetUp(const char* directory, const char* prefix, const char* extension) {
  CPMUTEX hold(mutex_);
  std::string dir = directory != nullptr ? directory : "";
  if (dir.empty()) dir = ".";
  if (!qz::platform::FilesEndsInSeparator(dir)) dir += qz::platform::kFilesSeparator;
  directory_ = dir;
  prefix_ = prefix != nullptr ? prefix : "";
  extension_ = extension != nullptr ? extension : "";
  sequence_ = 0;
  // No real date is 0, so ComputeNameLocked is sure to take today's date.
  date_ = 0;
  ComputeNameLocked();
  return qz::platform::FilesMakeDirectories(directory_);
}

// Builds directory, prefix, date, underscore, sequence and extension into path_. A new date starts
// the sequence at 0 again, even if the caller has just raised it.
void CQZLog::ComputeNameLocked() {
  const int date = LocalDateNumber(Now().wall_seconds);
  if (date != date_) {
    date_ = date;
    sequence_ = 0;
  }
  char name[512];
  SafeFormat(name, sizeof(name), "%s%s%d_%d%s", directory_.c_str(), prefix_.c_str(), date_, sequence_,
             extension_.c_str());
  path_ = name;
}

// With a path, opens that file for reading; with null, opens the file named by SetUp for writing
// and adds an opening record. Whatever was open is closed first, with its batch and header stored
// if it was being written. A file that is too short or whose header is not valid is refused and
// closed.
bool CQZLog::Open(const char* path) {
  CPMUTEX hold(mutex_);
  CloseFileLocked();
  if (path != nullptr) {
    mode_ = kClosed;
    uint8_t bytes[kQlgHeaderSize];
    if (!file_.Open(path, qz::platform::FilesHandle::Mode::kRead) ||
        file_.ReadAt(bytes, sizeof(bytes), 0) != static_cast<int64_t>(sizeof(bytes))) {
      file_.Close();
      return false;
    }
    QlgUnscrambleHeader(bytes, options_.key_text);
    QlgHeader h;
    h.Decode(bytes);
    if (!h.IsValid()) {
      file_.Close();
      return false;
    }
    header_ = h;
    const int64_t size = file_.Size();
    if (size > 0 && static_cast<uint64_t>(size) > h.write_offset) {
      TakeInRecordsLocked(h.write_offset, static_cast<uint64_t>(size));  // written after the header's last rewrite
    }
    path_ = path;
    read_offset_ = h.data_start;
    mode_ = kReading;
    return true;
  }
  if (path_.empty() || !OpenForWritingLocked()) return false;
  static const char kOpened[] = "QLG is opened...";
  WriteRecordLocked(reinterpret_cast<const uint8_t*>(kOpened), sizeof(kOpened) - 1, kKindText);
  FlushLocked();
  return true;
}

// Opens path_ for appending, creating it with the current header if it does not exist. The header
// is then read back from the file in either case, so an existing file goes on with its own key and
// counts. On failure the file is closed and mode_ is kClosed.
bool CQZLog::OpenForWritingLocked() {
  CloseFileLocked();
  qz::platform::FilesEntry entry;
  // Files already at the roll size are passed over by raising the sequence until a name is free or
  // its file still has room.
  while (qz::platform::FilesStat(path_, &entry) && entry.size >= options_.roll_size) {
    ++sequence_;
    char name[512];
    SafeFormat(name, sizeof(name), "%s%s%d_%d%s", directory_.c_str(), prefix_.c_str(), date_, sequence_,
               extension_.c_str());
    path_ = name;
  }
  uint8_t bytes[kQlgHeaderSize];
  if (!qz::platform::FilesExists(path_)) {
    header_.Encode(bytes);
    QlgScrambleHeader(bytes, options_.key_text);
    qz::platform::FilesHandle created;
    if (!created.Open(path_, qz::platform::FilesHandle::Mode::kCreateEmpty) ||
        !created.WriteAt(bytes, sizeof(bytes), 0)) {
      mode_ = kClosed;
      return false;
    }
  }
  QlgHeader h;
  bool ok = file_.Open(path_, qz::platform::FilesHandle::Mode::kReadWrite) &&
            file_.ReadAt(bytes, sizeof(bytes), 0) == static_cast<int64_t>(sizeof(bytes));
  if (ok) {
    QlgUnscrambleHeader(bytes, options_.key_text);
    h.Decode(bytes);
    ok = h.IsValid();
  }
  if (!ok) {
    file_.Close();
    mode_ = kClosed;
    return false;
  }
  header_ = h;
  const int64_t size = file_.Size();
  if (size >= 0 && static_cast<uint64_t>(size) != h.write_offset) {
    // The header and the records disagree: the header was stored but its
    // last records were not (it claims more), or records followed its last
    // rewrite (it claims less). Continue after the last whole record, and
    // cut off a torn one so that nothing unreadable stays behind the records.
    const bool claimsMore = static_cast<uint64_t>(size) < h.write_offset;
    if (claimsMore) {
      // The scan starts over at the data start and counts each whole record, so the old counts
      // must go first. When the header claims less, they stay and only the later records are
      // added.
      header_.record_count = 0;
      header_.packet_count = 0;
    }
    TakeInRecordsLocked(claimsMore ? h.data_start : h.write_offset, static_cast<uint64_t>(size));
    // Without the cut, a shorter record written over the torn one would leave some of its bytes
    // behind.
    if (header_.write_offset < static_cast<uint64_t>(size) && !file_.Truncate(header_.write_offset)) {
      file_.Close();
      mode_ = kClosed;
      return false;
    }
  }
  mode_ = kWriting;
  return true;
}

namespace {
// A stamp as the writer makes it: "dddddddd dd:dd:dd" and its terminator.
bool IsStamp(const uint8_t* p) {
  static const char kShape[] = "99999999 99:99:99";
  static_assert(sizeof(kShape) == kQlgStampSize, "stamp shape");
  for (size_t i = 0; i < kQlgStampSize - 1; ++i) {
    const bool digit = p[i] >= '0' && p[i] <= '9';
    if (kShape[i] == '9' ? !digit : p[i] != static_cast<uint8_t>(kShape[i])) return false;
  }
  return p[kQlgStampSize - 1] == '\0';
}
}  // namespace

// Looks at the fixed part only: length, kind and stamp. kWhole means the record fits within size,
// kTorn that it is cut short or could not be read, and kNone that the bytes are not a record's
// beginning. follow and kind are set only once the fixed part has been read.
CQZLog::RecordAt CQZLog::RecordAtLocked(uint64_t offset, uint64_t size, uint32_t* follow, uint16_t* kind) {
  uint8_t fixed[kQlgRecordFixed];
  if (offset + sizeof(fixed) > size) return RecordAt::kTorn;
  if (file_.ReadAt(fixed, sizeof(fixed), offset) != static_cast<int64_t>(sizeof(fixed))) return RecordAt::kTorn;
  *follow = GetLE16(fixed);
  // The length is stored plain and the key starts afresh at byte 2 of each record, so this prefix
  // can be unscrambled without the payload.
  QlgXor(fixed + 2, sizeof(fixed) - 2, header_.key, sizeof(header_.key));
  *kind = GetLE16(fixed + 2);
  // A length or a stamp no writer makes: no record starts here.
  if (*follow < kQlgRecordFixed - 2 || 2 + *follow > kQlgMaxRecord || !IsStamp(fixed + 4)) return RecordAt::kNone;
  return offset + 2 + *follow <= size ? RecordAt::kWhole : RecordAt::kTorn;
}

// Walks whole records from the given offset, adds them to the counts and sets the write and end
// offsets behind the last one. It stops at the first record that is torn or not recognised. Only
// header_ changes here; the file itself is not touched.
void CQZLog::TakeInRecordsLocked(uint32_t from, uint64_t size) {
  uint64_t offset = from;
  uint32_t follow = 0;
  uint16_t kind = 0;
  if (from != header_.data_start && RecordAtLocked(from, size, &follow, &kind) == RecordAt::kNone) {
    // No record starts where the header says the records end: its write
    // offset points into one. The records' end is found from the data start
    // instead, so that nothing the file holds is cut off or overwritten.
    offset = header_.data_start;
    header_.record_count = 0;
    header_.packet_count = 0;
  }
  while (RecordAtLocked(offset, size, &follow, &kind) == RecordAt::kWhole) {
    if (kind == kKindPacket) ++header_.packet_count;
    ++header_.record_count;
    offset += 2 + follow;
  }
  header_.write_offset = static_cast<uint32_t>(offset);
  header_.end_offset = header_.write_offset;
}

// Must run while mode_ is still kWriting and header_ still describes the open file; otherwise the
// waiting batch and the final header are not stored.
void CQZLog::CloseFileLocked() {
  if (file_.IsOpen() && mode_ == kWriting) FlushLocked();
  file_.Close();
}

// Records go out before the header that counts them. Should the process stop between the two
// writes, the header claims too little, and the next open takes in the rest.
bool CQZLog::FlushLocked() {
  if (!file_.IsOpen() || mode_ != kWriting) return false;
  WritePendingLocked();  // on failure the header goes back to what the file holds
  uint8_t bytes[kQlgHeaderSize];
  header_.Encode(bytes);
  QlgScrambleHeader(bytes, options_.key_text);
  // Set whether or not the write succeeds, so after a failure PrintText and FlushIfDue wait a full
  // interval before they try the header again.
  header_tick_ms_ = Now().tick_ms;
  return file_.WriteAt(bytes, sizeof(bytes), 0);
}

// Stores the batch at disk_offset_, where the file's records ended when the batch began. If that
// fails, the batch is dropped and the header fields return to their values from that moment, so
// the next record takes the same place and leaves no gap.
bool CQZLog::WritePendingLocked() {
  if (pending_.empty()) return true;
  const bool ok = file_.WriteAt(pending_.data(), pending_.size(), disk_offset_);
  if (!ok) {
    header_.write_offset = disk_offset_;
    header_.end_offset = disk_end_offset_;
    header_.record_count = disk_record_count_;
    header_.packet_count = disk_packet_count_;
  }
  pending_.clear();
  pending_since_ms_.store(0, std::memory_order_release);
  return ok;
}

// Meant to be called repeatedly, as it stores a batch that has waited long enough although no new
// record arrives. The first test runs without the mutex, so a call with nothing due costs little.
// The batch may be written by another thread before the lock is taken; WritePendingLocked then
// finds it empty and does nothing.
void CQZLog::FlushIfDue() {
  const uint64_t since = pending_since_ms_.load(std::memory_order_acquire);
  if (since == 0 || qz::platform::MonotonicMs() + 1 - since < options_.batch_age_ms) return;
  CPMUTEX hold(mutex_);
  if (mode_ != kWriting || !file_.IsOpen()) return;
  if (Now().tick_ms - header_tick_ms_ >= options_.header_interval_ms) {
    FlushLocked();
  } else {
    WritePendingLocked();
  }
}

bool CQZLog::Flush() {
  CPMUTEX hold(mutex_);
  return FlushLocked();
}

// Keeps the result for the last second asked for, so records within the same second share one
// conversion. The reference is overwritten by the next call with a different second.
const LocalTimeParts& CQZLog::LocalPartsLocked(int64_t wall_seconds) {
  if (wall_seconds != local_second_) {
    local_parts_ = LocalTimeOf(wall_seconds);
    local_second_ = wall_seconds;
  }
  return local_parts_;
}

// Moves to a new file when the current one has reached roll_size or the local date has changed.
// write_offset already includes records still waiting in the batch. If both happen at once, the
// new date wins and the sequence returns to 0.
void CQZLog::RollOverIfDueLocked(const TimeSnapshot& now) {
  const bool full = header_.write_offset >= options_.roll_size;
  const LocalTimeParts& t = LocalPartsLocked(now.wall_seconds);
  if (!full && t.year * 10000 + t.month * 100 + t.day == date_) return;  // the name stays
  if (full) ++sequence_;
  const std::string before = path_;
  ComputeNameLocked();
  if (path_ == before) return;
  // Closing comes before the resets below, since it stores the old file's header with its final
  // offsets and counts. The key is kept, so a file newly created here shares it.
  CloseFileLocked();
  header_.data_start = kQlgHeaderSize;
  header_.write_offset = kQlgHeaderSize;
  header_.end_offset = kQlgHeaderSize;
  header_.record_count = 0;
  header_.packet_count = 0;
  OpenForWritingLocked();
}

namespace {
// Writes the `digits` low decimal digits of value.
void PutDigits(char* out, uint64_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}
}  // namespace

bool CQZLog::WriteRecordLocked(const uint8_t* payload, size_t length, uint16_t kind) {
  return WriteRecordLocked(payload, length, kind, Now(), When::kNow);
}

// Appends one record to the batch and advances header_ as if it were already on disk;
// WritePendingLocked undoes that on failure. Null, empty and overlong payloads are refused before
// anything changes. The result is false also when the batch was written at once and that failed,
// in which case this record is lost along with the others in it.
bool CQZLog::WriteRecordLocked(const uint8_t* payload, size_t length, uint16_t kind, const TimeSnapshot& now,
                               When when) {
  if (payload == nullptr || length < 1 || length > kQlgMaxPayload || !file_.IsOpen()) return false;
  const size_t size = kQlgRecordFixed + length;
  const size_t limit = options_.batch_bytes;
  // A failed write of the batch drops it; this record still goes on.
  if (!pending_.empty() && pending_.size() + size > limit) WritePendingLocked();
  // The first record of a batch saves the state of the file on disk, which is what a failed write
  // goes back to.
  if (pending_.empty()) {
    disk_offset_ = header_.write_offset;
    disk_end_offset_ = header_.end_offset;
    disk_record_count_ = header_.record_count;
    disk_packet_count_ = header_.packet_count;
  }
  const size_t at = pending_.size();
  pending_.resize(at + size);
  uint8_t* record = pending_.data() + at;
  // Counts what follows the length field: 2 bytes of kind, 18 of stamp and the payload. A payload
  // of 14 bytes gives 34, and the record takes 36 bytes.
  PutLE16(record, static_cast<uint16_t>(length + 20));
  PutLE16(record + 2, kind);
  // The stamp "%08d %02d:%02d:%02d": tick count modulo 10^8, local time of day.
  const LocalTimeParts& t = LocalPartsLocked(now.wall_seconds);
  char* stamp = reinterpret_cast<char*>(record + 4);
  // A tick count of 123456789 is stamped 23456789, and 42 becomes 00000042.
  PutDigits(stamp, now.tick_ms % 100000000u, 8);
  stamp[8] = ' ';
  PutDigits(stamp + 9, static_cast<uint64_t>(t.hour % 100), 2);
  stamp[11] = ':';
  PutDigits(stamp + 12, static_cast<uint64_t>(t.minute % 100), 2);
  stamp[14] = ':';
  PutDigits(stamp + 15, static_cast<uint64_t>(t.second % 100), 2);
  stamp[17] = '\0';
  static_assert(kQlgStampSize == 18, "stamp layout");
  std::memcpy(record + kQlgRecordFixed, payload, length);
  // Runs after the payload is in place and starts behind the length, which readers need before
  // they can unscramble the rest.
  QlgXor(record + 2, size - 2, header_.key, sizeof(header_.key));
  record_tick_ms_ = now.tick_ms;
  ++header_.record_count;
  if (kind == kKindPacket) ++header_.packet_count;
  header_.write_offset += static_cast<uint32_t>(size);
  header_.end_offset = header_.write_offset;
  // Adding 1 keeps the time from being 0, the value that tells FlushIfDue nothing is waiting.
  const uint64_t nowMs = qz::platform::MonotonicMs() + 1;
  if (at == 0) pending_since_ms_.store(nowMs, std::memory_order_release);
  // With batch_bytes at 0 the size test holds for any record, so nothing is held back.
  if (when == When::kNow || pending_.size() >= limit ||
      nowMs - pending_since_ms_.load(std::memory_order_relaxed) >= options_.batch_age_ms) {
    return WritePendingLocked();
  }
  return true;
}

// While a file is open for reading this writes nothing and still returns true. The roll-over comes
// before the record, so a record is not split between files; if the new file cannot be opened,
// mode_ is no longer kWriting and the text is refused. One snapshot of the time serves both the
// date check and the stamp.
bool CQZLog::PrintText(const char* text, When when) {
  CPMUTEX hold(mutex_);
  if (mode_ == kReading) return true;
  if (mode_ != kWriting || !file_.IsOpen()) return false;
  const TimeSnapshot now = Now();
  RollOverIfDueLocked(now);
  if (mode_ != kWriting) return false;
  if (!WriteRecordLocked(reinterpret_cast<const uint8_t*>(text), text != nullptr ? std::strlen(text) : 0,
                         kKindText, now, when)) {
    return false;
  }
  // Between these rewrites the header on disk lags behind the records, which the next open makes
  // up for.
  if (record_tick_ms_ - header_tick_ms_ >= options_.header_interval_ms) FlushLocked();
  return true;
}

// Formatting happens in a local buffer before PrintText takes the mutex, so threads do not hold
// each other up while they format.
bool CQZLog::Print(const char* format, ...) {
  if (format == nullptr) return false;
  char buffer[kQlgMaxRecord];  // printed over, so not cleared first
  va_list args;
  va_start(args, format);
  SafeVFormat(buffer, sizeof(buffer), format, args);
  va_end(args);
  return PrintText(buffer);
}

// The closing record must be added while the file is still being written; CloseFileLocked then
// stores it with the final header. A second call finds mode_ at kClosed and merely sets up a fresh
// header again, so the destructor may follow an explicit Close.
void CQZLog::Close() {
  CPMUTEX hold(mutex_);
  if (mode_ == kWriting && file_.IsOpen()) {
    static const char kClosedText[] = "QLG is closed!";
    WriteRecordLocked(reinterpret_cast<const uint8_t*>(kClosedText), sizeof(kClosedText) - 1, kKindText);
  }
  CloseFileLocked();
  SetUpFreshLocked();
}

// Returns the record at read_offset_ and moves past it. After kDamaged the caller may go on: the
// offset has moved either to the next record or, where that cannot be found, to the end, so
// repeated calls are bound to reach kEnd. A null out also gives kEnd.
CQZLog::ReadResult CQZLog::ReadNext(QlgRecord* out) {
  CPMUTEX hold(mutex_);
  if (mode_ != kReading || out == nullptr || read_offset_ >= header_.write_offset) return ReadResult::kEnd;
  *out = QlgRecord();
  const uint64_t end = header_.write_offset;
  uint8_t record[kQlgMaxRecord];
  if (read_offset_ + 2 > end || file_.ReadAt(record, 2, read_offset_) != 2) {
    read_offset_ = end;
    return ReadResult::kDamaged;
  }
  const size_t follow = GetLE16(record);
  const uint64_t next = read_offset_ + 2 + follow;
  if (next > end) {  // runs past the data: nothing after it can be found
    read_offset_ = end;
    return ReadResult::kDamaged;
  }
  if (follow < kQlgRecordFixed - 2 || 2 + follow > kQlgMaxRecord) {
    // No writer makes such a record, but its length still leads to the next.
    read_offset_ = next;
    return ReadResult::kDamaged;
  }
  if (file_.ReadAt(record + 2, follow, read_offset_ + 2) != static_cast<int64_t>(follow)) {
    read_offset_ = end;
    return ReadResult::kDamaged;
  }
  QlgXor(record + 2, follow, header_.key, sizeof(header_.key));
  out->kind = GetLE16(record + 2);
  out->stamp.assign(reinterpret_cast<const char*>(record + 4), strnlen(reinterpret_cast<const char*>(record + 4), kQlgStampSize));
  // The payload is what remains after the 22 fixed bytes: a length field of 34 leaves 14.
  out->payload.assign(reinterpret_cast<const char*>(record + kQlgRecordFixed), follow + 2 - kQlgRecordFixed);
  read_offset_ = next;
  return ReadResult::kRecord;
}

int CQZLog::mode() const {
  CPMUTEX hold(mutex_);
  return mode_;
}

std::string CQZLog::path() const {
  CPMUTEX hold(mutex_);
  return path_;
}

QlgHeader CQZLog::header() const {
  CPMUTEX hold(mutex_);
  return header_;
}
