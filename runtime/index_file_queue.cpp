/*
 * Keeps an append-only queue of records on disk as numbered segments, each a data file with the
 * record bytes and an index file with one fixed-size entry per record. Open finds or creates the
 * segments, scans them and, when appending, cuts a damaged tail. From then on an object either
 * appends, gathering records in memory until FlushLocked writes them as one batch, or reads by
 * position through a cache that RefillLocked loads. Both sides rest on totals_, the running count
 * of stored records per segment: segments with 3 and 5 records give {3, 8}. The methods ending in
 * Locked expect the caller to hold mutex_.
 */
#include "runtime/index_file_queue.h"

#include <algorithm>
#include <cstring>

#include "runtime/api_log.h"
#include "runtime/byte_order.h"
#include "runtime/text_utils.h"

namespace {

using qz::platform::FilesHandle;

constexpr uint64_t kLargestSegmentLimit = 0xE0000000u;  // leaves room for a full buffer in 32 bits
constexpr size_t kBackwardChunk = 4096;                 // entries read at a time when scanning back
constexpr int kLogLevel = 1;

// An entry takes 24 bytes: key at 0, sequence at 8, offset at 16, length at 20. ReadEntriesLocked
// decodes the same positions, so the two must change together, and a change makes existing index
// files unreadable.
void EncodeEntry(uint8_t* p, uint64_t key, uint64_t sequence, uint32_t offset, uint32_t length) {
  PutLE64(p, key);
  PutLE64(p + 8, sequence);
  PutLE32(p + 16, offset);
  PutLE32(p + 20, length);
}

}  // namespace

// A limit of 0 becomes 1, which starts a new segment after each flush that leaves any data in the
// current one.
CIndexFileQueue::CIndexFileQueue(uint64_t segment_limit)
    : segment_limit_(std::min<uint64_t>(std::max<uint64_t>(segment_limit, 1), kLargestSegmentLimit)) {}

// Close writes what is still buffered, so destroying an appender does not by itself drop its last
// records.
CIndexFileQueue::~CIndexFileQueue() { Close(); }

// Takes effect at the next Open, since an open queue goes on using base_name_. A null or empty dir
// leaves the earlier setting in place; "data" becomes the folder QZFlow inside data.
void CIndexFileQueue::SetFlowDir(const char* dir) {
  CPMUTEX hold(mutex_);
  if (dir == nullptr || dir[0] == '\0') return;
  flow_dir_ = dir;
  if (!qz::platform::FilesEndsInSeparator(flow_dir_)) flow_dir_ += qz::platform::kFilesSeparator;
  flow_dir_ += "QZFlow";
}

// Segment 2 of a queue whose base name ends in "ab7" has the files "ab7_2.idx" and "ab7_2.dat".
std::string CIndexFileQueue::SegmentPath(int n, const char* extension) const {
  char path[600];
  SafeFormat(path, sizeof(path), "%s_%d.%s", base_name_.c_str(), n, extension);
  return path;
}

bool CIndexFileQueue::OpenSegmentLocked(int n, bool writable, Segment* out) const {
  const FilesHandle::Mode mode = writable ? FilesHandle::Mode::kReadWrite : FilesHandle::Mode::kRead;
  return out->index.Open(SegmentPath(n, "idx"), mode) && out->data.Open(SegmentPath(n, "dat"), mode);
}

bool CIndexFileQueue::CreateSegmentLocked(int n, Segment* out) const {
  // Data file first: an index file never exists without its data file.
  return out->data.Open(SegmentPath(n, "dat"), FilesHandle::Mode::kCreateEmpty) &&
         out->index.Open(SegmentPath(n, "idx"), FilesHandle::Mode::kCreateEmpty);
}

