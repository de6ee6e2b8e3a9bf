// The numbers that travel in SQZFMsgField::FunctionNo: back-office function
// numbers, the library's internal variants of them, and push numbers. Code
// says kFnOrderInsert, never 6021.
//
// Function numbers. A request is sent to a numbered back-office function
// (field 3 of its text, "R||id|6021|..."); the record that carries it keeps
// that number, or, where one back-office function serves several operations,
// the number times ten plus a variant digit (60231 and 60232: the two
// password changes of 6023). A request text keeps its number in its format
// ("R||%d|6021|..."): the request golden table pins each text together with
// its record's number.
//
// Push numbers. The back office pushes 15002 to 15017; the communication
// library raises each by kPushWireOffset before the library sees it, so that
// pushes never share a number with a function. Inside, they are 16002 to
// 16017 (16010 and 16011 carry nothing); 16007 is made by the library itself
// when a trade channel is lost.
#pragma once

// --- login and session -------------------------------------------------------
constexpr int kFnSubscribe = 5457;              // sequenced-push subscription
constexpr int kFnLogin = 6011;
constexpr int kFnExtLogin = 60111;              // a login through the secure-login component
// Both logins (the trader's and the second login of the further-requests
// interface) give the session its login answer.
constexpr bool IsLoginFunction(int functionNo) { return functionNo == kFnLogin || functionNo == kFnExtLogin; }
constexpr int kFnLogout = 6061;
constexpr int kFnPasswordUpdate = 6023;         // on the wire, for both variants:
constexpr int kFnUserPasswordUpdate = 60231;    //   the login password
constexpr int kFnAccountPasswordUpdate = 60232; //   the trading-account password
constexpr int kFnSettlementConfirm = 6071;
constexpr int kFnAccountExtra = 6052;
constexpr int kFnInvestorByAlias = 6029;

// --- login synchronisation -----------------------------------------------------
constexpr int kFnSystemInfo = 6250;             // the one-answer synchronisation
constexpr int kFnSystemParams = 9901;
constexpr int kFnExchanges = 6038;
constexpr int kFnTradingDay = 6030;
constexpr int kFnExchangeTimes = 6037;
constexpr int kFnInstrumentChanges = 6218;      // also each instrument row of the cache
constexpr int kFnInstruments = 6118;
constexpr int kFnProducts = 6168;
constexpr int kFnCombInstruments = 6105;
constexpr int kFnOptionInstruments = 6018;
constexpr int kFnTradingCodes = 6040;
constexpr int kFnAccountRegisters = 6042;

// --- orders and inserts --------------------------------------------------------
constexpr int kFnOrderInsert = 6021;
constexpr int kFnOrderAction = 6022;
constexpr int kFnCombOrderInsert = 6101;
constexpr int kFnCombOrderAction = 6102;
constexpr int kFnMaxOrderVolume = 6044;         // without "&", open
constexpr int kFnMaxOrderVolumeClose = 6068;    // without "&", any other open/close flag
constexpr int kFnCombMaxOrderVolume = 6108;     // a combination instrument
constexpr int kFnExecOrderInsert = 62511;       // 6251, exercise variant
constexpr int kFnLockInsert = 62513;            // 6251, lock variant
constexpr int kFnExecOrderAction = 6252;
constexpr int kFnForQuoteInsert = 6254;
constexpr int kFnQuoteInsert = 6164;
constexpr int kFnQuoteAction = 6165;
constexpr int kFnCombActionInsert = 6330;
constexpr int kFnOptionCombActionInsert = 6269;
constexpr int kFnThreeLegOrderInsert = 6170;
constexpr int kFnBulkCancel = 6131;             // orders
constexpr int kFnCombBulkCancel = 6132;         // combination orders

// --- conditional and profit-and-loss orders, option extras (extension answers) --
constexpr int kFnCondOrderInsert = 6077;
constexpr int kFnCondOrderModify = 6079;
constexpr int kFnCondOrderStateAlter = 6081;
constexpr int kFnCondOrderRemove = 6080;
constexpr int kFnCondOrderSelect = 6083;
constexpr int kFnProfitLossInsert = 6073;
constexpr int kFnProfitLossModify = 6075;
constexpr int kFnProfitLossRemove = 6076;
constexpr int kFnAutoExecOrderAction = 6268;
constexpr int kFnPositionLimitUpdate = 6280;
constexpr int kFnPurchaseLimitUpdate = 6282;

// --- bank transfers --------------------------------------------------------------
constexpr int kFnBankToFuture = 60411;
constexpr int kFnFutureToBank = 60412;
constexpr int kFnQueryBankAccount = 60415;

