// The code-conversion data: every table that translates between back-office
// codes and interface codes, as constant arrays.
//
// Constant data only, fixed at compile time: nothing here is built at start-up,
// so any static constructor of the library may look codes up. The lookups of
// CQZFApiDictMgr (session/dicts/dict_mgr.h) read these arrays; the tests walk them to
// check that paired maps agree with each other.
//
// Texts are written in UTF-8 here and reach the binary as GBK bytes (the build
// compiles with -fexec-charset=GBK).
#pragma once

#include <array>
#include <cstddef>

#include "session/dicts/code_maps.h"

namespace qzdict {

// One entry of a code map: a single character to a single character.
struct CodePair {
  char key;
  char value;
};

// One entry of a text map.
struct TextPair {
  const char* key;
  const char* value;
};

// One entry of a status-text map: a character to a text.
struct CodeTextPair {
  char key;
  const char* value;
};

// One entry of the back-office instrument-state map: a text to a character.
struct TextCodePair {
  const char* key;
  char value;
};

// One entry of the exchange trading-phase map.
struct ExchangePhasePair {
  const char* exchange;
  const char* phase;
  char status;
};

// A view of one table: its entries and their number.
template <typename Pair>
struct TableView {
  const Pair* pairs;
  std::size_t count;

  constexpr const Pair* begin() const { return pairs; }
  constexpr const Pair* end() const { return pairs + count; }
};

template <typename Pair, std::size_t N>
constexpr TableView<Pair> ViewOf(const Pair (&pairs)[N]) {
  return TableView<Pair>{pairs, N};
}
template <typename Pair, std::size_t N>
constexpr TableView<Pair> ViewOf(const std::array<Pair, N>& pairs) {
  return TableView<Pair>{pairs.data(), N};
}

// ---- code maps (character -> character) ------------------------------------
// Maps that end in "ToApi" turn back-office characters into interface
// characters; maps that end in "ToBack" do the reverse.

inline constexpr CodePair kDirectionToApi[] = {{'0', '0'}, {'1', '1'}};
inline constexpr CodePair kDirectionToBack[] = {{'0', '0'}, {'1', '1'}};

inline constexpr CodePair kHedgeFlagToApi[] = {
    {' ', '1'}, {'0', '1'}, {'2', '2'}, {'1', '3'}, {'3', '4'}};
inline constexpr CodePair kHedgeFlagToBack[] = {
    {'1', '0'}, {'2', '2'}, {'3', '1'}, {'4', '3'}};

inline constexpr CodePair kExerciseFlagToApi[] = {{'0', '2'}, {'1', '3'}};
inline constexpr CodePair kExerciseFlagToBack[] = {{'2', '0'}, {'3', '1'}};

inline constexpr CodePair kOpenCloseToApi[] = {{'0', '0'}, {'1', '1'}, {'2', '3'}};
inline constexpr CodePair kOpenCloseToBack[] = {
    {'0', '0'}, {'1', '1'}, {'2', '1'}, {'3', '2'}, {'4', '1'}, {'5', '1'}, {'6', '1'}};

inline constexpr CodePair kOrderStatusToApi[] = {
    {'c', '0'}, {'p', '1'}, {'n', '3'}, {'s', '3'}, {'a', '3'}, {'f', '3'}, {'b', '5'},
    {'d', '5'}, {'e', '5'}, {'q', '5'}, {'g', 'a'}, {'\0', 'a'}, {'0', 'a'}, {' ', 'a'}};
inline constexpr CodePair kOrderStatusToBack[] = {
    {'0', 'c'}, {'1', 'p'}, {'2', 'b'}, {'3', 'a'}, {'4', 's'}, {'5', 'd'}, {'b', 'n'}, {'c', 'g'}};

inline constexpr CodePair kPriceTypeToApi[] = {
    {'0', '2'}, {'1', '1'}, {'2', '3'}, {'3', '1'}, {'4', '1'}, {'5', '2'}, {'6', '2'}, {'8', 'G'}};
inline constexpr CodePair kPriceTypeToBack[] = {{'2', '0'}, {'1', '1'}, {'3', '2'}, {'G', '8'}};

inline constexpr CodePair kTimeConditionToApi[] = {
    {'2', '1'}, {'0', '3'}, {'1', '3'}, {'\0', '3'}, {' ', '3'}};
inline constexpr CodePair kTimeConditionToBack[] = {
    {'1', '2'}, {'2', '0'}, {'3', '0'}, {'4', '0'}, {'5', '0'}, {'6', '0'}, {'\0', '0'}, {' ', '0'}};

inline constexpr CodePair kOptionTypeToApi[] = {{'C', '1'}, {'P', '2'}};
inline constexpr CodePair kOptionTypeToBack[] = {{'1', 'C'}, {'2', 'P'}};

inline constexpr CodePair kExerciseResultToApi[] = {
    {'n', 'a'}, {'s', 'a'}, {'a', '0'}, {'f', 'a'}, {'d', 'c'}, {'q', 'n'}, {'p', '0'}, {'c', '0'},
    {'b', '0'}, {'g', 'a'}, {'e', 'n'}, {'0', 'a'}, {'1', 'a'}, {'2', '0'}, {'3', 'n'}, {'6', 'n'},
    {'7', 'a'}, {'8', 'n'}, {'9', '0'}, {'A', 'a'}, {'B', '0'}, {'C', 'a'}};

inline constexpr CodePair kProductClassToApi[] = {
    {'1', '1'}, {'2', '1'}, {'3', '1'}, {'4', '1'}, {'5', '6'}, {'6', '6'}, {'8', '6'}, {'7', '2'}};
inline constexpr CodePair kProductClassToBack[] = {{'1', '1'}, {'6', '5'}, {'2', '7'}};

inline constexpr CodePair kSecondExerciseFlagToApi[] = {{'1', '0'}, {'0', '1'}};
inline constexpr CodePair kSecondExerciseFlagToBack[] = {{'0', '1'}, {'1', '0'}};

inline constexpr CodePair kSingleMap21[] = {
    {'0', '1'}, {'7', '1'}, {'8', '1'}, {'1', '0'}, {'2', '2'},
    {'3', '3'}, {'4', '3'}, {'5', '3'}, {'6', '5'}, {'9', '1'}};

inline constexpr CodePair kStrategyOptionTypeToApi[] = {{'C', '1'}, {'P', '2'}, {'Z', '1'}, {'D', '2'}};
inline constexpr CodePair kStrategyOptionTypeToBack[] = {{'1', 'Z'}, {'2', 'D'}};

inline constexpr CodePair kSingleMap24[] = {{'0', '0'}, {'2', '1'}, {'5', '2'}};

// The submit status comes in two variants that differ only in how a refused
// request ('e', 'q') reads: refused insert ('4') or refused cancel ('5').
inline constexpr CodePair kSubmitStatusInsertToApi[] = {
    {'n', '0'}, {'s', '0'}, {'a', '3'}, {'p', '3'}, {'c', '3'}, {'f', '1'}, {'e', '4'},
    {'q', '4'}, {'d', '3'}, {'b', '3'}, {'0', '0'}, {'1', '0'}, {'2', '3'}, {'3', '4'},
    {'6', '4'}, {'7', '0'}, {'8', '4'}, {'9', '3'}, {'A', '3'}, {'B', '3'}, {'C', '3'}};
// The cancel variant: the insert variant with a refused request read as a
// refused cancel.
template <std::size_t N>
constexpr std::array<CodePair, N> CancelVariant(const CodePair (&insert)[N]) {
  std::array<CodePair, N> cancel{};
  for (std::size_t i = 0; i < N; ++i) {
    cancel[i] = insert[i];
    if (insert[i].key == 'e' || insert[i].key == 'q') cancel[i].value = '5';
  }
  return cancel;
}
inline constexpr std::array<CodePair, sizeof(kSubmitStatusInsertToApi) / sizeof(CodePair)>
    kSubmitStatusCancelToApi = CancelVariant(kSubmitStatusInsertToApi);

inline constexpr CodePair kLockTypeToApi[] = {{'3', '1'}, {'4', '2'}};
inline constexpr CodePair kLockTypeToBack[] = {{'1', '3'}, {'2', '4'}};

inline constexpr CodePair kStatusClassToApi[] = {
    {'n', 'a'}, {'s', 'a'}, {'a', 'b'}, {'p', 'b'}, {'c', 'b'}, {'b', 'b'}, {'f', 'a'}, {'g', 'a'},
    {'d', 'b'}, {'e', 'c'}, {'q', 'c'}, {'0', 'a'}, {'1', 'a'}, {'2', 'a'}, {'3', 'c'}, {'6', 'c'},
    {'7', 'a'}, {'8', 'c'}, {'9', 'a'}, {'A', 'a'}, {'B', 'b'}, {'C', 'b'}};

inline constexpr CodePair kVolumeConditionToApi[] = {
    {'0', '1'}, {'2', '2'}, {'1', '3'}, {'\0', '1'}, {' ', '1'}};
inline constexpr CodePair kVolumeConditionToBack[] = {
    {'1', '0'}, {'2', '2'}, {'3', '1'}, {'\0', '0'}, {' ', '0'}};

inline constexpr CodePair kTriggerConditionToApi[] = {
    {'3', '2'}, {'5', '2'}, {'4', '3'}, {'6', '3'}, {'0', '1'},
    {'1', '1'}, {'2', '1'}, {'7', '1'}, {'\0', '1'}, {' ', '1'}};

// The code maps in the order of ECodeMap, whose names they bear.
inline constexpr TableView<CodePair> kCodeMaps[] = {
    ViewOf(kDirectionToApi),           // 0
    ViewOf(kDirectionToBack),          // 1
    ViewOf(kHedgeFlagToApi),           // 2
    ViewOf(kHedgeFlagToBack),          // 3
    ViewOf(kExerciseFlagToApi),        // 4
    ViewOf(kExerciseFlagToBack),       // 5
    ViewOf(kOpenCloseToApi),           // 6
    ViewOf(kOpenCloseToBack),          // 7
    ViewOf(kOrderStatusToApi),         // 8
    ViewOf(kOrderStatusToBack),        // 9
    ViewOf(kPriceTypeToApi),           // 10
    ViewOf(kPriceTypeToBack),          // 11
    ViewOf(kTimeConditionToApi),       // 12
    ViewOf(kTimeConditionToBack),      // 13
    ViewOf(kOptionTypeToApi),          // 14
    ViewOf(kOptionTypeToBack),         // 15
    ViewOf(kExerciseResultToApi),      // 16
    ViewOf(kProductClassToApi),        // 17
    ViewOf(kProductClassToBack),       // 18
    ViewOf(kSecondExerciseFlagToApi),  // 19
    ViewOf(kSecondExerciseFlagToBack), // 20
    ViewOf(kSingleMap21),              // 21
    ViewOf(kStrategyOptionTypeToApi),  // 22
    ViewOf(kStrategyOptionTypeToBack), // 23
    ViewOf(kSingleMap24),              // 24
    ViewOf(kSubmitStatusInsertToApi),  // 25
    ViewOf(kSubmitStatusCancelToApi),  // 26
    ViewOf(kLockTypeToApi),            // 27
    ViewOf(kLockTypeToBack),           // 28
    ViewOf(kStatusClassToApi),         // 29
    ViewOf(kVolumeConditionToApi),     // 30
    ViewOf(kVolumeConditionToBack),    // 31
    ViewOf(kTriggerConditionToApi),    // 32
};
inline constexpr int kCodeMapCount = static_cast<int>(sizeof(kCodeMaps) / sizeof(kCodeMaps[0]));
static_assert(kCodeMapCount == static_cast<int>(ECodeMap::kCount), "one table per ECodeMap name");

// ---- text maps (text -> text) -----------------------------------------------

inline constexpr TextPair kCurrencyToApi[] = {{"1", "RMB"}, {"2", "USD"}, {"3", "HKD"}};
inline constexpr TextPair kCurrencyToBack[] = {{"RMB", "1"}, {"USD", "2"}, {"HKD", "3"}};
inline constexpr TextPair kBankCodeToApi[] = {{"01", "202001"}, {"02", "202002"}, {"05", "204002"}};
inline constexpr TextPair kBankCodeToBack[] = {{"202001", "01"}, {"202002", "02"}, {"204002", "05"}};
inline constexpr TextPair kExchangeToApi[] = {
    {"sfe", "SHFE"}, {"dce", "DCE"},   {"czce", "CZCE"}, {"cffex", "CFFEX"},
    {"ine", "INE"},  {"sse", "SSE"},   {"szse", "SZSE"}};

inline constexpr TableView<TextPair> kTextMaps[] = {
    ViewOf(kCurrencyToApi),   // 0
    ViewOf(kCurrencyToBack),  // 1
    ViewOf(kBankCodeToApi),   // 2
    ViewOf(kBankCodeToBack),  // 3
    ViewOf(kExchangeToApi),   // 4
};
inline constexpr int kTextMapCount = static_cast<int>(sizeof(kTextMaps) / sizeof(kTextMaps[0]));
static_assert(kTextMapCount == static_cast<int>(ETextMap::kCount), "one table per ETextMap name");

// ---- status-text maps (character -> text) -------------------------------------

// '6' reads with a trailing blank, unlike 'q': the back office shows them apart.
inline constexpr CodeTextPair kOrderStatusText[] = {
    {'n', "等待发出"}, {'s', "正在申报"}, {'a', "已经报入"}, {'p', "部分成交"},
    {'c', "全部成交"}, {'b', "部成部撤"}, {'f', "等待撤除"}, {'g', "撤单发出"},
    {'d', "已经撤销"}, {'e', "错误委托"}, {'q', "场内拒绝"}, {'m', "系统撤消"},
    {'0', "等待报入"}, {'1', "本地验券"}, {'2', "验券成功"}, {'3', "验券失败"},
    {'6', "场内拒绝 "}, {'7', "冲正解锁"}, {'8', "冲正解锁失败"}, {'9', "交易所解锁"},
    {'A', "正在锁定"}, {'B', "锁定成功"}, {'C', "解锁成功"}};
inline constexpr CodeTextPair kAuthorityName[] = {
    {'1', "SHECA"}, {'2', "DCDT"}, {'3', "QZCA"}, {'4', "HXDCDT"}, {'5', "DDDT"}};

inline constexpr TableView<CodeTextPair> kStatusTextMaps[] = {
    ViewOf(kOrderStatusText),  // 0
    ViewOf(kAuthorityName),    // 1
};
inline constexpr int kStatusTextMapCount =
    static_cast<int>(sizeof(kStatusTextMaps) / sizeof(kStatusTextMaps[0]));
static_assert(kStatusTextMapCount == static_cast<int>(EStatusTextMap::kCount), "one table per EStatusTextMap name");

// ---- instrument status ---------------------------------------------------------

// Back-office instrument state -> interface instrument status.
inline constexpr TextCodePair kInstrumentState[] = {
    {"0", '0'}, {"1", '2'}, {"2", '6'}, {"3", '1'},
    {"4", '1'}, {"5", '1'}, {"6", '1'}, {"7", '6'}};

// Exchange trading phase -> interface instrument status. "DEF" serves every
// exchange that has no phase codes of its own.
inline constexpr char kDefaultPhaseExchange[] = "DEF";
inline constexpr ExchangePhasePair kExchangePhase[] = {
    {"DEF", "0", '0'},   {"DEF", "1", '1'},   {"DEF", "2", '2'},   {"DEF", "3", '3'},
    {"DEF", "4", '4'},   {"DEF", "5", '5'},   {"DEF", "6", '6'},

    {"CZCE", "8", '0'},  {"CZCE", "1", '0'},  {"CZCE", "5", '1'},  {"CZCE", "11", '1'},
    {"CZCE", "6", '1'},  {"CZCE", "4", '2'},  {"CZCE", "9", '2'},  {"CZCE", "3", '3'},
    {"CZCE", "13", '4'}, {"CZCE", "14", '5'}, {"CZCE", "7", '6'},  {"CZCE", "10", '6'},

    {"DCE", "11", '0'},  {"DCE", "40", '1'},  {"DCE", "16", '1'},  {"DCE", "15", '2'},
    {"DCE", "12", '3'},  {"DCE", "13", '4'},  {"DCE", "14", '5'},  {"DCE", "17", '6'},
    {"DCE", "50", '6'}};

}  // namespace qzdict
