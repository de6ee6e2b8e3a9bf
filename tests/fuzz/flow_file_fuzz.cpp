// Fuzz target over the flow-file reader and the tail repair of a set opened
// for appending, on arbitrary index and data bytes. Built and run by
// scripts/checks/fuzz.sh.
//
// Input: byte 0 gives the records a read window holds (1 to 12), bytes 1 and
// 2 where the rest is split: the index file's bytes before, the data file's
// after.
// Whatever the input, nothing may crash or overrun, and:
//   - a record reads the same whichever read window it is read from (a
//     window that starts at it, or one that starts at the first record);
//   - after the set was opened for appending (its tail repaired) and one
//     record was appended, every record that could be read before and was
//     kept reads the same as before, and the new record reads as written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runtime/index_file_queue.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr uint64_t kMaxPositions = 48;
constexpr char kPrefix[] = "F";
constexpr int kId = 1;

const std::string& Folder() { return FuzzFolder("qz_flow_fuzz"); }

struct Result {
  int rc = 0;
  uint64_t key = 0;
  uint64_t sequence = 0;
  std::string bytes;
  bool operator==(const Result& o) const {
    return rc == o.rc && key == o.key && sequence == o.sequence && bytes == o.bytes;
  }
};

bool OpenSet(CIndexFileQueue& q, int mode, int cache) {
  q.SetFlowDir(Folder().c_str());
  return q.Open(mode, kId, kPrefix, cache, false);
}

Result ReadOne(CIndexFileQueue& q, uint64_t position) {
  static std::vector<char> buffer(CIndexFileQueue::kMaxRecordLength);
  Result r;
  uint32_t length = 12345;
  r.rc = q.Read(position, &r.sequence, &r.key, buffer.data(), static_cast<uint32_t>(buffer.size()), &length);
  Require(r.rc <= static_cast<int>(CIndexFileQueue::kMaxRecordLength));
  Require(r.rc > 0 ? length == static_cast<uint32_t>(r.rc) : length == 0);
  if (r.rc > 0) r.bytes.assign(buffer.data(), length);
  if (r.rc <= 0) r.key = r.sequence = 0;  // not read: nothing to compare
  return r;
}

// Positions 0 to count (one past the records) in one object, in order.
std::vector<Result> ReadInOrder(int cache, uint64_t count) {
  std::vector<Result> out;
  CIndexFileQueue q;
  if (!OpenSet(q, CIndexFileQueue::kRead, cache)) return out;
  for (uint64_t p = 0; p <= count && p < kMaxPositions; ++p) out.push_back(ReadOne(q, p));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int cache = 1 + data[0] % 12;
  const size_t rest = size - 3;
  const size_t split = (data[1] | (data[2] << 8)) % (rest + 1);
  const std::string flow = Folder() + "/QZFlow";
  std::filesystem::remove_all(flow);
  std::filesystem::create_directories(flow);
  {
    std::ofstream idx(flow + "/F1_0.idx", std::ios::binary);
    idx.write(reinterpret_cast<const char*>(data + 3), static_cast<std::streamsize>(split));
    std::ofstream dat(flow + "/F1_0.dat", std::ios::binary);
    dat.write(reinterpret_cast<const char*>(data + 3 + split), static_cast<std::streamsize>(rest - split));
  }

  uint64_t count = 0;
  {
    CIndexFileQueue q;
    if (!OpenSet(q, CIndexFileQueue::kRead, cache)) return 0;
    count = q.RecordCount();
  }
  const std::vector<Result> before = ReadInOrder(cache, count);
  for (uint64_t p = 0; p < before.size(); ++p) {
    CIndexFileQueue q;
    Require(OpenSet(q, CIndexFileQueue::kRead, cache));
    Require(ReadOne(q, p) == before[p]);
  }

  uint64_t kept = 0;
  {
    CIndexFileQueue q;
    if (!OpenSet(q, CIndexFileQueue::kAppend, cache)) return 0;
    kept = q.RecordCount();
    Require(kept <= count);
    Require(q.AppendWithSequence(77, 78, "fuzz record", 11) == 1);
  }
  const std::vector<Result> after = ReadInOrder(cache, kept + 1);
  for (uint64_t p = 0; p < kept && p < after.size() && p < before.size(); ++p) {
    if (before[p].rc > 0) Require(after[p] == before[p]);
  }
  if (kept < kMaxPositions) {
    Require(after.size() > kept);
    const Result& added = after[kept];
    Require(added.rc == 11 && added.bytes == "fuzz record" && added.key == 77 && added.sequence == 78);
  }
  return 0;
}