// A directory that cannot be made or an unknown mode is refused before Close, so a queue that is
// already open survives such a call. Every later failure leaves the object closed. Close takes
// mutex_ again while it is held here, so the mutex has to be recursive.
bool CIndexFileQueue::Open(int mode, int id, const char* prefix, int cache_records, bool reset) {
  CPMUTEX hold(mutex_);
  const std::string dir = flow_dir_.empty() ? std::string(".") + qz::platform::kFilesSeparator + "QZFlow" : flow_dir_;
  if (!qz::platform::FilesMakeDirectories(dir)) return false;
  if (mode != kRead && mode != kAppend) return false;
  Close();

  id_ = id;
  char base[600];
  const char separator[2] = {qz::platform::kFilesSeparator, '\0'};
  SafeFormat(base, sizeof(base), "%s%s%s%d", dir.c_str(), qz::platform::FilesEndsInSeparator(dir) ? "" : separator,
             prefix != nullptr ? prefix : "", id);
  base_name_ = base;

  // The index file alone decides whether the queue exists. Reading creates an empty segment 0 too,
  // so a reader can be opened before anything was appended. A data file without its index, left by
  // a stop between the two creations, is started afresh.
  if (!qz::platform::FilesExists(SegmentPath(0, "idx"))) {
    Segment created;
    if (!CreateSegmentLocked(0, &created)) {
      Close();
      return false;
    }
    segment_count_ = 1;
  } else {
    // Counting stops at the first gap: with index files 0, 1 and 3 present, only segments 0 and 1
    // belong to the queue.
    int count = 0;
    while (qz::platform::FilesExists(SegmentPath(count, "idx"))) ++count;
    for (int n = 0; n < count; ++n) {
      Segment seg;
      // With reset every segment found is emptied. Without it this only proves that each one can
      // be opened in the wanted mode, before the scan repairs anything.
      const bool ok = reset ? CreateSegmentLocked(n, &seg) : OpenSegmentLocked(n, mode == kAppend, &seg);
      if (!ok) {
        Close();
        return false;
      }
    }
    // The emptied files of later segments stay on disk after a reset; they count again once the
    // queue grows into them and creates them anew.
    segment_count_ = reset ? 1 : count;
  }

  // Counted in records: the size of a batch when appending, and the number of records loaded at a
  // time when reading.
  capacity_ = static_cast<size_t>(std::clamp(cache_records, 1, kMaxCacheRecords));
  // Sized before the scan, because ScanLocked stores the totals by segment index.
  totals_.assign(static_cast<size_t>(segment_count_), 0);
  mode_ = mode;  // the scan repairs the tail only when appending
  if (ScanLocked() <= 0) {
    Close();
    return false;
  }
  // Appending goes on in the last segment. A reader starts at the first, and RefillLocked switches
  // to another when a position needs it.
  current_segment_ = mode == kRead ? 0 : segment_count_ - 1;
  if (!OpenSegmentLocked(current_segment_, mode == kAppend, &current_)) {
    Close();
    return false;
  }
  return true;
}

// Reads count entries from entry number first of one segment. A short read fails the whole call,
// so callers ask only for entries the index is known to hold; a count of 0 succeeds with an empty
// result.
bool CIndexFileQueue::ReadEntriesLocked(Segment& seg, uint64_t first, uint64_t count,
                                        std::vector<Entry>* out) const {
  out->resize(count);
  if (count == 0) return true;
  std::vector<uint8_t> raw(count * kIndexEntrySize);
  if (seg.index.ReadAt(raw.data(), raw.size(), first * kIndexEntrySize) != static_cast<int64_t>(raw.size())) {
    return false;
  }
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* p = raw.data() + i * kIndexEntrySize;
    (*out)[i] = Entry{GetLE64(p), GetLE64(p + 8), GetLE32(p + 16), GetLE32(p + 20)};
  }
  return true;
}

