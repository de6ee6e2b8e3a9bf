// Receive framing: packages split and joined arbitrarily, heartbeats, faults.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "comm/package_framer.h"
#include "comm/package_keys.h"

namespace {

// The text is kept for every package but compared only for data; for heartbeats and dropped
// packages the kind alone counts.
struct Expected {
  EReceivedKind kind;
  std::string text;
};

// Plays a front that packs into one byte stream and a client that receives from it, with a list of
// the events the client should see. The members must stay public: the fault builders reach them
// through a CodecFramer pointer, which protected access would not allow from a derived test class.
class CodecFramer : public testing::Test {
 public:
  void SetUp() override {
    // Both ends get the same initial key before their Reset, so the client can read what the front
    // packs without a handshake.
    const uint8_t initial[8] = {'k', 'e', 'y', 's', 'k', 'e', 'y', 's'};
    front_.SetInitialKey(initial, 8);
    front_.Reset();
    client_.SetInitialKey(initial, 8);
    client_.Reset();
  }

  // The front sends a package of `type` to the client.
  void FrontSends(uint8_t type, const std::string& text, int kind = 1, int compressed = 1) {
    // The sequence follows the number of packages sent so far: the first gets 1000, the third
    // 1002. A heartbeat answer can therefore be matched to its own heartbeat.
    SPackageHeadField head = MakePackageHead(type, kind, compressed, 1000 + static_cast<uint32_t>(expected_.size()));
    std::vector<uint8_t> out(kMaxPackageLength);
    int n = 0;
    ASSERT_TRUE(front_.Pack(text.data(), static_cast<int>(text.size()), &head, out.data(),
                            static_cast<int>(out.size()), &n));
    // The buffer has room for the largest package, but only the n bytes actually packed go onto
    // the stream.
    stream_.insert(stream_.end(), out.begin(), out.begin() + n);
    // A heartbeat answer is expected as an event of its own kind, not as silence, so it takes a
    // place in the list and is counted like the others.
    EReceivedKind kind_ = type == kPackageHeartbeat        ? EReceivedKind::kHeartbeat
                          : type == kPackageHeartbeatAnswer ? EReceivedKind::kDropped
                                                            : EReceivedKind::kData;
    expected_.push_back({kind_, text});
  }

  // Feeds the stream in pieces of the sizes `next` gives, draining after
  // each piece; checks every delivered event against the expectation.
  template <typename NextSize>
  void Feed(NextSize next) {
    size_t sent = 0, seen = 0;
    std::vector<char> out(kMaxPlainLength + 1);
    while (sent < stream_.size()) {
      int room = 0;
      uint8_t* space = assembler_.WriteSpace(&room);
      // Each round drains all complete packages first, so there must be room again. With none, n
      // would be 0 and the loop would never advance.
      ASSERT_GT(room, 0);
      // Takes the smallest of the wanted size, the free room and the bytes left. If 4096 are
      // wanted but only 700 remain, 700 are copied.
      int n = std::min({next(), room, static_cast<int>(stream_.size() - sent)});
      std::memcpy(space, stream_.data() + sent, static_cast<size_t>(n));
      assembler_.CommitWritten(n);
      sent += static_cast<size_t>(n);
      // One piece may complete several packages or none, so packages are taken until the result is
      // 0, which means that more bytes are needed. A negative result is a fault and fails the test
      // at once.
      for (;;) {
        SReceivedPackage got;
        int rc = ReceiveNextPackage(assembler_, EPackageRole::kClient, client_.ReceiveKey(), out.data(),
                                    static_cast<int>(out.size()), &got);
        ASSERT_GE(rc, 0) << PackageErrorText(rc) << " at package " << seen;
        if (rc == 0) break;
        ASSERT_LT(seen, expected_.size());
        EXPECT_EQ(got.Kind, expected_[seen].kind) << seen;
        if (got.Kind == EReceivedKind::kData) {
          EXPECT_EQ(std::string(out.data(), static_cast<size_t>(got.DataLength)), expected_[seen].text) << seen;
        }
        // The answer is a complete encoded header. It must pass the header check and carry the
        // heartbeat's own sequence number.
        if (got.Kind == EReceivedKind::kHeartbeat) {
          SPackageHeadField answer = DecodePackageHead(got.Answer);
          EXPECT_TRUE(CheckPackageHead(answer));
          EXPECT_EQ(answer.Type, kPackageHeartbeatAnswer);
          EXPECT_EQ(answer.Sequence, got.Head.Sequence);
        }
        ++seen;
      }
    }
    // Checks both ends of the account: no expected package is missing, and no byte is left in the
    // buffer after the last one.
    EXPECT_EQ(seen, expected_.size());
    EXPECT_EQ(assembler_.Pending(), 0);
  }

  // Feeds the whole stream at once, so it must fit into the assembler's buffer. Packages received
  // correctly are skipped, and the return value is the first fault, or 0 if the stream runs out
  // without one.
  int FirstFault(EPackageRole role) {
    assembler_.Append(stream_.data(), static_cast<int>(stream_.size()));
    std::vector<char> out(kMaxPlainLength + 1);
    for (;;) {
      SReceivedPackage got;
      int rc = ReceiveNextPackage(assembler_, role, client_.ReceiveKey(), out.data(), static_cast<int>(out.size()), &got);
      if (rc <= 0) return rc;
    }
  }

