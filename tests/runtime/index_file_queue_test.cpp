/*
 * Tests a record queue kept on disk as numbered segments, each a pair of index and data files.
 * Most tests append records through one queue object, let it close so that buffered records reach
 * the files, and read everything back through a second object with ReadAll. Between the two steps
 * some tests shorten the files or patch index entries to imitate damage. Since a queue object is
 * opened either for appending or for reading, the order of write, close and read matters
 * throughout. The fixture gives each test its own folder.
 */
#include "runtime/index_file_queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/api_log.h"
#include "tests/runtime/log_reader.h"
#include "tests/runtime/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using Q = CIndexFileQueue;

// One expected or read record; the comparison covers key, sequence and data, so whole vectors can
// be checked at once.
struct Rec {
  uint64_t key;
  uint64_t sequence;
  std::string data;
  bool operator==(const Rec& o) const { return key == o.key && sequence == o.sequence && data == o.data; }
};

// Fills the record with one letter and writes the number over its start, so that mixed-up or
// shifted data shows. Payload(12, 5) is "12mmm"; with size 1 only "1" fits, and size 0 gives an
// empty string.
std::string Payload(int i, size_t size) {
  std::string s(size, static_cast<char>('a' + i % 26));
  s.replace(0, std::min(size, std::to_string(i).size()), std::to_string(i).substr(0, size));
  return s;
}

// Every third record gets key 0 to cover records without a key: Make(3, n) has key 0 and sequence
// 4, Make(4, n) has key 1004 and sequence 5.
Rec Make(int i, size_t size) { return Rec{static_cast<uint64_t>(i % 3 == 0 ? 0 : 1000 + i), static_cast<uint64_t>(i + 1), Payload(i, size)}; }

// Overwrites a 32-bit field of index entry n of segment 0's index file
// (offset 16: the data offset, 20: the data length).
void PatchEntry(const std::string& idx, int n, int field, uint32_t value) {
  // Opening for both reading and writing keeps the existing content; with out alone the index file
  // would be emptied first.
  std::fstream f(idx, std::ios::binary | std::ios::in | std::ios::out);
  f.seekp(n * static_cast<long>(Q::kIndexEntrySize) + field);
  // The field is written lowest byte first, whatever the byte order of the machine.
  const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                         static_cast<char>(value >> 24)};
  f.write(bytes, 4);
}
constexpr int kEntryOffset = 16;
constexpr int kEntryLength = 20;

class FlowFileTest : public ::testing::Test {
 protected:
  std::string Flow() const { return dir_.slash() + "QZFlow" + qz::platform::kFilesSeparator; }
  std::string Idx(int n) const { return Flow() + "T7_" + std::to_string(n) + ".idx"; }
  std::string Dat(int n) const { return Flow() + "T7_" + std::to_string(n) + ".dat"; }

  bool OpenQ(Q& q, int mode, int cache = 10, bool reset = false) {
    // The folder has to be set before Open, which builds the file names from it and from "T" and
    // 7, as in QZFlow/T7_0.idx.
    q.SetFlowDir(dir_.path().c_str());
    return q.Open(mode, 7, "T", cache, reset);
  }
  void AppendAll(Q& q, const std::vector<Rec>& recs) {
    // A failed ASSERT leaves only this helper, not the calling test; callers that must stop wrap
    // the call in ASSERT_NO_FATAL_FAILURE.
    for (const Rec& r : recs) ASSERT_EQ(q.AppendWithSequence(r.key, r.sequence, r.data.data(), static_cast<uint32_t>(r.data.size())), 1);
  }
  // A fresh set of five records of 50 bytes.
  void WriteFresh(std::vector<Rec>* recs) {
    for (int i = 0; i < 5; ++i) recs->push_back(Make(i, 50));
    // Five records do not fill the buffer of 10, so they reach the files only when q is destroyed
    // at the end of this function.
    Q q;
    ASSERT_TRUE(OpenQ(q, Q::kAppend, 10, /*reset=*/true));
    AppendAll(q, *recs);
  }
  // Every record from position 0 until the first failure.
  std::vector<Rec> ReadAll(uint64_t segment_limit = Q::kDefaultSegmentLimit, int cache = 10) {
    Q q(segment_limit);
    std::vector<Rec> out;
    if (!OpenQ(q, Q::kRead, cache)) return out;
    std::vector<char> buf(Q::kMaxRecordLength);
    for (uint64_t p = 0;; ++p) {
      Rec r{};
      uint32_t len = 0;
      const int rc = q.Read(p, &r.sequence, &r.key, buf.data(), static_cast<uint32_t>(buf.size()), &len);
      // Only a negative result ends the loop: 0 is a valid result for an empty record, and
      // stopping there would hide the records behind it.
      if (rc < 0) break;
      EXPECT_EQ(static_cast<uint32_t>(rc), len);
      r.data.assign(buf.data(), len);
      out.push_back(r);
    }
    return out;
  }