// Finds how many entries of segment n can be used and, for the last segment, where its data ends.
// It returns 1 or a negative error. Whether n is the last is judged by segment_count_, so that
// must be up to date before the call.
int CIndexFileQueue::CheckTailLocked(int n, Segment& seg, uint64_t* records, uint32_t* data_end, bool quiet) {
  const int64_t index_size = seg.index.Size();
  const int64_t data_size = seg.data.Size();
  if (index_size < 0 || data_size < 0) return kErrIndexWrite;
  // Rounding down leaves out an entry written only in part: 50 index bytes hold two entries of 24,
  // with 2 bytes over.
  const uint64_t count = static_cast<uint64_t>(index_size) / kIndexEntrySize;
  const bool last = n == segment_count_ - 1;
  if (!last) {
    // Earlier segments were complete when their successor was made; a
    // damaged entry there is refused when it is read, positions stay.
    if (index_size % kIndexEntrySize != 0 && !quiet) {
      ApiLog().Write(kLogLevel, "flow file %s_%d.idx: %lld bytes, not whole entries", base_name_.c_str(), n,
                     static_cast<long long>(index_size));
    }
    *records = count;
    *data_end = 0;
    return 1;
  }

  const uint64_t data_bytes = static_cast<uint64_t>(data_size);
  uint64_t keep = 0;
  uint64_t end = 0;
  // A segment without any bytes is whole as it stands, with keep and end both 0.
  bool clean = count == 0 && index_size == 0 && data_size == 0;
  if (count > 0) {
    // The usual case, looked at first: the last entry's data is there right
    // after its predecessor's, and nothing follows it.
    std::vector<Entry> pair;
    const uint64_t from = count >= 2 ? count - 2 : 0;
    if (!ReadEntriesLocked(seg, from, count - from, &pair)) return kErrIndexSeek;
    const Entry& e = pair.back();
    const uint64_t e_end = uint64_t{e.offset} + e.length;
    const bool follows = count == 1 ? e.offset == 0 : uint64_t{pair[0].offset} + pair[0].length == e.offset;
    // Data without entries is what a stop between the two writes of FlushLocked leaves: if the
    // last entry ends at 70 and the data file has 100 bytes, this is false and the full scan
    // follows.
    clean = follows && e.length <= kMaxRecordLength && e_end == data_bytes && index_size % kIndexEntrySize == 0;
    if (clean) {
      keep = count;
      end = e_end;
    }
  }
  if (!clean && !ScanTailLocked(seg, count, data_bytes, &keep, &end)) return kErrIndexSeek;
  // In that case all entries are kept, and only the data is cut back, from 100 to 70 bytes. A
  // reader never changes the files; it just works with the smaller figures.
  if (keep != count || index_size % kIndexEntrySize != 0 || static_cast<uint64_t>(data_size) != end) {
    const bool cut = mode_ == kAppend;
    if (!quiet) ApiLog().Write(kLogLevel,
                   "flow file %s_%d: damaged tail %s (index %lld bytes, data %lld bytes; %llu whole "
                   "records kept, %llu data bytes)",
                   base_name_.c_str(), n, cut ? "cut off" : "ignored", static_cast<long long>(index_size),
                   static_cast<long long>(data_size), static_cast<unsigned long long>(keep),
                   static_cast<unsigned long long>(end));
    if (cut && (!seg.data.Truncate(end) || !seg.index.Truncate(keep * kIndexEntrySize))) return kErrIndexWrite;
  }
  *records = keep;
  *data_end = static_cast<uint32_t>(end);
  return 1;
}

bool CIndexFileQueue::ScanTailLocked(Segment& seg, uint64_t count, uint64_t data_size, uint64_t* keep,
                                     uint64_t* end) const {
  // The last entry kept is the last whose data is all there and starts at 0
  // (the first entry) or at or after where its predecessor's data ends (the
  // records follow each other; after a repair that kept data an earlier
  // entry points at, the next one starts past that). Data is kept up to the
  // furthest end of any kept entry's data, so a cut never takes a record
  // that stays.
  *keep = 0;
  *end = 0;
  // Needed for the cut: with 60 data bytes and entries (offset 0, length 60), (20, 10) and (30,
  // 10), the third is kept and ends at 40, but the data must stay 60 bytes long for the first.
  uint64_t furthest = 0;  // of the whole entries before the one looked at
  uint64_t previous_end = 0;
  std::vector<Entry> chunk;
  // The walk runs from the front in chunks, so the memory used does not grow with the index.
  for (uint64_t from = 0; from < count; from += kBackwardChunk) {
    if (!ReadEntriesLocked(seg, from, std::min<uint64_t>(kBackwardChunk, count - from), &chunk)) return false;
    for (std::size_t k = 0; k < chunk.size(); ++k) {
      const Entry& e = chunk[k];
      const uint64_t i = from + k;
      const uint64_t e_end = uint64_t{e.offset} + e.length;
      const bool whole = e.length <= kMaxRecordLength && e_end <= data_size;
      // With 100 data bytes and entries (0, 40), (40, 30) and (70, 50), the third would end at 120
      // and is not whole, so keep stays 2 and end 70.
      if (whole && (i == 0 ? e.offset == 0 : e.offset >= previous_end)) {
        *keep = i + 1;
        *end = std::max(furthest, e_end);
      }
      if (whole) furthest = std::max(furthest, e_end);
      previous_end = e_end;
    }
  }
  return true;
}

