#pragma once
// Reads an instance's private flow file back with the library's own flow-file
// reader, for the end-to-end tests that check what a session kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/index_file_queue.h"
#include "session/queues/msg_field.h"

namespace e2e {

struct FlowRecord {
  uint64_t key;
  uint64_t sequence;
  SQZFMsgField record;
};

// Every record of the one private flow file set of `user` in the folder.
inline std::vector<FlowRecord> ReadPrivateFlow(const std::string& dir, const std::string& user) {
  std::vector<FlowRecord> out;
  std::string base;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const std::string prefix = user + "_qz";
    if (name.compare(0, prefix.size(), prefix) == 0 && entry.path().extension() == ".idx") {
      EXPECT_TRUE(base.empty()) << "a second private flow file: " << name;
      base = name;
      CIndexFileQueue queue;
      queue.SetFlowDir(dir.c_str());
      // "<prefix><id>_<n>.idx": the prefix ends at the last '_' before the id.
      const std::string stem = name.substr(0, name.rfind('_'));
      const std::size_t cut = stem.rfind('_') + 1;
      const int id = std::stoi(stem.substr(cut));
      EXPECT_TRUE(queue.Open(CIndexFileQueue::kRead, id, stem.substr(0, cut).c_str(), 10, false));
      for (uint64_t at = 0;; ++at) {
        auto r = std::make_unique<FlowRecord>();
        uint32_t length = 0;
        const int rc = queue.Read(at, &r->sequence, &r->key, &r->record, sizeof(SQZFMsgField), &length);
        if (rc <= 0) break;
        EXPECT_EQ(length, sizeof(SQZFMsgField));
        out.push_back(*r);
      }
      queue.Close();
    }
  }
  EXPECT_FALSE(base.empty()) << "no private flow file under " << dir;
  return out;
}

}  // namespace e2e
