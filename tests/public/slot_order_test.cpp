// The interface classes and callback interfaces are called by virtual-table
// position from both sides of the library boundary, so every operation must
// stay in its slot, and no class may gain a slot (a virtual destructor takes
// two). Each table lists every slot of one class in order, followed by the
// first slot after the class: the extra virtual operation of a derived probe
// class must land exactly there.
//
// Slots are read from the g++ (Itanium C++ ABI) representation of a pointer
// to a virtual member function: {1 + offset of the slot in the vtable in
// bytes, this-adjustment 0}.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "QZTradeApi.h"

namespace {

using namespace QuazmereAPI;

// One row of a slot table: where an operation has to be and where the compiler put it. ExpectSlots
// compares the two numbers with each other, and the first of them with the row's place in the
// table. The tests fill rows by position in braces, so the order of these three members is part of
// how every table is written; swapping expected and actual here would still compile.
struct SlotEntry {
  // Appears in failure messages only and is not compared with the operation itself, so the text
  // and the operation given to SLOT in the same row have to be kept alike by hand.
  const char* name;
  // Counted from 0 and written out as a literal in each row, so that a failure names the agreed
  // position and not one derived from the class under test. It is signed like actual, which can be
  // -1.
  long expected;
  // Filled by SLOT when the table is built. As expected is 0 or more in each table, a -1 here
  // always shows up as a mismatch.
  long actual;  // -1: not a virtual member of the class itself
};

// Turns a pointer to a virtual member function into the index of its vtable slot without an object
// and without calling anything, which is why it also works for the abstract classes. The function
// type is deduced from the argument, so the parameters and the return type of an operation play no
// part in the result: a changed signature in the same slot gives the same number.
template <typename MemberFn>
long VirtualSlot(MemberFn fn) {
  // Guards the copy below, which reads exactly two words out of fn. On an ABI where such a pointer
  // has another size, as with the Microsoft compiler's one-word pointers for simple classes, the
  // build stops here instead of the test reporting numbers that mean nothing.
  static_assert(sizeof(MemberFn) == 2 * sizeof(std::ptrdiff_t),
                "expects the Itanium representation of a member-function pointer");
  // words[0] receives the function part of the pointer and words[1] the adjustment of this. Both
  // are signed and as wide as a pointer, as the ABI lays them down, so the comparison and the
  // division below need no conversions.
  std::ptrdiff_t words[2];
  // The language has no cast from a member-function pointer to an integer, and reading it through
  // a pointer of another type would break the aliasing rules. Copying its bytes is the defined way
  // to look at the representation.
  std::memcpy(words, &fn, sizeof words);
  // A slot offset is a multiple of the pointer size, so adding 1 makes the word odd, while for a
  // non-virtual function the word is the function's address, which is even. An even word therefore
  // means there is no slot to report, and this holds for a null member pointer too, whose first
  // word is 0. A nonzero adjustment means the function belongs to a base that does not start at
  // the object's address, so its slot would count in another vtable.
  if ((words[0] & 1) == 0 || words[1] != 0) return -1;
  // Takes the 1 off again and turns bytes into a position. With 8-byte pointers, ReqOrderInsert in
  // slot 15 is represented as 1 + 15 * 8 = 121, and (121 - 1) / 8 gives 15. Slot 0 is represented
  // as 1, not 0, and so stays distinct from a null pointer.
  return static_cast<long>((words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*)));
}

// The operation must be public and must not be overloaded within its class: with two functions of
// one name, the type of &cls::op could not be deduced and the row would not compile. An operation
// that was removed or renamed is likewise found at build time, before any slot is compared.
#define SLOT(cls, op) VirtualSlot(&cls::op)

// The table itself must name every slot once, in order, ending with the
// probe's slot; then each operation must sit at its slot.
void ExpectSlots(const std::vector<SlotEntry>& table) {
  // Goes through the rows in the order they are written, the index being the slot that the row has
  // to describe. The probe's row is checked like the others and needs no special case.
  for (std::size_t i = 0; i < table.size(); ++i) {
    // Checks the table, not the class. If the row for slot 15 were left out, index 15 would hold
    // the row that expects 16, and the check would fail there by name. It is an ASSERT because
    // every row after a gap would fail in the same way; it leaves this function at once, which
    // gtest allows only in a function returning void.
    ASSERT_EQ(table[i].expected, static_cast<long>(i)) << "table out of order at " << table[i].name;
    // Checks the class against the table. This is an EXPECT, so all the operations that moved are
    // listed in one run: a single displaced row points to a wrong entry, while a run of rows that
    // are all off by one points to an operation inserted or removed just before the first of them.
    EXPECT_EQ(table[i].actual, table[i].expected) << table[i].name;
  }
}

// A derived class's first own virtual operation takes the slot after the
// last slot of its base.
struct TraderApiProbe : CVarneObluTraderApi {
  // The name must not occur in the base class. If it did, this would override the base's operation
  // and share its slot, and the end of the class would no longer be measured. The probe is never
  // created, and could not be: it leaves the base's pure operations without a body. Only the
  // address of this member is taken.
  virtual void FirstSlotAfterClass() {}
};
// Each interface needs a probe of its own, because the slot after the class depends on how many
// virtual functions that one base has. Single inheritance matters as well: the base's vtable is
// then extended in place, and the new operation follows directly after the inherited ones.
struct TraderSpiProbe : CVarneObluTraderSpi {
  // Expected in slot 109, as the callbacks fill 0 to 108. A callback added at the end of
  // CVarneObluTraderSpi would leave all its other rows passing and move only this one, to 110.
  virtual void FirstSlotAfterClass() {}
};
// Being a struct, the probe inherits publicly and its member is public, so that SLOT can name it
// from outside the class.
struct CosApiProbe : CQZCosApi {
  // Expected in slot 10, after the ten operations of CQZCosApi.
  virtual void FirstSlotAfterClass() {}
};
struct CosSpiProbe : CQZCosSpi {
  // Expected in slot 13. The callback side has three more slots than the request side, for the
  // notifications that answer no request.
  virtual void FirstSlotAfterClass() {}
};
struct OptionApiProbe : CQZOptionApi {
  // Expected in slot 20, the number of operations in CQZOptionApi.
  virtual void FirstSlotAfterClass() {}
};
struct OptionSpiProbe : CQZOptionSpi {
  // Expected in slot 21, one more than on the request side, because of the OnRtnCombAction
  // callback at the end of the class.
  virtual void FirstSlotAfterClass() {}
};
struct VocApiProbe : CQZVocApi {
  // Expected in slot 26. CQZVocSpi ends at the same number, but the operations and callbacks with
  // equal slots are not all counterparts of each other.
  virtual void FirstSlotAfterClass() {}
};
struct VocSpiProbe : CQZVocSpi {
  // Expected in slot 26. A virtual destructor in the base would move this to 28, since the ABI
  // gives one two entries, for destroying an object and for destroying and freeing it.
  virtual void FirstSlotAfterClass() {}
};