// Works in two passes over the same open segments: forward to fill totals_ and find the next write
// offset, then backward for the last sequence and key. Open must have set segment_count_, mode_
// and the size of totals_ first.
int CIndexFileQueue::ScanLocked() {
  last_sequence_ = 0;
  last_key_ = 0;
  last_key_segment_ = 0;
  next_offset_ = 0;
  uint64_t total = 0;
  std::vector<Segment> segments(static_cast<size_t>(segment_count_));
  for (int n = 0; n < segment_count_; ++n) {
    Segment& seg = segments[static_cast<size_t>(n)];
    if (!OpenSegmentLocked(n, mode_ == kAppend, &seg)) return kErrIndexSeek;
    uint64_t records = 0;
    uint32_t end = 0;
    const int rc = CheckTailLocked(n, seg, &records, &end, /*quiet=*/false);
    if (rc < 0) return rc;
    total += records;
    totals_[static_cast<size_t>(n)] = total;
    // Only the last segment is appended to, so only its data end matters.
    if (n == segment_count_ - 1) next_offset_ = end;
  }

  // The last record overall gives the last sequence (the last segment may be
  // a fresh, empty one); the last non-zero key is searched backwards.
  bool have_sequence = false;
  std::vector<Entry> chunk;
  for (int n = segment_count_ - 1; n >= 0 && last_key_ == 0; --n) {
    Segment& seg = segments[static_cast<size_t>(n)];
    uint64_t upto = totals_[static_cast<size_t>(n)] - SegmentBaseLocked(n);
    // For 10000 entries the chunks read are 5904 to 9999, 1808 to 5903 and 0 to 1807, stopping at
    // the first key found. If all keys are zero, the whole index is read and last_key_ stays 0.
    while (upto > 0 && last_key_ == 0) {
      const uint64_t from = upto > kBackwardChunk ? upto - kBackwardChunk : 0;
      if (!ReadEntriesLocked(seg, from, upto - from, &chunk)) return -3;
      for (auto it = chunk.rbegin(); it != chunk.rend(); ++it) {
        // The first entry met going backward is the last record overall, so its sequence is taken
        // whether or not it has a key.
        if (!have_sequence) {
          last_sequence_ = it->sequence;
          have_sequence = true;
        }
        if (it->key != 0) {
          last_key_ = it->key;
          last_key_segment_ = n;
          break;
        }
      }
      upto = from;
    }
  }
  return 1;
}

// Buffers one record and writes the batch once it is full. It returns 1 when the record is
// accepted, which may mean only held in memory until a later flush or Close, or a negative error,
// after which the queue is as if the call had not been made.
int CIndexFileQueue::AppendWithSequence(uint64_t key, uint64_t sequence, const void* data, uint32_t length) {
  CPMUTEX hold(mutex_);
  if (mode_ != kAppend || !current_.index.IsOpen() || !current_.data.IsOpen()) return kErrNotOpen;
  if (length > kMaxRecordLength || (data == nullptr && length > 0)) return kErrBadRecord;
  if (pending_.size() >= capacity_) {
    // An earlier flush failed: write that first, or refuse this record.
    const int rc = FlushLocked(false);
    if (rc < 0) return rc;
  }
  // The state before this record, to be put back if the flush fails.
  const uint64_t saved_sequence = last_sequence_, saved_key = last_key_;
  const int saved_key_segment = last_key_segment_;

  // Offsets are given out here, before anything is written, so the buffered bytes must land in the
  // file exactly in this order.
  pending_.push_back(Entry{key, sequence, next_offset_, length});
  const auto* bytes = static_cast<const uint8_t*>(data);
  pending_data_.insert(pending_data_.end(), bytes, bytes + length);
  last_sequence_ = sequence;
  if (key != 0) {
    last_key_ = key;
    last_key_segment_ = current_segment_;
  }
  next_offset_ += length;

  const int rc = FlushLocked(false);
  if (rc < 0) {
    // FlushLocked returns an error only before it clears the buffers, so the last pending entry is
    // still this record and the earlier ones stay for another try.
    pending_.pop_back();
    pending_data_.resize(pending_data_.size() - length);
    next_offset_ -= length;
    last_sequence_ = saved_sequence;
    last_key_ = saved_key;
    last_key_segment_ = saved_key_segment;
    return rc;
  }
  return 1;
}

