/*
 * Looks codes up in the constant tables of dict_tables.h. Character maps are expanded during
 * compilation into one array per map, so ConvertChar is a single indexed read; the text,
 * status-text, instrument and phase lookups scan their short tables from the front and return at
 * the first match. A compile-time check that keys are unique makes the result independent of the
 * order of a table's entries. Nothing here changes state at run time.
 */
#include "session/dicts/dict_mgr.h"

#include <array>
#include <cstring>

#include "session/dicts/dict_tables.h"

namespace {

using qzdict::CodePair;
using qzdict::TableView;

constexpr bool IsEmptyCode(char code) { return code == '\0' || code == ' '; }

constexpr char kUnknownCode = '@';
constexpr char kUnknownText[] = "@";
constexpr char kEmptyText[] = "";

// strcmp is not constexpr, so the compile-time check needs its own comparison. The closing test
// tells a prefix from an equal text: for "1" and "11" the loop stops with NUL against '1', which
// is unequal.
constexpr bool SameText(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

// A map with a key twice would silently keep only one of the two values;
// refuse to build rather than ship such a typo.
template <typename Pair, typename Same>
constexpr bool KeysUnique(TableView<Pair> view, Same same) {
  // With a repeated key, BuildCharTable would keep the last entry while the scanning lookups would
  // return the first.
  for (std::size_t i = 0; i < view.count; ++i) {
    for (std::size_t j = i + 1; j < view.count; ++j) {
      if (same(view.pairs[i], view.pairs[j])) return false;
    }
  }
  return true;
}

constexpr bool AllKeysUnique() {
  for (const auto& map : qzdict::kCodeMaps) {
    if (!KeysUnique(map, [](const CodePair& a, const CodePair& b) { return a.key == b.key; }))
      return false;
  }
  for (const auto& map : qzdict::kTextMaps) {
    if (!KeysUnique(map, [](const qzdict::TextPair& a, const qzdict::TextPair& b) {
          return SameText(a.key, b.key);
        }))
      return false;
  }
  for (const auto& map : qzdict::kStatusTextMaps) {
    if (!KeysUnique(map, [](const qzdict::CodeTextPair& a, const qzdict::CodeTextPair& b) {
          return a.key == b.key;
        }))
      return false;
  }
  if (!KeysUnique(qzdict::ViewOf(qzdict::kInstrumentState),
                  [](const qzdict::TextCodePair& a, const qzdict::TextCodePair& b) {
                    return SameText(a.key, b.key);
                  }))
    return false;
  // Phase codes repeat across exchanges, so the key is the pair: "11" gives '1' for CZCE but '0'
  // for DCE.
  return KeysUnique(qzdict::ViewOf(qzdict::kExchangePhase),
                    [](const qzdict::ExchangePhasePair& a, const qzdict::ExchangePhasePair& b) {
                      return SameText(a.exchange, b.exchange) && SameText(a.phase, b.phase);
                    });
}
static_assert(AllKeysUnique(), "a conversion map holds the same key twice");

// Every code map expanded to a direct table over all 256 characters, filled
// with the absent-key result first and then with the map's own entries.
using CharTable = std::array<std::array<char, 256>, qzdict::kCodeMapCount>;

constexpr CharTable BuildCharTable() {
  CharTable table{};
  for (int m = 0; m < qzdict::kCodeMapCount; ++m) {
    for (int c = 0; c < 256; ++c) {
      const char code = static_cast<char>(c);
      table[m][c] = IsEmptyCode(code) ? '\0' : kUnknownCode;
    }
    // Must follow the fill, so that a map's own entry for an empty code wins: in kOrderStatusToApi
    // '\0' ends as 'a', while in kDirectionToApi it stays '\0'.
    for (const CodePair& pair : qzdict::kCodeMaps[m]) {
      table[m][static_cast<unsigned char>(pair.key)] = pair.value;
    }
  }
  return table;
}

constexpr CharTable kCharTable = BuildCharTable();

// The key of the trading-phase map: the exchange code cut to 5 characters,
// the phase code cut to 2.
struct ExchangePhaseKey {
  char exchange[6];
  char phase[3];
};

// Keeps at most `max` characters of `text` in `out` (room for max + 1).
void CopyBounded(char* out, std::size_t max, const char* text) {
  const std::size_t n = text != nullptr ? strnlen(text, max) : 0;
  // memcpy must not be given a null pointer even for zero bytes, so a null text skips the copy and
  // ends as "".
  if (n != 0) std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

char CQZFApiDictMgr::ConvertChar(char code, ECodeMap map) {
  const int index = static_cast<int>(map);
  if (index < 0 || index >= qzdict::kCodeMapCount) return IsEmptyCode(code) ? '\0' : kUnknownCode;
  // Where char is signed, a byte such as 0xB0 would become a negative index without the cast.
  return kCharTable[index][static_cast<unsigned char>(code)];
}

const char* CQZFApiDictMgr::ConvertString(const char* text, ETextMap map) {
  if (text == nullptr || *text == '\0') return kEmptyText;
  const int index = static_cast<int>(map);
  if (index >= 0 && index < qzdict::kTextMapCount) {
    for (const qzdict::TextPair& pair : qzdict::kTextMaps[index]) {
      if (std::strcmp(pair.key, text) == 0) return pair.value;
    }
  }
  return kUnknownText;
}

const char* CQZFApiDictMgr::CharToText(char code, EStatusTextMap map) {
  const int index = static_cast<int>(map);
  if (index >= 0 && index < qzdict::kStatusTextMapCount) {
    for (const qzdict::CodeTextPair& pair : qzdict::kStatusTextMaps[index]) {
      if (pair.key == code) return pair.value;
    }
  }
  return IsEmptyCode(code) ? kEmptyText : kUnknownText;
}

char CQZFApiDictMgr::ToInstrumentStatus(const char* state) {
  if (state == nullptr) return kUnknownCode;
  // The empty text is not a key here, so it gives '@', whereas ConvertString returns "" for it.
  for (const qzdict::TextCodePair& pair : qzdict::kInstrumentState) {
    if (std::strcmp(pair.key, state) == 0) return pair.value;
  }
  return kUnknownCode;
}

char CQZFApiDictMgr::ToInstrumentStatusByExchange(const char* phase, const char* exchange) {
  // Only these two exchanges have phase codes of their own.
  const bool own = exchange != nullptr &&
                   (std::strcmp(exchange, "CZCE") == 0 || std::strcmp(exchange, "DCE") == 0);
  ExchangePhaseKey key;
  // The limits follow from the array sizes: 5 and 2. A null phase becomes "", which matches no
  // entry; for DCE the phase "111" is cut to "11" and gives '0'.
  CopyBounded(key.exchange, sizeof key.exchange - 1, own ? exchange : qzdict::kDefaultPhaseExchange);
  CopyBounded(key.phase, sizeof key.phase - 1, phase);
  for (const qzdict::ExchangePhasePair& pair : qzdict::kExchangePhase) {
    if (std::strcmp(pair.exchange, key.exchange) == 0 && std::strcmp(pair.phase, key.phase) == 0)
      return pair.status;
  }
  return kUnknownCode;
}