// Neither side may delete through an interface pointer, and no class carries
// data: the object is its virtual-table pointer alone.
template <typename C>
constexpr bool IsBareInterface() {
  // The four conditions cover what the slot tables cannot. Polymorphic means there is a vtable at
  // all. Without a virtual destructor no slots go to destruction, and as the class is not
  // destructible from outside, delete on an interface pointer does not compile. The size leaves
  // room for the vtable pointer only: with 8-byte pointers, one added int would make it 16 bytes,
  // and a second polymorphic base would also make it 16.
  return std::is_polymorphic<C>::value && !std::has_virtual_destructor<C>::value &&
         !std::is_destructible<C>::value && sizeof(C) == sizeof(void*);
}

// Checked while compiling, so a broken interface stops the build before any slot test can run. The
// message holds just the class name; which of the four conditions failed has to be found by trying
// them one by one.
static_assert(IsBareInterface<CVarneObluTraderApi>(), "CVarneObluTraderApi");
// Callback interfaces are held to the same rule as request interfaces. An object of the program
// may derive from several of them, as the callback test's TradingProgram does, and then holds one
// vtable pointer for each; the size rule applies to each interface alone.
static_assert(IsBareInterface<CVarneObluTraderSpi>(), "CVarneObluTraderSpi");
static_assert(IsBareInterface<CQZCosApi>(), "CQZCosApi");
static_assert(IsBareInterface<CQZCosSpi>(), "CQZCosSpi");
static_assert(IsBareInterface<CQZOptionApi>(), "CQZOptionApi");
static_assert(IsBareInterface<CQZOptionSpi>(), "CQZOptionSpi");
static_assert(IsBareInterface<CQZVocApi>(), "CQZVocApi");
static_assert(IsBareInterface<CQZVocSpi>(), "CQZVocSpi");
// One pure operation is enough to make a class abstract, so this fails when the last of them gets
// a body. While it holds, a program cannot create such an object itself and has to obtain one from
// the library, as the install test does through CreateObluTraderApi.
static_assert(std::is_abstract<CVarneObluTraderApi>::value && std::is_abstract<CQZCosApi>::value &&
                  std::is_abstract<CQZOptionApi>::value && std::is_abstract<CQZVocApi>::value,
              "the library implements every request operation");
// The opposite rule for the callback side: a single pure callback makes its class abstract and
// fails this check. Programs that override only a few callbacks would then no longer compile,
// because their own class would be abstract too. A new callback therefore needs a default body.
static_assert(!std::is_abstract<CVarneObluTraderSpi>::value &&
                  !std::is_abstract<CQZCosSpi>::value && !std::is_abstract<CQZOptionSpi>::value &&
                  !std::is_abstract<CQZVocSpi>::value,
              "a program overrides only the callbacks it needs");

