// Handshake data of both ends, and a whole handshake followed by data,
// played between a client and a front in memory.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "comm/handshake.h"
#include "comm/package_framer.h"
#include "comm/package_keys.h"

namespace {

// Clears the whole field first, so a shorter text ends in zeros. A text as long as the field or
// longer leaves no terminator, and the code under test has to cope with that.
void Fill(char* field, size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(width, text.size()));  // may be unterminated
}

TEST(CodecHandshake, RequestLayoutCutsTextsToTheirFields) {
  SHandshakeRequestInfo info;
  info.CipherKind = 1;
  info.Compressed = 1;
  Fill(info.StartText1, sizeof info.StartText1, std::string(40, 'S'));  // fills the array, no terminator
  Fill(info.StartText2, sizeof info.StartText2, "second");
  info.Id1 = 0x01020304;
  info.Id2 = 7;
  Fill(info.MacAddress, sizeof info.MacAddress, "00-11-22-33-44-55");
  Fill(info.IpAddress, sizeof info.IpAddress, "127.0.0.1");
  Fill(info.LoginField1, sizeof info.LoginField1, "user");
  Fill(info.LoginField2, sizeof info.LoginField2, std::string(20, 'L'));
  uint8_t out[kHandshakeRequestLength];
  // The filler is not zero, so every zero found later, terminators and unused tail alike, must
  // have been written by BuildHandshakeRequest.
  std::memset(out, 0xEE, sizeof out);
  BuildHandshakeRequest(info, out);

  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 1);
  // The field runs from offset 2 to 31, which is 30 bytes, with the last one kept for the
  // terminator: of 40 letters 29 remain. In the same way the 20 letters at offset 152 are cut to
  // 19.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 2)), std::string(29, 'S'));
  EXPECT_EQ(out[31], 0);
  EXPECT_STREQ(reinterpret_cast<char*>(out + 32), "second");
  // The test never sets the library name, so this text comes from the default of the structure or
  // of the builder.
  EXPECT_STREQ(reinterpret_cast<char*>(out + 62), "VAVOZEV.DLL");
  // Both identifiers are stored with the lowest byte first: 0x01020304 becomes 4, 3, 2, 1.
  const uint8_t ids[] = {4, 3, 2, 1, 7, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(out + 82, ids, 8));
  EXPECT_STREQ(reinterpret_cast<char*>(out + 90), "00-11-22-33-44-55");
  EXPECT_STREQ(reinterpret_cast<char*>(out + 112), "127.0.0.1");
  EXPECT_STREQ(reinterpret_cast<char*>(out + 132), "user");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 152)), std::string(19, 'L'));
  for (int i = kHsRequestUsedEnd; i < kHandshakeRequestLength; ++i) ASSERT_EQ(out[i], 0) << i;

  SHandshakeRequestInfo back;
  ASSERT_TRUE(ParseHandshakeRequest(out, sizeof out, &back));
  EXPECT_STREQ(back.LibraryName, "VAVOZEV.DLL");
  EXPECT_STREQ(back.LoginField1, "user");
  EXPECT_EQ(back.Id1, info.Id1);
  // One byte less than the full request is refused outright, not parsed as far as it goes.
  EXPECT_FALSE(ParseHandshakeRequest(out, sizeof out - 1, &back));
}

TEST(CodecHandshake, IdentifiersFromAnExactKeyBlob) {
  // Leading blanks and tabs are skipped, a sign is accepted, and reading stops at the first
  // character that is not a digit: "456xyz" gives 456. A text without digits gives 0. A negative
  // number is kept as its unsigned pattern, so -5 becomes 4294967291, and thirty nines stop at
  // 2147483647.
  struct Case {
    std::string first, second;
    uint32_t id1, id2;
  } cases[] = {
      {"  123", "456xyz", 123, 456},
      {"-5", "+42", static_cast<uint32_t>(-5), 42},
      {"abc", "", 0, 0},
      {std::string(30, '9'), " \t17", 2147483647u, 17},  // no overflow on a text of digits
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> blob(kHandshakeKeyBlobLength, 0);
    // The two texts start 30 bytes apart. The thirty nines fill that space completely, so no
    // terminator separates them from the second text.
    std::memcpy(blob.data() + 8132, c.first.data(), c.first.size());
    std::memcpy(blob.data() + 8162, c.second.data(), c.second.size());
    // Starting from 1 shows that a 0 result was really written and not just left over.
    uint32_t id1 = 1, id2 = 1;
    ASSERT_TRUE(HandshakeIdsFromKeyBlob(blob.data(), kHandshakeKeyBlobLength, &id1, &id2));
    EXPECT_EQ(id1, c.id1) << c.first;
    EXPECT_EQ(id2, c.id2) << c.second;
  }
  // The blob length must match exactly. One byte short it is refused, and the caller's identifier
  // keeps its old value of 5.
  std::vector<uint8_t> shorter(kHandshakeKeyBlobLength - 1, '1');
  uint32_t id1 = 5, id2 = 6;
  EXPECT_FALSE(HandshakeIdsFromKeyBlob(shorter.data(), static_cast<int>(shorter.size()), &id1, &id2));
  EXPECT_EQ(id1, 5u);
}

