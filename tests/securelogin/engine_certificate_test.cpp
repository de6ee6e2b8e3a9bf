// The engine's certificate method with the counting test plug-in, against
// the simulated front: the proof of the server, the certificate upload and
// download, the signature, step 2, the short and the full re-login, and the
// refusals.
#include <string>
#include <vector>

#include "tests/securelogin/engine_fixture.h"

namespace cvltest {
namespace {

// The server's signature over the verification code as the test plug-in
// verifies it.
std::string ServerSignature(const std::string& code, const std::string& certRef) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text = CVL_TEST_SERVER_SIGN_PREFIX;
  // The unsigned type keeps the digit index within 0 to 15; a byte such as 0x81 in a signed char
  // would be negative and shift to a negative index.
  for (unsigned char c : code) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  // The code bytes 0x63 0x81 with the reference "R" give the prefix followed by "6381:R". A change
  // to this form has to be made in the test plug-in's check as well.
  return text + ":" + certRef;
}

// Keeps the order of arrival, so the upload test can take element i as piece i + 1.
std::vector<simfront::SecureStepSeen> OfFunction(const std::vector<simfront::SecureStepSeen>& seen, int function) {
  std::vector<simfront::SecureStepSeen> out;
  for (const simfront::SecureStepSeen& s : seen) {
    if (s.Function == function) out.push_back(s);
  }
  return out;
}

TEST_F(EngineTest, CertificateLoginProvesTheServerSignsAndSendsStepTwo) {
  StartFront();  // the server proves itself by the challenge; the certificate 7001 is on file
  ASSERT_EQ(kCvlSuccess, Login(0, kCertificate)) << reply_;
  ASSERT_EQ((std::vector<std::string>{"1", "2"}), office_->Steps());
  const std::vector<simfront::SecureStepSeen> seen = office_->Seen();
  const simfront::SecureStepSeen& one = seen[0];
  EXPECT_EQ("", one.Field(7));  // the password waits while the server is proved
  EXPECT_EQ(12u, one.Field(16).size());  // 8 bytes in base64
  EXPECT_EQ(CVL_TEST_CERT_DETAIL, one.Field(17));
  EXPECT_EQ("2", one.Field(15));
  EXPECT_EQ("2", one.Field(19));
  EXPECT_EQ("TESTCA", one.Field(21));
  const simfront::SecureStepSeen& two = seen[1];
  // The password travels only now, after the answer to step 1 has proved the server.
  EXPECT_EQ(kPassword, two.Field(7));
  EXPECT_EQ("", two.Field(16));
  EXPECT_EQ("", two.Field(17));
  EXPECT_EQ("SIG:challenge-33###", two.Field(18));
  EXPECT_EQ("77", two.Field(19));
  // The id on file stands in the second place and the third, meant for the certificate detail,
  // stays empty. The upload test below expects the reverse.
  EXPECT_EQ("CT1,7001,,tail", two.Field(22));
  // Step 2 continued on step 1's connection.
  EXPECT_EQ(one.Session, two.Session);
  EXPECT_EQ(1, probe_->Count("SignData"));
  // The server proved itself by answering the challenge, so there is no server signature to
  // verify; with the certificate on file there is nothing to upload either.
  EXPECT_EQ(0, probe_->Count("VerifySignData"));
  EXPECT_EQ(0, probe_->Count("UpTransCertificate"));
  EXPECT_EQ(5, CommGetStatus(0));
  ExpectNoSecretLogged({kPassword, CVL_TEST_KEY_PASSWORD, CVL_TEST_CERT_DETAIL, one.Field(16),
                        "SIG:challenge-33", office_->Tokens().back()});
}

TEST_F(EngineTest, AnUnchangedPasswordReLogsInByStepNineAloneANewOneByTheFullLogin) {
  StartFront();
  ASSERT_EQ(kCvlSuccess, Login(0, kCertificate)) << reply_;
  CommClose(0);  // the line was lost
  ASSERT_EQ(kCvlSuccess, ReLogin(0)) << reply_;
  // The office's list runs on across logins, so the short re-login adds just the "9".
  ASSERT_EQ((std::vector<std::string>{"1", "2", "9"}), office_->Steps());
  const simfront::SecureStepSeen nine = office_->Seen().back();
  // The signature is the one made at the first login, sent again with a 2 between the marks; the
  // SignData count of 1 below confirms that nothing was signed anew.
  EXPECT_EQ("SIG:challenge-33#2##", nine.Field(18));
  EXPECT_EQ("CT1,7001,,tail", nine.Field(22));
  EXPECT_EQ(kPassword, nine.Field(7));
  EXPECT_EQ(1, probe_->Count("InitializeSession"));
  EXPECT_EQ(1, probe_->Count("SignData"));

  // A different password rules out the short way: steps 1 and 2 run again and SignData rises to 2.
  ASSERT_EQ(kCvlSuccess, ReLogin(0, LoginText("changed-pw"))) << reply_;
  EXPECT_EQ((std::vector<std::string>{"1", "2", "9", "1", "2"}), office_->Steps());
  EXPECT_EQ("changed-pw", office_->Seen().back().Field(7));
  EXPECT_EQ(2, probe_->Count("SignData"));
  EXPECT_EQ(1, probe_->Count("InitializeSession"));  // the plug-in stayed loaded

  // A refused short re-login is reported as refused.
  office_->Refuse(9, 1009, "令牌过期");
  // "changed-pw" is by now the password of the last good login, so this call takes step 9 and
  // meets the refusal set for it. The result is kCvlRefused, not the kCvlFailed of the engine's
  // own checks.
  EXPECT_EQ(kCvlRefused, ReLogin(0, LoginText("changed-pw")));
  EXPECT_EQ("N", ReplyField(3));
  ExpectNoSecretLogged({kPassword, "changed-pw", "SIG:challenge-33"});
}

TEST_F(EngineTest, WithoutACertificateOnFileItIsUploadedInPiecesOf128) {
  simfront::SecureStepOptions options = Options();
  options.CertificateOnFile = "0";
  StartFront(options);
  ASSERT_EQ(kCvlSuccess, Login(0, kCertificate)) << reply_;
  const std::vector<simfront::SecureStepSeen> pieces = OfFunction(office_->Seen(), 5492);
  ASSERT_EQ(3u, pieces.size());
  std::string expected;
  // The pattern repeats every 26 characters, which does not divide 128: the pieces start with 'A',
  // 'Y' (128 % 26 = 24) and 'W' (256 % 26 = 22), so swapped pieces would be noticed.
  for (int i = 0; i < CVL_TEST_UPLOAD_LENGTH; ++i) expected += static_cast<char>('A' + i % 26);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ("3", pieces[i].Field(10));
    EXPECT_EQ(std::to_string(i + 1), pieces[i].Field(11));
    // substr stops at the end of the text, so the last piece may be shorter than 128.
    EXPECT_EQ(expected.substr(static_cast<std::size_t>(i) * 128, 128), pieces[i].Field(12));
    EXPECT_EQ("10001", pieces[i].Field(6));
    EXPECT_EQ("2", pieces[i].Field(8));        // the supplier id
    EXPECT_EQ("TESTCA", pieces[i].Field(9));   // the vendor code
  }
  EXPECT_EQ(expected, office_->Uploaded());
  // Without an id on file the certificate text carries the detail.
  EXPECT_EQ(std::string("CT1,,") + CVL_TEST_CERT_DETAIL + ",tail", office_->Seen().back().Field(22));
}