// Covers 80 operations in slots 0 to 79. A number at the end of a ReqReserved name is the slot it
// occupies; removing ReqReserved16, for example, would pull every later operation down by one, and
// a program built earlier that calls slot 18 for ReqOrderAction would reach
// ReqQueryMaxOrderVolume. The digits in ReqQryFn6256 are not a slot.
TEST(SlotOrder, TraderApi) {
  // The braces build a temporary vector of SlotEntry, so each SLOT is worked out before
  // ExpectSlots starts. The last row with 8-byte pointers: the probe's operation is at byte 640,
  // its word is 641, and 640 / 8 gives 80. If an operation were appended to the class, only that
  // row would fail, with 81.
  ExpectSlots({
      {"Release", 0, SLOT(CVarneObluTraderApi, Release)},
      {"Init", 1, SLOT(CVarneObluTraderApi, Init)},
      {"Join", 2, SLOT(CVarneObluTraderApi, Join)},
      {"GetTradingDay", 3, SLOT(CVarneObluTraderApi, GetTradingDay)},
      {"RegisterFront", 4, SLOT(CVarneObluTraderApi, RegisterFront)},
      {"RegisterNameServer", 5, SLOT(CVarneObluTraderApi, RegisterNameServer)},
      {"RegisterFensUserInfo", 6, SLOT(CVarneObluTraderApi, RegisterFensUserInfo)},
      {"RegisterSpi", 7, SLOT(CVarneObluTraderApi, RegisterSpi)},
      {"SubscribePrivateTopic", 8, SLOT(CVarneObluTraderApi, SubscribePrivateTopic)},
      {"SubscribePublicTopic", 9, SLOT(CVarneObluTraderApi, SubscribePublicTopic)},
      {"ReqAuthenticate", 10, SLOT(CVarneObluTraderApi, ReqAuthenticate)},
      {"ReqUserLogin", 11, SLOT(CVarneObluTraderApi, ReqUserLogin)},
      {"ReqUserLogout", 12, SLOT(CVarneObluTraderApi, ReqUserLogout)},
      {"ReqUserPasswordUpdate", 13, SLOT(CVarneObluTraderApi, ReqUserPasswordUpdate)},
      {"ReqTradingAccountPasswordUpdate", 14,
       SLOT(CVarneObluTraderApi, ReqTradingAccountPasswordUpdate)},
      {"ReqOrderInsert", 15, SLOT(CVarneObluTraderApi, ReqOrderInsert)},
      {"ReqReserved16", 16, SLOT(CVarneObluTraderApi, ReqReserved16)},
      {"ReqReserved17", 17, SLOT(CVarneObluTraderApi, ReqReserved17)},
      {"ReqOrderAction", 18, SLOT(CVarneObluTraderApi, ReqOrderAction)},
      {"ReqQueryMaxOrderVolume", 19, SLOT(CVarneObluTraderApi, ReqQueryMaxOrderVolume)},
      {"ReqSettlementInfoConfirm", 20, SLOT(CVarneObluTraderApi, ReqSettlementInfoConfirm)},
      {"ReqReserved21", 21, SLOT(CVarneObluTraderApi, ReqReserved21)},
      {"ReqReserved22", 22, SLOT(CVarneObluTraderApi, ReqReserved22)},
      {"ReqExecOrderInsert", 23, SLOT(CVarneObluTraderApi, ReqExecOrderInsert)},
      {"ReqExecOrderAction", 24, SLOT(CVarneObluTraderApi, ReqExecOrderAction)},
      {"ReqForQuoteInsert", 25, SLOT(CVarneObluTraderApi, ReqForQuoteInsert)},
      {"ReqQuoteInsert", 26, SLOT(CVarneObluTraderApi, ReqQuoteInsert)},
      {"ReqQuoteAction", 27, SLOT(CVarneObluTraderApi, ReqQuoteAction)},
      {"ReqLockInsert", 28, SLOT(CVarneObluTraderApi, ReqLockInsert)},
      {"ReqCombActionInsert", 29, SLOT(CVarneObluTraderApi, ReqCombActionInsert)},
      {"ReqQryOrder", 30, SLOT(CVarneObluTraderApi, ReqQryOrder)},
      {"ReqQryTrade", 31, SLOT(CVarneObluTraderApi, ReqQryTrade)},
      {"ReqQryInvestorPosition", 32, SLOT(CVarneObluTraderApi, ReqQryInvestorPosition)},
      {"ReqQryTradingAccount", 33, SLOT(CVarneObluTraderApi, ReqQryTradingAccount)},
      {"ReqQryInvestor", 34, SLOT(CVarneObluTraderApi, ReqQryInvestor)},
      {"ReqQryTradingCode", 35, SLOT(CVarneObluTraderApi, ReqQryTradingCode)},
      {"ReqQryInstrumentMarginRate", 36, SLOT(CVarneObluTraderApi, ReqQryInstrumentMarginRate)},
      {"ReqQryInstrumentCommissionRate", 37,
       SLOT(CVarneObluTraderApi, ReqQryInstrumentCommissionRate)},
      {"ReqQryExchange", 38, SLOT(CVarneObluTraderApi, ReqQryExchange)},
      {"ReqQryProduct", 39, SLOT(CVarneObluTraderApi, ReqQryProduct)},
      {"ReqQryInstrument", 40, SLOT(CVarneObluTraderApi, ReqQryInstrument)},
      {"ReqQryDepthMarketData", 41, SLOT(CVarneObluTraderApi, ReqQryDepthMarketData)},
      {"ReqQrySettlementInfo", 42, SLOT(CVarneObluTraderApi, ReqQrySettlementInfo)},
      {"ReqQryTransferBank", 43, SLOT(CVarneObluTraderApi, ReqQryTransferBank)},
      {"ReqQryInvestorPositionDetail", 44, SLOT(CVarneObluTraderApi, ReqQryInvestorPositionDetail)},
      {"ReqQryNotice", 45, SLOT(CVarneObluTraderApi, ReqQryNotice)},
      {"ReqQrySettlementInfoConfirm", 46, SLOT(CVarneObluTraderApi, ReqQrySettlementInfoConfirm)},
      {"ReqQryInvestorPositionCombineDetail", 47,
       SLOT(CVarneObluTraderApi, ReqQryInvestorPositionCombineDetail)},
      {"ReqQryCFMMCTradingAccountKey", 48, SLOT(CVarneObluTraderApi, ReqQryCFMMCTradingAccountKey)},
      {"ReqQryEWarrantOffset", 49, SLOT(CVarneObluTraderApi, ReqQryEWarrantOffset)},
      {"ReqQryInvestorProductGroupMargin", 50,
       SLOT(CVarneObluTraderApi, ReqQryInvestorProductGroupMargin)},
      {"ReqQryExchangeMarginRate", 51, SLOT(CVarneObluTraderApi, ReqQryExchangeMarginRate)},
      {"ReqQryExchangeMarginRateAdjust", 52,
       SLOT(CVarneObluTraderApi, ReqQryExchangeMarginRateAdjust)},
      {"ReqQryExchangeRate", 53, SLOT(CVarneObluTraderApi, ReqQryExchangeRate)},
      {"ReqReserved54", 54, SLOT(CVarneObluTraderApi, ReqReserved54)},
      {"ReqQryProductExchangeRate", 55, SLOT(CVarneObluTraderApi, ReqQryProductExchangeRate)},
      {"ReqReserved56", 56, SLOT(CVarneObluTraderApi, ReqReserved56)},
      {"ReqReserved57", 57, SLOT(CVarneObluTraderApi, ReqReserved57)},
      {"ReqQryOptionInstrTradeCost", 58, SLOT(CVarneObluTraderApi, ReqQryOptionInstrTradeCost)},
      {"ReqQryOptionInstrCommRate", 59, SLOT(CVarneObluTraderApi, ReqQryOptionInstrCommRate)},
      {"ReqQryExecOrder", 60, SLOT(CVarneObluTraderApi, ReqQryExecOrder)},
      {"ReqQryForQuote", 61, SLOT(CVarneObluTraderApi, ReqQryForQuote)},
      {"ReqQryQuote", 62, SLOT(CVarneObluTraderApi, ReqQryQuote)},
      {"ReqQryLock", 63, SLOT(CVarneObluTraderApi, ReqQryLock)},
      {"ReqQryLockPosition", 64, SLOT(CVarneObluTraderApi, ReqQryLockPosition)},
      {"ReqQryFn6256", 65, SLOT(CVarneObluTraderApi, ReqQryFn6256)},
      {"ReqQryCombAction", 66, SLOT(CVarneObluTraderApi, ReqQryCombAction)},
      {"ReqQryTransferSerial", 67, SLOT(CVarneObluTraderApi, ReqQryTransferSerial)},
      {"ReqQryAccountregister", 68, SLOT(CVarneObluTraderApi, ReqQryAccountregister)},
      {"ReqQryContractBank", 69, SLOT(CVarneObluTraderApi, ReqQryContractBank)},
      {"ReqQryParkedOrder", 70, SLOT(CVarneObluTraderApi, ReqQryParkedOrder)},
      {"ReqQryParkedOrderAction", 71, SLOT(CVarneObluTraderApi, ReqQryParkedOrderAction)},
      {"ReqQryTradingNotice", 72, SLOT(CVarneObluTraderApi, ReqQryTradingNotice)},
      {"ReqQryBrokerTradingParams", 73, SLOT(CVarneObluTraderApi, ReqQryBrokerTradingParams)},
      {"ReqQryBrokerTradingAlgos", 74, SLOT(CVarneObluTraderApi, ReqQryBrokerTradingAlgos)},
      {"ReqReserved75", 75, SLOT(CVarneObluTraderApi, ReqReserved75)},
      {"ReqFromBankToFutureByFuture", 76, SLOT(CVarneObluTraderApi, ReqFromBankToFutureByFuture)},
      {"ReqFromFutureToBankByFuture", 77, SLOT(CVarneObluTraderApi, ReqFromFutureToBankByFuture)},
      {"ReqQueryBankAccountMoneyByFuture", 78,
       SLOT(CVarneObluTraderApi, ReqQueryBankAccountMoneyByFuture)},
      {"LoadExtApi", 79, SLOT(CVarneObluTraderApi, LoadExtApi)},
      {"(first slot after the class)", 80, SLOT(TraderApiProbe, FirstSlotAfterClass)},
  });
}

