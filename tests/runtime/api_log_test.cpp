#include "runtime/api_log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/platform/files.h"
#include "runtime/platform/process.h"
#include "runtime/platform/thread.h"
#include "runtime/time_utils.h"
#include "tests/runtime/log_reader.h"
#include "tests/runtime/qlg_bytes.h"
#include "tests/runtime/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// A wall clock the test moves by hand.
struct FakeClock {
  std::atomic<int64_t> wall{0};
  QlgOptions Options() {
    QlgOptions o;
    o.time_source = [this] {
      TimeSnapshot t;
      t.wall_seconds = wall.load();
      t.tick_ms = 12345678;
      return t;
    };
    return o;
  }
};

int64_t LocalSeconds(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&tm));
}

std::vector<std::string> Framed(std::vector<std::string> lines) {
  lines.insert(lines.begin(), "QLG is opened...");
  lines.push_back("QLG is closed!");
  return lines;
}

TEST(ApiLogMask, RequestLinesTable) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"[3]R|a|b|6011|u|v|w|secret|x", "[3]R|a|b|6011|u|v|w|********|x"},
      {"[3]R|a|b|6023|u|v|w|pw1|pw2|z", "[3]R|a|b|6023|u|v|w|********|********|z"},
      {"[3]R|a|b|6024|u|v|w|pw1|pw2", "[3]R|a|b|6024|u|v|w|********|********"},
      {"[3]R|a|b|6041|u|v|w|pw1|pw2", "[3]R|a|b|6041|u|v|w|********|********"},
      {"[3]R|a|b|6011|u|v|w|pw1|pw2", "[3]R|a|b|6011|u|v|w|********|pw2"},
      {"[3]R||5|6277|b|p|u|pw|t|1|2|3.0|1|pw|", "[3]R| |5|6277|b|p|u|********|t|1|2|3.0|1|********| "},
      {"[3]R|a|b|6011|5|6|7|8|9|10|11|12|13|14", "[3]R|a|b|6011|5|6|7|********|9|10|11|12|13|14"},
      {"[3]R|a|b|0|u|v|w|pw", "[3]R|a|b|0|u|v|w|********"},
      {"[3]R|a|b|x|u|v|w|pw", "[3]R|a|b|x|u|v|w|pw"},     // not a function number
      {"[3]A|a|b|6011|u|v|w|secret", "[3]A|a|b|6011|u|v|w|secret"},  // an answer
      {"[3]R|a|b|6011|u", "[3]R|a|b|6011|u"},               // too few fields
      {"[3]R|a|b|6023|u|v|w|pw1", "[3]R|a|b|6023|u|v|w|********"},
      // The one-time-password login form: field 18 is the one-time password.
      {"[3]R|m|1|6011|b|p|u|pw|ip|1|1|3||2.4|2|ap|||otp|pi||ca||u@1@2|",
       "[3]R|m|1|6011|b|p|u|********|ip|1|1|3| |2.4|2|ap| | |********|pi| |ca| |u@1@2| "},
      {"[3]R|m|1|6011|b|p|u|pw|ip|1|1|||2.4||||||||||u@1@2|",
       "[3]R|m|1|6011|b|p|u|********|ip|1|1| | |2.4| | | | | | | | | |u@1@2| "},
      {"[3]R|a|b|6021|u|v|w|pw|8|9|10|11|12|13|14|15|16|17|18|", "[3]R|a|b|6021|u|v|w|********|8|9|10|11|12|13|14|15|16|17|18| "},
      {"a||b", "a| |b"},
      {"a|", "a| "},
      {"", " "},
      {"|a", " |a"},
      {"||", " | | "},
      {"100%s|%n%d", "100%s|%n%d"},
  };
  for (const Case& c : cases) EXPECT_EQ(CAPILog::MaskLine(c.in), c.out) << c.in;
}

