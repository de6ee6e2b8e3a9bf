// Code maps: absent codes, empty codes, and agreement between the maps that
// translate the same field in the two directions.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "session/dicts/dict_mgr.h"
#include "session/dicts/dict_tables.h"

namespace {

bool IsKey(int map, char code) {
  for (const auto& pair : qzdict::kCodeMaps[map]) {
    if (pair.key == code) return true;
  }
  return false;
}

bool IsEmptyCode(char code) { return code == '\0' || code == ' '; }

std::string Show(char c) {
  if (c == '\0') return "NUL";
  if (c == ' ') return "' '";
  return std::string(1, c);
}

// The converter takes maps by name: every name must reach the table of the
// same name, for all three kinds of map.
template <typename Map, typename Pair>
struct NamedTable {
  Map map;
  qzdict::TableView<Pair> table;
  const char* name;
};
#define QZ_NAMED(Enum, name) \
  { Enum::name, qzdict::ViewOf(qzdict::name), #name }

TEST(DictCodes, EveryMapNameIsTheTableOfThatName) {
  using Code = NamedTable<ECodeMap, qzdict::CodePair>;
  const Code codes[] = {
      QZ_NAMED(ECodeMap, kDirectionToApi),          QZ_NAMED(ECodeMap, kDirectionToBack),
      QZ_NAMED(ECodeMap, kHedgeFlagToApi),          QZ_NAMED(ECodeMap, kHedgeFlagToBack),
      QZ_NAMED(ECodeMap, kExerciseFlagToApi),       QZ_NAMED(ECodeMap, kExerciseFlagToBack),
      QZ_NAMED(ECodeMap, kOpenCloseToApi),          QZ_NAMED(ECodeMap, kOpenCloseToBack),
      QZ_NAMED(ECodeMap, kOrderStatusToApi),        QZ_NAMED(ECodeMap, kOrderStatusToBack),
      QZ_NAMED(ECodeMap, kPriceTypeToApi),          QZ_NAMED(ECodeMap, kPriceTypeToBack),
      QZ_NAMED(ECodeMap, kTimeConditionToApi),      QZ_NAMED(ECodeMap, kTimeConditionToBack),
      QZ_NAMED(ECodeMap, kOptionTypeToApi),         QZ_NAMED(ECodeMap, kOptionTypeToBack),
      QZ_NAMED(ECodeMap, kExerciseResultToApi),     QZ_NAMED(ECodeMap, kProductClassToApi),
      QZ_NAMED(ECodeMap, kProductClassToBack),      QZ_NAMED(ECodeMap, kSecondExerciseFlagToApi),
      QZ_NAMED(ECodeMap, kSecondExerciseFlagToBack), QZ_NAMED(ECodeMap, kSingleMap21),
      QZ_NAMED(ECodeMap, kStrategyOptionTypeToApi), QZ_NAMED(ECodeMap, kStrategyOptionTypeToBack),
      QZ_NAMED(ECodeMap, kSingleMap24),             QZ_NAMED(ECodeMap, kSubmitStatusInsertToApi),
      QZ_NAMED(ECodeMap, kSubmitStatusCancelToApi), QZ_NAMED(ECodeMap, kLockTypeToApi),
      QZ_NAMED(ECodeMap, kLockTypeToBack),          QZ_NAMED(ECodeMap, kStatusClassToApi),
      QZ_NAMED(ECodeMap, kVolumeConditionToApi),    QZ_NAMED(ECodeMap, kVolumeConditionToBack),
      QZ_NAMED(ECodeMap, kTriggerConditionToApi),
  };
  ASSERT_EQ(std::size(codes), static_cast<std::size_t>(qzdict::kCodeMapCount));
  for (const Code& c : codes) {
    const auto& table = qzdict::kCodeMaps[static_cast<int>(c.map)];
    EXPECT_EQ(table.pairs, c.table.pairs) << c.name;
    EXPECT_EQ(table.count, c.table.count) << c.name;
  }

  using Text = NamedTable<ETextMap, qzdict::TextPair>;
  const Text texts[] = {QZ_NAMED(ETextMap, kCurrencyToApi), QZ_NAMED(ETextMap, kCurrencyToBack),
                        QZ_NAMED(ETextMap, kBankCodeToApi), QZ_NAMED(ETextMap, kBankCodeToBack),
                        QZ_NAMED(ETextMap, kExchangeToApi)};
  ASSERT_EQ(std::size(texts), static_cast<std::size_t>(qzdict::kTextMapCount));
  for (const Text& c : texts) EXPECT_EQ(qzdict::kTextMaps[static_cast<int>(c.map)].pairs, c.table.pairs) << c.name;

  using Status = NamedTable<EStatusTextMap, qzdict::CodeTextPair>;
  const Status statuses[] = {QZ_NAMED(EStatusTextMap, kOrderStatusText), QZ_NAMED(EStatusTextMap, kAuthorityName)};
  ASSERT_EQ(std::size(statuses), static_cast<std::size_t>(qzdict::kStatusTextMapCount));
  for (const Status& c : statuses) {
    EXPECT_EQ(qzdict::kStatusTextMaps[static_cast<int>(c.map)].pairs, c.table.pairs) << c.name;
  }
}
#undef QZ_NAMED

TEST(DictCodes, EveryMapGivesItsEntriesAndAtSignForEveryOtherCode) {
  for (int map = 0; map < qzdict::kCodeMapCount; ++map) {
    for (const auto& pair : qzdict::kCodeMaps[map]) {
      EXPECT_EQ(CQZFApiDictMgr::ConvertChar(pair.key, static_cast<ECodeMap>(map)), pair.value)
          << "map " << map << " key " << Show(pair.key);
    }
    // All 256 characters, the high (GBK lead) bytes included.
    for (int c = 0; c < 256; ++c) {
      const char code = static_cast<char>(c);
      if (IsKey(map, code) || IsEmptyCode(code)) continue;
      EXPECT_EQ(CQZFApiDictMgr::ConvertChar(code, static_cast<ECodeMap>(map)), '@') << "map " << map << " code " << c;
    }
  }
}

// Which maps name the empty codes themselves; every other map leaves them empty.
TEST(DictCodes, NulAndBlankFollowTheMapsOwnEntries) {
  struct Case {
    int map;
    char nul;
    char blank;
  };
  const Case own[] = {{2, '\0', '1'}, {8, 'a', 'a'},   {12, '3', '3'}, {13, '0', '0'},
                      {30, '1', '1'}, {31, '0', '0'}, {32, '1', '1'}};
  for (int map = 0; map < qzdict::kCodeMapCount; ++map) {
    char nul = '\0';
    char blank = '\0';
    for (const Case& c : own) {
      if (c.map == map) {
        nul = c.nul;
        blank = c.blank;
      }
    }
    EXPECT_EQ(CQZFApiDictMgr::ConvertChar('\0', static_cast<ECodeMap>(map)), nul) << "map " << map;
    EXPECT_EQ(CQZFApiDictMgr::ConvertChar(' ', static_cast<ECodeMap>(map)), blank) << "map " << map;
  }
}

TEST(DictCodes, SpotValues) {
  struct Case {
    char code;
    int map;
    char expected;
  };
  const Case cases[] = {
      {'x', 8, '@'}, {' ', 8, 'a'}, {' ', 14, '\0'}, {'c', 8, '0'},  {'q', 8, '5'},
      {'1', 3, '0'}, {'3', 3, '1'}, {'8', 10, 'G'},  {'G', 11, '8'}, {'d', 16, 'c'},
      {'9', 21, '1'}, {'5', 24, '2'}, {'e', 29, 'c'}, {'4', 32, '3'}, {'f', 25, '1'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CQZFApiDictMgr::ConvertChar(c.code, static_cast<ECodeMap>(c.map)), c.expected)
        << "map " << c.map << " code " << Show(c.code);
  }
}

TEST(DictCodes, MapNumberOutOfRangeActsAsEmptyMap) {
  for (int map : {-1, qzdict::kCodeMapCount, 1000}) {
    EXPECT_EQ(CQZFApiDictMgr::ConvertChar('0', static_cast<ECodeMap>(map)), '@');
    EXPECT_EQ(CQZFApiDictMgr::ConvertChar(' ', static_cast<ECodeMap>(map)), '\0');
  }
}

// The submit-status variants differ only in how a refused request reads.
TEST(DictCodes, SubmitStatusVariantsDifferOnlyForRefusals) {
  for (int c = 0; c < 256; ++c) {
    const char code = static_cast<char>(c);
    const char insert = CQZFApiDictMgr::ConvertChar(code, ECodeMap::kSubmitStatusInsertToApi);
    const char cancel = CQZFApiDictMgr::ConvertChar(code, ECodeMap::kSubmitStatusCancelToApi);
    if (code == 'e' || code == 'q') {
      EXPECT_EQ(insert, '4');
      EXPECT_EQ(cancel, '5');
    } else {
      EXPECT_EQ(insert, cancel) << "code " << c;
    }
  }
}

// Maps that translate the same field in the two directions must agree: every
// value converts back to a known code; where a value is reached from a single
// code only, it converts back to exactly that code; and converting a value
// there and back again returns the same value. A typo in either map breaks one
// of these without the test restating the data.
struct InversePair {
  int to_api;
  int to_back;
};

class DictInversePair : public ::testing::TestWithParam<InversePair> {};

void ExpectConsistent(int from, int back) {
  std::vector<char> values;
  for (const auto& pair : qzdict::kCodeMaps[from]) {
    if (!IsEmptyCode(pair.key)) values.push_back(pair.value);
  }
  for (const auto& pair : qzdict::kCodeMaps[from]) {
    if (IsEmptyCode(pair.key)) continue;  // defaults for a missing code, not codes
    const char there = pair.value;
    const char returned = CQZFApiDictMgr::ConvertChar(there, static_cast<ECodeMap>(back));
    SCOPED_TRACE("map " + std::to_string(from) + " key " + Show(pair.key) + " -> " + Show(there) +
                 ", map " + std::to_string(back) + " gives " + Show(returned));
    EXPECT_FALSE(returned == '@' || returned == '\0');
    if (std::count(values.begin(), values.end(), there) == 1) {
      EXPECT_EQ(returned, pair.key);
    }
    EXPECT_EQ(CQZFApiDictMgr::ConvertChar(returned, static_cast<ECodeMap>(from)), there);
  }
}

TEST_P(DictInversePair, RoundTrip) {
  ExpectConsistent(GetParam().to_api, GetParam().to_back);
  ExpectConsistent(GetParam().to_back, GetParam().to_api);
}

// Code map 9 is no inverse of code map 8 (it speaks the back office's order
// codes, not the interface's statuses), so it is not listed.
INSTANTIATE_TEST_SUITE_P(Pairs, DictInversePair,
                         ::testing::Values(InversePair{0, 1}, InversePair{2, 3}, InversePair{4, 5},
                                           InversePair{6, 7}, InversePair{10, 11},
                                           InversePair{12, 13}, InversePair{14, 15},
                                           InversePair{17, 18}, InversePair{19, 20},
                                           InversePair{22, 23}, InversePair{27, 28},
                                           InversePair{30, 31}),
                         [](const ::testing::TestParamInfo<InversePair>& info) {
                           return "Maps" + std::to_string(info.param.to_api) + "And" +
                                  std::to_string(info.param.to_back);
                         });

}  // namespace
