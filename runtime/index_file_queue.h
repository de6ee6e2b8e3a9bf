// CIndexFileQueue: an append-only store of variable-length records, each with
// a 64-bit key and a 64-bit sequence, read back by overall position.
//
// On disk a set is a row of segments <base>_<n>.idx / <base>_<n>.dat
// (n = 0, 1, ...), <base> = <flow dir>/<prefix><id>. The data file holds the
// records' bytes back to back; the index file is a plain array of 24-byte
// entries, little-endian, no header:
//
//   +0  u64 key   +8  u64 sequence   +16 u32 data offset   +20 u32 data length
//
// A segment is closed once its data reaches the segment limit; the next
// flush opens segment n + 1 at data offset 0. Position p counts records from
// the first record of segment 0.
//
// Crash safety: buffered records reach the data file before their index
// entries, so an index entry never points at data that was not written; a
// torn tail (a partial entry, entries whose data is missing, data without
// entries) is cut off when the set is opened for appending and ignored when
// it is opened for reading, and logged in both cases. The cut never takes
// data that a kept entry points at. A damaged entry elsewhere (its data
// outside the data file) reads as "not located" and is logged; the records
// around it read as usual.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/locks.h"
#include "runtime/platform/files.h"

class CIndexFileQueue {
 public:
  enum Mode { kClosed = 0, kRead = 1, kAppend = 2 };

  static constexpr uint64_t kDefaultSegmentLimit = 0x20000000;
  static constexpr uint32_t kMaxRecordLength = 65536;
  static constexpr int kMaxCacheRecords = 300;
  static constexpr size_t kIndexEntrySize = 24;

  // Result codes (AppendWithSequence returns 1 on success, Read the length).
  static constexpr int kErrIndexSeek = -1;    // also: Read with a null out argument
  static constexpr int kErrIndexWrite = -2;
  static constexpr int kErrNotOpen = -3;      // also: Append while not appending, data write failed
  static constexpr int kErrFiles = -4;        // segment files missing or unreadable
  static constexpr int kErrNewIndex = -5;     // next segment's index cannot be created
  static constexpr int kErrNoSegment = -6;    // also: next segment's data cannot be created
  static constexpr int kErrBadRecord = -7;    // longer than kMaxRecordLength, or no data
  static constexpr int kErrProbe = -8;
  static constexpr int kErrBufferSmall = -9;  // the caller's buffer cannot hold the record

  // segment_limit: data bytes after which a segment is closed (tests use
  // small values; never more than 3.5 GiB, the offsets are 32-bit).
  explicit CIndexFileQueue(uint64_t segment_limit = kDefaultSegmentLimit);
  virtual ~CIndexFileQueue();
  CIndexFileQueue(const CIndexFileQueue&) = delete;
  CIndexFileQueue& operator=(const CIndexFileQueue&) = delete;

  // A non-empty dir gives the flow folder <dir>/QZFlow; "" keeps ./QZFlow.
  void SetFlowDir(const char* dir);

  // Opens the set <prefix><id> for reading (kRead, from the first record) or
  // appending (kAppend, after the last). cache_records: records buffered or
  // cached at a time (1 to 300). reset empties every segment of the set.
  bool Open(int mode, int id, const char* prefix, int cache_records, bool reset);

  // Buffers one record; the buffer reaches the files when full and at Close.
  // 1 on success; kErrNotOpen when not open for appending; kErrBadRecord for
  // a record over 64 KiB or null data; another negative code when writing
  // failed (this record is then not stored; earlier buffered ones are kept
  // and written by the next flush).
  int AppendWithSequence(uint64_t key, uint64_t sequence, const void* data, uint32_t length);

  // Reads the record at position into data (capacity bytes). Returns its
  // length; 0 when its data cannot be located; a negative code on failure
  // (kErrBufferSmall when capacity is too small; kErrNoSegment beyond the
  // last record); *length is 0 unless the record was read.
  int Read(uint64_t position, uint64_t* sequence, uint64_t* key, void* data, uint32_t capacity,
           uint32_t* length);

  // Writes what is buffered and releases everything.
  void Close();

  // Of the records on disk or buffered: their number, and the sequence and
  // last non-zero key of the last ones.
  uint64_t RecordCount() const;
  uint64_t LastSequence() const;
  uint64_t LastKey() const;
  int SegmentCount() const;
  std::string BaseName() const;

 private:
  struct Entry {
    uint64_t key = 0;
    uint64_t sequence = 0;
    uint32_t offset = 0;
    uint32_t length = 0;
  };
  struct Segment {
    qz::platform::FilesHandle index;
    qz::platform::FilesHandle data;
  };
  struct CachedEntry {
    Entry entry;
    int64_t data_at = -1;  // offset in cache_data_, -1: data not found
  };

  std::string SegmentPath(int n, const char* extension) const;
  bool OpenSegmentLocked(int n, bool writable, Segment* out) const;
  bool CreateSegmentLocked(int n, Segment* out) const;
  int ScanLocked();
  // Finds the whole records of segment n; when appending, cuts off a torn
  // tail of the last segment. Logs what it finds unless quiet.
  int CheckTailLocked(int n, Segment& seg, uint64_t* records, uint32_t* data_end, bool quiet);
  bool ReadEntriesLocked(Segment& seg, uint64_t first, uint64_t count, std::vector<Entry>* out) const;
  // The damaged tail of the last segment seg (count entries, data_size data
  // bytes): how many entries stay and where their data ends.
  bool ScanTailLocked(Segment& seg, uint64_t count, uint64_t data_size, uint64_t* keep, uint64_t* end) const;
  // Adds the entries (from the segment's entry `first` on) and their data
  // from the current segment to the read window.
  void CacheDataLocked(int segment, uint64_t first, const std::vector<Entry>& entries);
  int FlushLocked(bool force);
  int RefillLocked(uint64_t position);
  bool ProbeLocked();
  uint64_t SegmentBaseLocked(int n) const { return n == 0 ? 0 : totals_[static_cast<size_t>(n) - 1]; }

  // Constant after construction.
  const uint64_t segment_limit_;

  mutable CMUTEX mutex_;  // every operation holds it; guards all below
  int mode_ = kClosed;
  int segment_count_ = 0;
  int current_segment_ = 0;
  std::vector<uint64_t> totals_;  // entry i: records in segments 0..i
  std::string flow_dir_;
  std::string base_name_;
  int id_ = 0;
  Segment current_;
  size_t capacity_ = 0;  // N

  std::vector<Entry> pending_;        // appended, not yet written
  std::vector<uint8_t> pending_data_;

  std::vector<CachedEntry> cache_;    // read window
  std::vector<uint8_t> cache_data_;
  uint64_t cache_start_ = 0;

  uint64_t last_sequence_ = 0;
  uint64_t last_key_ = 0;
  int last_key_segment_ = 0;
  uint32_t next_offset_ = 0;
};