// Into a small buffer a line is cut, never overrun: the cut line is the
// start of the whole one.
TEST(ApiLogMask, IntoASmallBufferGivesThePrefix) {
  const char* lines[] = {"a||b|c||", "[3]R|a|b|6011|u|v|w|secret|x", "||||", "plain text"};
  for (const char* line : lines) {
    const std::string whole = CAPILog::MaskLine(line);
    for (size_t size = 1; size <= whole.size() + 2; ++size) {
      std::vector<char> out(size + 1, '#');
      const size_t n = CAPILog::MaskLineInto(line, out.data(), size);
      EXPECT_EQ(std::string(out.data(), n), whole.substr(0, size - 1)) << line << " / " << size;
      EXPECT_EQ(out[n], '\0');
      EXPECT_EQ(out[size], '#');
    }
  }
}

// Records are scrambled word by word: every length of data and of text gives
// the byte-by-byte definition.
TEST(QlgScramble, XorMatchesTheBytewiseDefinition) {
  const std::string text = "k3y-TEXT_of_twenty-one";
  for (size_t keyLength = 1; keyLength <= text.size(); ++keyLength) {
    const std::string key = text.substr(0, keyLength);
    for (size_t length = 0; length <= 100; ++length) {
      std::vector<uint8_t> data(length), expected(length);
      for (size_t i = 0; i < length; ++i) data[i] = expected[i] = static_cast<uint8_t>(i * 37 + keyLength);
      for (size_t i = 0; i < length; ++i) expected[i] ^= static_cast<uint8_t>(key[i % keyLength]);
      QlgXor(data.data(), length, key.c_str(), 64);
      ASSERT_EQ(data, expected) << "key length " << keyLength << ", length " << length;
    }
  }
}

class ApiLogTest : public ::testing::Test {
 protected:
  void SetUp() override { clock_.wall = LocalSeconds(2019, 3, 1, 12, 0, 0); }
  std::string FileOf(int number, int date, int sequence) const {
    char name[64];
    std::snprintf(name, sizeof(name), "QZTradeAPI_%02d_%d_%d.qlg", number, date, sequence);
    return dir_.slash() + name;
  }

  ScratchDir dir_;
  FakeClock clock_;
};

TEST_F(ApiLogTest, LinesAreMaskedFilteredAndStoredAsData) {
  CAPILog log(clock_.Options());
  ASSERT_TRUE(log.Open(dir_.path().c_str(), "QZTradeAPI", 2, 3));
  EXPECT_EQ(log.FileNumber(), 0);
  EXPECT_EQ(log.FilePath(), FileOf(0, 20190301, 0));

  log.Write(1, "dropped %d", 1);
  log.Write(2, "[%d]R|a|b|%d|u|v|w|%s|x", 7, 6011, "secret");
  log.Write(3, "rate %s|%.2f", "100%d%s%n", 1.5);
  log.WriteText(2, "raw 50%s|%x");
  log.SetLevel(0);
  log.Write(1, "now %s", "kept");
  WriteLogText("global log is not open");  // the process log, not this one
  log.Close();
  EXPECT_EQ(log.FileNumber(), -1);
  log.Write(5, "after close");

  const LogContents c = ReadLog(FileOf(0, 20190301, 0));
  ASSERT_TRUE(c.opened);
  EXPECT_FALSE(c.damaged);
  EXPECT_EQ(c.Texts(), Framed({"[7]R|a|b|6011|u|v|w|********|x", "rate 100%d%s%n|1.50", "raw 50%s|%x",
                               "now kept"}));
  for (const QlgRecord& r : c.records) {
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.stamp, "12345678 12:00:00");
  }
}