  ScratchDir dir_;
};

TEST_F(FlowFileTest, EmptyFolderGivesEmptySegmentZero) {
  Q q;
  ASSERT_TRUE(OpenQ(q, Q::kRead));
  EXPECT_EQ(q.BaseName(), Flow() + "T7");
  EXPECT_EQ(fs::file_size(Idx(0)), 0u);
  EXPECT_EQ(fs::file_size(Dat(0)), 0u);
  // The values start at 9 so that the check below proves that a failed read sets the length to 0.
  uint64_t seq = 9, key = 9;
  uint32_t len = 9;
  char buf[16];
  EXPECT_LT(q.Read(0, &seq, &key, buf, sizeof(buf), &len), 0);
  EXPECT_EQ(len, 0u);
  EXPECT_FALSE(q.Open(3, 7, "T", 10, false)) << "unknown mode";
}

TEST_F(FlowFileTest, RecordsReachTheFilesWhenTheBufferIsFullOrAtClose) {
  // The payloads take 5 + 0 + 17 = 22 bytes, the data size expected after closing.
  std::vector<Rec> recs = {Make(1, 5), Make(2, 0), Make(3, 17)};
  Q q;
  ASSERT_TRUE(OpenQ(q, Q::kAppend, 10));
  AppendAll(q, recs);
  EXPECT_EQ(fs::file_size(Idx(0)), 0u);
  q.Close();
  EXPECT_EQ(fs::file_size(Idx(0)), 3 * Q::kIndexEntrySize);
  EXPECT_EQ(fs::file_size(Dat(0)), 22u);
  EXPECT_EQ(ReadAll(), recs);

  // With a buffer of 2 the first two are written at the second append.
  Q small;
  // The reset removes the three records of the first half, so the index sizes below start from 0
  // again.
  ASSERT_TRUE(OpenQ(small, Q::kAppend, 2, /*reset=*/true));
  AppendAll(small, {recs[0]});
  EXPECT_EQ(fs::file_size(Idx(0)), 0u);
  AppendAll(small, {recs[1]});
  EXPECT_EQ(fs::file_size(Idx(0)), 2 * Q::kIndexEntrySize);
}

TEST_F(FlowFileTest, ReopenForAppendingContinues) {
  std::vector<Rec> recs;
  for (int i = 0; i < 7; ++i) recs.push_back(Make(i, 10 + i));
  recs[6].key = 0;  // last key comes from the last non-zero one
  {
    Q q;
    ASSERT_TRUE(OpenQ(q, Q::kAppend, 3));
    // With a buffer of 3, the third append writes three records and the fourth waits for the close
    // at the end of the block.
    AppendAll(q, {recs.begin(), recs.begin() + 4});
  }
  {
    Q q;
    ASSERT_TRUE(OpenQ(q, Q::kAppend, 3));
    EXPECT_EQ(q.LastSequence(), recs[3].sequence);
    EXPECT_EQ(q.RecordCount(), 4u);
    AppendAll(q, {recs.begin() + 4, recs.end()});
  }
  Q q;
  ASSERT_TRUE(OpenQ(q, Q::kAppend, 3));
  EXPECT_EQ(q.LastSequence(), recs[6].sequence);
  // The last record has key 0, so reopening has to look further back for the key and finds 1005 in
  // recs[5].
  EXPECT_EQ(q.LastKey(), recs[5].key);
  q.Close();
  EXPECT_EQ(ReadAll(), recs);
}

