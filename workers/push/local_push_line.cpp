/*
 * Lays the fields of an answer out again in the order a push line of the given number has, so that
 * the push handlers can read it. BuildLocalPushLine picks the layout and a LineBuilder collects
 * its pieces into one text. The layouts of 16004, 16009 and 16013 also take a key text, which
 * MakeActionRef makes; MakeLocalPush puts a finished line into a queue record.
 */
#include "workers/push/local_push_line.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Fields are appended one by one and joined with "|"; a head literal holds
// its own separators and so stands for several fields.
class LineBuilder {
 public:
  LineBuilder(const CSList& answer, const char* head) : answer_(answer) { fields_.emplace_back(head); }
  LineBuilder& Text(const char* text) {
    // Null still adds an empty field: dropping it would shift every later field down by one.
    fields_.emplace_back(text != nullptr ? text : "");
    return *this;
  }
  LineBuilder& Empty(int count = 1) {
    for (int i = 0; i < count; ++i) fields_.emplace_back("");
    return *this;
  }
  // Answer fields first..last, in order.
  LineBuilder& Fields(int first, int last) {
    for (int i = first; i <= last; ++i) fields_.emplace_back(answer_.GetAt(i));
    return *this;
  }
  LineBuilder& Field(int index) { return Fields(index, index); }
  std::string Join() const {
    std::string line;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (i != 0) line += '|';
      line += fields_[i];
    }
    return line;
  }

 private:
  const CSList& answer_;
  std::vector<std::string> fields_;
};

}  // namespace

std::string MakeActionRef(int frontId, int sessionId, const char* ref, std::size_t refSize) {
  char text[33];
  // The length is bounded by refSize and passed on as the precision, so a reference without a
  // terminator is not read past its end. 1, 2 and "15" give "1#2#15"; a null reference gives
  // "1#2#".
  const int width = ref != nullptr ? static_cast<int>(strnlen(ref, refSize)) : 0;
  std::snprintf(text, sizeof(text), "%d#%d#%.*s", frontId, sessionId, width, ref != nullptr ? ref : "");
  return text;
}

std::string BuildLocalPushLine(int pushNo, const CSList& a, const char* userId, const char* ref) {
  switch (pushNo) {
    case kPushOrder:
      return LineBuilder(a, "B|||16002|||").Text(userId).Fields(4, 32).Text("0|||0").Fields(33, 41).Join();
    case kPushCombOrder:
      return LineBuilder(a, "B|||16008|||").Fields(4, 36).Text("0").Fields(45, 47).Join();
    case kPushOrderAction:
      return LineBuilder(a, "B|||16004|||")
          .Text(userId).Field(5).Field(14).Empty(3).Field(7).Field(8).Empty(6).Field(9).Empty()
          .Field(11).Field(12).Field(10).Empty(7).Field(13).Empty(7).Field(15).Text("0").Empty(3)
          .Field(16).Empty(2).Text(ref).Field(17).Field(18)
          .Join();
    case kPushCombOrderAction:
      return LineBuilder(a, "B|||16009|||").Fields(4, 36).Text("0||").Text(ref).Join();
    case kPushExecOrder:
      return LineBuilder(a, "B|||16012|||")
          .Text(userId).Field(5).Fields(6, 19).Empty().Field(20).Empty(2).Fields(21, 34)
          .Join();
    case kPushExecOrderAction:
      // The head counts as fields 0 to 6, so userId is field 7. Counting on, ref lands on field
      // 31, where HandleExecOrderPush looks for the key, and answer field 22 on field 36, the
      // kind.
      return LineBuilder(a, "B|||16013|||")
          .Text(userId).Fields(5, 12).Empty(3).Fields(13, 15).Empty(2).Field(16).Empty(2).Field(17)
          .Field(18).Empty(2).Text(ref).Empty(2).Fields(20, 22).Empty().Fields(23, 25)
          .Join();
    case kPushCombAction:
      return LineBuilder(a, "B|||16016||")
          .Field(7).Field(10).Field(4).Field(5).Field(6).Field(8).Field(9).Fields(11, 52)
          .Join();
    case kPushOptionCombAction:
      return LineBuilder(a, "B|||16017||")
          .Field(5).Field(9).Field(4).Field(6).Field(7).Field(8).Fields(10, 58).Text("0")
          .Join();
    default:
      return std::string();
  }
}

void MakeLocalPush(SQZFMsgField& record, int pushNo, const std::string& line) {
  // Cleared first, so that a shorter line leaves no tail of the old text.
  std::memset(record.Text, 0, sizeof(record.Text));
  std::memcpy(record.Text, line.data(), std::min<std::size_t>(line.size(), kMsgTextMax));
  record.FunctionNo = pushNo;
  record.IsLast = 1;
  record.RequestID = kPushLocal;
}
