/*
 * Builds request records in one pass: clear, fill the header, copy the caller's record, set the
 * error block, print the text. Both public printing routines share one formatter, so a text
 * printed later replaces only the text line.
 */
#include "session/queues/request_record.h"

#include <cstdarg>
#include <cstring>

#include "runtime/text_utils.h"

namespace {

CVarneObluRspInfoField MakeRightRspInfo() {
  CVarneObluRspInfoField info;
  std::memset(&info, 0, sizeof(info));
  info.ErrorID = 0;
  SafeStrCopy(info.ErrorMsg, "正确", sizeof(info.ErrorMsg) - 1);
  return info;
}

void VFormatText(SQZFMsgField& out, const char* format, va_list args) {
  // Cleared first, so a shorter text leaves no bytes of a longer one behind and a null format
  // gives an empty line.
  std::memset(out.Text, 0, sizeof(out.Text));
  if (format == nullptr) return;
  // A cut text reports -1 but is terminated within the buffer; the record
  // goes to its queue all the same.
  SafeVFormat(out.Text, sizeof(out.Text), format, args);
}

}  // namespace

const CVarneObluRspInfoField& RightRspInfo() {
  // Built once, on first use; the language makes this initialisation safe across threads.
  static const CVarneObluRspInfoField info = MakeRightRspInfo();
  return info;
}

bool BuildRequestRecord(SQZFMsgField& out, int instanceNo, int functionNo, int requestId,
                        const void* record, std::size_t recordSize, const char* format, ...) {
  std::memset(&out, 0, sizeof(out));
  out.InstanceNo = instanceNo;
  out.FunctionNo = functionNo;
  out.RequestID = requestId;
  // A 1168-byte record fits exactly; one of 1169 bytes loses its last byte and the result is
  // false.
  const bool fits = recordSize <= sizeof(out.Record);
  if (record != nullptr && recordSize > 0) {
    std::memcpy(out.Record, record, fits ? recordSize : sizeof(out.Record));
  }
  out.RspInfo = RightRspInfo();
  va_list args;
  va_start(args, format);
  VFormatText(out, format, args);
  va_end(args);
  return fits;
}

void FormatRequestText(SQZFMsgField& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VFormatText(out, format, args);
  va_end(args);
}