// Writes the buffered batch when it is full, or in any case with force. It returns 0 both when
// there was nothing to do and when the batch was written; a negative result leaves the buffers
// untouched.
int CIndexFileQueue::FlushLocked(bool force) {
  if (pending_.empty() || (!force && pending_.size() < capacity_)) return 0;
  if (!current_.index.IsOpen() || !current_.data.IsOpen()) return kErrNotOpen;

  // Data first, then the index entries that point at it. Both go to fixed
  // offsets, so a failed flush can simply be repeated.
  if (!pending_data_.empty() &&
      !current_.data.WriteAt(pending_data_.data(), pending_data_.size(), pending_.front().offset)) {
    return kErrNotOpen;
  }
  std::vector<uint8_t> raw(pending_.size() * kIndexEntrySize);
  for (size_t i = 0; i < pending_.size(); ++i) {
    const Entry& e = pending_[i];
    EncodeEntry(raw.data() + i * kIndexEntrySize, e.key, e.sequence, e.offset, e.length);
  }
  const size_t cur = static_cast<size_t>(current_segment_);
  // The new entries go right behind those stored: with totals_ at {3, 8} and segment 1 current, 5
  // entries are on disk and the next starts at byte 120.
  const uint64_t on_disk = totals_[cur] - SegmentBaseLocked(current_segment_);
  if (!current_.index.WriteAt(raw.data(), raw.size(), on_disk * kIndexEntrySize)) return kErrIndexWrite;
  totals_[cur] += pending_.size();
  pending_.clear();
  pending_data_.clear();

  // Checked only after a whole batch, so a segment can pass the limit but a batch is never split:
  // at a limit of 100 with 90 bytes stored, a batch of 30 brings it to 120 and the next record
  // starts a new segment at offset 0.
  if (next_offset_ >= segment_limit_) {
    Segment next;
    if (!CreateSegmentLocked(segment_count_, &next)) {
      // The records are stored; the segment stays current and the next
      // flush tries again.
      ApiLog().Write(kLogLevel, "flow file %s: segment %d cannot be created", base_name_.c_str(), segment_count_);
      return 0;
    }
    current_ = std::move(next);
    current_segment_ = segment_count_;
    ++segment_count_;
    // The new segment has no records yet, so its running total repeats the one before: {3} becomes
    // {3, 3}.
    totals_.push_back(totals_.back());
    next_offset_ = 0;
  }
  return 0;
}

// Lets a reader see what was appended after its Open. Segments before the last known one are
// complete and are not looked at again. The check is quiet because a writer may just be between
// its data write and its index write, which looks like a damaged tail for a moment.
bool CIndexFileQueue::ProbeLocked() {
  // Records appended since the open (by another object) and segments made
  // since then; the last segment's tail is checked as at the open.
  const int first = segment_count_ - 1;
  while (qz::platform::FilesExists(SegmentPath(segment_count_, "idx"))) {
    // A placeholder that the loop below overwrites. The list and segment_count_ have to grow
    // first, because CheckTailLocked compares n with the count.
    totals_.push_back(totals_.back());
    ++segment_count_;
  }
  uint64_t total = SegmentBaseLocked(first);
  for (int n = first; n < segment_count_; ++n) {
    Segment seg;
    if (!OpenSegmentLocked(n, false, &seg)) return false;
    uint64_t records = 0;
    uint32_t end = 0;
    if (CheckTailLocked(n, seg, &records, &end, /*quiet=*/true) < 0) return false;
    total += records;
    totals_[static_cast<size_t>(n)] = total;
  }
  return true;
}