// Covers 109 callbacks in slots 0 to 108. The position of a callback cannot be worked out from its
// request: ReqUserLogin is in slot 11 of the request interface and OnRspUserLogin in slot 4 here,
// ReqQryContractBank is in 69 and its answer in 83. As with the requests, the number in an
// OnReserved name is its slot.
TEST(SlotOrder, TraderSpi) {
  // Several names differ only in Rsp and Rtn and sit far apart: OnRtnFromBankToFutureByFuture is
  // in slot 94 and OnRspFromBankToFutureByFuture in 106. If the two changed places in the header,
  // both rows would fail while the probe's row still passed, because the number of slots had not
  // changed. The last row alone is therefore no proof of the order.
  ExpectSlots({
      {"OnFrontConnected", 0, SLOT(CVarneObluTraderSpi, OnFrontConnected)},
      {"OnFrontDisconnected", 1, SLOT(CVarneObluTraderSpi, OnFrontDisconnected)},
      {"OnReserved2", 2, SLOT(CVarneObluTraderSpi, OnReserved2)},
      {"OnReserved3", 3, SLOT(CVarneObluTraderSpi, OnReserved3)},
      {"OnRspUserLogin", 4, SLOT(CVarneObluTraderSpi, OnRspUserLogin)},
      {"OnRspUserLogout", 5, SLOT(CVarneObluTraderSpi, OnRspUserLogout)},
      {"OnRspUserPasswordUpdate", 6, SLOT(CVarneObluTraderSpi, OnRspUserPasswordUpdate)},
      {"OnRspTradingAccountPasswordUpdate", 7,
       SLOT(CVarneObluTraderSpi, OnRspTradingAccountPasswordUpdate)},
      {"OnRspOrderInsert", 8, SLOT(CVarneObluTraderSpi, OnRspOrderInsert)},
      {"OnReserved9", 9, SLOT(CVarneObluTraderSpi, OnReserved9)},
      {"OnReserved10", 10, SLOT(CVarneObluTraderSpi, OnReserved10)},
      {"OnRspOrderAction", 11, SLOT(CVarneObluTraderSpi, OnRspOrderAction)},
      {"OnRspQueryMaxOrderVolume", 12, SLOT(CVarneObluTraderSpi, OnRspQueryMaxOrderVolume)},
      {"OnRspSettlementInfoConfirm", 13, SLOT(CVarneObluTraderSpi, OnRspSettlementInfoConfirm)},
      {"OnReserved14", 14, SLOT(CVarneObluTraderSpi, OnReserved14)},
      {"OnReserved15", 15, SLOT(CVarneObluTraderSpi, OnReserved15)},
      {"OnRspExecOrderInsert", 16, SLOT(CVarneObluTraderSpi, OnRspExecOrderInsert)},
      {"OnRspExecOrderAction", 17, SLOT(CVarneObluTraderSpi, OnRspExecOrderAction)},
      {"OnRspForQuoteInsert", 18, SLOT(CVarneObluTraderSpi, OnRspForQuoteInsert)},
      {"OnRspQuoteInsert", 19, SLOT(CVarneObluTraderSpi, OnRspQuoteInsert)},
      {"OnRspQuoteAction", 20, SLOT(CVarneObluTraderSpi, OnRspQuoteAction)},
      {"OnRspLockInsert", 21, SLOT(CVarneObluTraderSpi, OnRspLockInsert)},
      {"OnRspCombActionInsert", 22, SLOT(CVarneObluTraderSpi, OnRspCombActionInsert)},
      {"OnRspQryOrder", 23, SLOT(CVarneObluTraderSpi, OnRspQryOrder)},
      {"OnRspQryTrade", 24, SLOT(CVarneObluTraderSpi, OnRspQryTrade)},
      {"OnRspQryInvestorPosition", 25, SLOT(CVarneObluTraderSpi, OnRspQryInvestorPosition)},
      {"OnRspQryTradingAccount", 26, SLOT(CVarneObluTraderSpi, OnRspQryTradingAccount)},
      {"OnRspQryInvestor", 27, SLOT(CVarneObluTraderSpi, OnRspQryInvestor)},
      {"OnRspQryTradingCode", 28, SLOT(CVarneObluTraderSpi, OnRspQryTradingCode)},
      {"OnRspQryInstrumentMarginRate", 29, SLOT(CVarneObluTraderSpi, OnRspQryInstrumentMarginRate)},
      {"OnRspQryInstrumentCommissionRate", 30,
       SLOT(CVarneObluTraderSpi, OnRspQryInstrumentCommissionRate)},
      {"OnRspQryExchange", 31, SLOT(CVarneObluTraderSpi, OnRspQryExchange)},
      {"OnRspQryProduct", 32, SLOT(CVarneObluTraderSpi, OnRspQryProduct)},
      {"OnRspQryInstrument", 33, SLOT(CVarneObluTraderSpi, OnRspQryInstrument)},
      {"OnRspQryDepthMarketData", 34, SLOT(CVarneObluTraderSpi, OnRspQryDepthMarketData)},
      {"OnRspQrySettlementInfo", 35, SLOT(CVarneObluTraderSpi, OnRspQrySettlementInfo)},
      {"OnRspQryTransferBank", 36, SLOT(CVarneObluTraderSpi, OnRspQryTransferBank)},
      {"OnRspQryInvestorPositionDetail", 37,
       SLOT(CVarneObluTraderSpi, OnRspQryInvestorPositionDetail)},
      {"OnRspQryNotice", 38, SLOT(CVarneObluTraderSpi, OnRspQryNotice)},
      {"OnRspQrySettlementInfoConfirm", 39,
       SLOT(CVarneObluTraderSpi, OnRspQrySettlementInfoConfirm)},
      {"OnRspQryInvestorPositionCombineDetail", 40,
       SLOT(CVarneObluTraderSpi, OnRspQryInvestorPositionCombineDetail)},
      {"OnRspQryCFMMCTradingAccountKey", 41,
       SLOT(CVarneObluTraderSpi, OnRspQryCFMMCTradingAccountKey)},
      {"OnRspQryEWarrantOffset", 42, SLOT(CVarneObluTraderSpi, OnRspQryEWarrantOffset)},
      {"OnRspQryInvestorProductGroupMargin", 43,
       SLOT(CVarneObluTraderSpi, OnRspQryInvestorProductGroupMargin)},
      {"OnRspQryExchangeMarginRate", 44, SLOT(CVarneObluTraderSpi, OnRspQryExchangeMarginRate)},
      {"OnRspQryExchangeMarginRateAdjust", 45,
       SLOT(CVarneObluTraderSpi, OnRspQryExchangeMarginRateAdjust)},
      {"OnRspQryExchangeRate", 46, SLOT(CVarneObluTraderSpi, OnRspQryExchangeRate)},
      {"OnReserved47", 47, SLOT(CVarneObluTraderSpi, OnReserved47)},
      {"OnRspQryProductExchangeRate", 48, SLOT(CVarneObluTraderSpi, OnRspQryProductExchangeRate)},
      {"OnReserved49", 49, SLOT(CVarneObluTraderSpi, OnReserved49)},
      {"OnReserved50", 50, SLOT(CVarneObluTraderSpi, OnReserved50)},
      {"OnRspQryOptionInstrTradeCost", 51, SLOT(CVarneObluTraderSpi, OnRspQryOptionInstrTradeCost)},
      {"OnRspQryOptionInstrCommRate", 52, SLOT(CVarneObluTraderSpi, OnRspQryOptionInstrCommRate)},
      {"OnRspQryExecOrder", 53, SLOT(CVarneObluTraderSpi, OnRspQryExecOrder)},
      {"OnRspQryForQuote", 54, SLOT(CVarneObluTraderSpi, OnRspQryForQuote)},
      {"OnRspQryQuote", 55, SLOT(CVarneObluTraderSpi, OnRspQryQuote)},
      {"OnRspQryLock", 56, SLOT(CVarneObluTraderSpi, OnRspQryLock)},
      {"OnRspQryLockPosition", 57, SLOT(CVarneObluTraderSpi, OnRspQryLockPosition)},
      {"OnRspQryFn6256", 58, SLOT(CVarneObluTraderSpi, OnRspQryFn6256)},
      {"OnRspQryCombAction", 59, SLOT(CVarneObluTraderSpi, OnRspQryCombAction)},
      {"OnRspQryTransferSerial", 60, SLOT(CVarneObluTraderSpi, OnRspQryTransferSerial)},
      {"OnRspQryAccountregister", 61, SLOT(CVarneObluTraderSpi, OnRspQryAccountregister)},
      {"OnRspError", 62, SLOT(CVarneObluTraderSpi, OnRspError)},
      {"OnRtnOrder", 63, SLOT(CVarneObluTraderSpi, OnRtnOrder)},
      {"OnRtnTrade", 64, SLOT(CVarneObluTraderSpi, OnRtnTrade)},
      {"OnReserved65", 65, SLOT(CVarneObluTraderSpi, OnReserved65)},
      {"OnReserved66", 66, SLOT(CVarneObluTraderSpi, OnReserved66)},
      {"OnRtnInstrumentStatus", 67, SLOT(CVarneObluTraderSpi, OnRtnInstrumentStatus)},
      {"OnRtnTradingNotice", 68, SLOT(CVarneObluTraderSpi, OnRtnTradingNotice)},
      {"OnReserved69", 69, SLOT(CVarneObluTraderSpi, OnReserved69)},
      {"OnRtnExecOrder", 70, SLOT(CVarneObluTraderSpi, OnRtnExecOrder)},
      {"OnReserved71", 71, SLOT(CVarneObluTraderSpi, OnReserved71)},
      {"OnReserved72", 72, SLOT(CVarneObluTraderSpi, OnReserved72)},
      {"OnReserved73", 73, SLOT(CVarneObluTraderSpi, OnReserved73)},
      {"OnRtnQuote", 74, SLOT(CVarneObluTraderSpi, OnRtnQuote)},
      {"OnReserved75", 75, SLOT(CVarneObluTraderSpi, OnReserved75)},
      {"OnReserved76", 76, SLOT(CVarneObluTraderSpi, OnReserved76)},
      {"OnReserved77", 77, SLOT(CVarneObluTraderSpi, OnReserved77)},
      {"OnReserved78", 78, SLOT(CVarneObluTraderSpi, OnReserved78)},
      {"OnRtnLock", 79, SLOT(CVarneObluTraderSpi, OnRtnLock)},
      {"OnReserved80", 80, SLOT(CVarneObluTraderSpi, OnReserved80)},
      {"OnRtnCombAction", 81, SLOT(CVarneObluTraderSpi, OnRtnCombAction)},
      {"OnReserved82", 82, SLOT(CVarneObluTraderSpi, OnReserved82)},
      {"OnRspQryContractBank", 83, SLOT(CVarneObluTraderSpi, OnRspQryContractBank)},
      {"OnRspQryParkedOrder", 84, SLOT(CVarneObluTraderSpi, OnRspQryParkedOrder)},
      {"OnRspQryParkedOrderAction", 85, SLOT(CVarneObluTraderSpi, OnRspQryParkedOrderAction)},
      {"OnRspQryTradingNotice", 86, SLOT(CVarneObluTraderSpi, OnRspQryTradingNotice)},
      {"OnRspQryBrokerTradingParams", 87, SLOT(CVarneObluTraderSpi, OnRspQryBrokerTradingParams)},
      {"OnRspQryBrokerTradingAlgos", 88, SLOT(CVarneObluTraderSpi, OnRspQryBrokerTradingAlgos)},
      {"OnReserved89", 89, SLOT(CVarneObluTraderSpi, OnReserved89)},
      {"OnReserved90", 90, SLOT(CVarneObluTraderSpi, OnReserved90)},
      {"OnReserved91", 91, SLOT(CVarneObluTraderSpi, OnReserved91)},
      {"OnReserved92", 92, SLOT(CVarneObluTraderSpi, OnReserved92)},
      {"OnReserved93", 93, SLOT(CVarneObluTraderSpi, OnReserved93)},
      {"OnRtnFromBankToFutureByFuture", 94,
       SLOT(CVarneObluTraderSpi, OnRtnFromBankToFutureByFuture)},
      {"OnRtnFromFutureToBankByFuture", 95,
       SLOT(CVarneObluTraderSpi, OnRtnFromFutureToBankByFuture)},
      {"OnReserved96", 96, SLOT(CVarneObluTraderSpi, OnReserved96)},
      {"OnReserved97", 97, SLOT(CVarneObluTraderSpi, OnReserved97)},
      {"OnRtnQueryBankAccountMoneyByFuture", 98,
       SLOT(CVarneObluTraderSpi, OnRtnQueryBankAccountMoneyByFuture)},
      {"OnReserved99", 99, SLOT(CVarneObluTraderSpi, OnReserved99)},
      {"OnReserved100", 100, SLOT(CVarneObluTraderSpi, OnReserved100)},
      {"OnReserved101", 101, SLOT(CVarneObluTraderSpi, OnReserved101)},
      {"OnReserved102", 102, SLOT(CVarneObluTraderSpi, OnReserved102)},
      {"OnReserved103", 103, SLOT(CVarneObluTraderSpi, OnReserved103)},
      {"OnReserved104", 104, SLOT(CVarneObluTraderSpi, OnReserved104)},
      {"OnReserved105", 105, SLOT(CVarneObluTraderSpi, OnReserved105)},
      {"OnRspFromBankToFutureByFuture", 106,
       SLOT(CVarneObluTraderSpi, OnRspFromBankToFutureByFuture)},
      {"OnRspFromFutureToBankByFuture", 107,
       SLOT(CVarneObluTraderSpi, OnRspFromFutureToBankByFuture)},
      {"OnRspQueryBankAccountMoneyByFuture", 108,
       SLOT(CVarneObluTraderSpi, OnRspQueryBankAccountMoneyByFuture)},
      {"(first slot after the class)", 109, SLOT(TraderSpiProbe, FirstSlotAfterClass)},
  });
}

