// Packing and unpacking of single packages.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "comm/crc16.h"
#include "comm/des.h"
#include "comm/package.h"
#include "comm/package_keys.h"

namespace {

// The two ends of one connection, keyed alike as after a handshake.
struct Link {
  // Tests pack with sender and unpack with receiver, so the sender's send key and the receiver's
  // receive key have to move in step. With kind 1 that means packages are read in the order they
  // were packed.
  CPackageKeys sender, receiver;
  Link() {
    const uint8_t initial[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
    sender.SetInitialKey(initial, 8);
    receiver.SetInitialKey(initial, 8);
    // Reset comes after SetInitialKey because it starts the working keys from the initial key:
    // right after it, SendKey() holds the same eight bytes.
    sender.Reset();
    receiver.Reset();
  }
};

// Packs into a buffer of the largest package size and then cuts it to the length reported. The
// call can move the send key of keys on, so the order of calls matters. headOut receives the
// header as Pack left it, with the lengths and the compressed flag that were really used.
std::vector<uint8_t> Pack(CPackageKeys& keys, const std::string& text, int kind, int compressed,
                          uint32_t sequence = 7, SPackageHeadField* headOut = nullptr) {
  SPackageHeadField head = MakePackageHead(kPackageClientData, kind, compressed, sequence);
  std::vector<uint8_t> out(kMaxPackageLength);
  int length = 0;
  int error = 0;
  // EXPECT, not ASSERT, because gtest's ASSERT macros return without a value and so do not compile
  // in a function that returns one.
  EXPECT_TRUE(keys.Pack(text.data(), static_cast<int>(text.size()), &head, out.data(),
                        static_cast<int>(out.size()), &length, &error))
      << PackageErrorText(error);
  out.resize(static_cast<size_t>(length));
  if (headOut != nullptr) *headOut = head;
  return out;
}

// Unpacks a whole package (header + body); returns the error code, 0 on success.
int Unpack(CPackageKeys& keys, std::vector<uint8_t> package, std::string* text) {
  // The caller must hand over at least the 16 header bytes, since they are decoded before any
  // length is looked at.
  SPackageHeadField head = DecodePackageHead(package.data());
  // A header fault ends here, before the keys are touched, so the error codes of the header check
  // and of the body check come back through the same return value.
  if (int rc = CheckPackageHeadCode(head); rc != 0) return rc;
  // One byte more than the longest plain text, for the terminator that Unpack writes behind the
  // data.
  char out[kMaxPlainLength + 1];
  int length = -1, error = 0;
  // The body length passed on is what really arrived, not what the header says. The tests that cut
  // or extend a package rely on this to reach the length check.
  if (!keys.Unpack(package.data() + kPackageHeadSize, static_cast<int>(package.size()) - kPackageHeadSize,
                   head, out, sizeof out, &length, &error)) {
    return error;
  }
  EXPECT_EQ(out[length], '\0');
  // Assigned with an explicit length because the text may hold zero bytes, as RandomText produces
  // them.
  text->assign(out, static_cast<size_t>(length));
  return 0;
}

std::string RandomText(size_t n, uint32_t seed) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated. Each character
  // is the low byte of one draw and may be zero.
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

TEST(CodecPackage, FiveCharacterTextWireSizes) {
  struct Case {
    int kind;
    // The plain length is key + 2 CRC bytes + text: 0 + 2 + 5 = 7 for kinds 0 and 2, and 8 + 2 + 5
    // = 15 for kind 1. The body field keeps the length before padding, while the wire carries the
    // padded body: 16 + 7 = 23, 16 + 16 = 32 and 16 + 8 = 24.
    int plain, body, wire;
  } cases[] = {{0, 7, 7, 23}, {1, 15, 15, 32}, {2, 7, 7, 24}};
  for (const Case& c : cases) {
    Link link;
    SPackageHeadField head;
    std::vector<uint8_t> wire = Pack(link.sender, "hello", c.kind, 0, 7, &head);
    EXPECT_EQ(head.PlainLength, c.plain) << c.kind;
    EXPECT_EQ(head.BodyLength, c.body) << c.kind;
    EXPECT_EQ(static_cast<int>(wire.size()), c.wire) << c.kind;
    SPackageHeadField decoded = DecodePackageHead(wire.data());
    EXPECT_TRUE(CheckPackageHead(decoded));
    EXPECT_EQ(decoded.Type, kPackageClientData);
    EXPECT_EQ(decoded.Flags, 9);
    EXPECT_EQ(decoded.BodyMarker, 1);
    EXPECT_EQ(decoded.Sequence, 7u);
  }
}

TEST(CodecPackage, CipherZeroBodyIsCrcThenText) {
  Link link;
  std::vector<uint8_t> wire = Pack(link.sender, "hello", 0, 0);
  const uint8_t expected[] = {'h', 'e', 'l', 'l', 'o'};
  ASSERT_EQ(wire.size(), 23u);
  // The body starts at byte 16 with the two CRC bytes, so the text begins at 18. Without a cipher
  // it can be compared as it stands.
  EXPECT_EQ(0, std::memcmp(wire.data() + 18, expected, 5));
  uint16_t crc = Crc16(expected, 5);
  // The value from Crc16 goes out low byte first, in the body here and in the header below.
  EXPECT_EQ(wire[16], crc & 0xFF);
  EXPECT_EQ(wire[17], crc >> 8);
  // Header CRC in stored form over bytes 0..13.
  uint16_t headCrc = Crc16(wire.data(), 14);
  EXPECT_EQ(wire[14], headCrc & 0xFF);
  EXPECT_EQ(wire[15], headCrc >> 8);
}

TEST(CodecPackage, RoundTripsEveryProducedKind) {
  // The last text is the longest that kind 1 can carry, with 8 key bytes and 2 CRC bytes in front
  // of it. The other two kinds have room to spare.
  const std::string texts[] = {"x", "hello", std::string(2000, 'a'), RandomText(300, 1),
                               std::string(kMaxPlainLength - 10, 'q')};
  for (int kind = 0; kind <= 2; ++kind) {
    for (int compressed = 0; compressed <= 1; ++compressed) {
      // One link serves all five texts, so with kind 1 every text after the first is readable only
      // if both ends changed to the same new key.
      Link link;
      for (const std::string& text : texts) {
        std::string got;
        ASSERT_EQ(0, Unpack(link.receiver, Pack(link.sender, text, kind, compressed), &got))
            << kind << "/" << compressed << "/" << text.size();
        EXPECT_EQ(got, text);
      }
    }
  }
}

TEST(CodecPackage, LongestDataFitsAndOneMoreIsRefused) {
  for (int kind = 0; kind <= 2; ++kind) {
    Link link;
    // The key and the CRC count towards the plain limit, so kind 1 loses 10 bytes to them and
    // kinds 0 and 2 lose 2.
    const int longest = kMaxPlainLength - GetKeyLength(kind) - 2;
    std::string got;
    ASSERT_EQ(0, Unpack(link.receiver, Pack(link.sender, std::string(longest, 'z'), kind, 0), &got));
    EXPECT_EQ(got.size(), static_cast<size_t>(longest));

    std::string tooLong(longest + 1, 'z');
    SPackageHeadField head = MakePackageHead(kPackageClientData, kind, 0, 1);
    uint8_t before[kKeyBlockSize];
    // A refused package must not use up a key. If the sender moved on without sending anything,
    // the receiver could not read the next package.
    std::memcpy(before, link.sender.SendKey(), sizeof before);
    // The spare 64 bytes keep the buffer from being the limit, so that the refusal can only come
    // from the data length.
    std::vector<uint8_t> out(kMaxPackageLength + 64);
    int length = 0, error = 0;
    EXPECT_FALSE(link.sender.Pack(tooLong.data(), longest + 1, &head, out.data(), static_cast<int>(out.size()),
                                  &length, &error));
    EXPECT_EQ(error, kPackageDataTooLong);
    EXPECT_EQ(0, std::memcmp(before, link.sender.SendKey(), sizeof before));
  }
}

TEST(CodecPackage, OutputBuffersAreBounded) {
  Link link;
  SPackageHeadField head = MakePackageHead(kPackageClientData, 1, 0, 1);
  uint8_t out[40];
  int length = 0, error = 0;
  // "hello" with cipher 1 needs 32 bytes.
  EXPECT_FALSE(link.sender.Pack("hello", 5, &head, out, 31, &length, &error));
  EXPECT_EQ(error, kPackageOutputTooSmall);
  // The same header and keys work again after the refusal. 16 header bytes plus 15 body bytes
  // padded to 16 make exactly 32.
  ASSERT_TRUE(link.sender.Pack("hello", 5, &head, out, 32, &length, &error));

  char text[5];  // no room for the terminator
  int n = 0;
  // The body alone is passed, starting behind the 16 header bytes. Its five characters need six
  // bytes of output because of the terminator.
  EXPECT_FALSE(link.receiver.Unpack(out + 16, 16, head, text, sizeof text, &n, &error));
  EXPECT_EQ(error, kPackageOutputTooSmall);
}

TEST(CodecPackage, EmptyDataGivesBareHeader) {
  Link link;
  uint8_t before[kKeyBlockSize];
  std::memcpy(before, link.sender.SendKey(), sizeof before);
  // Cipher 1 and compression are both asked for, yet with no data neither applies: no key, CRC or
  // padding is added and the 16 header bytes are the whole package.
  SPackageHeadField head = MakePackageHead(kPackageHeartbeat, 1, 1, 3);
  uint8_t out[16];
  int length = 0;
  // A null data pointer is allowed together with length 0.
  ASSERT_TRUE(link.sender.Pack(nullptr, 0, &head, out, sizeof out, &length));
  EXPECT_EQ(length, 16);
  SPackageHeadField decoded = DecodePackageHead(out);
  EXPECT_TRUE(CheckPackageHead(decoded));
  EXPECT_EQ(decoded.PlainLength, 0);
  EXPECT_EQ(decoded.BodyLength, 0);
  EXPECT_EQ(decoded.BodyMarker, 0);
  EXPECT_EQ(0, std::memcmp(before, link.sender.SendKey(), sizeof before));  // no key used up
}

TEST(CodecPackage, KeyRotatesWithEveryPackage) {
  Link link;
  CPackageKeys late;  // a receiver that misses the first package
  late.SetInitialKey(link.receiver.InitialKey(), kInitialKeySize);
  late.Reset();

  std::vector<uint8_t> first = Pack(link.sender, "first", 1, 0);
  uint8_t keyAfterFirst[8];
  // This is the key the second package is enciphered with. It is kept to check that the receiver
  // arrives at the same one.
  std::memcpy(keyAfterFirst, link.sender.SendKey(), 8);
  EXPECT_NE(0, std::memcmp(keyAfterFirst, link.sender.InitialKey(), 8));
  std::vector<uint8_t> second = Pack(link.sender, "second", 1, 0);
  EXPECT_NE(0, std::memcmp(keyAfterFirst, link.sender.SendKey(), 8));

  std::string got;
  ASSERT_EQ(0, Unpack(link.receiver, first, &got));
  // Nothing but the package passed between the two ends, so reading it is enough to bring the
  // receiver to the sender's next key.
  EXPECT_EQ(0, std::memcmp(keyAfterFirst, link.receiver.ReceiveKey(), 8));
  ASSERT_EQ(0, Unpack(link.receiver, second, &got));
  EXPECT_EQ(got, "second");

  // The second package is under a key that late has not reached, so a lost package makes the
  // following ones unreadable with kind 1.
  EXPECT_NE(0, Unpack(late, second, &got));
  // The failure left its key alone: it still reads the first, then the second.
  ASSERT_EQ(0, Unpack(late, first, &got));
  ASSERT_EQ(0, Unpack(late, second, &got));
  EXPECT_EQ(got, "second");
}

TEST(CodecPackage, CompressionIsUsedOnlyWhenTheBodyShrinks) {
  Link link;
  SPackageHeadField head;
  const std::string repetitive(2000, 'r');
  std::vector<uint8_t> small = Pack(link.sender, repetitive, 1, 1, 1, &head);
  EXPECT_EQ(head.Compressed, 1);
  // The plain length counts the bytes before compression, here 2010, while the body length counts
  // those after it. The receiver needs both.
  EXPECT_EQ(head.PlainLength, 2000 + 8 + 2);
  EXPECT_LT(head.BodyLength, head.PlainLength);
  std::string got;
  ASSERT_EQ(0, Unpack(link.receiver, small, &got));
  EXPECT_EQ(got, repetitive);

  // Random bytes do not shrink. The package goes out uncompressed although compression was asked
  // for, and Pack clears the flag in the header so that the receiver does not try to expand it.
  const std::string noise = RandomText(500, 99);
  std::vector<uint8_t> plain = Pack(link.sender, noise, 1, 1, 2, &head);
  EXPECT_EQ(head.Compressed, 0);
  EXPECT_EQ(head.BodyLength, head.PlainLength);
  EXPECT_EQ(DecodePackageHead(plain.data()).Compressed, 0);
  ASSERT_EQ(0, Unpack(link.receiver, plain, &got));
  EXPECT_EQ(got, noise);
}

// Each end keeps the DES schedule of its current key; a key written into
// the block (a session key after the handshake) must still take effect on
// the very next package, in both directions.
TEST(CodecPackage, NewSessionKeyTakesEffectOnTheNextPackage) {
  // Kind 2 is used throughout because it keeps its key from package to package, so only
  // SetSessionKey can change the key here.
  Link link;
  CPackageKeys stale;  // keeps the first key
  stale.SetInitialKey(link.receiver.InitialKey(), kInitialKeySize);
  stale.Reset();
  std::string got;
  // This exchange makes both ends work with the first key before it is replaced. A schedule left
  // over from it would spoil the next package.
  ASSERT_EQ(0, Unpack(link.receiver, Pack(link.sender, "before", 2, 0), &got));

  uint8_t session[32];
  for (int i = 0; i < 32; ++i) session[i] = static_cast<uint8_t>(0xA0 + i);
  link.sender.SetSessionKey(session);
  link.receiver.SetSessionKey(session);
  const std::vector<uint8_t> after = Pack(link.sender, "after", 2, 0);
  ASSERT_EQ(0, Unpack(link.receiver, after, &got));
  EXPECT_EQ(got, "after");
  // The end that kept the first key must fail, which shows that the package really was enciphered
  // under the session key.
  EXPECT_NE(0, Unpack(stale, after, &got));

  // The same bytes as a bare block (schedule built for the one package) gives.
  uint8_t bare[kKeyBlockSize] = {};
  // Only the first 32 bytes are the session key, and the rest of the block stays zero.
  std::memcpy(bare, session, sizeof session);
  // Sequence 7 is the default of the Pack helper. With another number the header and the cipher
  // text would both differ from those in after.
  SPackageHeadField head = MakePackageHead(kPackageClientData, 2, 0, 7);
  std::vector<uint8_t> out(kMaxPackageLength);
  int length = 0;
  ASSERT_TRUE(PackPackage(bare, "after", 5, &head, out.data(), static_cast<int>(out.size()), &length));
  out.resize(static_cast<size_t>(length));
  // Compares the whole package, header and body, so the cached schedule has to give the very same
  // bytes as one built for a single call.
  EXPECT_EQ(out, after);
}

TEST(CodecPackage, CipherTwoXorsWithTheSequenceWordBeforeDes) {
  const uint8_t key[8] = {9, 8, 7, 6, 5, 4, 3, 2};
  // Sequence 0 leaves the text unchanged by the XOR, so that pass shows plain DES alone. The other
  // value has four different bytes and would show a wrong byte order.
  for (uint32_t sequence : {0u, 0x12345678u}) {
    CPackageKeys keys;
    keys.SetInitialKey(key, 8);
    keys.Reset();
    SPackageHeadField head;
    std::vector<uint8_t> wire = Pack(keys, "abcdefghijk", 2, 0, sequence, &head);
    // 2 CRC bytes and 11 characters make 13, which is padded to two blocks of 8 behind the 16
    // header bytes.
    ASSERT_EQ(wire.size(), 16u + 16u);
    EXPECT_EQ(0, std::memcmp(keys.SendKey(), key, 8));  // kind 2 keeps its key

    SDesKeySchedule schedule;
    DesBuildSchedule(key, &schedule);
    uint8_t body[16];
    // The body is opened by hand with the DES primitives, not with Unpack, so an error that Pack
    // and Unpack share would still show. DES comes off first because it was put on last.
    for (int i = 0; i < 16; i += 8) DesDecryptBlockWith(schedule, wire.data() + 16 + i, body + i);
    if (sequence != 0) {
      for (int i = 0; i < 16; i += 4) {
        // The sequence is applied low byte first to each group of four: 0x12345678 gives 78 56 34
        // 12, over and over.
        for (int b = 0; b < 4; ++b) body[i + b] ^= static_cast<uint8_t>(sequence >> (8 * b));
      }
    }
    EXPECT_EQ(0, std::memcmp(body + 2, "abcdefghijk", 11)) << sequence;
    // The CRC and the text fill bytes 0 to 12, so 13 is the first byte of padding. The CRC below
    // covers the 11 characters only.
    EXPECT_EQ(body[13], 0);  // zero padding
    uint16_t crc = Crc16(body + 2, 11);
    EXPECT_EQ(body[0], crc & 0xFF);
    EXPECT_EQ(body[1], crc >> 8);

    CPackageKeys receiver;
    receiver.SetInitialKey(key, 8);
    receiver.Reset();
    std::string got;
    ASSERT_EQ(0, Unpack(receiver, wire, &got));
    EXPECT_EQ(got, "abcdefghijk");
  }
}

// Rebuilds a valid header with one field changed, so that the check reaches it.
struct HeadCase {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*mutate)(SPackageHeadField*);
  // True computes the header CRC anew after the change. Without that, each changed field would be
  // reported as a bad CRC and its own check would never be reached.
  bool resealed;
  int expected;
};

TEST(CodecPackageHead, RejectsUnsoundHeaders) {
  const HeadCase cases[] = {
      {"wrong CRC", [](SPackageHeadField* h) { h->HeadCrc ^= 1; }, false, kPackageBadHeadCrc},
      {"type 5", [](SPackageHeadField* h) { h->Type = 5; }, true, kPackageBadType},
      {"type 0x80", [](SPackageHeadField* h) { h->Type = 0x80; }, true, kPackageBadType},
      {"flags 0x02", [](SPackageHeadField* h) { h->Flags = 0x02; }, true, kPackageBadFlags},
      {"flags 0x19", [](SPackageHeadField* h) { h->Flags = 0x19; }, true, kPackageBadFlags},
      {"mode 2", [](SPackageHeadField* h) { h->Mode = 2; }, true, kPackageBadMode},
      {"compressed 2", [](SPackageHeadField* h) { h->Compressed = 2; }, true, kPackageBadCompressedFlag},
      {"plain 8193", [](SPackageHeadField* h) { h->PlainLength = 8193; }, true, kPackagePlainTooLong},
      {"body 16385", [](SPackageHeadField* h) { h->BodyLength = 16385; }, true, kPackageBodyTooLong},
      {"body 0, plain not", [](SPackageHeadField* h) { h->BodyLength = 0; }, true, kPackageLengthsDisagree},
      {"plain 0, body not", [](SPackageHeadField* h) { h->PlainLength = 0; }, true, kPackageLengthsDisagree},
      {"cipher 5", [](SPackageHeadField* h) { h->CipherKind = 5; }, true, kPackageBadCipher},
  };
  for (const HeadCase& c : cases) {
    SPackageHeadField head = MakePackageHead(kPackageServerData, 1, 0, 42);
    // Lengths that fit kind 1 with five characters (8 + 2 + 5). The sealed header has to pass
    // first, so that the one change is the sole cause of the refusal.
    head.PlainLength = 15;
    head.BodyLength = 15;
    SealPackageHead(&head);
    ASSERT_TRUE(CheckPackageHead(head));
    c.mutate(&head);
    if (c.resealed) SealPackageHead(&head);
    EXPECT_EQ(CheckPackageHeadCode(head), c.expected) << c.what;
  }
}

TEST(CodecPackageHead, AcceptsEdgeValues) {
  struct Case {
    uint8_t type, flags, mode, cipher;
    // The largest lengths, 8192 and 16384, are still accepted, and so are two zero lengths
    // together. Cipher kinds 3 and 4 pass the header check as well, although the packing tests
    // here use only 0 to 2.
    uint16_t plain, body;
  } cases[] = {
      {0x04, 0x00, 1, 4, 8192, 16384}, {0x84, 0x08, 0, 3, 0, 0}, {0x81, 0x01, 0, 0, 3, 3},
      {0x82, 0x09, 1, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SPackageHeadField head;
    head.Type = c.type;
    head.Flags = c.flags;
    head.Mode = c.mode;
    head.CipherKind = c.cipher;
    head.PlainLength = c.plain;
    head.BodyLength = c.body;
    SealPackageHead(&head);
    EXPECT_TRUE(CheckPackageHead(head)) << int(c.type);
    uint8_t raw[16];
    EncodePackageHead(head, raw);
    SPackageHeadField back = DecodePackageHead(raw);
    EXPECT_EQ(back.PlainLength, c.plain);
    // Encoding carries the stored CRC along, so a header that was sealed once stays valid after a
    // trip through the 16 raw bytes.
    EXPECT_EQ(back.HeadCrc, head.HeadCrc);
  }
}

TEST(CodecUnpack, RefusesDamagedBodies) {
  struct Case {
    const char* what;
    int kind, compressed;
    // Works on the finished package. Offsets count from the header, so 20 is the third text
    // character with cipher 0, and 30 lies in the second DES block with cipher 1. The header stays
    // intact in every case, and the refusal therefore comes from the body.
    void (*damage)(std::vector<uint8_t>*);
    int expected;
  } cases[] = {
      {"flipped data bit, cipher 0", 0, 0, [](std::vector<uint8_t>* p) { (*p)[20] ^= 0x10; }, kPackageBadBodyCrc},
      {"flipped cipher bit, cipher 1", 1, 0, [](std::vector<uint8_t>* p) { (*p)[30] ^= 0x01; }, kPackageBadBodyCrc},
      {"short by a block", 1, 0, [](std::vector<uint8_t>* p) { p->resize(p->size() - 8); }, kPackageBadReceivedLength},
      {"extra byte", 0, 0, [](std::vector<uint8_t>* p) { p->push_back(0); }, kPackageBadReceivedLength},
      {"flipped compressed byte", 0, 1, [](std::vector<uint8_t>* p) { (*p)[25] ^= 0x40; }, kPackageBadBodyCrc},
  };
  for (const Case& c : cases) {
    Link link;
    // 304 characters. With cipher 1 they make 314 bytes padded to 320, so cutting 8 leaves 312,
    // which no longer fits the length in the header.
    std::vector<uint8_t> wire = Pack(link.sender, std::string(300, 'm') + "tail", c.kind, c.compressed);
    c.damage(&wire);
    uint8_t before[kKeyBlockSize];
    std::memcpy(before, link.receiver.ReceiveKey(), sizeof before);
    std::string got;
    EXPECT_EQ(Unpack(link.receiver, wire, &got), c.expected) << c.what;
    // A damaged package must not move the receive key, or the packages after it could not be read
    // either.
    EXPECT_EQ(0, std::memcmp(before, link.receiver.ReceiveKey(), sizeof before)) << c.what;
  }
}

TEST(CodecUnpack, RefusesHeadersThatDisagreeWithTheBody) {
  Link link;
  SPackageHeadField head;
  // 8 key bytes, 2 CRC bytes and 11 characters make 21, sent as 24. A plain length of 22 disagrees
  // with that, 10 leaves no room for text, and a body length of 25 would need 32 received bytes.
  std::vector<uint8_t> wire = Pack(link.sender, "hello world", 1, 0, 5, &head);
  struct Case {
    const char* what;
    void (*mutate)(SPackageHeadField*);
    int expected;
  } cases[] = {
      {"plain length one more", [](SPackageHeadField* h) { h->PlainLength++; }, kPackagePlainMismatch},
      {"plain only key and CRC", [](SPackageHeadField* h) { h->PlainLength = 10; }, kPackageBodyTooShort},
      {"body length beyond received", [](SPackageHeadField* h) { h->BodyLength = 25; }, kPackageBadReceivedLength},
      {"claims compression", [](SPackageHeadField* h) { h->Compressed = 1; }, kPackageOk},
  };
  for (const Case& c : cases) {
    // The header is not sealed again and goes straight to Unpack, which leaves the header CRC to
    // CheckPackageHeadCode and judges only the lengths and the body.
    SPackageHeadField changed = head;
    c.mutate(&changed);
    std::vector<uint8_t> body(wire.begin() + 16, wire.end());
    // Each case works on a copy, since a successful unpack moves the receive key and the next case
    // needs the first one.
    CPackageKeys receiver = link.receiver;
    char out[64];
    int n = 0, error = 0;
    bool ok = receiver.Unpack(body.data(), static_cast<int>(body.size()), changed, out, sizeof out, &n, &error);
    EXPECT_EQ(ok ? kPackageOk : error, c.expected) << c.what;
  }
}

TEST(CodecHeartbeat, AnswerChangesTypeAndCrcOnly) {
  SPackageHeadField head = MakePackageHead(kPackageHeartbeat, 1, 0, 77);
  SealPackageHead(&head);
  uint8_t raw[16], answer[16];
  EncodePackageHead(head, raw);
  ASSERT_TRUE(MakeHeartbeatAnswer(raw, answer));
  SPackageHeadField back = DecodePackageHead(answer);
  EXPECT_TRUE(CheckPackageHead(back));
  EXPECT_EQ(back.Type, kPackageHeartbeatAnswer);
  // Byte 0 is the type and bytes 14 and 15 are the CRC. Everything between them, the sequence
  // included, is returned as it came.
  EXPECT_EQ(0, std::memcmp(raw + 1, answer + 1, 13));

  raw[0] = kPackageClientData;
  EXPECT_FALSE(MakeHeartbeatAnswer(raw, answer));
}

TEST(CodecPackage, SequenceCounterIsSharedAndIncreasing) {
  uint32_t a = NextPackageSequence();
  uint32_t b = NextPackageSequence();
  // The exact value depends on how many numbers were drawn earlier in the process, so only the
  // lower bound is fixed. The step of one below holds as long as no other thread draws in between.
  EXPECT_GE(a, 1u);
  EXPECT_EQ(b, a + 1);
}

}  // namespace