TEST_F(EngineTest, WithoutTheServersCertificateItIsDownloadedAndTheSignatureVerified) {
  simfront::SecureStepOptions options = Options();
  // The 1 after the comma offers the certificate for download; the refusal table uses "SRV-X,0"
  // for a server that has none to give.
  options.ServerCert = "SRV-X,1";
  options.SignCode = ServerSignature;
  StartFront(options);
  ASSERT_EQ(kCvlSuccess, Login(0, kCertificate)) << reply_;
  // Function 5493 is seen once although two pieces arrive, since the further fetching goes under
  // function 0.
  EXPECT_EQ(1u, OfFunction(office_->Seen(), 5493).size());
  EXPECT_EQ(32, probe_->DownloadedLength());  // both pieces, fetched by function 0
  EXPECT_EQ(1, probe_->Count("VerifySignData"));
  EXPECT_EQ((std::vector<std::string>{"1", "2"}), office_->Steps());
}

TEST_F(EngineTest, CertificateRefusals) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*adjust)(simfront::SecureStepOptions&);
    std::string reply;  // the reply's start
    // The probe's counts are not reset between rows. Comparing them directly works because each
    // row expects 0; a row with a real download would raise the count for those after it.
    int downloads;      // DownLoadCertificate calls
  };
  const Case cases[] = {
      {"seventeen pieces", [](simfront::SecureStepOptions& o) { o.ServerCert = "SRV-X,1"; o.DownloadCount = 17; },
       "下载证书失败:证书分段数不在1到16之间", 0},
      {"no piece", [](simfront::SecureStepOptions& o) { o.ServerCert = "SRV-X,1"; o.DownloadCount = 0; },
       "下载证书失败:", 0},
      {"too long a certificate",
       [](simfront::SecureStepOptions& o) {
         o.ServerCert = "SRV-X,1";
         // Sixteen pieces are still allowed, but 16 * 130 = 2080 characters exceed 2047, so this
         // row gets past the piece count and fails on the length.
         o.DownloadPieces.assign(16, std::string(130, 'c'));
       },
       "下载证书失败:证书超过2047字符", 0},
      {"no server certificate to download", [](simfront::SecureStepOptions& o) { o.ServerCert = "SRV-X,0"; },
       "客户端无服务器证书或已失效:", 0},
      {"the customer's certificate refused", [](simfront::SecureStepOptions& o) { o.CertificateOnFile = "-1"; },
       "服务器端无该客户证书或已失效:", 0},
      {"a wrong answer to the challenge", [](simfront::SecureStepOptions& o) { o.AnswerKey = "OtherKey-0000"; },
       "(QZM)验证服务端签名不正确:", 0},
      {"a wrong server signature",
       [](simfront::SecureStepOptions& o) {
         // Unlike "SRV-X,0", this certificate leads on to the signature check. The signature
         // covers the right code and is wrong only in its reference, "ELSE".
         o.ServerCert = "SRV-HELD,0";
         o.SignCode = [](const std::string& code, const std::string&) { return ServerSignature(code, "ELSE"); };
       },
       "服务端签名不正确:signature is not the server's", 0},
      {"an envelope that nothing opens", [](simfront::SecureStepOptions& o) { o.EnvelopeMode = 2; },
       "不支持的数字信封方式:", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    simfront::SecureStepOptions options = Options();
    c.adjust(options);
    // Makes a new office and front for each row, so the steps compared below belong to this row
    // alone.
    StartFront(options);
    EXPECT_EQ(kCvlFailed, Login(0, kCertificate));
    // Position 0 means that the reply begins with the expected text; what follows it is not
    // compared.
    EXPECT_EQ(0, std::string(reply_).find(c.reply)) << reply_;
    EXPECT_EQ(c.downloads, probe_->Count("DownLoadCertificate"));
    EXPECT_EQ((std::vector<std::string>{"1"}), office_->Steps());  // step 2 never sent
    EXPECT_LE(CommGetStatus(0), 2);
  }
}

