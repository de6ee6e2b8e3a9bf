// What the golden tables of the decoders share: input lines whose every
// field holds a value of its own, and texts of what a handler made of them
// (every field of every record the program is told of, every line it queued)
// to compare with one golden text each.
//
// Record texts come from the records' field descriptors, the same ones the
// call trace prints with, so a record prints every field in record order:
//
//   OnRtnTrade
//     BrokerID=B1 InvestorID=U1 InstrumentID=13 OrderRef=48 UserID= ExchangeID=X8
//     TradeID=35 Direction=0 ...
//
// A response adds its request id, is-last flag and error block:
//
//   OnRspOrderInsert id=31 last=true
//     ErrorID=31 ErrorMsg=refused
//     BrokerID=...
//
// Values print as the trace prints them (doubles "%f", ints in decimal), but
// secrets in the clear, an unset character as nothing, and a value that
// begins or ends with a blank in double quotes. A line of text (a queued
// push, say) prints as its field count and its non-empty positions:
//
//   [50] 0=B 3=16002 7=U1 8=f4 ...
//
// Items are joined by blanks into lines of at most kGoldenWidth columns.
//
// With QZ_GOLDEN_PRINT set in the environment, every table prints each
// row's text as it is (GBK), to be checked and taken as a new golden text.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "QZTradeApi.h"
#include "QZTradeApiStruct.h"
#include "api/record_fields.h"
#include "api/trace_fields.h"
#include "session/queues/msg_field.h"

namespace golden {

constexpr std::size_t kGoldenWidth = 100;

// Items on indented lines of at most kGoldenWidth columns.
class WrappedItems {
 public:
  explicit WrappedItems(std::string* out) : out_(out) {}
  ~WrappedItems() { End(); }
  void Add(const std::string& item) {
    if (!line_.empty() && line_.size() + 1 + item.size() > kGoldenWidth) End();
    line_ += line_.empty() ? "  " + item : " " + item;
  }
  void End() {
    if (!line_.empty()) *out_ += line_ + "\n";
    line_.clear();
  }

 private:
  std::string* out_;
  std::string line_;
};

inline std::string Shown(const std::string& value) {
  if (!value.empty() && (value.front() == ' ' || value.back() == ' ')) return "\"" + value + "\"";
  return value;
}

// One field's value as the golden texts show it.
inline std::string FieldValue(const qz::records::FieldDesc& field, const void* record) {
  const char* at = static_cast<const char*>(record) + field.offset;
  if (field.kind == qz::records::FieldKind::kChar) return *at != '\0' ? std::string(1, *at) : "";
  qz::records::FieldDesc plain = field;
  plain.password = false;  // the test wants what was stored, not its mask
  std::string value;
  qz::trace::AppendField(&value, plain, record);
  if (!value.empty()) value.pop_back();  // the trace's "|" after every value
  return Shown(value);
}

// Every field of a record (layout-only fields excepted), "Name=value".
inline void AppendRecord(std::string* out, const qz::records::RecordDesc& desc, const void* record) {
  WrappedItems items(out);
  for (const qz::records::FieldDesc& field : desc) {
    if (field.reserved || field.kind == qz::records::FieldKind::kRecordArray) continue;
    items.Add(std::string(field.name) + "=" + FieldValue(field, record));
  }
}
template <typename Record>
void AppendRecord(std::string* out, const Record& record) {
  AppendRecord(out, qz::records::DescriptorOf<Record>(), &record);
}

// "name=value" items on wrapped lines, for records without descriptors.
inline void AppendItems(std::string* out, std::initializer_list<std::pair<const char*, std::string>> items) {
  WrappedItems lines(out);
  for (const auto& item : items) lines.Add(std::string(item.first) + "=" + Shown(item.second));
}

// The pieces of a text between the separators, empty ones kept as they are.
inline std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces(1);
  for (char ch : text) {
    if (ch == separator) {
      pieces.emplace_back();
    } else {
      pieces.back() += ch;
    }
  }
  return pieces;
}

// A "|" line as its field count and its non-empty positions.
inline std::string Positions(const std::string& line) {
  const std::vector<std::string> fields = Split(line, '|');
  std::string out;
  WrappedItems items(&out);
  items.Add("[" + std::to_string(fields.size()) + "]");
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!fields[i].empty()) items.Add(std::to_string(i) + "=" + Shown(fields[i]));
  }
  items.End();
  return out;
}

// A record of a queue (or of a table that holds queue records): `what`, its
// function number, request id and is-last flag, then its text as Positions.
inline void AppendMessage(std::string* out, const std::string& what, const SQZFMsgField& m) {
  *out += what + ": " + std::to_string(m.FunctionNo) + " id=" + std::to_string(m.RequestID) +
          " last=" + std::to_string(m.IsLast) + "\n" + Positions(std::string(m.Text, strnlen(m.Text, sizeof(m.Text))));
}