TEST(CodecHandshake, ReplyFieldsAndDefaults) {
  uint8_t data[kHandshakeReplyMinLength] = {};
  SHandshakeReplyInfo info;
  EXPECT_FALSE(ParseHandshakeReply(data, kHandshakeReplyMinLength - 1, &info));
  // In an all-zero reply the empty fields are replaced by defaults: code 'A' and "9999" for both
  // texts. A zero there is thus never passed on as a value.
  ASSERT_TRUE(ParseHandshakeReply(data, kHandshakeReplyMinLength, &info));
  EXPECT_EQ(info.ServerCode, 'A');
  EXPECT_STREQ(info.ServerText1, "9999");
  EXPECT_STREQ(info.ServerText2, "9999");

  data[2] = 5;
  data[3] = 'Q';
  // The two texts lie side by side, four characters each and without terminators. The parser has
  // to split "ABCDEFGH" after the fourth and terminate both halves itself.
  std::memcpy(data + 7, "ABCDEFGH", 8);
  ASSERT_TRUE(ParseHandshakeReply(data, kHandshakeReplyMinLength, &info));
  EXPECT_EQ(info.ServerByte, 5);
  EXPECT_EQ(info.ServerCode, 'Q');
  EXPECT_STREQ(info.ServerText1, "ABCD");
  EXPECT_STREQ(info.ServerText2, "EFGH");
}

TEST(CodecHandshake, ReplyAndAnswerSequenceRules) {
  // All cases are judged against a request with sequence 10. A handshake reply must carry exactly
  // that number, while a data answer may also carry 0. The type counts as much as the number: a
  // heartbeat answer with sequence 10 is neither.
  struct Case {
    uint8_t type;
    uint32_t sequence;
    bool handshakeReply, dataAnswer;
  } cases[] = {
      {kPackageHandshakeReply, 10, true, false}, {kPackageHandshakeReply, 11, false, false},
      {kPackageServerData, 10, false, true},     {kPackageServerData, 0, false, true},
      {kPackageServerData, 9, false, false},     {kPackageHeartbeatAnswer, 10, false, false},
  };
  for (const Case& c : cases) {
    SPackageHeadField head;
    head.Type = c.type;
    head.Sequence = c.sequence;
    EXPECT_EQ(IsHandshakeReplyFor(head, 10), c.handshakeReply) << int(c.type) << "/" << c.sequence;
    EXPECT_EQ(IsDataAnswerFor(head, 10), c.dataAnswer) << int(c.type) << "/" << c.sequence;
  }
}

// One end of the in-memory line: its keys and its assembly buffer.
struct End {
  CPackageKeys keys;
  CPackageAssembler assembler;
  EPackageRole role;
  explicit End(EPackageRole r) : role(r) {}

  // Packs with this end's current keys, so a package must be sent before any key change it is not
  // meant to use. The check is an EXPECT because an ASSERT returns without a value and cannot
  // stand in a function that returns one.
  std::vector<uint8_t> Send(uint8_t type, int kind, int compressed, uint32_t sequence, const void* data, int length) {
    SPackageHeadField head = MakePackageHead(type, kind, compressed, sequence);
    std::vector<uint8_t> out(kMaxPackageLength);
    int n = 0;
    EXPECT_TRUE(keys.Pack(static_cast<const char*>(data), length, &head, out.data(), static_cast<int>(out.size()), &n));
    out.resize(static_cast<size_t>(n));
    return out;
  }
  // Receives one package's bytes; returns the framing result.
  int Receive(const std::vector<uint8_t>& wire, SReceivedPackage* got, std::vector<char>* data) {
    EXPECT_EQ(assembler.Append(wire.data(), static_cast<int>(wire.size())), static_cast<int>(wire.size()));
    // Cleared to zeros and one byte longer than the longest plain text, so what is received can be
    // read as a terminated string.
    data->assign(kMaxPlainLength + 1, 0);
    return ReceiveNextPackage(assembler, role, keys.ReceiveKey(), data->data(), static_cast<int>(data->size()), got);
  }
};