TEST_F(EngineTest, EnvelopeModeZeroSendsStepTwoWithoutSignature) {
  simfront::SecureStepOptions options = Options();
  options.EnvelopeMode = 0;
  StartFront(options);
  ASSERT_EQ(kCvlSuccess, Login(0, kCertificate)) << reply_;
  const simfront::SecureStepSeen two = office_->Seen().back();
  EXPECT_EQ("2", two.Field(14));
  // Without a signature the fields are not left empty: 18 and 19 carry "0", and the certificate
  // text in 22 becomes "-1".
  EXPECT_EQ("0", two.Field(18));
  EXPECT_EQ("0", two.Field(19));
  EXPECT_EQ("-1", two.Field(22));
  EXPECT_EQ(0, probe_->Count("SignData"));
}

TEST_F(EngineTest, WithoutTheSharedKeyTextTheCertificateMethodSendsNothing) {
  StartFront();
  // SetUp has already started the component with a key text, so the change shows that the text is
  // looked up at login and not kept from the start.
  CVL_SetSharedKeyText("");
  EXPECT_EQ(kCvlFailed, Login(0, kCertificate));
  EXPECT_EQ(0, std::string(reply_).find("证书登录不可用:")) << reply_;
  EXPECT_TRUE(office_->Seen().empty());
  EXPECT_EQ(0, probe_->Count("InitializeSession"));
}

TEST_F(EngineTest, AFailingPluginIsReportedUnderTheSuppliersName) {
  StartFront();
  EXPECT_EQ(kCvlFailed, Login(0, kCertificate, LoginText(), "wrong pin"));
  // The prefix is the supplier's name from the policy file, "TestCa", not its vendor code
  // "TESTCA". The plug-in is set up before anything is sent, so the office sees no step.
  EXPECT_EQ(std::string("TestCa:") + CVL_TEST_INIT_ERROR, std::string(reply_));
  EXPECT_TRUE(office_->Seen().empty());
}

TEST_F(EngineTest, TheLastEndClearsThePluginsSession) {
  StartFront();
  ASSERT_EQ(kCvlSuccess, Login(0, kCertificate)) << reply_;
  EXPECT_EQ(0, probe_->Count("ClearSession"));
  // Ends the one start made in SetUp. The probe holds the plug-in open itself, so the count can
  // still be read after the component has let go of it.
  CVL_ExitInstance();
  EXPECT_EQ(1, probe_->Count("ClearSession"));
  CVL_InitInstance(&LogLines::Collect);  // for the fixture's end
}

}  // namespace
}  // namespace cvltest