// A "|" line of `count` fields (0 to count - 1) in which field i holds
// prefix + (base + i), except the fields set by `set`. With an empty prefix
// every field reads as a number, a text and a code character at once.
using FieldSet = std::vector<std::pair<int, std::string>>;
inline std::string Distinct(int count, const FieldSet& set, const std::string& prefix = "", int base = 0) {
  std::vector<std::string> fields;
  for (int i = 0; i < count; ++i) fields.push_back(prefix + std::to_string(base + i));
  for (const auto& f : set) {
    if (f.first >= static_cast<int>(fields.size())) fields.resize(static_cast<std::size_t>(f.first) + 1);
    fields[static_cast<std::size_t>(f.first)] = f.second;
  }
  std::string line;
  for (std::size_t i = 0; i < fields.size(); ++i) line += (i == 0 ? "" : "|") + fields[i];
  return line;
}

// `set` and then `more`.
inline FieldSet With(FieldSet set, const FieldSet& more) {
  set.insert(set.end(), more.begin(), more.end());
  return set;
}

// A fetched record of `count` fields as the back office sends it: "A", two
// empty fields, then field i holding "f<i>" unless set.
inline std::string Record(int count, FieldSet set = {}) {
  set.insert(set.begin(), {{0, "A"}, {1, ""}, {2, ""}});
  return Distinct(count, set, "f");
}

// The lines of a text, split at "\n".
inline std::vector<std::string> Lines(const std::string& text) { return Split(text, '\n'); }

// Compares a row's text with its golden text (and prints it when asked). A
// golden text may start with a line break, so that it can begin on a line
// of its own in a table.
inline void ExpectGolden(const std::string& text, const char* golden, const std::string& input) {
  EXPECT_EQ(text, golden[0] == '\n' ? golden + 1 : golden) << "input: " << input;
  if (std::getenv("QZ_GOLDEN_PRINT") != nullptr) {
    std::printf("---- %s\n%s", ::testing::UnitTest::GetInstance()->current_test_info()->name(), text.c_str());
  }
}

// The trader callback as a transcript: every call with every field of its
// record, in call order. Used on one thread only (the tests drive the
// handlers directly). A handler that comes to call a further callback adds
// one line here, in the form of its neighbours. (The extension interfaces'
// callbacks are written down by the spies of tests/workers/ext_spies.h.)
class TranscriptSpi : public QuazmereAPI::CVarneObluTraderSpi {
 public:
  std::string text;

  template <typename Record>
  void Rtn(const char* name, const Record* p) {
    text += std::string(name) + "\n";
    if (p != nullptr) AppendRecord(&text, *p);
  }
  template <typename Record>
  void Rsp(const char* name, const Record* p, const CVarneObluRspInfoField* info, int id, bool last) {
    text += std::string(name) + " id=" + std::to_string(id) + " last=" + (last ? "true" : "false") + "\n";
    if (info != nullptr) AppendRecord(&text, *info);
    if (p != nullptr) {
      AppendRecord(&text, *p);
    } else {
      text += "  (no record)\n";
    }
  }

  void OnFrontDisconnected(int reason) override { text += "OnFrontDisconnected " + std::to_string(reason) + "\n"; }
  void OnRtnOrder(const CVarneObluOrderField* p) override { Rtn("OnRtnOrder", p); }
  void OnRtnTrade(const CVarneObluTradeField* p) override { Rtn("OnRtnTrade", p); }
  void OnRtnInstrumentStatus(const CVarneObluInstrumentStatusField* p) override { Rtn("OnRtnInstrumentStatus", p); }
  void OnRtnTradingNotice(const CVarneObluTradingNoticeInfoField* p) override { Rtn("OnRtnTradingNotice", p); }
  void OnRtnExecOrder(const CVarneObluExecOrderField* p) override { Rtn("OnRtnExecOrder", p); }
  void OnRtnQuote(const CVarneObluQuoteField* p) override { Rtn("OnRtnQuote", p); }
  void OnRtnLock(const CVarneObluLockField* p) override { Rtn("OnRtnLock", p); }
  void OnRtnCombAction(const CVarneObluCombActionField* p) override { Rtn("OnRtnCombAction", p); }
  void OnRtnFromBankToFutureByFuture(const CVarneObluBankTransferNoticeField* p) override {
    Rtn("OnRtnFromBankToFutureByFuture", p);
  }
  void OnRtnFromFutureToBankByFuture(const CVarneObluBankTransferNoticeField* p) override {
    Rtn("OnRtnFromFutureToBankByFuture", p);
  }
  void OnRtnQueryBankAccountMoneyByFuture(const CVarneObluBankAccountMoneyField* p) override {
    Rtn("OnRtnQueryBankAccountMoneyByFuture", p);
  }

