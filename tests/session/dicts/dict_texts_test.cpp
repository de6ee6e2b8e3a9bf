// Text maps, status texts and the instrument-status lookups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "session/dicts/dict_mgr.h"
#include "session/dicts/dict_tables.h"

namespace {

// Checks the static lookups of CQZFApiDictMgr that return texts or instrument states. The text and
// status maps give an empty text for an empty input and "@" for an unknown one, whereas the
// instrument-state lookups give '@' for both. Most tests compare against literal rows; the round
// trip walks the dictionary tables themselves, so new entries are covered without changing it.
TEST(DictTexts, AbsentAndEmptyTexts) {
  for (int map = 0; map < qzdict::kTextMapCount; ++map) {
    EXPECT_STREQ(CQZFApiDictMgr::ConvertString("", static_cast<ETextMap>(map)), "") << "map " << map;
    EXPECT_STREQ(CQZFApiDictMgr::ConvertString(nullptr, static_cast<ETextMap>(map)), "") << "map " << map;
    // A single blank is a text, and an unknown one.
    EXPECT_STREQ(CQZFApiDictMgr::ConvertString(" ", static_cast<ETextMap>(map)), "@") << "map " << map;
    EXPECT_STREQ(CQZFApiDictMgr::ConvertString("XYZ", static_cast<ETextMap>(map)), "@") << "map " << map;
  }
  // A map number outside the range acts like a map without entries and does not index past the
  // tables.
  EXPECT_STREQ(CQZFApiDictMgr::ConvertString("1", static_cast<ETextMap>(99)), "@");
}

TEST(DictTexts, LookupsMatchWholeTexts) {
  struct Case {
    const char* text;
    int map;
    const char* expected;
  };
  // Matching is exact in length and case: "05" is found but "5" is not, "01 " fails on its
  // trailing blank, and "sfe" is known while "SFE" is not.
  const Case cases[] = {
      {"2", 0, "USD"},     {"HKD", 1, "3"},   {"05", 2, "204002"}, {"202001", 3, "01"},
      {"czce", 4, "CZCE"}, {"sfe", 4, "SHFE"}, {"cffex", 4, "CFFEX"},
      {"5", 2, "@"},       {"01 ", 2, "@"},   {"RM", 1, "@"},      {"SFE", 4, "@"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(CQZFApiDictMgr::ConvertString(c.text, static_cast<ETextMap>(c.map)), c.expected)
        << "map " << c.map << " text '" << c.text << "'";
  }
}

// The currency and bank-code maps are exact inverses of each other.
TEST(DictTexts, InverseTextMapsRoundTrip) {
  const int pairs[][2] = {{0, 1}, {2, 3}};
  for (const auto& p : pairs) {
    // Both directions are walked, since an entry present only in the second map would go unnoticed
    // if just the first were checked.
    for (int side = 0; side < 2; ++side) {
      const int from = p[side];
      const int back = p[1 - side];
      for (const auto& pair : qzdict::kTextMaps[from]) {
        EXPECT_STREQ(CQZFApiDictMgr::ConvertString(pair.value, static_cast<ETextMap>(back)), pair.key)
            << "map " << from << " key " << pair.key;
      }
    }
  }
}

TEST(DictTexts, StatusTexts) {
  struct Case {
    char code;
    int map;
    const char* expected;
  };
  // Codes 6 and q differ only in the trailing blank, which must be kept. The last rows show that
  // an empty code gives an empty text even when the map number is invalid.
  const Case cases[] = {
      {'6', 0, "场内拒绝 "}, {'q', 0, "场内拒绝"}, {'m', 0, "系统撤消"},
      {'8', 0, "冲正解锁失败"}, {'3', 1, "QZCA"}, {'5', 1, "DDDT"},
      {'x', 0, "@"}, {'6', 1, "@"}, {'\0', 0, ""}, {' ', 1, ""}, {'1', 7, "@"}, {' ', -1, ""},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(CQZFApiDictMgr::CharToText(c.code, static_cast<EStatusTextMap>(c.map)), c.expected)
        << "map " << c.map << " code " << static_cast<int>(c.code);
  }
}

TEST(DictTexts, StatusTextsAreGbkBytes) {
  // "场内拒绝 " in GBK, trailing blank kept.
  const char expected[] = "\xB3\xA1\xC4\xDA\xBE\xDC\xBE\xF8\x20";
  // Compared byte by byte against escapes, so the check does not depend on the encoding in which
  // this source is saved.
  EXPECT_EQ(std::string(CQZFApiDictMgr::CharToText('6', EStatusTextMap::kOrderStatusText)), std::string(expected));
}

TEST(DictTexts, InstrumentStatusOfBackOfficeState) {
  struct Case {
    const char* state;
    char expected;
  };
  // The state must match as a whole: "2" gives '6', but "22" is unknown and is not cut to its
  // first character.
  const Case cases[] = {{"0", '0'}, {"1", '2'}, {"2", '6'}, {"3", '1'}, {"7", '6'},
                        {"9", '@'}, {"", '@'},  {"22", '@'}, {nullptr, '@'}};
  for (const Case& c : cases) {
    EXPECT_EQ(CQZFApiDictMgr::ToInstrumentStatus(c.state), c.expected)
        << (c.state != nullptr ? c.state : "(null)");
  }
}

TEST(DictTexts, InstrumentStatusByExchangePhase) {
  struct Case {
    const char* phase;
    const char* exchange;
    char expected;
  };
  // CZCE and DCE have their own phase codes, and any other exchange text, null and empty included,
  // uses the common ones. The name must match exactly, so "DCEX" and "czce" count as other. Phase
  // "113" is read as "11" and gives '1' on CZCE.
  const Case cases[] = {
      {"11", "CZCE", '1'}, {"11", "DCE", '0'}, {"11", "SHFE", '@'},  // no "11" in the common codes
      {"3", "SHFE", '3'},  {"6", "", '6'},     {"6", nullptr, '6'},   {"0", "DCE", '@'},
      {"8", "CZCE", '0'},  {"50", "DCE", '6'}, {"10", "CZCE", '6'},
      {"113", "CZCE", '1'},  // the phase code is cut to two characters
      {"", "CZCE", '@'},   {nullptr, "DCE", '@'},
      {"4", "DCEX", '4'},    // not DCE: the common codes
      {"4", "czce", '4'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CQZFApiDictMgr::ToInstrumentStatusByExchange(c.phase, c.exchange), c.expected)
        << (c.phase != nullptr ? c.phase : "(null)") << " on "
        << (c.exchange != nullptr ? c.exchange : "(null)");
  }
}

}  // namespace