TEST_F(FlowFileTest, ReadsAcrossSegmentRollOver) {
  constexpr uint64_t kLimit = 1000;
  std::vector<Rec> recs;
  for (int i = 0; i < 40; ++i) recs.push_back(Make(i, 90 + (i * 37) % 200));
  {
    Q q(kLimit);
    ASSERT_TRUE(OpenQ(q, Q::kAppend, 3));
    AppendAll(q, {recs.begin(), recs.begin() + 25});
  }
  {
    Q q(kLimit);  // continues in the last segment
    ASSERT_TRUE(OpenQ(q, Q::kAppend, 3));
    EXPECT_GT(q.SegmentCount(), 2);
    AppendAll(q, {recs.begin() + 25, recs.end()});
  }
  EXPECT_TRUE(fs::exists(Idx(3)));
  // The loop looks one segment ahead and so leaves out the last one, which may still be below the
  // limit. The others have reached it, because a segment is only left once it is full.
  for (int n = 0; fs::exists(Idx(n + 1)); ++n) EXPECT_GE(fs::file_size(Dat(n)), kLimit) << n;

  // Window 1 reloads for each record, 4 makes windows meet segment ends, and 300 asks for more
  // than the 40 records there are.
  for (int cache : {1, 4, 300}) EXPECT_EQ(ReadAll(kLimit, cache), recs) << "window " << cache;

  // Random access, backwards over segment borders.
  Q q(kLimit);
  ASSERT_TRUE(OpenQ(q, Q::kRead, 4));
  std::vector<char> buf(1024);
  // The order covers a jump from the last record to the first, a single step back from 20 to 19,
  // and a return to the end.
  for (int p : {39, 0, 20, 19, 5, 38}) {
    Rec r{};
    uint32_t len = 0;
    ASSERT_EQ(q.Read(p, &r.sequence, &r.key, buf.data(), 1024, &len), static_cast<int>(recs[p].data.size()));
    r.data.assign(buf.data(), len);
    EXPECT_EQ(r, recs[p]) << p;
  }
}

TEST_F(FlowFileTest, ReaderSeesRecordsAppendedAfterItOpened) {
  Q writer(600);
  // A buffer of 1 sends each record to the files at once, so the reader can find it while the
  // writer is still open.
  ASSERT_TRUE(OpenQ(writer, Q::kAppend, 1));
  AppendAll(writer, {Make(0, 100)});
  Q reader(600);
  ASSERT_TRUE(OpenQ(reader, Q::kRead, 5));
  std::vector<Rec> more;
  for (int i = 1; i < 15; ++i) more.push_back(Make(i, 100));
  AppendAll(writer, more);  // rolls over into new segments
  std::vector<char> buf(200);
  uint64_t seq, key;
  uint32_t len;
  // Position 14 lies in a segment that did not exist when the reader opened, so the reader has to
  // look for new segments by itself.
  EXPECT_EQ(reader.Read(14, &seq, &key, buf.data(), 200, &len), 100);
  EXPECT_EQ(seq, more.back().sequence);
}