// Covers ten operations in slots 0 to 9. ReqRemoveConditionalOrder comes before
// ReqStateAlterConditionalOrder here, in slots 3 and 4, while their answers in the callback
// interface stand the other way round. Bringing the two classes into line would break programs
// that are already built.
TEST(SlotOrder, CosApi) {
  ExpectSlots({
      {"ReqInitInsertConditionalOrder", 0, SLOT(CQZCosApi, ReqInitInsertConditionalOrder)},
      {"ReqQueryConditionalOrder", 1, SLOT(CQZCosApi, ReqQueryConditionalOrder)},
      {"ReqModifyConditionalOrder", 2, SLOT(CQZCosApi, ReqModifyConditionalOrder)},
      {"ReqRemoveConditionalOrder", 3, SLOT(CQZCosApi, ReqRemoveConditionalOrder)},
      {"ReqStateAlterConditionalOrder", 4, SLOT(CQZCosApi, ReqStateAlterConditionalOrder)},
      {"ReqSelectConditionalOrder", 5, SLOT(CQZCosApi, ReqSelectConditionalOrder)},
      {"ReqInsertProfitAndLossOrder", 6, SLOT(CQZCosApi, ReqInsertProfitAndLossOrder)},
      {"ReqModifyProfitAndLossOrder", 7, SLOT(CQZCosApi, ReqModifyProfitAndLossOrder)},
      {"ReqRemoveProfitAndLossOrder", 8, SLOT(CQZCosApi, ReqRemoveProfitAndLossOrder)},
      {"ReqQueryProfitAndLossOrder", 9, SLOT(CQZCosApi, ReqQueryProfitAndLossOrder)},
      {"(first slot after the class)", 10, SLOT(CosApiProbe, FirstSlotAfterClass)},
  });
}