// Lines of the hot paths wait in the batch: a reader of the live file sees
// neither them nor a header that counts them, until a line written at once
// takes them along (in order), or Flush or Close writes them.
TEST_F(ApiLogTest, BatchedLinesReachTheFileInOrderWithTheNextImmediateLineFlushOrClose) {
  QlgOptions options = clock_.Options();
  options.batch_age_ms = 1000000;  // never by age here
  CAPILog log(options);
  ASSERT_TRUE(log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
  const std::string path = FileOf(0, 20190301, 0);
  log.WriteBatched(0, "a%d", 1);
  log.WriteTextBatched(0, "b|");
  LogContents live = ReadLog(path);
  EXPECT_EQ(live.Texts(), std::vector<std::string>{"QLG is opened..."});
  EXPECT_EQ(live.header.record_count, 1u);
  log.Write(1, "c");
  EXPECT_EQ(ReadLog(path).Texts(), (std::vector<std::string>{"QLG is opened...", "a1", "b| ", "c"}));
  log.WriteBatched(0, "d");
  log.Flush();
  live = ReadLog(path);
  EXPECT_EQ(live.Texts().back(), "d");
  EXPECT_EQ(live.header.record_count, 5u);
  log.WriteBatched(0, "e");
  log.Close();
  EXPECT_EQ(ReadLog(path).Texts(), Framed({"a1", "b| ", "c", "d", "e"}));
}

TEST_F(ApiLogTest, AFullBatchGoesOutByItselfAndAnOldOneByFlushIfDue) {
  QlgOptions options = clock_.Options();
  options.batch_bytes = 200;  // two records of 72 bytes
  options.batch_age_ms = 20;
  CAPILog log(options);
  ASSERT_TRUE(log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
  const std::string path = FileOf(0, 20190301, 0);
  std::vector<std::string> lines;
  for (int i = 0; i < 10; ++i) {
    lines.push_back(std::string(49, static_cast<char>('a' + i)) + std::to_string(i));
    log.WriteTextBatched(0, lines.back().c_str());
  }
  std::vector<std::string> texts = ReadLog(path).Texts();
  ASSERT_GE(texts.size(), 1u + 8u);
  texts.erase(texts.begin());
  EXPECT_EQ(texts, std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(texts.size())));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  log.FlushIfDue();
  texts = ReadLog(path).Texts();
  texts.erase(texts.begin());
  EXPECT_EQ(texts, lines);
}

TEST_F(ApiLogTest, HeaderAndFileMode) {
  {
    CAPILog log(clock_.Options());
    ASSERT_TRUE(log.Open(dir_.slash().c_str(), "QZTradeAPI", 0, 3));
    log.Write(0, "one");
  }  // destruction closes
  const std::string path = FileOf(0, 20190301, 0);
  const LogContents c = ReadLog(path);
  ASSERT_TRUE(c.opened);
  const QlgHeader& h = c.header;
  EXPECT_EQ(h.version, 100);
  EXPECT_EQ(h.kind_count, 3);
  EXPECT_STREQ(h.maker, "Quazmere");
  EXPECT_STREQ(h.file_text, "Log file");
  EXPECT_EQ(h.data_start, 560u);
  EXPECT_EQ(h.write_offset, fs::file_size(path));
  EXPECT_EQ(h.end_offset, h.write_offset);
  EXPECT_EQ(h.record_count, 3u);
  EXPECT_EQ(h.packet_count, 0u);
  EXPECT_EQ(std::strlen(h.key), 11u);
  for (size_t i = 0; i < 11; ++i) {
    EXPECT_GE(h.key[i], 32);
    EXPECT_LE(h.key[i], 121);
  }
  // Kind table: 0, 15, 11 with their names; the rest zero.
  EXPECT_EQ(h.kinds[0] | (h.kinds[1] << 8), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(h.kinds + 2), "日志系统日志");
  EXPECT_EQ(h.kinds[23], 1);
  EXPECT_EQ(h.kinds[25] | (h.kinds[26] << 8), 15);
  EXPECT_STREQ(reinterpret_cast<const char*>(h.kinds + 27), "XPACK包日志");
  EXPECT_EQ(h.kinds[50] | (h.kinds[51] << 8), 11);
  EXPECT_STREQ(reinterpret_cast<const char*>(h.kinds + 52), "日志系统数据日志");
  for (size_t i = 75; i < sizeof(h.kinds); ++i) ASSERT_EQ(h.kinds[i], 0) << i;

  // Scrambled on disk; without the key text the file does not open.
  std::ifstream in(path, std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(raw.find("Quazmere"), std::string::npos);
  EXPECT_EQ(raw.find("one"), std::string::npos);
  EXPECT_FALSE(ReadLog(path, "otherkeyx").opened);

  EXPECT_TRUE(qz::platform::FilesIsPrivate(path));
}

TEST_F(ApiLogTest, KeyTextIsASetting) {
  QlgOptions options = clock_.Options();
  options.key_text = "abcdefghi";
  {
    CAPILog log(options);
    ASSERT_TRUE(log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
    log.Write(0, "hello");
  }
  EXPECT_FALSE(ReadLog(FileOf(0, 20190301, 0)).opened);
  EXPECT_EQ(ReadLog(FileOf(0, 20190301, 0), "abcdefghi").Texts(), Framed({"hello"}));
}

TEST_F(ApiLogTest, ReopenSameDayContinuesWithTheFilesKey) {
  std::string first_key;
  {
    CAPILog log(clock_.Options());
    ASSERT_TRUE(log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
    log.Write(0, "A");
  }
  first_key = ReadLog(FileOf(0, 20190301, 0)).header.key;
  {
    CAPILog log(clock_.Options());
    ASSERT_TRUE(log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
    log.Write(0, "B");
  }
  const LogContents c = ReadLog(FileOf(0, 20190301, 0));
  EXPECT_EQ(std::string(c.header.key), first_key);
  std::vector<std::string> expected = Framed({"A"});
  for (const std::string& s : Framed({"B"})) expected.push_back(s);
  EXPECT_EQ(c.Texts(), expected);
}

TEST_F(ApiLogTest, RollsOverBySizeAndByDate) {
  QlgOptions options = clock_.Options();
  options.roll_size = 2000;
  clock_.wall = LocalSeconds(2019, 3, 1, 23, 59, 58);
  CAPILog log(options);
  ASSERT_TRUE(log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
  const std::string line(300, 'x');
  std::vector<std::string> written;
  for (int i = 0; i < 8; ++i) {
    written.push_back(std::to_string(i) + line);
    log.Write(0, "%s", written.back().c_str());
  }
  clock_.wall += 4;  // past midnight
  log.Write(0, "next day");
  log.Close();

  const LogContents a = ReadLog(FileOf(0, 20190301, 0));
  const LogContents b = ReadLog(FileOf(0, 20190301, 1));
  const LogContents d = ReadLog(FileOf(0, 20190302, 0));
  ASSERT_TRUE(a.opened && b.opened && d.opened);
  EXPECT_FALSE(fs::exists(FileOf(0, 20190301, 2)));
  EXPECT_GE(a.header.write_offset, 2000u);
  std::vector<std::string> all = a.Texts();
  for (const std::string& s : b.Texts()) all.push_back(s);
  std::vector<std::string> expected = {"QLG is opened..."};
  for (const std::string& s : written) expected.push_back(s);
  EXPECT_EQ(all, expected);
  EXPECT_EQ(d.Texts(), (std::vector<std::string>{"next day", "QLG is closed!"}));

  // A new run the same (later) day skips the full file and continues the last.
  clock_.wall = LocalSeconds(2019, 3, 1, 8, 0, 0);
  CAPILog again(options);
  ASSERT_TRUE(again.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
  EXPECT_EQ(again.FilePath(), FileOf(0, 20190301, 1));
}

TEST_F(ApiLogTest, BadHeaderMakesTheOpenFail) {
  {
    CAPILog log(clock_.Options());
    ASSERT_TRUE(log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
  }
  const std::string path = FileOf(0, 20190301, 0);
  std::fstream f(path, std::ios::binary | std::ios::in | std::ios::out);
  uint8_t bytes[kQlgHeaderSize];
  f.read(reinterpret_cast<char*>(bytes), sizeof(bytes));
  QlgUnscrambleHeader(bytes, kQlgDefaultKeyText);
  bytes[0] = 101;  // version
  QlgScrambleHeader(bytes, kQlgDefaultKeyText);
  f.seekp(0);
  f.write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
  f.close();

  EXPECT_FALSE(ReadLog(path).opened);
  CAPILog log(clock_.Options());
  EXPECT_FALSE(log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
  EXPECT_EQ(log.FileNumber(), -1);
  // Released: the next open in a clean folder takes number 00 again.
  EXPECT_TRUE(CAPILog(clock_.Options()).Open(dir_.path().c_str(), "Other", 0, 3));
}

TEST_F(ApiLogTest, OpenRefusesMissingTextsAndOverlongLinesAreNotWritten) {
  CAPILog log(clock_.Options());
  EXPECT_FALSE(log.Open(nullptr, "QZTradeAPI", 0, 3));
  EXPECT_FALSE(log.Open(dir_.path().c_str(), nullptr, 0, 3));
  ASSERT_TRUE(log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
  log.WriteText(0, std::string(kQlgMaxPayload + 1, 'y').c_str());
  log.WriteText(0, std::string(kQlgMaxPayload, 'z').c_str());
  log.Close();
  EXPECT_EQ(ReadLog(FileOf(0, 20190301, 0)).Texts(), Framed({std::string(kQlgMaxPayload, 'z')}));
}

TEST_F(ApiLogTest, OpenPurgesOldLogFiles) {
  const auto now = fs::file_time_type::clock::now();
  for (const char* name : {"old_1.qlg", "recent.qlg", "old.txt"}) std::ofstream(dir_.slash() + name) << "x";
  fs::last_write_time(dir_.slash() + "old_1.qlg", now - std::chrono::hours(24 * 4));
  fs::last_write_time(dir_.slash() + "old.txt", now - std::chrono::hours(24 * 4));
  fs::last_write_time(dir_.slash() + "recent.qlg", now - std::chrono::hours(24 * 2));
  CAPILog log(clock_.Options());
  ASSERT_TRUE(log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
  EXPECT_FALSE(fs::exists(dir_.slash() + "old_1.qlg"));
  EXPECT_TRUE(fs::exists(dir_.slash() + "recent.qlg"));
  EXPECT_TRUE(fs::exists(dir_.slash() + "old.txt"));
}

TEST_F(ApiLogTest, ConcurrentWritersNeverInterleave) {
  CAPILog log(clock_.Options());
  ASSERT_TRUE(log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
  constexpr int kThreads = 4;
  constexpr int kLines = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) log.Write(0, "t%d|%d|%s", t, i, std::string(50, 'a' + t).c_str());
    });
  }
  for (std::thread& th : threads) th.join();
  log.Close();
  const LogContents c = ReadLog(FileOf(0, 20190301, 0));
  ASSERT_FALSE(c.damaged);
  std::vector<int> next(kThreads, 0);
  for (const std::string& text : c.Texts()) {
    if (text[0] != 't') continue;
    const int t = text[1] - '0';
    ASSERT_EQ(text, "t" + std::to_string(t) + "|" + std::to_string(next[t]) + "|" +
                        std::string(50, static_cast<char>('a' + t)));
    ++next[t];
  }
  EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
}

// The second process of the test below: this test program started again
// with only this test and the folder as its last argument. It opens the log,
// writes the file number it got into "ready", and holds the log until the
// file "release" appears.
TEST(ApiLogOtherProcess, DISABLED_HoldsTheLogUntilReleased) {
  const std::string dir = ::testing::internal::GetArgvs().back();
  char number = 'x';
  CAPILog log;
  if (log.Open(dir.c_str(), "QZTradeAPI", 0, 3)) number = static_cast<char>('0' + log.FileNumber());
  {
    std::ofstream out(dir + "/ready.tmp");
    out << number;
  }
  fs::rename(dir + "/ready.tmp", dir + "/ready");
  for (int i = 0; i < 3000 && !fs::exists(dir + "/release"); ++i) qz::platform::SleepMs(10);
}

TEST_F(ApiLogTest, TwoProcessesClaimDifferentFileNumbers) {
  qz::platform::ChildProcess child;
  ASSERT_TRUE(child.Start(qz::platform::FilesProgramPath(),
                          {"--gtest_filter=ApiLogOtherProcess.DISABLED_HoldsTheLogUntilReleased",
                           "--gtest_also_run_disabled_tests", dir_.path()}));
  for (int i = 0; i < 3000 && !fs::exists(dir_.slash() + "ready"); ++i) qz::platform::SleepMs(10);
  char child_number = 0;
  std::ifstream(dir_.slash() + "ready") >> child_number;
  CAPILog log;
  const bool opened = log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3);
  const int mine = log.FileNumber();
  std::ofstream(dir_.slash() + "release") << "g";
  const int status = child.Wait();
  EXPECT_EQ(child_number, '0');
  ASSERT_TRUE(opened);
  EXPECT_EQ(mine, 1);
  EXPECT_EQ(status, 0);

  // Once the child is gone, its number is free again.
  log.Close();
  ASSERT_TRUE(log.Open(dir_.path().c_str(), "QZTradeAPI", 0, 3));
  EXPECT_EQ(log.FileNumber(), 0);
}

}  // namespace

namespace {

TEST(QlgFile, DamagedTailIsReportedAndWritingContinuesAfterTheLastWholeRecord) {
  ScratchDir dir;
  auto write_lines = [&dir](std::initializer_list<const char*> lines) {
    CQZLog log;
    EXPECT_TRUE(log.SetUp(dir.path().c_str(), "P_", ".qlg"));
    EXPECT_TRUE(log.Open());
    for (const char* line : lines) EXPECT_TRUE(log.PrintText(line));
    log.Flush();
    return log.path();  // closing writes "QLG is closed!"
  };
  const std::string path = write_lines({"first", "second"});
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 5);  // into the closing record

  LogContents c = ReadLog(path);
  ASSERT_TRUE(c.opened);
  EXPECT_TRUE(c.damaged);
  EXPECT_EQ(c.Texts(), (std::vector<std::string>{"QLG is opened...", "first", "second"}));

  write_lines({"third"});
  c = ReadLog(path);
  EXPECT_FALSE(c.damaged);
  EXPECT_EQ(c.Texts(), (std::vector<std::string>{"QLG is opened...", "first", "second", "QLG is opened...",
                                                  "third", "QLG is closed!"}));
  EXPECT_EQ(c.header.record_count, 6u);
}

// A log of "first" written and closed the ordinary way.
std::string WrittenLog(const ScratchDir& dir) {
  CQZLog log;
  EXPECT_TRUE(log.SetUp(dir.path().c_str(), "P_", ".qlg"));
  EXPECT_TRUE(log.Open());
  EXPECT_TRUE(log.PrintText("first"));
  return log.path();
}

// A record's length comes from the file and may claim up to 65,535 bytes;
// no writer makes one over 10,240 (its 10,218-byte payload). Within the
// header's records such a record is damaged and skipped, the records after
// it are read; beyond the header's write offset (records a crash left
// behind) it ends what is taken in, as a torn record does.
TEST(QlgFile, RecordLongerThanAnyWriterMakesIsDamagedNotReadIntoTheBuffer) {
  // The texts read, a long one as its length.
  auto texts = [](const LogContents& c) {
    std::vector<std::string> out;
    for (const std::string& t : c.Texts()) out.push_back(t.size() > 100 ? std::to_string(t.size()) : t);
    return out;
  };
  const std::vector<std::string> written = {"QLG is opened...", "first", "QLG is closed!"};
  for (const int follow : {10238, 10239, 10240, 60000, 65535}) {
    SCOPED_TRACE(follow);
    const bool fits = follow + 2 <= static_cast<int>(kQlgMaxRecord);
    const std::string payload(static_cast<std::size_t>(follow) - 20, 'x');
    ScratchDir dir;
    const std::string path = WrittenLog(dir);
    QlgHeader h = ReadQlgHeader(path);

    // Beyond the header's write offset.
    AppendBytes(path, QlgRecordBytes(h, payload) + QlgRecordBytes(h, "after"));
    LogContents c = ReadLog(path);
    ASSERT_TRUE(c.opened);
    std::vector<std::string> expected = written;
    if (fits) expected.insert(expected.end(), {std::to_string(payload.size()), "after"});
    EXPECT_EQ(texts(c), expected);
    EXPECT_FALSE(c.damaged);

    // Within it.
    h.write_offset = h.end_offset = static_cast<uint32_t>(std::filesystem::file_size(path));
    h.record_count += 2;
    WriteQlgHeader(path, h);
    c = ReadLog(path);
    expected = written;
    if (fits) expected.push_back(std::to_string(payload.size()));
    expected.push_back("after");
    EXPECT_EQ(texts(c), expected);
    EXPECT_EQ(c.damagedRecords, fits ? 0 : 1);
  }
}

// A header whose write offset points into a record (a damaged or hand-made
// header): the reader and a writer continuing the file find the records'
// end from the data start, so that record and the ones after it are read,
// and the new records follow them.
TEST(QlgFile, WriteOffsetInsideARecordLosesNoRecord) {
  ScratchDir dir;
  std::string path;
  {
    CQZLog log;
    ASSERT_TRUE(log.SetUp(dir.path().c_str(), "P_", ".qlg"));
    ASSERT_TRUE(log.Open());
    path = log.path();
    for (const char* line : {"first", "second", "third"}) ASSERT_TRUE(log.PrintText(line));
  }
  QlgHeader h = ReadQlgHeader(path);
  // The records "QLG is opened..." and "first" are 22 + 16 and 22 + 5 bytes.
  h.write_offset = h.end_offset = kQlgHeaderSize + 38 + 27 + 5;  // inside "second"
  WriteQlgHeader(path, h);
  const std::vector<std::string> all = {"QLG is opened...", "first", "second", "third", "QLG is closed!"};
  LogContents c = ReadLog(path);
  EXPECT_FALSE(c.damaged);
  EXPECT_EQ(c.Texts(), all);

  {
    CQZLog log;
    ASSERT_TRUE(log.SetUp(dir.path().c_str(), "P_", ".qlg"));
    ASSERT_TRUE(log.Open());
    ASSERT_EQ(log.path(), path);
    ASSERT_TRUE(log.PrintText("x"));
  }
  c = ReadLog(path);
  EXPECT_FALSE(c.damaged);
  std::vector<std::string> after = all;
  after.insert(after.end(), {"QLG is opened...", "x", "QLG is closed!"});
  EXPECT_EQ(c.Texts(), after);
  EXPECT_EQ(c.header.record_count, 8u);
}


// A writer that stops without closing (a crash) leaves records that followed
// the header's last rewrite: the reader sees them all, and a writer taking
// the file up again counts them and goes on after them; a torn record at the
// end is cut off rather than left behind the new records.
TEST(QlgFile, RecordsAfterTheLastHeaderRewriteSurviveACrash) {
  ScratchDir dir;
  const std::string crashed = dir.path() + "/crashed.qlg";
  std::string path;
  {
    QlgOptions options;
    options.header_interval_ms = ~uint64_t{0};  // no rewrite between records
    CQZLog log(options);
    ASSERT_TRUE(log.SetUp(dir.path().c_str(), "P_", ".qlg"));
    ASSERT_TRUE(log.Open());
    path = log.path();
    ASSERT_TRUE(log.PrintText("flushed"));
    ASSERT_TRUE(log.Flush());
    ASSERT_TRUE(log.PrintText("after one"));
    ASSERT_TRUE(log.PrintText("after two"));
    std::filesystem::copy_file(path, crashed);  // what the disk holds if the process dies now
  }
  const std::vector<std::string> before = {"QLG is opened...", "flushed", "after one", "after two"};
  LogContents c = ReadLog(crashed);
  ASSERT_TRUE(c.opened);
  EXPECT_FALSE(c.damaged);
  EXPECT_EQ(c.Texts(), before);
  EXPECT_EQ(c.header.record_count, 4u);

  {  // a torn record at the end: its length field and part of its bytes
    std::ofstream out(crashed, std::ios::binary | std::ios::app);
    out.write("\x40\x00torn", 6);
  }
  c = ReadLog(crashed);
  EXPECT_EQ(c.Texts(), before);
  std::filesystem::remove(path);
  std::filesystem::copy_file(crashed, path);
  {
    CQZLog log;
    ASSERT_TRUE(log.SetUp(dir.path().c_str(), "P_", ".qlg"));
    ASSERT_TRUE(log.Open());
    ASSERT_TRUE(log.PrintText("x"));
  }
  c = ReadLog(path);
  EXPECT_FALSE(c.damaged);
  std::vector<std::string> after = before;
  for (const char* text : {"QLG is opened...", "x", "QLG is closed!"}) after.push_back(text);
  EXPECT_EQ(c.Texts(), after);
  EXPECT_EQ(c.header.record_count, 7u);
  EXPECT_EQ(c.header.write_offset, std::filesystem::file_size(path));
}

}  // namespace
