/*
 * Looks up each request's function number in a map of handlers and lets the handler found there
 * make the answer. Rows, Fail, LoginAnswer and DropOnce all go through On, where a later call for
 * a number replaces the earlier handler. Sessions call Respond on their own threads, so a handler
 * can run for several sessions at once and must guard any state it shares.
 */
#include "tools/simfront/sim_scenario.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <utility>

#include "comm/line_fields.h"

namespace simfront {

std::string Request::Field(int index) const { return LineField(Line.c_str(), index); }

Answer Answer::None() { return Answer{}; }

Answer Answer::Raw(std::string line) {
  Answer a;
  a.What = Kind::kRaw;
  a.Line = std::move(line);
  return a;
}

Answer Answer::WithRecords(std::vector<std::string> records, std::string headerTail) {
  Answer a;
  a.What = Kind::kRecords;
  a.Rows = std::move(records);
  a.Line = std::move(headerTail);
  return a;
}

Answer Answer::Error(int code, std::string text) {
  Answer a;
  a.What = Kind::kError;
  a.Code = code;
  a.Text = std::move(text);
  return a;
}

Scenario::Scenario() { LoginAnswer(""); }

Scenario& Scenario::On(int function, Handler handler) {
  handlers_[function] = std::move(handler);
  return *this;
}

Scenario& Scenario::Rows(int function, std::vector<std::string> records, std::string headerTail) {
  // The lambda owns the rows and copies them out on each call, so repeated queries get the full
  // set again.
  return On(function, [records = std::move(records), headerTail = std::move(headerTail)](const Request&) {
    return Answer::WithRecords(records, headerTail);
  });
}

Scenario& Scenario::Fail(int function, int code, std::string text) {
  return On(function, [code, text = std::move(text)](const Request&) { return Answer::Error(code, text); });
}

Scenario& Scenario::LoginAnswer(std::string tail) {
  // A request "R|1|7|6011|" gets "A|1|7|Y|1|正确|" followed by tail.
  Handler login = [tail = std::move(tail)](const Request& r) {
    return Answer::Raw("A|" + r.Field(1) + "|" + r.Field(2) + "|Y|1|正确|" + tail);
  };
  On(6011, login);
  On(5501, login);
  return On(61, login);
}

Scenario& Scenario::DropOnce(int function, DropWhen when) {
  // The present handler is copied in, so a later On for this number replaces the drop along with
  // it. With no handler, the request gets no answer but can still drop.
  const auto it = handlers_.find(function);
  Handler answer = it != handlers_.end() ? it->second : Handler([](const Request&) { return Answer::None(); });
  // Copies of the handler share this flag, so one request across all sessions draws the drop.
  auto fired = std::make_shared<std::atomic<bool>>(false);
  return On(function, [answer, fired, when](const Request& r) {
    Answer a = answer(r);
    if (!fired->exchange(true)) a.Drop = when;
    return a;
  });
}

Scenario& Scenario::InitialKey(const std::uint8_t key[24]) {
  std::memcpy(initialKey_, key, sizeof initialKey_);
  return *this;
}

Scenario& Scenario::ServerHeartbeat(int ms) {
  heartbeatMs_ = ms;
  return *this;
}

Handler Scenario::HandlerOf(int function) const {
  const auto it = handlers_.find(function);
  return it != handlers_.end() ? it->second : Handler();
}

Answer Scenario::Respond(const Request& request) const {
  const auto it = handlers_.find(request.Function);
  if (it == handlers_.end()) return Answer::None();
  return it->second(request);
}

}  // namespace simfront
