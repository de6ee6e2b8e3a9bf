// The internal function numbers of the extension interfaces' queries
// (conditional orders, stock options, further requests): queue 3, answered
// on queue 4 to the callback object of their interface. A number of five
// digits is a variant of the back-office function of its first four; the
// request text always names the plain function.
#pragma once

// --- conditional orders (CQZCosSpi) ------------------------------------------------
constexpr int kFnQryConditionalOrder = 6078;
constexpr int kFnQryProfitAndLossOrder = 6074;

// --- stock options (CQZOptionSpi) --------------------------------------------------
constexpr int kFnQryOptionFn6256 = 62561;        // 6256
constexpr int kFnQryOptionFn6258 = 62581;        // 6258, without a selecting text
constexpr int kFnQryOptionFn6259 = 62591;        // 6259, with one
constexpr int kFnQryExecOrderVolume = 6253;      // one answer
constexpr int kFnQryStockOptionAssignment = 6262;
constexpr int kFnQryInvestorTradeLevel = 6162;
constexpr int kFnQryPurchaseLimitAmtT = 6161;
constexpr int kFnQryPositionLimitVolT = 6163;
constexpr int kFnQryPurchaseLimitAmtS = 6281;
constexpr int kFnQryPositionLimitVolS = 6279;
constexpr int kFnQryHistoryOrder = 6263;
constexpr int kFnQryHistoryTrade = 6264;
constexpr int kFnQryStockOptionHistoryAssignment = 6266;
constexpr int kFnQryStockOptionDelivDetail = 6267;
constexpr int kFnQryInvestorCombinePosition = 6270;
constexpr int kFnQryCombActionVolume = 6271;     // one answer

// --- further requests (CQZVocSpi) ---------------------------------------------------
constexpr int kFnQryInvestorOpenPosition = 6035;
constexpr int kFnQryInvestorOpenCombPosition = 6036;  // with sequenced push; else kFnQryOpenCombPositions
constexpr int kFnQryCloseStrategy = 6034;
constexpr int kFnQryCombStrategy = 6104;
constexpr int kFnQryOptionCombStrategy = 6167;
constexpr int kFnQryTransferInfo = 6093;         // one answer
constexpr int kFnQryQZTradingNotice = 60901;     // 6090
constexpr int kFnQryUserProductUrl = 3001;
constexpr int kFnQryMaxCombActionVolume = 6331;  // one answer
constexpr int kFnQryQZInstrCommRate = 61293;     // 6129
constexpr int kFnQryQZETFOptionInstrCommRate = 61292;  // 6129
constexpr int kFnQryQZInstrumentMarginRate = 61301;    // 6130
constexpr int kFnWithdrawCreditApply = 6274;     // one answer
constexpr int kFnQryWithdrawCredit = 6275;
constexpr int kFnQryWithdrawCreditApply = 6276;
constexpr int kFnLargeWithdrawApply = 6277;      // one answer
constexpr int kFnQryLargeWithdrawApply = 6278;
constexpr int kFnQryQZOptionMargin = 60181;      // 6018
constexpr int kFnQryQZTradingParams = 60262;     // 6026
constexpr int kFnQryQZTradingAccount = 61142;    // 6114
constexpr int kFnQryWithdrawReservedAccount = 6320;
constexpr int kFnWithdrawReservedApply = 6317;   // one answer
constexpr int kFnWithdrawReservedCancel = 6318;  // one answer
constexpr int kFnQryWithdrawReservedApply = 6319;