// Expects current_ to be the segment the entries came from. Each entry adds exactly one element to
// cache_, damaged or not, since Read finds a record by its distance from cache_start_.
void CIndexFileQueue::CacheDataLocked(int segment, uint64_t first, const std::vector<Entry>& entries) {
  // The data is read in runs of entries whose data follows each other: one
  // read when nothing is damaged. An entry whose data does not lie within
  // the data file (or is longer than a record can be) is damaged: it reads
  // as "not located" and is logged, and the entries around it are read
  // still.
  const int64_t size = current_.data.Size();
  const uint64_t data_size = size < 0 ? 0 : static_cast<uint64_t>(size);
  auto whole = [&](const Entry& e) {
    return e.length <= kMaxRecordLength && uint64_t{e.offset} + e.length <= data_size;
  };
  std::size_t i = 0;
  while (i < entries.size()) {
    if (!whole(entries[i])) {
      ApiLog().Write(kLogLevel, "flow file %s_%d: record %llu damaged (data at %u, %u bytes; data file %llu bytes)",
                     base_name_.c_str(), segment, static_cast<unsigned long long>(first + i), entries[i].offset,
                     entries[i].length, static_cast<unsigned long long>(data_size));
      cache_.push_back(CachedEntry{entries[i], -1});
      ++i;
      continue;
    }
    // Entries (0, 10), (10, 5) and (15, 5) form one run and take a single read of 20 bytes.
    const uint64_t start = entries[i].offset;
    uint64_t end = start + entries[i].length;
    std::size_t j = i + 1;
    while (j < entries.size() && whole(entries[j]) && entries[j].offset == end) end += entries[j++].length;
    const std::size_t at = cache_data_.size();
    int64_t got = 0;
    if (end > start) {
      cache_data_.resize(at + (end - start));
      got = current_.data.ReadAt(cache_data_.data() + at, end - start, start);
      if (got < 0) got = 0;
      cache_data_.resize(at + static_cast<std::size_t>(got));
    }
    for (; i < j; ++i) {
      // The place is kept as an index into cache_data_, not as a pointer, because later runs
      // resize that buffer and may move it.
      CachedEntry c{entries[i], -1};
      const uint64_t within = entries[i].offset - start;
      // After a short read the records that arrived in full still count: with 12 of those 20 bytes
      // read, the first is located (0 + 10) and the second is not (10 + 5). An empty record is
      // located even when nothing was read.
      if (within + entries[i].length <= static_cast<uint64_t>(got)) c.data_at = static_cast<int64_t>(at + within);
      cache_.push_back(c);
    }
  }
}

// Loads up to capacity_ records from position on, crossing into later segments when one runs out.
// The old cache is dropped first, so after a failure Read finds it empty and tries again.
int CIndexFileQueue::RefillLocked(uint64_t position) {
  cache_.clear();
  cache_data_.clear();
  if (totals_.empty()) return kErrNoSegment;
  // The files are probed only when the position lies past the known records, so reading within
  // them costs no extra look at the disk.
  if (position >= totals_.back()) {
    if (!ProbeLocked()) return kErrProbe;
    if (position >= totals_.back()) return kErrNoSegment;
  }
  // Picks the first segment whose running total exceeds position: with {3, 8}, position 2 is in
  // segment 0 and position 3 is the first record of segment 1. Empty segments repeat a total and
  // are passed over.
  int s = static_cast<int>(std::upper_bound(totals_.begin(), totals_.end(), position) - totals_.begin());
  uint64_t p = position;
  std::vector<Entry> entries;
  while (cache_.size() < capacity_ && s < segment_count_) {
    const uint64_t base = SegmentBaseLocked(s);
    const uint64_t available = totals_[static_cast<size_t>(s)] - base - (p - base);
    if (available == 0) {
      ++s;
      continue;
    }
    if (s != current_segment_ || !current_.index.IsOpen()) {
      Segment seg;
      // Records already cached from earlier segments are still served; it is an error only if
      // there are none.
      if (!OpenSegmentLocked(s, false, &seg)) break;
      current_ = std::move(seg);
      current_segment_ = s;
    }
    const uint64_t n = std::min<uint64_t>(capacity_ - cache_.size(), available);
    if (!ReadEntriesLocked(current_, p - base, n, &entries)) break;
    CacheDataLocked(s, p - base, entries);
    p += n;
    ++s;
  }
  if (cache_.empty()) return kErrFiles;
  cache_start_ = position;
  return 1;
}

