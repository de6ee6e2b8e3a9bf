#pragma once
// What a simulated front answers: per back-office function number a handler
// (or canned answer rows), plus the handshake settings a client must match.
//
// Answer lines follow the back office's forms, fields 1 and 2 echoing the
// request's:
//   records  "A|f1|f2|Y|count|..." then one record "A|f1|f2|..." per fetch
//            (function 0) of the client
//   error    "A|f1|f2|N|code|text|"
//   raw      any line, sent as given
// An answer may be delayed, or left out altogether; the connection may be
// dropped in its place, or right after it.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace simfront {

struct Request {
  int Session = 0;          // number of the session, from 0 in accept order
  std::string Line;         // the request text as received
  std::uint32_t Sequence = 0;  // the package's sequence word
  int Function = 0;         // field 3

  // Field i, stripped of blanks at both ends ("" when absent).
  std::string Field(int index) const;
};

// When an answer drops its connection.
enum class DropWhen { kNever, kBeforeAnswer, kAfterAnswer };

struct Answer {
  enum class Kind { kNone, kRaw, kRecords, kError };
  Kind What = Kind::kNone;
  std::string Line;                  // kRaw: the line; kRecords: extra header fields
  std::vector<std::string> Rows;  // kRecords: data fields of each record (from field 3 on)
  int Code = 0;                      // kError
  std::string Text;                  // kError
  int DelayMs = 0;                   // answer this much later
  std::uint32_t Sequence = 0;        // override of the answer's sequence word (0: the request's)
  DropWhen Drop = DropWhen::kNever;  // kBeforeAnswer: the connection closes instead of answering

  static Answer None();
  static Answer Raw(std::string line);
  // "A|f1|f2|Y|<n>|" + headerTail, then the records one per fetch.
  static Answer WithRecords(std::vector<std::string> records, std::string headerTail = "");
  static Answer Error(int code, std::string text);
  Answer& Delay(int ms) {
    DelayMs = ms;
    return *this;
  }
};

using Handler = std::function<Answer(const Request&)>;

class Scenario {
 public:
  Scenario();

  // Answers of a function number (later calls replace earlier ones).
  Scenario& On(int function, Handler handler);
  Scenario& Rows(int function, std::vector<std::string> records, std::string headerTail = "");
  Scenario& Fail(int function, int code, std::string text);
  // The answer to the login commands 6011, 5501 and 61 (by default
  // "A|f1|f2|Y|1|正确|" and the extra fields given here).
  Scenario& LoginAnswer(std::string tail);
  // The first request of `function` from now on drops its connection,
  // before or after the answer that the handler installed now gives it.
  Scenario& DropOnce(int function, DropWhen when);
  // The 24-byte initial key both ends start their handshake with.
  Scenario& InitialKey(const std::uint8_t key[24]);
  // The front sends a heartbeat of its own every ms milliseconds (0: never).
  Scenario& ServerHeartbeat(int ms);

  // The handler of a function number (empty when none), so that a later
  // handler can hand some requests on to it.
  Handler HandlerOf(int function) const;
  // The answer to a request (kNone when no handler knows its function).
  Answer Respond(const Request& request) const;
  const std::uint8_t* Key() const { return initialKey_; }
  int ServerHeartbeatMs() const { return heartbeatMs_; }

 private:
  std::map<int, Handler> handlers_;
  std::uint8_t initialKey_[24] = {};
  int heartbeatMs_ = 0;
};

}  // namespace simfront
