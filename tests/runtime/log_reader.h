// Reads every record of a ".qlg" file through the log's own read mode.
#pragma once

#include <string>
#include <vector>

#include "runtime/qlg_file.h"

// What ReadLog found. If opened is false, the other fields keep their initial values; records
// holds the readable ones in file order, while damaged ones are only counted.
struct LogContents {
  bool opened = false;
  bool damaged = false;
  int damagedRecords = 0;
  QlgHeader header;
  std::vector<QlgRecord> records;

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const QlgRecord& r : records) texts.push_back(r.payload);
    return texts;
  }
};

inline LogContents ReadLog(const std::string& path, const std::string& key_text = kQlgDefaultKeyText) {
  LogContents c;
  QlgOptions options;
  options.key_text = key_text;
  CQZLog log(options);
  c.opened = log.Open(path.c_str());
  if (!c.opened) return c;
  c.header = log.header();
  QlgRecord r;
  // Damage does not end the loop: a result other than kRecord or kEnd is counted and reading goes
  // on, so good records behind a bad one are still collected.
  for (CQZLog::ReadResult result; (result = log.ReadNext(&r)) != CQZLog::ReadResult::kEnd;) {
    if (result == CQZLog::ReadResult::kRecord) {
      c.records.push_back(r);
    } else {
      ++c.damagedRecords;
    }
  }
  c.damaged = c.damagedRecords > 0;
  return c;
}
