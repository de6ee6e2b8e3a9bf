// qlgdump: prints ".qlg" log files as text, one record a line:
//   <stamp> <text>            (text records)
//   <stamp> [kind N] <text>   (other kinds)
// Usage: qlgdump [--header] [--key-text TEXT] FILE...
// Exit status 1 when a file cannot be opened or holds a damaged record
// (each shows as "# damaged record"; the records after it are still read
// where its length leads to them).
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/qlg_file.h"

namespace {

void PrintHeader(const char* path, const QlgHeader& h) {
  std::printf("# %s: version %u, %u records, data %u..%u (end %u)\n", path, h.version, h.record_count,
              h.data_start, h.write_offset, h.end_offset);
}

int Dump(const char* path, const QlgOptions& options, bool header) {
  CQZLog log(options);
  if (!log.Open(path)) {
    std::fprintf(stderr, "qlgdump: %s: not a readable log file\n", path);
    return 1;
  }
  if (header) PrintHeader(path, log.header());
  QlgRecord record;
  int damaged = 0;
  for (CQZLog::ReadResult r; (r = log.ReadNext(&record)) != CQZLog::ReadResult::kEnd;) {
    if (r == CQZLog::ReadResult::kDamaged) {
      ++damaged;
      std::printf("# damaged record\n");
    } else if (record.kind == 0) {
      std::printf("%s %s\n", record.stamp.c_str(), record.payload.c_str());
    } else {
      std::printf("%s [kind %u] %s\n", record.stamp.c_str(), record.kind, record.payload.c_str());
    }
  }
  if (damaged > 0) {
    std::fprintf(stderr, "qlgdump: %s: %d damaged record%s\n", path, damaged, damaged == 1 ? "" : "s");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QlgOptions options;
  bool header = false;
  int status = 0;
  int files = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--header") == 0) {
      header = true;
    } else if (std::strcmp(argv[i], "--key-text") == 0 && i + 1 < argc) {
      options.key_text = argv[++i];
    } else {
      ++files;
      status |= Dump(argv[i], options, header);
    }
  }
  if (files == 0) {
    std::fprintf(stderr, "usage: qlgdump [--header] [--key-text TEXT] FILE...\n");
    return 2;
  }
  return status;
}