  void OnRspUserLogin(const CVarneObluRspUserLoginField* p, CVarneObluRspInfoField* i, int id, bool l) override {
    Rsp("OnRspUserLogin", p, i, id, l);
  }
  void OnRspUserLogout(const CVarneObluUserLogoutField* p, CVarneObluRspInfoField* i, int id, bool l) override {
    Rsp("OnRspUserLogout", p, i, id, l);
  }
  void OnRspUserPasswordUpdate(const CVarneObluUserPasswordUpdateField* p, CVarneObluRspInfoField* i, int id,
                               bool l) override {
    Rsp("OnRspUserPasswordUpdate", p, i, id, l);
  }
  void OnRspTradingAccountPasswordUpdate(const CVarneObluTradingAccountPasswordUpdateField* p,
                                         CVarneObluRspInfoField* i, int id, bool l) override {
    Rsp("OnRspTradingAccountPasswordUpdate", p, i, id, l);
  }
  void OnRspOrderInsert(const CVarneObluInputOrderField* p, CVarneObluRspInfoField* i, int id, bool l) override {
    Rsp("OnRspOrderInsert", p, i, id, l);
  }
  void OnRspOrderAction(const CVarneObluInputOrderActionField* p, CVarneObluRspInfoField* i, int id,
                        bool l) override {
    Rsp("OnRspOrderAction", p, i, id, l);
  }
  void OnRspSettlementInfoConfirm(const CVarneObluSettlementInfoConfirmField* p, CVarneObluRspInfoField* i, int id,
                                  bool l) override {
    Rsp("OnRspSettlementInfoConfirm", p, i, id, l);
  }
  void OnRspExecOrderInsert(const CVarneObluInputExecOrderField* p, CVarneObluRspInfoField* i, int id,
                            bool l) override {
    Rsp("OnRspExecOrderInsert", p, i, id, l);
  }
  void OnRspExecOrderAction(const CVarneObluInputExecOrderActionField* p, CVarneObluRspInfoField* i, int id,
                            bool l) override {
    Rsp("OnRspExecOrderAction", p, i, id, l);
  }
  void OnRspForQuoteInsert(const CVarneObluInputForQuoteField* p, CVarneObluRspInfoField* i, int id,
                           bool l) override {
    Rsp("OnRspForQuoteInsert", p, i, id, l);
  }
  void OnRspQuoteInsert(const CVarneObluInputQuoteField* p, CVarneObluRspInfoField* i, int id, bool l) override {
    Rsp("OnRspQuoteInsert", p, i, id, l);
  }
  void OnRspQuoteAction(const CVarneObluInputQuoteActionField* p, CVarneObluRspInfoField* i, int id,
                        bool l) override {
    Rsp("OnRspQuoteAction", p, i, id, l);
  }
  void OnRspLockInsert(const CVarneObluInputLockField* p, CVarneObluRspInfoField* i, int id, bool l) override {
    Rsp("OnRspLockInsert", p, i, id, l);
  }
  void OnRspCombActionInsert(const CVarneObluInputCombActionField* p, CVarneObluRspInfoField* i, int id,
                             bool l) override {
    Rsp("OnRspCombActionInsert", p, i, id, l);
  }
  void OnRspFromBankToFutureByFuture(const CVarneObluBankTransferField* p, CVarneObluRspInfoField* i, int id,
                                     bool l) override {
    Rsp("OnRspFromBankToFutureByFuture", p, i, id, l);
  }
  void OnRspFromFutureToBankByFuture(const CVarneObluBankTransferField* p, CVarneObluRspInfoField* i, int id,
                                     bool l) override {
    Rsp("OnRspFromFutureToBankByFuture", p, i, id, l);
  }
};

// The transcript of a row: what the trader callback was told, then what
// each extension callback object was told (the spies' calls, their record
// lines wrapped as the others).
inline std::string Transcript(const TranscriptSpi& trader,
                              std::initializer_list<const std::vector<std::string>*> ext) {
  std::string text = trader.text;
  for (const std::vector<std::string>* calls : ext) {
    for (const std::string& call : *calls) {
      const std::vector<std::string> lines = Split(call, '\n');
      text += lines[0] + "\n";
      for (std::size_t i = 1; i < lines.size(); ++i) {
        WrappedItems items(&text);
        for (const std::string& item : Split(lines[i].substr(lines[i].find_first_not_of(' ')), ' ')) items.Add(item);
      }
    }
  }
  return text;
}

}  // namespace golden
