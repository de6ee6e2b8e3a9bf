// Opens the process log in a fresh folder for one test and reads back what
// the call trace wrote to it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/api_log.h"
#include "runtime/text_utils.h"
#include "tests/runtime/log_reader.h"
#include "tests/runtime/scratch_dir.h"

// Puts text into a record's text field, bounded and terminated.
template <std::size_t N>
void Set(char (&field)[N], const char* text) {
  SafeStrNCopy(field, text, N);
}

class TraceLogTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenLog(0); }
  void TearDown() override { ApiLog().Close(); }

  void OpenLog(int level) {
    ApiLog().Close();
    ASSERT_TRUE(ApiLog().Open(dir_.path().c_str(), "QZTradeAPI", level, 3));
    path_ = ApiLog().FilePath();
  }

  // Closes the log and returns the lines written to it, without the log's
  // own opening and closing lines.
  std::vector<std::string> Lines() {
    ApiLog().Close();
    const LogContents c = ReadLog(path_);
    EXPECT_TRUE(c.opened);
    EXPECT_FALSE(c.damaged);
    std::vector<std::string> lines;
    for (const std::string& text : c.Texts()) {
      if (text != "QLG is opened..." && text != "QLG is closed!") lines.push_back(text);
    }
    return lines;
  }

  // How the process log stores a trace line: it splits each line at "|" and
  // stores every empty piece (an empty text, the end after the last "|") as
  // one blank. Expectations are written as the trace builds its lines.
  static std::string Stored(const std::string& line) { return CAPILog::MaskLine(line.c_str()); }
  static std::vector<std::string> Stored(std::initializer_list<std::string> lines) {
    std::vector<std::string> stored;
    for (const std::string& line : lines) stored.push_back(Stored(line));
    return stored;
  }

  // head followed by each value and "|".
  static std::string Line(const std::string& head, std::initializer_list<std::string> values) {
    std::string line = head;
    for (const std::string& v : values) line += v + "|";
    return line;
  }

 private:
  ScratchDir dir_;
  std::string path_;
};