// Covers 13 callbacks in slots 0 to 12. OnRspStateAlterConditionalOrder is in slot 3 and
// OnRspRemoveConditionalOrder in slot 4, the reverse of their requests; the other answers have the
// slot of their request. The three OnRtn callbacks come after all the answers, in slots 10 to 12.
TEST(SlotOrder, CosSpi) {
  ExpectSlots({
      {"OnRspInitInsertConditionalOrder", 0, SLOT(CQZCosSpi, OnRspInitInsertConditionalOrder)},
      {"OnRspQueryConditionalOrder", 1, SLOT(CQZCosSpi, OnRspQueryConditionalOrder)},
      {"OnRspModifyConditionalOrder", 2, SLOT(CQZCosSpi, OnRspModifyConditionalOrder)},
      {"OnRspStateAlterConditionalOrder", 3, SLOT(CQZCosSpi, OnRspStateAlterConditionalOrder)},
      {"OnRspRemoveConditionalOrder", 4, SLOT(CQZCosSpi, OnRspRemoveConditionalOrder)},
      {"OnRspSelectConditionalOrder", 5, SLOT(CQZCosSpi, OnRspSelectConditionalOrder)},
      {"OnRspInsertProfitAndLossOrder", 6, SLOT(CQZCosSpi, OnRspInsertProfitAndLossOrder)},
      {"OnRspModifyProfitAndLossOrder", 7, SLOT(CQZCosSpi, OnRspModifyProfitAndLossOrder)},
      {"OnRspRemoveProfitAndLossOrder", 8, SLOT(CQZCosSpi, OnRspRemoveProfitAndLossOrder)},
      {"OnRspQueryProfitAndLossOrder", 9, SLOT(CQZCosSpi, OnRspQueryProfitAndLossOrder)},
      {"OnRtnCOSNotice", 10, SLOT(CQZCosSpi, OnRtnCOSNotice)},
      {"OnRtnCOSStatus", 11, SLOT(CQZCosSpi, OnRtnCOSStatus)},
      {"OnRtnPLStatus", 12, SLOT(CQZCosSpi, OnRtnPLStatus)},
      {"(first slot after the class)", 13, SLOT(CosSpiProbe, FirstSlotAfterClass)},
  });
}

