// The names of the code maps that CQZFApiDictMgr converts with. A map's
// value is its place in the dictionary tables (session/dicts/dict_tables.h:
// kCodeMaps, kTextMaps, kStatusTextMaps), whose entries bear the same
// names; a test checks every name against its table.
//
// "ToApi" maps turn back-office codes into interface codes, "ToBack" maps
// the reverse.
#pragma once

// Character -> character.
enum class ECodeMap : int {
  kDirectionToApi = 0,
  kDirectionToBack = 1,
  kHedgeFlagToApi = 2,
  kHedgeFlagToBack = 3,
  kExerciseFlagToApi = 4,
  kExerciseFlagToBack = 5,
  kOpenCloseToApi = 6,
  kOpenCloseToBack = 7,
  kOrderStatusToApi = 8,
  kOrderStatusToBack = 9,
  kPriceTypeToApi = 10,
  kPriceTypeToBack = 11,
  kTimeConditionToApi = 12,
  kTimeConditionToBack = 13,
  kOptionTypeToApi = 14,
  kOptionTypeToBack = 15,
  kExerciseResultToApi = 16,
  kProductClassToApi = 17,
  kProductClassToBack = 18,
  kSecondExerciseFlagToApi = 19,
  kSecondExerciseFlagToBack = 20,
  kSingleMap21 = 21,  // no lookup of this library uses it
  kStrategyOptionTypeToApi = 22,
  kStrategyOptionTypeToBack = 23,
  kSingleMap24 = 24,  // no lookup of this library uses it
  kSubmitStatusInsertToApi = 25,
  kSubmitStatusCancelToApi = 26,
  kLockTypeToApi = 27,
  kLockTypeToBack = 28,
  kStatusClassToApi = 29,
  kVolumeConditionToApi = 30,
  kVolumeConditionToBack = 31,
  kTriggerConditionToApi = 32,
  kCount = 33,
};

// Text -> text.
enum class ETextMap : int {
  kCurrencyToApi = 0,
  kCurrencyToBack = 1,
  kBankCodeToApi = 2,
  kBankCodeToBack = 3,
  kExchangeToApi = 4,
  kCount = 5,
};

// Character -> status text.
enum class EStatusTextMap : int {
  kOrderStatusText = 0,
  kAuthorityName = 1,
  kCount = 2,
};
