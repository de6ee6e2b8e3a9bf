/*
 * Turns back-office rows into instrument records and stores them in the instrument table or
 * removes them from it. A message text is split into a row and takes the same path as a list row:
 * the record is cleared, the exchange number is resolved to an exchange code, and the builder for
 * that kind of row copies fields by position. The exchange code must come first, because builders
 * choose classes, codes and month formats by it.
 */
#include "session/tables/instrument_rows.h"

#include <cstring>
#include <string>

#include "runtime/api_log.h"
#include "runtime/text_utils.h"
#include "session/fields/answer_numbers.h"
#include "session/dicts/dict_mgr.h"
#include "session/fields/field_utils.h"

namespace {


// Field `index` of the row; "" for blank or absent fields.
const char* F(const CSList& row, int index) {
  // GetAt has to give a string even for an absent field, since strcmp cannot take null. Only a
  // single space counts as blank; two spaces come back unchanged.
  const char* text = row.GetAt(index);
  return std::strcmp(text, " ") == 0 ? "" : text;
}
int I(const CSList& row, int index) { return AnswerInt(F(row, index)); }
double D(const CSList& row, int index) { return AnswerDouble(F(row, index)); }
char C(const CSList& row, int index) { return F(row, index)[0]; }

template <std::size_t N>
void Copy(char (&dest)[N], const char* src) {
  SafeStrCopy(dest, src, N - 1);
}

bool Is(const char* text, const char* wanted) { return std::strcmp(text, wanted) == 0; }
bool IsStockExchange(const char* exchangeId) { return Is(exchangeId, "SSE") || Is(exchangeId, "SZSE"); }

// The text before the first "-", when there is one (the underlying of an
// option code such as "IO-C").
bool FirstDashPart(const char* text, std::string* part) {
  const char* dash = std::strchr(text, '-');
  if (dash == nullptr) return false;
  // A text that begins with the dash gives an empty part and still returns true.
  part->assign(text, static_cast<std::size_t>(dash - text));
  return true;
}

// Exchange number and the interface exchange code that goes with it.
void SetExchange(SQZFInstrInfoField* out, const char* exchangeNo, CExchangeInfoTable& exchanges) {
  Copy(out->ExchangeNo, exchangeNo);
  SQZFExchangeInfoField wanted{};
  Copy(wanted.ExchangeNo, exchangeNo);
  SQZFExchangeInfoField found;
  // With no match ExchangeID keeps what the caller put there, which is empty because
  // BuildInstrumentRow clears the record first. No exchange-specific branch then applies.
  if (exchanges.Find(wanted, &found)) Copy(out->ExchangeID, found.ExchangeID);
}

// The flags that every instrument of the full list, the options and the
// change records carry.
void SetListedFlags(SQZFInstrInfoField* out) {
  out->Code2 = '1';
  out->Code3 = '2';
  out->Code4 = '1';
}

// The exchange code of the interface (ExchangeInstrumentID): the code, or on
// CZCE for futures the short form the exchange itself uses.
void SetExchangeInstrumentID(SQZFInstrInfoField* out, const char* code) {
  // Reads ExchangeID and Code1, so a builder has to set the class before it calls this; otherwise
  // a CZCE future would keep its long code.
  if (Is(out->ExchangeID, "CZCE") && out->Code1 == '1') {
    Copy(out->ExchangeInstrumentID, ShortenCzceInstrumentID(code).c_str());
  } else {
    Copy(out->ExchangeInstrumentID, code);
  }
}

// The product class of an option or change row whose class field begins
// with "1" for futures.
char ClassByExchange(const char* classField, const char* exchangeId) {
  // Tested before the exchange, so a class field "1" on CFFEX gives '1' and not '6'. With another
  // class and an empty exchange code the result is '2'.
  if (classField[0] == '1') return '1';
  if (Is(exchangeId, "CFFEX")) return '6';
  if (IsStockExchange(exchangeId)) return '7';
  return '2';
}

void BuildInstrument(const CSList& row, SQZFInstrInfoField* out) {
  const char* code = F(row, 3);
  Copy(out->InstrumentID, code);
  Copy(out->InstrumentName, F(row, 5));
  Copy(out->ProductID, F(row, 6));
  Copy(out->Text6, F(row, 6));
  // Field 7 gives the class, for '2' together with the exchange: '6' on CFFEX, '2' elsewhere. An
  // unlisted value stores a zero byte, not the character '0', and the row is still kept.
  switch (C(row, 7)) {
    case '1': out->Code1 = '1'; break;
    case '2': out->Code1 = Is(out->ExchangeID, "CFFEX") ? '6' : '2'; break;
    case '3':
      out->Code1 = '3';
      // Replaces the ProductID taken from field 6 above; case '5' gets the same class but keeps
      // field 6.
      Copy(out->ProductID, StripDigits(code).c_str());
      break;
    case '5': out->Code1 = '3'; break;
    case '4': out->Code1 = '7'; break;
    case '7': out->Code1 = '8'; break;
    default: out->Code1 = 0; break;
  }
  SetExchangeInstrumentID(out, code);
  std::string underlying;
  // With class '2' or '6' and "IO-C" in field 6, Text6 becomes "IO" while ProductID keeps "IO-C".
  // Without a dash Text6 stays equal to field 6.
  if ((out->Code1 == '2' || out->Code1 == '6') && FirstDashPart(F(row, 6), &underlying)) {
    Copy(out->Text6, underlying.c_str());
  }
  out->Number1 = I(row, 8);
  out->Number2 = I(row, 9);
  out->Number3 = I(row, 10);
  out->Number4 = I(row, 11);
  out->Number5 = I(row, 12);
  out->Number6 = I(row, 13);
  const int factor = I(row, 25);
  // A factor of 0 counts as 1 so that it cannot wipe out the value: 100 with factor 10 gives 1000,
  // with factor 0 it stays 100.
  out->Number7 = I(row, 14) * (factor != 0 ? factor : 1);
  out->Amount1 = D(row, 15);
  Copy(out->Text1, F(row, 16));
  Copy(out->Text2, F(row, 17));
  Copy(out->Text3, F(row, 18));
  Copy(out->Text4, F(row, 19));
  Copy(out->Text5, F(row, 20));
  out->Code5 = C(row, 21);
  out->Amount4 = D(row, 23);
  out->OptionType = CQZFApiDictMgr::ConvertChar(C(row, 24), ECodeMap::kOptionTypeToApi);
  out->Amount5 = D(row, 25);
  out->Code6 = C(row, 26);
  out->Number9 = I(row, 27);
  out->Number10 = I(row, 28);
  Copy(out->Text7, F(row, 36));
  SetListedFlags(out);
}

void BuildProduct(const CSList& row, SQZFInstrInfoField* out) {
  Copy(out->InstrumentID, F(row, 5));
  Copy(out->InstrumentName, F(row, 6));
  Copy(out->ExchangeInstrumentID, out->InstrumentID);
  out->Amount1 = D(row, 20);
  out->Number7 = I(row, 7);
  // Runs after the row's values are read, because '5' and '6' replace both Amount1 and Number7
  // with fixed values, while the other cases keep what fields 20 and 7 gave.
  switch (C(row, 14)) {
    case '5':
      out->Code1 = '8';
      out->Amount1 = 0.001;
      out->Number7 = 100;
      break;
    case '6':
      out->Code1 = '8';
      out->Amount1 = 0.01;
      out->Number7 = 100;
      break;
    case '4': out->Code1 = '1'; break;
    default: out->Code1 = 0; break;
  }
}

void BuildCombination(const CSList& row, SQZFInstrInfoField* out) {
  Copy(out->InstrumentID, F(row, 6));
  Copy(out->InstrumentName, F(row, 7));
  out->Amount1 = D(row, 14);
  Copy(out->ProductID, StripDigits(F(row, 6)).c_str());
  out->Code1 = '3';
  // These three are fixed, not read from the row. Fields not set here, ExchangeInstrumentID among
  // them, stay zero from the clearing.
  out->Number7 = 1;
  out->Number4 = 1;
  out->Number6 = 1;
}

void BuildOption(const CSList& row, SQZFInstrInfoField* out) {
  const char* code = F(row, 5);
  Copy(out->InstrumentID, code);
  Copy(out->InstrumentName, F(row, 6));
  out->Code1 = ClassByExchange(F(row, 22), out->ExchangeID);
  SetExchangeInstrumentID(out, code);
  const char* month = F(row, 10);
  if (IsStockExchange(out->ExchangeID)) {
    Copy(out->ProductID, F(row, 29));
    Copy(out->Text6, F(row, 13));
    // Here the month is "YYYYMM": "202412" gives 2024 and 12, and anything after the sixth
    // character is ignored. A shorter text leaves both numbers 0.
    if (std::strlen(month) >= 6) {
      out->Number1 = AnswerInt(std::string(month, 4).c_str());
      out->Number2 = AnswerInt(std::string(month + 4, 2).c_str());
    }
  } else {
    Copy(out->ProductID, F(row, 13));
    Copy(out->Text6, F(row, 13));
    std::string underlying;
    // A code such as "IO2412-C-4000" puts "IO2412" in Text6, replacing field 13; a row of class
    // '1' keeps field 13.
    if (out->Code1 != '1' && FirstDashPart(code, &underlying)) Copy(out->Text6, underlying.c_str());
    // A delivery month "YYMM" between 0001 and 9912.
    if (std::strcmp(month, "0000") > 0 && std::strcmp(month, "9913") < 0) {
      out->Number1 = AnswerInt(("20" + std::string(month).substr(0, 2)).c_str());
      const std::string mm = std::strlen(month) >= 4 ? std::string(month + 2, 2) : std::string();
      // "2412" gives 2024 and 12. The range test above compares text, so "2413" also gets this
      // far: its year is stored, but "13" is refused and Number2 stays 0.
      if (!mm.empty() && mm < "13") out->Number2 = AnswerInt(mm.c_str());
    }
  }
  out->Number3 = I(row, 33);
  out->Number4 = I(row, 34);
  out->Number5 = I(row, 11);
  out->Number6 = I(row, 32);
  out->Number7 = I(row, 7);
  out->Amount1 = D(row, 15);
  Copy(out->Text2, F(row, 27));
  Copy(out->Text3, F(row, 28));
  Copy(out->Text4, F(row, 35));
  Copy(out->Text5, F(row, 36));
  out->Code5 = C(row, 21);
  out->Amount4 = D(row, 25);
  out->OptionType = CQZFApiDictMgr::ConvertChar(C(row, 24), ECodeMap::kOptionTypeToApi);
  out->Amount5 = D(row, 46);
  Copy(out->Text7, F(row, 29));
  SetListedFlags(out);
}

void BuildChange(const CSList& row, SQZFInstrInfoField* out) {
  const char* code = F(row, 7);
  Copy(out->InstrumentID, code);
  Copy(out->InstrumentName, F(row, 8));
  out->Code1 = ClassByExchange(F(row, 18), out->ExchangeID);
  SetExchangeInstrumentID(out, code);
  Copy(out->ProductID, F(row, 11));
  Copy(out->Text6, F(row, 11));
  std::string underlying;
  if (out->Code1 == '2' && FirstDashPart(F(row, 11), &underlying)) Copy(out->Text6, underlying.c_str());
  out->Number1 = I(row, 40);
  out->Number2 = I(row, 41);
  out->Number3 = I(row, 30);
  out->Number4 = I(row, 31);
  out->Number5 = I(row, 28);
  out->Number6 = I(row, 29);
  out->Number7 = I(row, 9);
  out->Amount1 = D(row, 13);
  Copy(out->Text1, F(row, 42));
  Copy(out->Text2, F(row, 23));
  Copy(out->Text3, F(row, 33));
  Copy(out->Text4, F(row, 43));
  Copy(out->Text5, F(row, 44));
  out->Code5 = C(row, 17);
  out->Amount4 = D(row, 21);
  out->OptionType = CQZFApiDictMgr::ConvertChar(C(row, 20), ECodeMap::kOptionTypeToApi);
  out->Amount5 = D(row, 39);
  out->Number9 = I(row, 46);
  out->Number10 = I(row, 47);
  Copy(out->Text7, F(row, 25));
  SetListedFlags(out);
}

// The field of the exchange number in each kind of row.
int ExchangeNoField(EInstrumentRow kind) {
  switch (kind) {
    case EInstrumentRow::kInstrument: return 4;
    case EInstrumentRow::kChange: return 6;
    default: return 3;
  }
}

}  // namespace