TEST_F(FlowFileTest, TornTailIsCutAndEarlierRecordsKept) {
  struct Case {
    const char* what;
    int idx_cut;  // bytes removed from the end of the index file
    int dat_cut;  // bytes removed from the end of the data file
    int dat_add;  // stray bytes added to the data file
    size_t kept;  // records left of 5
  };
  // The fresh data file has 5 * 50 = 250 bytes. Cutting 60 leaves 190: record 3 needs bytes 150 to
  // 200 and record 4 those up to 250, so both are lost and 3 remain.
  const Case cases[] = {
      {"data cut in the middle of the last record", 0, 20, 0, 4},
      {"index cut in the middle of the last entry", 10, 0, 0, 4},
      {"both cut", 10, 20, 0, 4},
      {"data of two records missing", 0, 60, 0, 3},
      {"data without its index entry", 0, 0, 33, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Rec> recs;
    // WriteFresh resets the queue, so no damage from the previous case carries over.
    ASSERT_NO_FATAL_FAILURE(WriteFresh(&recs));
    fs::resize_file(Idx(0), fs::file_size(Idx(0)) - c.idx_cut);
    fs::resize_file(Dat(0), fs::file_size(Dat(0)) - c.dat_cut + c.dat_add);
    const auto idx_size = fs::file_size(Idx(0));

    // A reader ignores the tail and changes nothing.
    std::vector<Rec> kept(recs.begin(), recs.begin() + static_cast<long>(c.kept));
    EXPECT_EQ(ReadAll(), kept);
    EXPECT_EQ(fs::file_size(Idx(0)), idx_size);

    // Appending cuts it, then continues right after the last whole record.
    {
      Q q;
      ASSERT_TRUE(OpenQ(q, Q::kAppend, 10));
      EXPECT_EQ(q.RecordCount(), c.kept);
      EXPECT_EQ(q.LastSequence(), kept.back().sequence);
      AppendAll(q, {Make(9, 40)});
    }
    kept.push_back(Make(9, 40));
    EXPECT_EQ(ReadAll(), kept);
    // Stray bytes must be gone before the new record is added: with 33 of them the file ends at 5
    // * 50 + 40 = 290 bytes, not at 323.
    EXPECT_EQ(fs::file_size(Dat(0)), 50 * (c.kept) + 40);
  }
}

// An entry whose data cannot be where it says (past the data file, or
// longer than a record can be) reads as "not located"; the records before
// and after it read as usual, whichever entry a read window starts with.
TEST_F(FlowFileTest, DamagedEntryHidesNoRecordAroundIt) {
  // The data file has 250 bytes. Entry 2 starts at 100, so a length of 4000 would end at 4100, far
  // past the end.
  const struct {
    const char* what;
    int entry;
    int field;
    uint32_t value;
  } cases[] = {
      {"first entry's data past the file", 0, kEntryOffset, 1000000},
      {"first entry longer than a record", 0, kEntryLength, Q::kMaxRecordLength + 1},
      {"middle entry's data past the file", 2, kEntryOffset, 0xFFFFFF00u},
      {"middle entry runs past the file", 2, kEntryLength, 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Rec> recs;
    ASSERT_NO_FATAL_FAILURE(WriteFresh(&recs));
    PatchEntry(Idx(0), c.entry, c.field, c.value);
    std::vector<Rec> expected = recs;
    // Key and sequence are stored in the index entry and stay readable. The read returns 0 and not
    // an error, so ReadAll carries on to the later records.
    expected[static_cast<std::size_t>(c.entry)].data.clear();  // read as 0 bytes, not located
    // The window sizes move the damaged entry around: with 10 it shares a window with all the
    // others, with 1 it stands alone.
    for (int cache : {10, 3, 1}) EXPECT_EQ(ReadAll(Q::kDefaultSegmentLimit, cache), expected) << cache;
  }
}

// The tail repair at an append's open cuts the data file back to where the
// whole records end, but never below the data that a kept entry points at.
TEST_F(FlowFileTest, TailRepairKeepsTheDataOfEveryKeptRecord) {
  const std::vector<Rec> recs = {Make(1, 100), Make(2, 10), Make(3, 10)};
  {
    Q q;
    ASSERT_TRUE(OpenQ(q, Q::kAppend, 10, /*reset=*/true));
    AppendAll(q, recs);
  }
  // The last two entries now point into the first record's data, so the
  // last entry ends at 30 while the first still needs 100 bytes.
  PatchEntry(Idx(0), 1, kEntryOffset, 10);
  PatchEntry(Idx(0), 2, kEntryOffset, 20);
  {
    Q q;
    ASSERT_TRUE(OpenQ(q, Q::kAppend, 10));
    EXPECT_EQ(q.RecordCount(), 3u);
    AppendAll(q, {Make(9, 40)});
  }
  // The file is cut from 120 to 100 bytes and the new record adds 40. Cutting at the last entry's
  // end of 30 would give 70 and destroy most of the first record.
  EXPECT_EQ(fs::file_size(Dat(0)), 140u);
  const std::vector<Rec> read = ReadAll();
  // Records 1 and 2 are counted but not compared, since their patched entries now show bytes of
  // the first record.
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0], recs[0]);
  EXPECT_EQ(read[3], Make(9, 40));
}

