#pragma once
// A scripted back office for the loaders: answers each request by its
// function number (field 3) with a canned line, and serves the records of the
// last "Y" answer to the fetches (function 0) one by one.
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "workers/core/answer_line.h"

// A record or answer line "A|||f3|f4|..." with the given fields set (by
// their number) and every other field empty.
inline std::string Line(const std::map<int, std::string>& fields) {
  int last = 3;
  for (const auto& f : fields) last = f.first > last ? f.first : last;
  std::string line = "A";
  for (int i = 1; i <= last; ++i) {
    const auto it = fields.find(i);
    line += "|" + (it != fields.end() ? it->second : std::string());
  }
  return line + "|";
}

class FakeBackOffice {
 public:
  // The answer to `function` and the records it offers to fetch.
  void Answer(int function, std::string line, std::vector<std::string> records = {}) {
    script_[function] = {std::move(line), std::move(records)};
  }
  // "A|||Y|<n>|" and n records.
  void Records(int function, std::vector<std::string> records, const std::string& tail = "") {
    std::string line = "A|||Y|" + std::to_string(records.size()) + "|" + tail;
    Answer(function, std::move(line), std::move(records));
  }
  // The send of `function` (0: the fetches) fails with `code`, after `after`
  // sends of it went through.
  void FailSend(int function, int code, int after = 0) { fails_[function] = {code, after}; }
  void ClearFailures() { fails_.clear(); }

  SyncSend Sender() {
    return [this](const char* request, char* answer, int size) { return Send(request, answer, size); };
  }

  std::vector<std::string> Requests;  // every request text, in order
  std::vector<int> Functions;         // their function numbers

 private:
  struct Scripted {
    std::string line;
    std::vector<std::string> records;
  };

  int Send(const char* request, char* answer, int size) {
    Requests.emplace_back(request);
    const char* field3 = request;
    for (int i = 0; i < 3 && field3 != nullptr; ++i) {
      field3 = std::strchr(field3, '|');
      if (field3 != nullptr) ++field3;
    }
    const int function = field3 != nullptr ? std::atoi(field3) : -1;
    Functions.push_back(function);
    const auto fail = fails_.find(function);
    if (fail != fails_.end()) {
      if (fail->second.second-- <= 0) return fail->second.first;
    }
    std::string out;
    if (function == 0) {
      if (!pending_.empty()) {
        out = pending_.front();
        pending_.erase(pending_.begin());
      }
    } else {
      const auto it = script_.find(function);
      if (it != script_.end()) {
        out = it->second.line;
        pending_ = it->second.records;
      }
    }
    std::strncpy(answer, out.c_str(), static_cast<std::size_t>(size) - 1);
    answer[size - 1] = '\0';
    return 0;
  }

  std::map<int, Scripted> script_;
  std::map<int, std::pair<int, int>> fails_;
  std::vector<std::string> pending_;
};
