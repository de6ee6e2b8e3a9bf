// Fuzz target over the process-log reader (the header's checks, the records,
// the take-in of records beyond the header's write offset) and over a writer
// continuing such a file. Built and run by scripts/checks/fuzz.sh.
//
// Input: byte 0 selects how the rest becomes a file, bytes 1 and 2 pick the
// header's write offset, the rest is the records' area after the header:
//   bit 0: the rest is a list of records [n][n payload bytes], each written
//          as a writer writes it (stamp, scrambled with the file's key);
//          otherwise its bytes follow the header as they are;
//   bit 1: with bit 0, a record whose payload starts with 0xFF has a length
//          field that lies (the next two payload bytes give it);
//   bit 2: the write offset is the end of the file; otherwise bytes 1 and 2
//          pick it between the data start and the end;
//   bit 3: a writer then continues the file, and it is read again.
// Whatever the input, nothing may crash or overrun, reading must end, and
// every record read must fit a record. When the file's records are whole and
// the header's write offset is where one of them starts (or where they end),
// every record is read back, and after a writer continued the file its own
// records follow them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runtime/qlg_file.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/runtime/qlg_bytes.h"

namespace {

const std::string& Folder() { return FuzzFolder("qz_qlg_fuzz"); }

// Every record of the file, or nothing when it does not open; reading must
// end within a step for every two bytes of the file.
std::vector<std::string> ReadAll(const std::string& path, size_t fileSize, bool* opened) {
  std::vector<std::string> texts;
  CQZLog log;
  *opened = log.Open(path.c_str());
  if (!*opened) return texts;
  QlgRecord record;
  size_t steps = 0;
  for (CQZLog::ReadResult r; (r = log.ReadNext(&record)) != CQZLog::ReadResult::kEnd;) {
    Require(++steps <= fileSize / 2 + 2);
    if (r == CQZLog::ReadResult::kDamaged) {
      Require(record.payload.empty());
      continue;
    }
    Require(record.payload.size() <= kQlgMaxPayload);
    Require(record.stamp.size() <= kQlgStampSize);
    texts.push_back(record.payload);
  }
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t mode = data[0];
  const unsigned pick = data[1] | (data[2] << 8);
  const uint8_t* rest = data + 3;
  const size_t restSize = size - 3;

  CQZLog setup;
  Require(setup.SetUp(Folder().c_str(), "F_", ".qlg"));
  const std::string path = setup.path();

  QlgHeader header = MakeQlgHeader("k3y-F0R-qlg");
  std::string area;
  std::vector<std::string> payloads;
  std::set<size_t> starts;  // where the records start within the area
  bool whole = (mode & 1) != 0;
  if (mode & 1) {
    for (size_t at = 0; at < restSize;) {
      const size_t n = rest[at++];
      if (n > restSize - at) {
        whole = false;  // the last one is cut short: a torn tail
        area.append(reinterpret_cast<const char*>(rest + at - 1), restSize - at + 1);
        break;
      }
      const std::string payload(reinterpret_cast<const char*>(rest + at), n);
      at += n;
      int follow = -1;
      if ((mode & 2) && n >= 3 && static_cast<uint8_t>(payload[0]) == 0xFF) {
        follow = static_cast<uint8_t>(payload[1]) | (static_cast<uint8_t>(payload[2]) << 8);
        whole = false;
      }
      starts.insert(area.size());
      area += QlgRecordBytes(header, payload, follow);
      payloads.push_back(payload);
    }
  } else {
    area.assign(reinterpret_cast<const char*>(rest), restSize);
  }
  const size_t offset = (mode & 4) ? area.size() : pick % (area.size() + 1);
  const bool atStart = offset == area.size() || starts.count(offset) != 0;
  header.write_offset = header.end_offset = static_cast<uint32_t>(kQlgHeaderSize + offset);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << EncodeQlgHeader(header) << area;
  }
  const size_t fileSize = kQlgHeaderSize + area.size();

  bool opened = false;
  const std::vector<std::string> read = ReadAll(path, fileSize, &opened);
  Require(opened);  // the header is a good one
  if (whole && atStart) Require(read == payloads);

  if (mode & 8) {
    CQZLog writer;
    Require(writer.SetUp(Folder().c_str(), "F_", ".qlg"));
    if (writer.path() == path && writer.Open()) {
      Require(writer.PrintText("fuzz one"));
      Require(writer.PrintText("fuzz two"));
      writer.Close();
      std::ifstream in(path, std::ios::binary | std::ios::ate);
      const std::vector<std::string> again = ReadAll(path, static_cast<size_t>(in.tellg()), &opened);
      Require(opened);
      if (whole && atStart) {
        std::vector<std::string> expected = payloads;
        expected.insert(expected.end(), {"QLG is opened...", "fuzz one", "fuzz two", "QLG is closed!"});
        Require(again == expected);
      }
    }
  }
  std::remove(path.c_str());
  return 0;
}