// A record may be empty; it reads back as 0 bytes, also from a read window
// that holds no data at all.
TEST_F(FlowFileTest, EmptyRecordsReadBackEmpty) {
  {
    Q q;
    ASSERT_TRUE(OpenQ(q, Q::kAppend, 10, /*reset=*/true));
    // A null pointer is accepted as long as the length is 0; with a length of 4 it is refused as a
    // bad record.
    ASSERT_EQ(q.AppendWithSequence(1, 1, nullptr, 0), 1);
    ASSERT_EQ(q.AppendWithSequence(2, 2, "abc", 3), 1);
    ASSERT_EQ(q.AppendWithSequence(3, 3, "", 0), 1);
  }
  const std::vector<Rec> expected = {{1, 1, ""}, {2, 2, "abc"}, {3, 3, ""}};
  for (int cache : {1, 10}) EXPECT_EQ(ReadAll(Q::kDefaultSegmentLimit, cache), expected) << cache;
}

TEST_F(FlowFileTest, TornTailIsLogged) {
  ASSERT_TRUE(ApiLog().Open((dir_.slash() + "log").c_str(), "QZTradeAPI", 0, 3));
  {
    Q q;
    ASSERT_TRUE(OpenQ(q, Q::kAppend, 10));
    AppendAll(q, {Make(1, 30), Make(2, 30)});
  }
  // The second record needs bytes 30 to 60, so a cut at 45 tears it and leaves one whole record.
  // The next open for appending finds and logs this.
  fs::resize_file(Dat(0), 45);
  {
    Q q;
    ASSERT_TRUE(OpenQ(q, Q::kAppend, 10));
  }
  const std::string path = ApiLog().FilePath();
  ApiLog().Close();
  bool found = false;
  for (const std::string& t : ReadLog(path).Texts()) {
    if (t.find("T7_0: damaged tail cut off") != std::string::npos && t.find("1 whole records kept") != std::string::npos)
      found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(FlowFileTest, RefusesOversizedRecordsAndSmallBuffers) {
  Q q;
  ASSERT_TRUE(OpenQ(q, Q::kAppend, 10));
  std::vector<char> big(Q::kMaxRecordLength + 1, 'b');
  // Refused appends take no position: the record of maximum length below becomes position 0 and
  // "abc" position 1, which the reads further down rely on.
  EXPECT_EQ(q.AppendWithSequence(1, 1, big.data(), Q::kMaxRecordLength + 1), Q::kErrBadRecord);
  EXPECT_EQ(q.AppendWithSequence(1, 1, nullptr, 4), Q::kErrBadRecord);
  // The maximum length itself is still allowed; only one byte more is refused.
  EXPECT_EQ(q.AppendWithSequence(1, 2, big.data(), Q::kMaxRecordLength), 1);
  EXPECT_EQ(q.AppendWithSequence(1, 3, "abc", 3), 1);
  uint64_t seq, key;
  uint32_t len = 7;
  char small[2];
  EXPECT_EQ(q.Read(0, &seq, &key, small, 2, &len), Q::kErrNotOpen) << "appending object never reads";
  q.Close();
  EXPECT_EQ(q.AppendWithSequence(1, 4, "abc", 3), Q::kErrNotOpen);

  ASSERT_TRUE(OpenQ(q, Q::kRead, 10));
  EXPECT_EQ(q.AppendWithSequence(1, 4, "abc", 3), Q::kErrNotOpen);
  // Two bytes cannot hold "abc". The read fails as a whole and reports length 0 instead of handing
  // out a shortened record.
  EXPECT_EQ(q.Read(1, &seq, &key, small, 2, &len), Q::kErrBufferSmall);
  EXPECT_EQ(len, 0u);
  EXPECT_EQ(q.Read(1, nullptr, &key, small, 2, &len), -1);
  EXPECT_EQ(q.Read(1, &seq, &key, small, 2, nullptr), -1);
  char fits[3];
  EXPECT_EQ(q.Read(1, &seq, &key, fits, 3, &len), 3);
  EXPECT_EQ(std::string(fits, 3), "abc");
  std::vector<char> whole(Q::kMaxRecordLength);
  EXPECT_EQ(q.Read(0, &seq, &key, whole.data(), Q::kMaxRecordLength, &len), static_cast<int>(Q::kMaxRecordLength));
  EXPECT_EQ(q.Read(2, &seq, &key, whole.data(), Q::kMaxRecordLength, &len), Q::kErrNoSegment);
}

TEST_F(FlowFileTest, ResetEmptiesEverySegment) {
  {
    Q q(300);
    ASSERT_TRUE(OpenQ(q, Q::kAppend, 1));
    // 1000 bytes with a limit of 300 spread over several segments, so the reset has more than
    // segment 0 to empty.
    for (int i = 0; i < 10; ++i) AppendAll(q, {Make(i, 100)});
  }
  ASSERT_TRUE(fs::exists(Idx(2)));
  Q q(300);
  ASSERT_TRUE(OpenQ(q, Q::kAppend, 1, /*reset=*/true));
  EXPECT_EQ(q.RecordCount(), 0u);
  EXPECT_EQ(q.LastSequence(), 0u);
  for (int n = 0; fs::exists(Idx(n)); ++n) {
    EXPECT_EQ(fs::file_size(Idx(n)), 0u) << n;
    EXPECT_EQ(fs::file_size(Dat(n)), 0u) << n;
  }
  AppendAll(q, {Make(1, 10)});
  q.Close();
  // Records left in a later segment would turn up here behind the new one, as a reader goes on
  // from segment to segment.
  EXPECT_EQ(ReadAll(300), std::vector<Rec>{Make(1, 10)});
}

// Four threads append to one queue object. Their records may mix in any order, but each must stay
// whole and each thread's own records must keep their order.
TEST_F(FlowFileTest, ConcurrentAppendersKeepRecordsWhole) {
  Q q(5000);
  ASSERT_TRUE(OpenQ(q, Q::kAppend, 7));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&q, t] {
      for (int i = 0; i < 50; ++i) {
        const std::string s(20 + t, static_cast<char>('a' + t));
        // Thread t writes 20 + t copies of its own letter under key t + 1, so a record mixed from
        // two threads shows in length or content. Results are not checked here; a lost record
        // shows in the final counts.
        q.AppendWithSequence(static_cast<uint64_t>(t + 1), static_cast<uint64_t>(i), s.data(), static_cast<uint32_t>(s.size()));
      }
    });
  }
  for (std::thread& th : threads) th.join();
  q.Close();
  std::vector<int> next(4, 0);
  for (const Rec& r : ReadAll(5000)) {
    const int t = static_cast<int>(r.key) - 1;
    // Must stop the test on a wrong key, because t is used as an index into next below.
    ASSERT_TRUE(t >= 0 && t < 4);
    // next[t] is the sequence expected from thread t, so a gap, a repeat or a swap within one
    // thread fails here.
    EXPECT_EQ(r.sequence, static_cast<uint64_t>(next[t]++));
    EXPECT_EQ(r.data, std::string(20 + t, static_cast<char>('a' + t)));
  }
  EXPECT_EQ(next, std::vector<int>(4, 50));
}

}  // namespace