  CPackageKeys front_, client_;
  CPackageAssembler assembler_;
  std::vector<uint8_t> stream_;
  std::vector<Expected> expected_;
};

TEST_F(CodecFramer, DeliversPackagesSplitAndJoinedAnyWay) {
  std::mt19937 rng(7);
  // The forty packages are eight rounds of the five sorts, so data, heartbeats, dropped answers
  // and empty bodies follow directly on one another.
  for (int i = 0; i < 40; ++i) {
    switch (i % 5) {
      case 0: FrontSends(kPackageServerData, "A|||Y|0||" + std::to_string(i)); break;
      case 1: FrontSends(kPackageHeartbeat, ""); break;
      // Lengths run from 1 to 6000, so some texts span many small pieces.
      case 2: FrontSends(kPackageServerData, std::string(rng() % 6000 + 1, 'p')); break;
      case 3: FrontSends(kPackageHeartbeatAnswer, ""); break;
      case 4: FrontSends(kPackageServerData, ""); break;  // no body: an empty text
    }
  }
  const std::vector<uint8_t> stream = stream_;
  const CPackageKeys clientStart = client_;
  // Sizes are drawn between lo and hi inclusive. The largest may exceed the free room, which Feed
  // then limits.
  struct Split {
    const char* what;
    int lo, hi;
  } splits[] = {{"single bytes", 1, 1}, {"small pieces", 1, 23}, {"socket reads", 100, 4096},
                {"large reads", 5000, 20000}};
  for (const Split& s : splits) {
    SCOPED_TRACE(s.what);
    // The same stream is replayed for each split, so keys and buffer go back to their starting
    // state. Nothing one pass changes can then affect the next.
    client_ = clientStart;
    assembler_.Reset();
    std::uniform_int_distribution<int> size(s.lo, s.hi);
    Feed([&] { return size(rng); });
  }
}

TEST_F(CodecFramer, FullBufferOfLegalPackagesIsNeverRefused) {
  // Largest packages, received in 4096-byte reads: the buffer fills up to
  // its last byte without ever being offered more than it can hold.
  for (int i = 0; i < 12; ++i) FrontSends(kPackageServerData, std::string(kMaxPlainLength - 10, 'a' + i), 1, 0);
  Feed([] { return 4096; });
}

TEST_F(CodecFramer, FaultsBreakTheStream) {
  // The builders are lambdas without captures, so they convert to plain function pointers and
  // receive the fixture as their argument.
  struct Case {
    const char* what;
    EPackageRole role;
    void (*build)(CodecFramer*);
    int expected;
  } cases[] = {
      {"header CRC", EPackageRole::kClient,
       [](CodecFramer* t) {
         t->FrontSends(kPackageServerData, "ok");
         // Flips one bit inside the first header, so the package is refused before its body is
         // looked at.
         t->stream_[15] ^= 1;
       },
       kPackageBadHeadCrc},
      {"body CRC", EPackageRole::kClient,
       [](CodecFramer* t) {
         // The first package is intact and must be passed over before the fault is found. The
         // flipped bit is in the last body byte of the second, which is sent uncompressed, so the
         // body check has to catch it and not the decompressor.
         t->FrontSends(kPackageServerData, "good", 0, 0);
         t->FrontSends(kPackageServerData, "damaged", 0, 0);
         t->stream_.back() ^= 1;
       },
       kPackageBadBodyCrc},
      {"client data at the client", EPackageRole::kClient,
       [](CodecFramer* t) { t->FrontSends(kPackageClientData, "wrong way"); }, kPackageUnexpectedType},
      {"handshake reply in the stream", EPackageRole::kClient,
       [](CodecFramer* t) { t->FrontSends(kPackageHandshakeReply, "late"); }, kPackageUnexpectedType},
      {"server data at the front", EPackageRole::kServer,
       [](CodecFramer* t) { t->FrontSends(kPackageServerData, "wrong way"); }, kPackageUnexpectedType},
  };
  for (const Case& c : cases) {
    // One test object serves all cases, so keys, stream, expectations and buffer are reset by
    // hand. Bytes left over from a broken stream would otherwise spoil the next case.
    SetUp();
    stream_.clear();
    expected_.clear();
    assembler_.Reset();
    c.build(this);
    EXPECT_EQ(FirstFault(c.role), c.expected) << c.what;
  }
}

TEST_F(CodecFramer, OversizedPackageIsRefusedAsSoonAsItsHeaderArrives) {
  SPackageHeadField head = MakePackageHead(kPackageServerData, 0, 0, 1);
  head.PlainLength = 100;
  head.BodyLength = kMaxBodyLength;  // passes the header check, cannot fit the buffer
  // Sealed after both lengths are set, since the header check covers them. Sealing earlier would
  // bring a header fault instead of the size fault wanted here.
  SealPackageHead(&head);
  uint8_t raw[kPackageHeadSize];
  EncodePackageHead(head, raw);
  ASSERT_EQ(assembler_.Append(raw, sizeof raw), kPackageHeadSize);
  SFramedPackage package;
  // Only the header has arrived. The answer must be the size fault and not 0, because waiting for
  // a body that can never fit would stall the connection.
  EXPECT_EQ(assembler_.TakePackage(&package), kPackageTooLargeToAssemble);
}

TEST_F(CodecFramer, AppendTakesOnlyWhatFits) {
  std::vector<uint8_t> junk(CPackageAssembler::kCapacity + 100, 0);
  // Offered 100 bytes too many, Append takes what fits and returns that number, so a caller has to
  // look at the result to know what was left. Once the buffer is full it takes 0.
  EXPECT_EQ(assembler_.Append(junk.data(), static_cast<int>(junk.size())), CPackageAssembler::kCapacity);
  EXPECT_EQ(assembler_.Append(junk.data(), 10), 0);
  // Starts at -1 so that the 0 checked below can only come from WriteSpace.
  int room = -1;
  assembler_.WriteSpace(&room);
  EXPECT_EQ(room, 0);
  assembler_.CommitWritten(50);  // clamped: nothing beyond the buffer
  EXPECT_EQ(assembler_.Pending(), CPackageAssembler::kCapacity);
}

}  // namespace
