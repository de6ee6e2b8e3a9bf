/*
 * Checks CIniFile lookups by section and key: strings, integers, copies into a caller's buffer and
 * key lists. Apart from the last test, the tests query one shared text, and each builds its own
 * object and loads it before asking, so their order does not matter. The last test goes through a
 * real file in a scratch folder and shows that a failed load empties the object.
 */
#include "runtime/ini_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/runtime/scratch_dir.h"

namespace {

// Begins with a UTF-8 byte order mark and mixes CRLF with LF line ends, so each lookup also shows
// that neither leaks into names or values. [EXTDLL] repeats [ExtDll] in another case. A key added
// to the first section must also go into the list that the Keys test expects.
const char kText[] =
    "\xEF\xBB\xBF; settings\r\n"
    "[ExtDll]\r\n"
    "  DllCount = 3  \r\n"
    "DLL1=first.so, some parameter\r\n"
    "quoted = \"  kept blanks  \"\r\n"
    "single='x'\r\n"
    "half=\"open\r\n"
    "empty=\r\n"
    "no equals sign here\r\n"
    "; DLL2=commented\r\n"
    "neg=-42x\r\n"
    "big=99999999999\r\n"
    "word=abc\r\n"
    "dup=first\r\n"
    "dup=second\r\n"
    "gbk=\xD5\xFD\xC8\xB7|\r\n"
    "[other]\n"
    "DLL1=other section\n"
    "[EXTDLL]\n"
    "late=in a repeated section\n";

struct StringCase {
  const char* section;
  const char* key;
  const char* expected;
};

TEST(IniFileTest, LooksUpStringsAsTheSettingsFunctionsDo) {
  CIniFile ini;
  ini.LoadText(kText);
  const StringCase cases[] = {
      {"EXTDLL", "DLLCOUNT", "3"},              // names ignore case, blanks stripped
      {"extdll", "dll1", "first.so, some parameter"},
      {"EXTDLL", "quoted", "  kept blanks  "},  // a quoted value loses its quotes only
      {"EXTDLL", "single", "x"},
      {"EXTDLL", "half", "\"open"},             // unmatched quote stays
      {"EXTDLL", "empty", ""},
      {"EXTDLL", "DLL2", "default"},            // comment line
      {"EXTDLL", "no equals sign here", "default"},
      {"EXTDLL", "dup", "first"},               // the first key of a name counts
      {"EXTDLL", "gbk", "\xD5\xFD\xC8\xB7|"},   // double-byte text passes unchanged
      {"other", "DLL1", "other section"},
      {"EXTDLL", "late", "default"},            // a repeated header adds nothing
      {"missing", "DLL1", "default"},
  };
  // No value in the text reads "default", so getting it back proves a miss and sets it apart from
  // an empty value.
  for (const StringCase& c : cases) {
    EXPECT_EQ(c.expected, ini.GetString(c.section, c.key, "default")) << c.section << "/" << c.key;
  }
  EXPECT_TRUE(ini.HasKey("EXTDLL", "empty"));
  EXPECT_FALSE(ini.HasKey("EXTDLL", "DLL2"));
}

TEST(IniFileTest, ReadsIntegers) {
  CIniFile ini;
  ini.LoadText(kText);
  struct IntCase {
    const char* key;
    int expected;
  } const cases[] = {
      {"DLLCOUNT", 3}, {"neg", -42}, {"big", 2147483647}, {"word", 0}, {"empty", 0}, {"absent", 17},
  };
  // The fallback 17 is none of the other results: "word" and "empty" give 0 because the key
  // exists, and only "absent" gives 17. "-42x" stops at the x, and 99999999999 is held at the
  // largest int.
  for (const IntCase& c : cases) EXPECT_EQ(c.expected, ini.GetInt("EXTDLL", c.key, 17)) << c.key;
}

TEST(IniFileTest, CutsValuesToTheBufferAndTerminates) {
  CIniFile ini;
  ini.LoadText(kText);
  char buffer[6];
  // The fill makes a missing terminator visible.
  std::memset(buffer, 'z', sizeof buffer);
  // The result counts the characters stored, without the terminator: size 6 keeps the five of
  // "first".
  EXPECT_EQ(5, ini.GetString("EXTDLL", "DLL1", "", buffer, sizeof buffer));
  EXPECT_STREQ("first", buffer);
  // A default is cut like a value: size 4 leaves three characters of "dflt".
  EXPECT_EQ(3, ini.GetString("EXTDLL", "absent", "dflt", buffer, 4));
  EXPECT_STREQ("dfl", buffer);
  EXPECT_EQ(0, ini.GetString("EXTDLL", "DLL1", "", buffer, 0));
}

TEST(IniFileTest, ListsTheKeysOfTheFirstSectionOnceInFileOrder) {
  CIniFile ini;
  ini.LoadText(kText);
  const std::vector<std::string> keys = ini.Keys("extdll");
  const std::vector<std::string> expected = {"DllCount", "DLL1", "quoted", "single", "half",
                                             "empty", "neg", "big", "word", "dup", "gbk"};
  EXPECT_EQ(expected, keys);  // "late" sits in the repeated header, "dup" is listed once
  EXPECT_TRUE(ini.Keys("absent").empty());
}

TEST(IniFileTest, LoadsFilesAndGivesDefaultsForAMissingOne) {
  ScratchDir dir;
  const std::string path = dir.slash() + "settings.ini";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, file);
  std::fputs("[EXTDLL]\nDLLCOUNT=2\n", file);
  // Closing flushes the buffered text, which Load could otherwise miss.
  std::fclose(file);

  CIniFile ini;
  ASSERT_TRUE(ini.Load(path));
  EXPECT_EQ(2, ini.GetInt("EXTDLL", "DLLCOUNT", 0));

  EXPECT_FALSE(ini.Load(dir.slash() + "absent.ini"));
  EXPECT_EQ(0, ini.GetInt("EXTDLL", "DLLCOUNT", 0));  // nothing kept from before
  EXPECT_EQ("d", ini.GetString("EXTDLL", "DLL1", "d"));
}

}  // namespace