// Covers 20 operations in slots 0 to 19, each with its answer in the same slot of CQZOptionSpi.
// The four limit queries in slots 5 to 8 differ by Purchase or Position and by a final T or S, and
// go through both kinds for T before those for S, so a row copied from its neighbour needs the
// number, the text and the SLOT operation all changed.
TEST(SlotOrder, OptionApi) {
  ExpectSlots({
      {"ReqQryOptionFn6256", 0, SLOT(CQZOptionApi, ReqQryOptionFn6256)},
      {"ReqQryOptionFn6258", 1, SLOT(CQZOptionApi, ReqQryOptionFn6258)},
      {"ReqQryExecOrderVolume", 2, SLOT(CQZOptionApi, ReqQryExecOrderVolume)},
      {"ReqQryStockOptionAssignment", 3, SLOT(CQZOptionApi, ReqQryStockOptionAssignment)},
      {"ReqQryInvestorTradeLevel", 4, SLOT(CQZOptionApi, ReqQryInvestorTradeLevel)},
      {"ReqQryPurchaseLimitAmtT", 5, SLOT(CQZOptionApi, ReqQryPurchaseLimitAmtT)},
      {"ReqQryPositionLimitVolT", 6, SLOT(CQZOptionApi, ReqQryPositionLimitVolT)},
      {"ReqQryPurchaseLimitAmtS", 7, SLOT(CQZOptionApi, ReqQryPurchaseLimitAmtS)},
      {"ReqQryPositionLimitVolS", 8, SLOT(CQZOptionApi, ReqQryPositionLimitVolS)},
      {"ReqPurchaseLimitAmtUpdate", 9, SLOT(CQZOptionApi, ReqPurchaseLimitAmtUpdate)},
      {"ReqPositionLimitVolUpdate", 10, SLOT(CQZOptionApi, ReqPositionLimitVolUpdate)},
      {"ReqQryHistoryOrder", 11, SLOT(CQZOptionApi, ReqQryHistoryOrder)},
      {"ReqQryHistoryTrade", 12, SLOT(CQZOptionApi, ReqQryHistoryTrade)},
      {"ReqQryStockOptionHistoryAssignment", 13,
       SLOT(CQZOptionApi, ReqQryStockOptionHistoryAssignment)},
      {"ReqQryStockOptionDelivDetail", 14, SLOT(CQZOptionApi, ReqQryStockOptionDelivDetail)},
      {"ReqAutoExecOrderAction", 15, SLOT(CQZOptionApi, ReqAutoExecOrderAction)},
      {"ReqOptionCombActionInsert", 16, SLOT(CQZOptionApi, ReqOptionCombActionInsert)},
      {"ReqQryInvestorCombinePosition", 17, SLOT(CQZOptionApi, ReqQryInvestorCombinePosition)},
      {"ReqQryCombActionVolume", 18, SLOT(CQZOptionApi, ReqQryCombActionVolume)},
      {"ReqThreeLegOrderInsert", 19, SLOT(CQZOptionApi, ReqThreeLegOrderInsert)},
      {"(first slot after the class)", 20, SLOT(OptionApiProbe, FirstSlotAfterClass)},
  });
}

// Covers 21 callbacks in slots 0 to 20. OnRtnCombAction also exists in CVarneObluTraderSpi, in
// slot 81 and with another record type. The two do not disturb each other here, since SLOT looks
// the name up in one named interface; in a class that derives from both interfaces, they are
// separate functions in separate vtables.
TEST(SlotOrder, OptionSpi) {
  ExpectSlots({
      {"OnRspQryOptionFn6256", 0, SLOT(CQZOptionSpi, OnRspQryOptionFn6256)},
      {"OnRspQryOptionFn6258", 1, SLOT(CQZOptionSpi, OnRspQryOptionFn6258)},
      {"OnRspQryExecOrderVolume", 2, SLOT(CQZOptionSpi, OnRspQryExecOrderVolume)},
      {"OnRspQryStockOptionAssignment", 3, SLOT(CQZOptionSpi, OnRspQryStockOptionAssignment)},
      {"OnRspQryInvestorTradeLevel", 4, SLOT(CQZOptionSpi, OnRspQryInvestorTradeLevel)},
      {"OnRspQryPurchaseLimitAmtT", 5, SLOT(CQZOptionSpi, OnRspQryPurchaseLimitAmtT)},
      {"OnRspQryPositionLimitVolT", 6, SLOT(CQZOptionSpi, OnRspQryPositionLimitVolT)},
      {"OnRspQryPurchaseLimitAmtS", 7, SLOT(CQZOptionSpi, OnRspQryPurchaseLimitAmtS)},
      {"OnRspQryPositionLimitVolS", 8, SLOT(CQZOptionSpi, OnRspQryPositionLimitVolS)},
      {"OnRspPurchaseLimitAmtUpdate", 9, SLOT(CQZOptionSpi, OnRspPurchaseLimitAmtUpdate)},
      {"OnRspPositionLimitVolUpdate", 10, SLOT(CQZOptionSpi, OnRspPositionLimitVolUpdate)},
      {"OnRspQryHistoryOrder", 11, SLOT(CQZOptionSpi, OnRspQryHistoryOrder)},
      {"OnRspQryHistoryTrade", 12, SLOT(CQZOptionSpi, OnRspQryHistoryTrade)},
      {"OnRspQryStockOptionHistoryAssignment", 13,
       SLOT(CQZOptionSpi, OnRspQryStockOptionHistoryAssignment)},
      {"OnRspQryStockOptionDelivDetail", 14, SLOT(CQZOptionSpi, OnRspQryStockOptionDelivDetail)},
      {"OnRspAutoExecOrderAction", 15, SLOT(CQZOptionSpi, OnRspAutoExecOrderAction)},
      {"OnRspOptionCombActionInsert", 16, SLOT(CQZOptionSpi, OnRspOptionCombActionInsert)},
      {"OnRspQryInvestorCombinePosition", 17, SLOT(CQZOptionSpi, OnRspQryInvestorCombinePosition)},
      {"OnRspQryCombActionVolume", 18, SLOT(CQZOptionSpi, OnRspQryCombActionVolume)},
      {"OnRspThreeLegOrderInsert", 19, SLOT(CQZOptionSpi, OnRspThreeLegOrderInsert)},
      {"OnRtnCombAction", 20, SLOT(CQZOptionSpi, OnRtnCombAction)},
      {"(first slot after the class)", 21, SLOT(OptionSpiProbe, FirstSlotAfterClass)},
  });
}

