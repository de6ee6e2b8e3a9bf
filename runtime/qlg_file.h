// CQZLog: the binary log file (".qlg").
//
// File layout (integers little-endian):
//
//   offset 0    header, 560 bytes (QlgHeader below), scrambled
//   offset 560  records, one after another up to the header's write offset
//
//   record:  +0  u16   L = payload length + 20 (bytes after this field), plain
//            +2  u16   kind (0: text line)                  | XORed
//            +4  18    stamp "%08d %02d:%02d:%02d" + NUL    | with the
//            +22 L-20  payload (text without terminator)    | file's key
//
// The header is XORed as a whole with the file's 11-character key, except
// its key field, which holds the key XORed with a fixed key text instead.
// The key text is a setting (QlgOptions::key_text); writer and reader must
// use the same one.
//
// Records may be written at once or gathered in memory and written in
// batches (PrintText's `when`): a batch goes to the file when the next
// record would not fit (QlgOptions::batch_bytes), when its oldest record is
// QlgOptions::batch_age_ms old (looked at with every record and by
// FlushIfDue), with every record written at once, and before every header
// rewrite; the header never counts a record that is not in the file.
//
// The header's offsets and counters are rewritten at open, flush, roll-over
// and close, and after a record once QlgOptions::header_interval_ms has
// passed since the last rewrite, not after every record. A file whose
// writer stopped between two rewrites (a crash) therefore holds whole
// records beyond the header's write offset: the reader takes them in, and a
// writer continuing the file counts them and goes on after the last whole
// one (a torn record at the end is cut off), as it does when the header
// claims more than the file holds. A header whose write offset points into a
// record is caught the same way (no record starts there): the records are
// then counted from the data start.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "runtime/locks.h"
#include "runtime/platform/cformat.h"
#include "runtime/platform/files.h"
#include "runtime/platform/thread_annotations.h"
#include "runtime/time_utils.h"

constexpr size_t kQlgHeaderSize = 560;
constexpr uint16_t kQlgVersion = 100;
constexpr size_t kQlgKeyField = 28;    // offset of the 12-byte key field
constexpr size_t kQlgKeyLength = 11;   // characters of the per-file key
constexpr size_t kQlgStampSize = 18;   // stamp with its terminator
constexpr size_t kQlgRecordFixed = 22; // length, kind and stamp
constexpr size_t kQlgMaxRecord = 10240;
constexpr size_t kQlgMaxPayload = kQlgMaxRecord - kQlgRecordFixed;  // 10,218
constexpr size_t kQlgKindEntries = 20;
constexpr size_t kQlgKindEntrySize = 25;
static_assert(60 + kQlgKindEntries * kQlgKindEntrySize == kQlgHeaderSize, "header layout");

// The fixed text that scrambles the stored key, used unless a setting names
// another.
extern const char kQlgDefaultKeyText[];

struct QlgOptions {
  std::string key_text = kQlgDefaultKeyText;
  // A file that reaches this many bytes is continued in the next sequence.
  uint64_t roll_size = 2000000000u;
  // Names and stamps take their time from here (the real clock when empty).
  TimeSource time_source;
  // After a record the header is rewritten when this many milliseconds of
  // the tick count have passed since its last rewrite (0: after every record).
  uint64_t header_interval_ms = 1000;
  // Largest batch of records held in memory (0: every record is written at
  // once), and the age of its oldest record at which a batch is written.
  size_t batch_bytes = 64 * 1024;
  uint64_t batch_age_ms = 5;
};

// The header in plain form.
struct QlgHeader {
  uint16_t version = kQlgVersion;
  uint16_t kind_count = 0;
  char maker[12] = {};
  char file_text[12] = {};
  char key[12] = {};
  uint32_t data_start = kQlgHeaderSize;
  uint32_t write_offset = kQlgHeaderSize;
  uint32_t end_offset = kQlgHeaderSize;
  uint32_t record_count = 0;
  uint32_t packet_count = 0;  // kind-15 records
  uint8_t kinds[kQlgKindEntries * kQlgKindEntrySize] = {};

  void Encode(uint8_t out[kQlgHeaderSize]) const;
  void Decode(const uint8_t in[kQlgHeaderSize]);
  // The checks a file must pass before it is read or continued.
  bool IsValid() const;
};

// XOR of data with text (byte i with text[i % strlen(text)], the text's
// length counted within text_limit bytes); an empty text changes nothing.
void QlgXor(uint8_t* data, size_t length, const char* text, size_t text_limit);
// Scrambles a plain 560-byte header in place, and back.
void QlgScrambleHeader(uint8_t bytes[kQlgHeaderSize], const std::string& key_text);
void QlgUnscrambleHeader(uint8_t bytes[kQlgHeaderSize], const std::string& key_text);

struct QlgRecord {
  uint16_t kind = 0;
  std::string stamp;
  std::string payload;
};

class CQZLog {
 public:
  enum Mode { kClosed = 0, kWriting = 1, kReading = 2 };
  // When a record goes to the file.
  enum class When { kNow, kBatched };
  enum class ReadResult { kRecord, kEnd, kDamaged };

  explicit CQZLog(QlgOptions options = QlgOptions());
  virtual ~CQZLog();
  CQZLog(const CQZLog&) = delete;
  CQZLog& operator=(const CQZLog&) = delete;