bool BuildInstrumentRow(EInstrumentRow kind, const CSList& row, CExchangeInfoTable& exchanges,
                        SQZFInstrInfoField* out) {
  // The builders fill only some fields, so the rest must read as zero or empty, and a caller's old
  // content must not survive.
  std::memset(static_cast<void*>(out), 0, sizeof *out);
  SetExchange(out, F(row, ExchangeNoField(kind)), exchanges);
  switch (kind) {
    case EInstrumentRow::kInstrument: BuildInstrument(row, out); break;
    case EInstrumentRow::kProduct:
      // ExchangeID is already filled when this returns false, and StoreInstrumentRow relies on
      // that to tell a product row of another exchange from a damaged one.
      if (!IsStockExchange(out->ExchangeID)) return false;
      BuildProduct(row, out);
      break;
    case EInstrumentRow::kCombination: BuildCombination(row, out); break;
    case EInstrumentRow::kOption: BuildOption(row, out); break;
    case EInstrumentRow::kChange: BuildChange(row, out); break;
  }
  out->Number8 = 1;
  return out->InstrumentID[0] != '\0';
}

EInstrumentLoad StoreInstrumentRow(EInstrumentRow kind, const CSList& row, CExchangeInfoTable& exchanges,
                                   CInstrumentInfoTable& instruments) {
  SQZFInstrInfoField record;
  if (!BuildInstrumentRow(kind, row, exchanges, &record)) {
    // Product rows of other exchanges are no instruments of ours; anything
    // else without an instrument code is a damaged row, and says so.
    if (kind != EInstrumentRow::kProduct || IsStockExchange(record.ExchangeID)) {
      char line[4096];
      row.GetBuff(line, sizeof line, false);
      ApiLog().Write(1, "instrument row without instrument skipped:%s\n", line);
    }
    return EInstrumentLoad::kSkipped;
  }
  // Tested after the build because Erase finds the stored instrument by the ExchangeID and
  // InstrumentID of the built record. kRemoved is returned even when the table held no such
  // instrument.
  if (kind == EInstrumentRow::kChange && I(row, 5) == 1) {
    instruments.Erase(record);
    return EInstrumentLoad::kRemoved;
  }
  // A stored record with the same key is overwritten whole, so fields this kind of row does not
  // fill become zero, whatever an earlier row put there.
  if (!instruments.AddOrUpdate(record)) {
    ApiLog().Write(0, "Bad_alloc warning:%s", "InstrumentInfo");
    return EInstrumentLoad::kNoMemory;
  }
  return EInstrumentLoad::kStored;
}

EInstrumentLoad LoadInstrumentMessage(const SQZFMsgField& message, CExchangeInfoTable& exchanges,
                                      CInstrumentInfoTable& instruments) {
  char text[sizeof message.Text];
  SafeStrCopy(text, message.Text, sizeof text - 1);
  CSList row;
  row.Parse(text);
  return StoreInstrumentRow(EInstrumentRow::kChange, row, exchanges, instruments);
}