// Covers 26 operations in slots 0 to 25. ReqQZEMailLogin in slot 18 has no callback of a matching
// name in CQZVocSpi, which matters when the two tables are compared: the numbers on both sides
// agree again only from slot 19 on.
TEST(SlotOrder, VocApi) {
  ExpectSlots({
      {"ReqQueryInvestorOpenPosition", 0, SLOT(CQZVocApi, ReqQueryInvestorOpenPosition)},
      {"ReqQueryInvestorOpenCombinePosition", 1,
       SLOT(CQZVocApi, ReqQueryInvestorOpenCombinePosition)},
      {"ReqBulkCancelOrder", 2, SLOT(CQZVocApi, ReqBulkCancelOrder)},
      {"ReqQryCloseStrategy", 3, SLOT(CQZVocApi, ReqQryCloseStrategy)},
      {"ReqQryCombStrategy", 4, SLOT(CQZVocApi, ReqQryCombStrategy)},
      {"ReqQryOptionCombStrategy", 5, SLOT(CQZVocApi, ReqQryOptionCombStrategy)},
      {"ReqQryTransferInfo", 6, SLOT(CQZVocApi, ReqQryTransferInfo)},
      {"ReqQryQZTradingNotice", 7, SLOT(CQZVocApi, ReqQryQZTradingNotice)},
      {"ReqQryUserProductUrl", 8, SLOT(CQZVocApi, ReqQryUserProductUrl)},
      {"ReqQryMaxCombActionVolume", 9, SLOT(CQZVocApi, ReqQryMaxCombActionVolume)},
      {"ReqQryQZInstrCommRate", 10, SLOT(CQZVocApi, ReqQryQZInstrCommRate)},
      {"ReqQryQZETFOptionInstrCommRate", 11, SLOT(CQZVocApi, ReqQryQZETFOptionInstrCommRate)},
      {"ReqQryQZInstrumentMarginRate", 12, SLOT(CQZVocApi, ReqQryQZInstrumentMarginRate)},
      {"ReqWithdrawCreditApply", 13, SLOT(CQZVocApi, ReqWithdrawCreditApply)},
      {"ReqQryWithdrawCredit", 14, SLOT(CQZVocApi, ReqQryWithdrawCredit)},
      {"ReqQryWithdrawCreditApply", 15, SLOT(CQZVocApi, ReqQryWithdrawCreditApply)},
      {"ReqLargeWithdrawApply", 16, SLOT(CQZVocApi, ReqLargeWithdrawApply)},
      {"ReqQryLargeWithdrawApply", 17, SLOT(CQZVocApi, ReqQryLargeWithdrawApply)},
      {"ReqQZEMailLogin", 18, SLOT(CQZVocApi, ReqQZEMailLogin)},
      {"ReqQryQZOptionMargin", 19, SLOT(CQZVocApi, ReqQryQZOptionMargin)},
      {"ReqQryQZTradingParams", 20, SLOT(CQZVocApi, ReqQryQZTradingParams)},
      {"ReqQryQZTradingAccount", 21, SLOT(CQZVocApi, ReqQryQZTradingAccount)},
      {"ReqQryWithdrawReservedAccount", 22, SLOT(CQZVocApi, ReqQryWithdrawReservedAccount)},
      {"ReqWithdrawReservedApply", 23, SLOT(CQZVocApi, ReqWithdrawReservedApply)},
      {"ReqWithdrawReservedCancel", 24, SLOT(CQZVocApi, ReqWithdrawReservedCancel)},
      {"ReqQryWithdrawReservedApply", 25, SLOT(CQZVocApi, ReqQryWithdrawReservedApply)},
      {"(first slot after the class)", 26, SLOT(VocApiProbe, FirstSlotAfterClass)},
  });
}

// Covers 26 callbacks in slots 0 to 25. OnRtnQZTradingNotice stands among the answers, in slot 10,
// so the answers after it are one slot behind their requests: ReqQryQZInstrCommRate is in 10 and
// its answer in 11, up to ReqQryLargeWithdrawApply in 17 with its answer in 18. From slot 19 the
// two sides match again.
TEST(SlotOrder, VocSpi) {
  // The first two rows are spelled OnRspQry although their requests are spelled ReqQuery. The
  // names must be written as the class declares them, or SLOT does not compile; making both sides
  // alike in the header would keep the slots but break the source of programs that override them.
  ExpectSlots({
      {"OnRspQryInvestorOpenPosition", 0, SLOT(CQZVocSpi, OnRspQryInvestorOpenPosition)},
      {"OnRspQryInvestorOpenCombinePosition", 1,
       SLOT(CQZVocSpi, OnRspQryInvestorOpenCombinePosition)},
      {"OnRspBulkCancelOrder", 2, SLOT(CQZVocSpi, OnRspBulkCancelOrder)},
      {"OnRspQryCloseStrategy", 3, SLOT(CQZVocSpi, OnRspQryCloseStrategy)},
      {"OnRspQryCombStrategy", 4, SLOT(CQZVocSpi, OnRspQryCombStrategy)},
      {"OnRspQryOptionCombStrategy", 5, SLOT(CQZVocSpi, OnRspQryOptionCombStrategy)},
      {"OnRspQryTransferInfo", 6, SLOT(CQZVocSpi, OnRspQryTransferInfo)},
      {"OnRspQryQZTradingNotice", 7, SLOT(CQZVocSpi, OnRspQryQZTradingNotice)},
      {"OnRspQryUserProductUrl", 8, SLOT(CQZVocSpi, OnRspQryUserProductUrl)},
      {"OnRspQryMaxCombActionVolume", 9, SLOT(CQZVocSpi, OnRspQryMaxCombActionVolume)},
      {"OnRtnQZTradingNotice", 10, SLOT(CQZVocSpi, OnRtnQZTradingNotice)},
      {"OnRspQryQZInstrCommRate", 11, SLOT(CQZVocSpi, OnRspQryQZInstrCommRate)},
      {"OnRspQryQZETFOptionInstrCommRate", 12, SLOT(CQZVocSpi, OnRspQryQZETFOptionInstrCommRate)},
      {"OnRspQryQZInstrumentMarginRate", 13, SLOT(CQZVocSpi, OnRspQryQZInstrumentMarginRate)},
      {"OnRspWithdrawCreditApply", 14, SLOT(CQZVocSpi, OnRspWithdrawCreditApply)},
      {"OnRspQryWithdrawCredit", 15, SLOT(CQZVocSpi, OnRspQryWithdrawCredit)},
      {"OnRspQryWithdrawCreditApply", 16, SLOT(CQZVocSpi, OnRspQryWithdrawCreditApply)},
      {"OnRspLargeWithdrawApply", 17, SLOT(CQZVocSpi, OnRspLargeWithdrawApply)},
      {"OnRspQryLargeWithdrawApply", 18, SLOT(CQZVocSpi, OnRspQryLargeWithdrawApply)},
      {"OnRspQryQZOptionMargin", 19, SLOT(CQZVocSpi, OnRspQryQZOptionMargin)},
      {"OnRspQryQZTradingParams", 20, SLOT(CQZVocSpi, OnRspQryQZTradingParams)},
      {"OnRspQryQZTradingAccount", 21, SLOT(CQZVocSpi, OnRspQryQZTradingAccount)},
      {"OnRspQryWithdrawReservedAccount", 22, SLOT(CQZVocSpi, OnRspQryWithdrawReservedAccount)},
      {"OnRspWithdrawReservedApply", 23, SLOT(CQZVocSpi, OnRspWithdrawReservedApply)},
      {"OnRspWithdrawReservedCancel", 24, SLOT(CQZVocSpi, OnRspWithdrawReservedCancel)},
      {"OnRspQryWithdrawReservedApply", 25, SLOT(CQZVocSpi, OnRspQryWithdrawReservedApply)},
      {"(first slot after the class)", 26, SLOT(VocSpiProbe, FirstSlotAfterClass)},
  });
}

}  // namespace