// --- queries (queue 3; answered on queue 4) ---------------------------------------
constexpr int kFnQryOrder = 6145;
constexpr int kFnQryTrade = 6013;
constexpr int kFnQryTradeHistory = 6053;        // trades, in another answer layout
constexpr int kFnQryPosition = 6014;
constexpr int kFnQryPositionRefusable = 6171;   // a position query the back office may refuse: then 6014
constexpr int kFnQryTradingAccount = 6114;
constexpr int kFnQryTradingAccountExt = 61145;  // the further-requests interface's account query
constexpr int kFnQryInvestor = 6045;
constexpr int kFnQryTradingCode = kFnTradingCodes;
constexpr int kFnQryMarginRate = 6130;
constexpr int kFnQryCommissionRate = 6129;
constexpr int kFnQryOptionCommRate = 61291;     // 6129, option variant
constexpr int kFnQryExchange = kFnExchanges;
constexpr int kFnQryProduct = kFnProducts;
constexpr int kFnQryInstrument = kFnOptionInstruments;  // answered from the session's instruments
constexpr int kFnQryMarketData = 6150;          // every instrument
constexpr int kFnQryInstrumentMarketData = 6017;  // one instrument, in one answer
constexpr int kFnQryMarketDataExt = 61505;      // the further-requests interface's market data
constexpr int kFnQrySettlementInfo = 6072;
constexpr int kFnQryPositionDetail = 6151;
constexpr int kFnQryNotice = 6091;
constexpr int kFnQrySettlementConfirm = 1002;   // answered from the login answer
constexpr int kFnQryCombPositionDetail = 6152;
constexpr int kFnQryMarginMonitorKey = 6056;
constexpr int kFnQryWarrantOffset = 6097;
constexpr int kFnQryExchangeMarginRate = 6128;
constexpr int kFnQryProductExchangeRate = 6169;
constexpr int kFnQryOptionTradeCost = 6284;
constexpr int kFnQryExecOrder = 62572;          // 6257, exercise orders
constexpr int kFnQryLock = 62573;               // 6257, locks
constexpr int kFnQryForQuote = 6283;
constexpr int kFnQryQuote = 6166;
constexpr int kFnQryLockPosition = 62534;       // 6253, first step of the lock positions
constexpr int kFnQryLockPositionVolume = 6265;  // its second step, one per first-step line
constexpr int kFnQry6256 = 6256;
constexpr int kFnQryCombAction = 6329;
constexpr int kFnQryTransferSerial = 6043;
constexpr int kFnQryAccountregister = 60421;    // 6042, the account registers
constexpr int kFnQryContractBank = kFnAccountRegisters;  // 6042, the contract banks
constexpr int kFnQryTradingNotice = 6090;
constexpr int kFnQryBrokerParams = 6026;
constexpr int kFnQryBrokerAlgos = 1001;         // answered from the exchange code
constexpr int kFnQryOpenCombPositions = 60362;  // answered from the login's open combinations
constexpr int kFnQryInstrumentExt = 61185;      // the further-requests interface's instruments, answered here
constexpr int kFnBankBalancePoll = 60435;       // the polled transfer serial of a balance query
constexpr int kFnOrderFollowUp = 61452;         // a trade's unknown order, queried before the trade

// --- catch-up queries of a login without sequenced push (queue 1) ---------------------
constexpr int kFnCatchUpExchangeStatus = 60261; // 6026
constexpr int kFnCatchUpOrders = 61451;         // 6145
constexpr int kFnCatchUpExecOrders = 62571;     // 6257
constexpr int kFnCatchUpCombPositions = 60361;  // 6036
constexpr int kFnCatchUpTrades = 60131;         // 6013
constexpr int kFnCatchUpCombActions = 63291;    // 6329

// --- pushes -------------------------------------------------------------------------
constexpr int kPushWireOffset = 1000;          // wire number + 1000 = push number
constexpr int kPushOrder = 16002;              // an order: insert accepted, or its state
constexpr int kPushConditionalOrder = 16003;   // conditional and profit-and-loss order notices
constexpr int kPushOrderAction = 16004;        // an order action
constexpr int kPushTrade = 16005;
constexpr int kPushNotice = 16006;             // status, bank, trading and log-out notices
constexpr int kPushChannelLost = 16007;        // made by the library: the trade channel dropped
constexpr int kPushCombOrder = 16008;          // a combination order: insert
constexpr int kPushCombOrderAction = 16009;    // a combination order: action
constexpr int kPushExecOrder = 16012;          // an exercise order or lock: insert
constexpr int kPushExecOrderAction = 16013;    // an exercise order or lock: action
constexpr int kPushQuote = 16014;
constexpr int kPushQuoteAction = 16015;
constexpr int kPushCombAction = 16016;
constexpr int kPushOptionCombAction = 16017;
constexpr int kPushFirst = kPushOrder;
constexpr int kPushLast = kPushOptionCombAction;