// Returns the record's length, or a negative error. A result of 0 stands for an empty record and
// also for one whose data could not be located; sequence and key are filled in for both.
int CIndexFileQueue::Read(uint64_t position, uint64_t* sequence, uint64_t* key, void* data, uint32_t capacity,
                          uint32_t* length) {
  if (length != nullptr) *length = 0;
  if (sequence == nullptr || key == nullptr || data == nullptr || length == nullptr) return kErrIndexSeek;
  CPMUTEX hold(mutex_);
  if (mode_ != kRead) return kErrNotOpen;
  if (cache_.empty() || position < cache_start_ || position - cache_start_ >= cache_.size()) {
    const int rc = RefillLocked(position);
    if (rc < 1) return rc;
  }
  const CachedEntry& c = cache_[position - cache_start_];
  *sequence = c.entry.sequence;
  *key = c.entry.key;
  if (c.data_at < 0) return 0;
  // The record stays cached and its sequence and key are set, so the caller can repeat the call
  // with a larger buffer.
  if (c.entry.length > capacity) return kErrBufferSmall;
  // A record may be empty, and then so may the cache (no data to copy from).
  if (c.entry.length > 0) std::memcpy(data, cache_data_.data() + c.data_at, c.entry.length);
  *length = c.entry.length;
  return static_cast<int>(c.entry.length);
}

// Can be called at any time, also on a closed queue. Records that the forced flush cannot write
// are logged and then dropped with the buffers. base_name_ is kept, so BaseName still names the
// last queue.
void CIndexFileQueue::Close() {
  CPMUTEX hold(mutex_);
  if (mode_ == kAppend && current_.index.IsOpen() && current_.data.IsOpen()) {
    const int rc = FlushLocked(true);
    if (rc < 0) {
      ApiLog().Write(kLogLevel, "flow file %s: %zu buffered records could not be written (%d)", base_name_.c_str(),
                     pending_.size(), rc);
    }
  }
  mode_ = kClosed;
  segment_count_ = 0;
  current_segment_ = 0;
  last_key_segment_ = 0;
  last_sequence_ = 0;
  last_key_ = 0;
  next_offset_ = 0;
  current_.index.Close();
  current_.data.Close();
  totals_.clear();
  // Clearing a vector keeps its memory, so each one is also asked to give it back.
  totals_.shrink_to_fit();
  pending_.clear();
  pending_.shrink_to_fit();
  pending_data_.clear();
  pending_data_.shrink_to_fit();
  cache_.clear();
  cache_.shrink_to_fit();
  cache_data_.clear();
  cache_data_.shrink_to_fit();
  cache_start_ = 0;
}

// Includes records still in the buffer, which a reader in another object cannot see yet. For a
// reader it is the count as of Open or the last probe.
uint64_t CIndexFileQueue::RecordCount() const {
  CPMUTEX hold(mutex_);
  return (totals_.empty() ? 0 : totals_.back()) + pending_.size();
}

// Set by the scan at Open and by each append. A reader's probe does not move it, nor the last key.
uint64_t CIndexFileQueue::LastSequence() const {
  CPMUTEX hold(mutex_);
  return last_sequence_;
}

uint64_t CIndexFileQueue::LastKey() const {
  CPMUTEX hold(mutex_);
  return last_key_;
}

int CIndexFileQueue::SegmentCount() const {
  CPMUTEX hold(mutex_);
  return segment_count_;
}

std::string CIndexFileQueue::BaseName() const {
  CPMUTEX hold(mutex_);
  return base_name_;
}