TEST(CodecHandshake, WholeHandshakeThenDataBothWaysForEveryProtocol) {
  // The literal has 23 characters, and its terminator counts as the 24th key byte. C++ rejects the
  // line if the array is shorter than that.
  const uint8_t initial[kInitialKeySize] = "initial-key-block-24byt";
  for (int kind = 0; kind <= 2; ++kind) {
    for (int compressed = 0; compressed <= 1; ++compressed) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " compressed " << compressed);
      // Fresh ends for each of the six combinations, so session keys from one handshake cannot
      // help the next.
      End client(EPackageRole::kClient), front(EPackageRole::kServer);
      client.keys.SetInitialKey(initial, kInitialKeySize);
      front.keys.SetInitialKey(initial, kInitialKeySize);
      client.keys.Reset();
      front.keys.Reset();

      SHandshakeRequestInfo request;
      request.CipherKind = static_cast<uint8_t>(kind);
      request.Compressed = static_cast<uint8_t>(compressed);
      Fill(request.LoginField1, sizeof request.LoginField1, "trader");
      uint8_t requestData[kHandshakeRequestLength];
      BuildHandshakeRequest(request, requestData);
      // Kept for later, because the reply is recognised by repeating this number.
      const uint32_t sequence = NextPackageSequence();
      std::vector<uint8_t> wire =
          client.Send(kPackageHandshake, kind, compressed, sequence, requestData, kHandshakeRequestLength);

      SReceivedPackage got;
      std::vector<char> data;
      ASSERT_EQ(1, front.Receive(wire, &got, &data));
      ASSERT_EQ(got.Kind, EReceivedKind::kData);
      ASSERT_EQ(got.DataLength, kHandshakeRequestLength);
      SHandshakeRequestInfo seen;
      ASSERT_TRUE(ParseHandshakeRequest(reinterpret_cast<uint8_t*>(data.data()), got.DataLength, &seen));
      EXPECT_EQ(seen.CipherKind, kind);
      EXPECT_STREQ(seen.LoginField1, "trader");

      SHandshakeReplyInfo reply;
      reply.ServerCode = 'B';
      // Five bytes take the terminator along with the four characters.
      std::memcpy(reply.ServerText1, "0001", 5);
      std::memcpy(reply.ServerText2, "0002", 5);
      for (int i = 0; i < kHandshakeSessionKeyLength; ++i) reply.SessionKey[i] = static_cast<uint8_t>(0xA0 + i);
      uint8_t replyData[kHandshakeReplyMinLength];
      ASSERT_EQ(kHandshakeReplyMinLength, BuildHandshakeReply(reply, replyData, sizeof replyData));
      wire = front.Send(kPackageHandshakeReply, kind, compressed, got.Head.Sequence, replyData, sizeof replyData);
      // Must come after the reply has been sent. The client still holds only the initial keys, so
      // a reply packed under the new ones could not be read for the kinds that take over the
      // session key.
      ApplyHandshakeReply(kind, reply, &front.keys);

      // The client reads the reply directly: header, check, then the body.
      SPackageHeadField head = DecodePackageHead(wire.data());
      ASSERT_TRUE(CheckPackageHead(head));
      ASSERT_TRUE(IsHandshakeReplyFor(head, sequence));
      // The header states the body length before padding, so the number of bytes on the wire has
      // to be worked out from the cipher kind.
      ASSERT_EQ(wire.size(), static_cast<size_t>(kPackageHeadSize + GetPaddedLength(kind, head.BodyLength)));
      char replyOut[kMaxPlainLength + 1];
      int replyLength = 0;
      // This takes the place of ReceiveNextPackage, which treats a handshake reply at the client
      // as an unexpected type.
      ASSERT_TRUE(client.keys.Unpack(wire.data() + kPackageHeadSize, static_cast<int>(wire.size()) - kPackageHeadSize,
                                     head, replyOut, sizeof replyOut, &replyLength));
      SHandshakeReplyInfo parsed;
      ASSERT_TRUE(ParseHandshakeReply(reinterpret_cast<uint8_t*>(replyOut), replyLength, &parsed));
      EXPECT_EQ(parsed.ServerCode, 'B');
      EXPECT_STREQ(parsed.ServerText2, "0002");
      // The client changes keys only now, after unpacking the reply with the old ones. From here
      // on both ends must agree, or the first request below fails.
      ApplyHandshakeReply(kind, parsed, &client.keys);
      if (kind == kCipherXorDes) {
        // Compares with the key the front created, not with the parsed copy, so it also shows that
        // the key came through the reply unharmed. For this kind both directions use the same 32
        // bytes.
        EXPECT_EQ(0, std::memcmp(client.keys.SendKey(), reply.SessionKey, 32));
        EXPECT_EQ(0, std::memcmp(client.keys.ReceiveKey(), reply.SessionKey, 32));
      }

      // Several rounds show that the keys still match after packages have gone both ways, not only
      // for the first exchange.
      for (int round = 0; round < 3; ++round) {
        std::string ask = "request " + std::to_string(round) + std::string(300, 'x');
        const uint32_t askSeq = NextPackageSequence();
        ASSERT_EQ(1, front.Receive(client.Send(kPackageClientData, kind, compressed, askSeq, ask.data(),
                                               static_cast<int>(ask.size())),
                                   &got, &data));
        EXPECT_EQ(std::string(data.data(), static_cast<size_t>(got.DataLength)), ask);
        std::string answer = "answer " + std::to_string(round);
        // The answer repeats the sequence of the request just received. Its package is built
        // before Receive runs, so the request's header is read before the same variable is
        // overwritten with the answer's.
        ASSERT_EQ(1, client.Receive(front.Send(kPackageServerData, kind, compressed, got.Head.Sequence, answer.data(),
                                               static_cast<int>(answer.size())),
                                    &got, &data));
        EXPECT_TRUE(IsDataAnswerFor(got.Head, askSeq));
        EXPECT_STREQ(data.data(), answer.c_str());
      }
    }
  }
}

}  // namespace