  // Normalises directory (empty: "./"; a separator appended), creates it
  // and computes the file name of today with sequence 0.
  bool SetUp(const char* directory, const char* prefix, const char* extension);

  // With no path: opens the computed name for writing (continuing an
  // existing file of that name) and writes "QLG is opened...". With a path:
  // opens that file for reading.
  bool Open(const char* path = nullptr);

  // One kind-0 record holding text exactly as given (never taken as a
  // format). kNow: in the file when the call returns (with every batched
  // record before it). False when no file is open or the record cannot be
  // written (a batched record's write failing later is not reported); true
  // without writing in read mode.
  bool PrintText(const char* text, When when = When::kNow);
  // printf-style: the text printed into 10,240 bytes, then PrintText.
  bool Print(const char* format, ...) QZ_PRINTF_LIKE(2, 3);

  // Writes the batched records and rewrites the header.
  bool Flush();
  // Writes the batched records when the oldest is batch_age_ms old. Cheap
  // when there are none: meant to be called often, from any thread.
  void FlushIfDue();
  // Writes "QLG is closed!" and the header, closes the file and sets the
  // object up afresh (new key, no name).
  void Close();

  // Read mode: the next record. kEnd at the write offset (the header's, or
  // past it the end of the last whole record in the file), and when not
  // reading. kDamaged (out cleared) for a record that cannot be one: a
  // length shorter than its fixed part or longer than kQlgMaxRecord is
  // skipped and reading goes on after it; a record that runs past the data
  // or cannot be read ends the reading (the next call gives kEnd).
  ReadResult ReadNext(QlgRecord* out);

  int mode() const;
  std::string path() const;
  QlgHeader header() const;

 private:
  void SetUpFreshLocked() QZ_REQUIRES(mutex_);
  void ComputeNameLocked() QZ_REQUIRES(mutex_);
  bool OpenForWritingLocked() QZ_REQUIRES(mutex_);
  void CloseFileLocked() QZ_REQUIRES(mutex_);
  bool FlushLocked() QZ_REQUIRES(mutex_);
  // Writes the batch; on failure it is dropped and the header's offsets and
  // counters go back to what the file holds.
  bool WritePendingLocked() QZ_REQUIRES(mutex_);
  void RollOverIfDueLocked(const TimeSnapshot& now) QZ_REQUIRES(mutex_);
  bool WriteRecordLocked(const uint8_t* payload, size_t length, uint16_t kind) QZ_REQUIRES(mutex_);
  bool WriteRecordLocked(const uint8_t* payload, size_t length, uint16_t kind, const TimeSnapshot& now,
                         When when) QZ_REQUIRES(mutex_);
  // The local time of wall_seconds, worked out once per second.
  const LocalTimeParts& LocalPartsLocked(int64_t wall_seconds) QZ_REQUIRES(mutex_);
  // Moves the write offset (and the counters) over the whole records that
  // the file holds from `from` on; `from` is the data start (counters from
  // zero) or the header's write offset (counters continued). A header's
  // write offset at which no record starts is not trusted: the records are
  // then counted from the data start.
  void TakeInRecordsLocked(uint32_t from, uint64_t size) QZ_REQUIRES(mutex_);
  // What starts at offset of a file of size bytes: a whole record as a
  // writer makes it (its length within bounds, its stamp well formed); one
  // cut off by the end of the file (a torn tail); or none at all.
  enum class RecordAt { kWhole, kTorn, kNone };
  RecordAt RecordAtLocked(uint64_t offset, uint64_t size, uint32_t* follow, uint16_t* kind) QZ_REQUIRES(mutex_);
  TimeSnapshot Now() const;

  // Constant after construction.
  const QlgOptions options_;

  mutable CMUTEX mutex_;  // guards everything below
  std::mt19937 random_;
  int mode_ = kClosed;
  int sequence_ = 0;
  int date_ = 0;
  std::string path_;
  std::string directory_;
  std::string prefix_;
  std::string extension_;
  qz::platform::FilesHandle file_;
  QlgHeader header_;
  uint64_t read_offset_ = kQlgHeaderSize;
  uint64_t header_tick_ms_ = 0;  // tick count of the last header rewrite
  uint64_t record_tick_ms_ = 0;  // tick count of the last record written
  // The batch: whole scrambled records for the file from disk_offset_ on;
  // header_ already counts them, disk_* hold the values without them.
  std::vector<uint8_t> pending_ QZ_GUARDED_BY(mutex_);
  uint32_t disk_offset_ QZ_GUARDED_BY(mutex_) = kQlgHeaderSize;
  uint32_t disk_record_count_ QZ_GUARDED_BY(mutex_) = 0;
  uint32_t disk_packet_count_ QZ_GUARDED_BY(mutex_) = 0;
  uint32_t disk_end_offset_ QZ_GUARDED_BY(mutex_) = kQlgHeaderSize;
  // MonotonicMs of the batch's oldest record + 1; 0 while there is no batch.
  // Read without the lock by FlushIfDue.
  std::atomic<uint64_t> pending_since_ms_{0};
  int64_t local_second_ = INT64_MIN;  // the second local_parts_ belong to
  LocalTimeParts local_parts_;
};
