// Certificate transfers of the certificate method on the connection that
// step 1 logged in: the customer's certificate up (5492, in pieces of 128
// characters) and the server's certificate down (5493, then one fetch per
// piece).
#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/platform/memory.h"
#include "runtime/text_utils.h"
#include "securelogin/carvellan.h"
#include "securelogin/cvl_field.h"
#include "securelogin/cvl_log.h"

namespace {

constexpr int kUploadFunction = 5492;
constexpr int kDownloadFunction = 5493;
// Serves as the library's function number for a piece fetch; DownloadCertificate writes the same 0
// as text into field 3 of the request.
constexpr int kFetchFunction = 0;
constexpr std::size_t kPieceLength = 128;
constexpr int kDownloadPiecesMax = 16;
constexpr std::size_t kCertificateMax = 2047;  // characters of a downloaded certificate

}  // namespace

// Fields 0 to 7 are copied by position, so the supplier id lands in field 8 and the vendor code in
// field 9; the function number then overwrites whatever the login text had in field 3. Callers put
// their own fields from 10 on.
CSList CCarvellan::TransferRequest(const SCall& call, const char* function) const {
  // Fields 0 to 7 of the login text, then its supplier id and vendor code.
  CSList request;
  request.Clear();
  for (int i = 0; i <= 7; ++i) request.Add(LineFieldText(call.text, i).c_str());
  request.Add(LineFieldText(call.text, 15).c_str());
  request.Add(LineFieldText(call.text, 21).c_str());
  request.SetAt(3, function);
  return request;
}

// Each call replaces call.answerFields and the caller's reply, so anything needed from an earlier
// answer must already be kept in the login state, as CertificateLogin does with step 1's fields.
int CCarvellan::SendTransfer(SCall& call, const CSList& request, int function, const char* title) {
  char text[kCvlReplySize];
  // One byte of the buffer is held back for the "|" appended next.
  if (request.GetBuff(text, sizeof text - 1, false) < 0) return QZI_BAD_ARGUMENT;
  std::strcat(text, "|");
  CvlLog("[CVL][%s]请求(CID=%d):%s", title, call.connection, CvlMaskRequest(text).c_str());
  // Emptied first, so that an earlier answer is not read again as this one if the library writes
  // nothing.
  call.answer[0] = '\0';
  const int rc = QZI_SendToServer_B2C(call.connection, function, text, call.answer.get(), nullptr, -2);
  // The request repeats field 7 of the login text, the password, so the joined copy is wiped on
  // success and error alike.
  qz::platform::SecureZero(text, sizeof text);
  call.answer[kCvlReplySize - 1] = '\0';
  if (rc != 0) {
    if (call.reply != nullptr && call.replySize > 0) QZI_GetErrorText(rc, call.reply, call.replySize);
    CvlLog("[CVL][%s]通讯错误(CID=%d):%s", title, call.connection, call.reply != nullptr ? call.reply : "");
    return rc;
  }
  CvlLog("[CVL][%s]应答(CID=%d):%s", title, call.connection, CvlMaskAnswer(call.answer.get()).c_str());
  call.answerFields.Parse(call.answer.get());
  CopyAnswer(call);
  return 0;
}

int CCarvellan::UploadCertificate(SCall& call) {
  const SCvlPluginFunctions& plugin = handle_.Plugin();
  char certificate[CVL_CERTIFICATE_SIZE] = {};
  int size = sizeof certificate;
  // An empty certificate has to fail here: it would give 0 pieces, and the loop below would report
  // success with nothing sent.
  if (plugin.UpTransCertificate(certificate, &size, call.errorDetail, sizeof call.errorDetail) == 0 ||
      !PluginTextFits(certificate, sizeof certificate, size) || certificate[0] == '\0') {
    return Fail(call, "上传证书失败");
  }
  const std::string text = certificate;
  // Rounds up: 300 characters give (300 + 127) / 128 = 3 pieces of 128, 128 and 44 characters.
  const std::size_t pieces = (text.size() + kPieceLength - 1) / kPieceLength;
  CSList request = TransferRequest(call, std::to_string(kUploadFunction).c_str());
  SetLineField(request, 10, std::to_string(pieces).c_str());
  for (std::size_t i = 0; i < pieces; ++i) {
    // Pieces are numbered from 1; fields 11 and 12 are overwritten each round while the rest of
    // the request stays the same.
    SetLineField(request, 11, std::to_string(i + 1).c_str());
    SetLineField(request, 12, text.substr(i * kPieceLength, kPieceLength).c_str());
    if (SendTransfer(call, request, kUploadFunction, "上传证书") != 0) return kCvlCommError;
    if (LineFieldText(call.answerFields, 3) != "Y") {
      return Fail(call, "上传证书失败", LineFieldText(call.answerFields, 5).c_str());
    }
  }
  return kCvlSuccess;
}

int CCarvellan::DownloadCertificate(SCall& call) {
  CSList request = TransferRequest(call, std::to_string(kDownloadFunction).c_str());
  if (SendTransfer(call, request, kDownloadFunction, "下载证书") != 0) return kCvlCommError;
  if (LineFieldText(call.answerFields, 3) != "Y") {
    // The reply already holds the server's answer, copied by SendTransfer, so the refusal only has
    // to close the connection.
    QZI_Close_B2C(call.connection);
    return kCvlRefused;
  }
  // The piece count is the server's word: only what a certificate can need
  // is fetched, and the pieces must fit the certificate's size.
  const std::int64_t pieces = ParseDecimal(LineFieldText(call.answerFields, 4).c_str());
  if (pieces < 1 || pieces > kDownloadPiecesMax) {
    return Fail(call, "下载证书失败", "证书分段数不在1到16之间");
  }
  // The same request is sent for every piece without a piece number; the pieces are joined in the
  // order the answers arrive.
  request.SetAt(3, "0");
  std::string certificate;
  for (int i = 0; i < pieces; ++i) {
    if (SendTransfer(call, request, kFetchFunction, "下载证书") != 0) return kCvlCommError;
    certificate += LineFieldText(call.answerFields, 3);
    // Tested after each piece, so the text stops growing at the first excess, and the length
    // passed to the plug-in below fits an unsigned short.
    if (certificate.size() > kCertificateMax) return Fail(call, "下载证书失败", "证书超过2047字符");
  }
  const SCvlPluginFunctions& plugin = handle_.Plugin();
  // The buffer may still hold what CheckServiceCertValid wrote before the download, and an empty
  // certificate fails without the plug-in being called to replace it.
  call.errorDetail[0] = '\0';
  if (certificate.empty() ||
      plugin.DownLoadCertificate(certificate.c_str(), static_cast<unsigned short>(certificate.size()),
                                 call.errorDetail, sizeof call.errorDetail) == 0) {
    return Fail(call, "下载证书失败");
  }
  return kCvlSuccess;
}
