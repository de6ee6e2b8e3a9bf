// The answers of the conditional-order interface's queries (6078 conditional
// orders, 6074 profit-and-loss orders) and of the stock-option interface's
// fifteen queries, each on its interface's callback object. None writes a
// trace line.
//
// Where the answer carries more values than the published record has room
// for, the record's layout wins: 6163's third code (f9) has no byte after the
// two codes the record keeps, and is not delivered. Lists whose every record
// the back office's own texts mark as last (62581, 62591, 6270) pass the
// line's is-last flag, so that only the final record is last; the fetched
// 62591 answer also gets the empty-answer step (one null record) instead of
// a record parsed from the answer header.
#include <cstring>
#include <string>
#include <vector>

#include "session/fields/field_utils.h"
#include "session/queues/ext_query_numbers.h"
#include "workers/queries/query_answer.h"

using QuazmereAPI::CQZCosSpi;
using QuazmereAPI::CQZOptionSpi;

namespace {

using A = CQueryAnswer;

// --- conditional orders --------------------------------------------------------------

void OnConditionalOrders(CQueryAnswer& a) {
  // Deliver gets the callback's name, the callback itself, a trace argument and a lambda that
  // fills one record of the type in angle brackets. The numbers given to F, Int, Double, Code,
  // First and Blank are field positions in the answer, so a wrong number still compiles and
  // silently delivers another value. The handlers below repeat this shape and differ in record
  // type and field numbers.
  a.Deliver<CQZConditionalOrderField>(
      "OnRspQueryConditionalOrder", &CQZCosSpi::OnRspQueryConditionalOrder, kNoTrace<CQZConditionalOrderField>,
      [&](CQZConditionalOrderField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        // The investor is the logged-in user here, not a field of the answer, whereas
        // OnProfitAndLossOrders reads it from f5. Check which source a handler uses before copying
        // its lines into another.
        A::Put(r.InvestorID, a.LoginUser());
        r.ConditionalOrderNo = a.Int(3);
        A::Put(r.Text1, a.F(4), 12);
        A::Put(r.ExchangeID, a.Exchange(5));
        A::Put(r.InstrumentID, a.F(7), 80);
        // A blank f8 is answered with 'b' before the map is consulted, so an order without this
        // code still gets a definite value. A filled f8 goes through the order-status map as in
        // the other answers.
        r.Code1 = a.Blank(8) ? 'b' : a.Code(8, ECodeMap::kOrderStatusToApi);
        r.OpenCloseFlag = a.Code(9, ECodeMap::kOpenCloseToApi);
        r.HedgeFlag = a.Code(10, ECodeMap::kHedgeFlagToApi);
        r.Direction = a.Code(11, ECodeMap::kDirectionToApi);
        r.Amount1 = a.Double(12);
        r.Number1 = a.Int(13);
        A::Put(r.Text2, a.F(14), 8);
        A::Put(r.Text3, a.F(16), 15);
        A::Put(r.Text4, a.F(17), 8);
        A::Put(r.Text5, a.F(18), 10);
        // The query answer's status sits one field before the insert's.
        r.ConditionalOrderStatus = MapConditionalOrderStatus(a.First(21), a.First(10));
        A::Put(r.Text6, a.F(22), 255);
        r.Code2 = a.First(25);
        r.Number2 = a.Int(39);
        r.Code3 = a.First(40);
        A::Put(r.Text7, a.F(41), 160);
        A::Put(r.Text8, a.F(42), 8);
        A::Put(r.Text9, a.F(43), 8);
        // The trigger: kind '0' sends a placeholder as the first price (the
        // insert "999999"; answers give it as "99999" too), kind '1' a 0 as
        // the second.
        const std::string first = a.F(26);
        // Both tests compare text, not numbers, so only these exact spellings count. With f26
        // "999999" and f27 "3500" the kind is '0' and the price 3500; with f26 "3400" and f27 "0"
        // the kind is '1' and the price 3400. The placeholder is tested first, so it wins even
        // when f27 is "0". When neither test matches, as with "3400" and "3600", kind and price
        // keep what the record held on entry.
        if (first == "99999" || first == "999999") {
          r.TriggerKind = '0';
          r.TriggerPrice = a.Double(27);
        } else if (std::strcmp(a.F(27), "0") == 0) {
          r.TriggerKind = '1';
          r.TriggerPrice = a.Double(26);
        }
      });
}

// The assignments follow the record's members, not the answer's field order, so the field numbers
// jump back and forth. Look up a field by its number rather than by the position of its line.
void OnProfitAndLossOrders(CQueryAnswer& a) {
  a.Deliver<CQZProfitAndLossOrderField>(
      "OnRspQueryProfitAndLossOrder", &CQZCosSpi::OnRspQueryProfitAndLossOrder, kNoTrace<CQZProfitAndLossOrderField>,
      [&](CQZProfitAndLossOrderField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        // This answer names the investor itself, in f5; only the broker is taken from the login.
        A::Put(r.InvestorID, a.F(5), 15);
        r.ProfitAndLossOrderNo = a.Int(3);
        A::Put(r.Text1, a.F(4), 15);
        A::Put(r.InstrumentID, a.F(6), 80);
        A::Put(r.OrderRef, a.F(7), 12);
        r.Amount1 = a.Double(8);
        r.Amount2 = a.Double(9);
        r.Code1 = a.First(12);
        r.Amount3 = a.Double(13);
        r.Amount4 = a.Double(14);
        A::Put(r.Text2, a.F(15), 8);
        A::Put(r.Text3, a.F(16), 8);
        A::Put(r.Text4, a.F(17), 8);
        r.Code2 = a.First(18);
        r.Number1 = a.Int(19);
        A::Put(r.ExchangeID, a.Exchange(21));
        A::Put(r.Text5, a.F(23), 10);
        A::Put(r.Text6, a.F(24), 80);
        r.OpenCloseFlag = a.Code(26, ECodeMap::kOpenCloseToApi);
        r.HedgeFlag = a.Code(27, ECodeMap::kHedgeFlagToApi);
        // Direction is f25, ahead of the open-close flag in f26 and the hedge flag in f27, though
        // it is assigned after both. In the conditional orders the direction comes last of the
        // three (f9, f10, f11), so the numbers of one answer cannot be carried over to the other.
        r.Direction = a.Code(25, ECodeMap::kDirectionToApi);
        r.Amount5 = a.Double(29);
        r.Number2 = a.Int(28);
        r.Code3 = a.First(30);
        A::Put(r.Text7, a.F(22), 20);
        r.Code4 = a.First(32);
        r.Amount6 = a.Double(34);
        r.Amount7 = a.Double(35);
        r.Code5 = a.First(36);
      });
}

// --- exercise volume, assignments --------------------------------------------------------

void OnExecOrderVolume(CQueryAnswer& a) {
  // One answer: no empty-answer step.
  a.Deliver<CQZExecOrderVolumeField>(
      "OnRspQryExecOrderVolume", &CQZOptionSpi::OnRspQryExecOrderVolume, kNoTrace<CQZExecOrderVolumeField>,
      [&](CQZExecOrderVolumeField& r) {
        // The false after the lambda is what switches the empty-answer step off. Handlers that
        // leave this argument out get Deliver's default; OnCombActionVolume is the other one here
        // that passes it.
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.F(4), 15);
        A::Put(r.Text1, a.F(7), 80);
        A::Put(r.Text2, a.F(14), 80);
        r.HedgeFlag = a.Code(8, ECodeMap::kHedgeFlagToApi);
        r.Number1 = a.Int(9);
        r.Number2 = a.Int(10);
        r.Number3 = a.Int(11);
        r.Number4 = a.Int(12);
        r.Direction = a.Code(15, ECodeMap::kDirectionToApi);
      },
      false);
}

// This record has no exchange member filled by name: the mapped exchange of f4 goes into Text2.
// The plain texts around it come from scattered fields (f5, f6, f10, f15, f7), so the TextN
// numbering says nothing about the field order.
void OnStockOptionAssignments(CQueryAnswer& a) {
  a.Deliver<CQZStockOptionAssignmentField>(
      "OnRspQryStockOptionAssignment", &CQZOptionSpi::OnRspQryStockOptionAssignment,
      kNoTrace<CQZStockOptionAssignmentField>, [&](CQZStockOptionAssignmentField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.F(3), 15);
        A::Put(r.Text1, a.F(5), 80);
        r.Direction = a.Code(8, ECodeMap::kDirectionToApi);
        A::Put(r.Text2, a.Exchange(4));
        A::Put(r.Text3, a.F(6), 20);
        A::Put(r.Text4, a.F(10), 80);
        r.HedgeFlag = a.Code(9, ECodeMap::kHedgeFlagToApi);
        r.Number1 = a.Int(17);
        r.Number2 = a.Int(12);
        r.Number3 = a.Int(13);
        r.Amount1 = a.Int(14);  // a whole number: its fraction is dropped
        r.Code1 = a.First(16);
        A::Put(r.Text5, a.F(15), 8);
        A::Put(r.Text6, a.F(7), 80);
      });
}

// Close to OnStockOptionAssignments in purpose, but with a different field layout and record: the
// investor is f5 instead of f3 and the hedge flag f14 instead of f9. A change to one does not
// carry over to the other by number.
void OnHistoryAssignments(CQueryAnswer& a) {
  a.Deliver<CQZStockOptionHistoryAssignmentField>(
      "OnRspQryStockOptionHistoryAssignment", &CQZOptionSpi::OnRspQryStockOptionHistoryAssignment,
      kNoTrace<CQZStockOptionHistoryAssignmentField>, [&](CQZStockOptionHistoryAssignmentField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.F(5), 15);
        // The text of f3 is passed on as it arrives, without the a.Exchange() step that the
        // current assignments use for their exchange.
        A::Put(r.ExchangeID, a.F(3), 8);
        A::Put(r.Text1, a.F(7), 80);
        A::Put(r.Text2, a.F(8), 80);
        A::Put(r.Text3, a.F(10), 10);
        A::Put(r.Text4, a.F(12), 80);
        r.HedgeFlag = a.Code(14, ECodeMap::kHedgeFlagToApi);
        // Code1 is translated through the option-type map, while Code2 below is the first
        // character of f13 with no translation. A consumer therefore sees an API code in the first
        // and the back office's own code in the second.
        r.Code1 = a.Code(15, ECodeMap::kOptionTypeToApi);
        r.Code2 = a.First(13);
        r.Amount1 = a.Double(18);
        r.Number1 = a.Int(16);
        r.Number2 = a.Int(17);
        r.Amount2 = a.Double(19);
        A::Put(r.Text5, a.F(20), 8);
      });
}

// The volumes and amounts run in step with the answer, f11 and f12 into Number1 and Number2, f13
// and f14 into Amount1 and Amount2. The exchange is mapped into Text1, as this record is filled
// without an exchange member.
void OnDeliveryDetails(CQueryAnswer& a) {
  a.Deliver<CQZStockOptionDelivDetailField>(
      "OnRspQryStockOptionDelivDetail", &CQZOptionSpi::OnRspQryStockOptionDelivDetail,
      kNoTrace<CQZStockOptionDelivDetailField>, [&](CQZStockOptionDelivDetailField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.F(4), 15);
        A::Put(r.Text1, a.Exchange(6));
        A::Put(r.Text2, a.F(9), 80);
        r.Number1 = a.Int(11);
        r.Number2 = a.Int(12);
        r.Amount1 = a.Double(13);
        r.Amount2 = a.Double(14);
        A::Put(r.Text3, a.F(15), 8);
        A::Put(r.Text4, a.F(16), 64);
      });
}

// --- limits and trade levels ------------------------------------------------------------

void OnPurchaseLimitT(CQueryAnswer& a) {
  // OnPurchaseLimitS delivers the same record type, but this answer carries one amount only, so
  // Amount2 to Amount4 are left as Deliver handed them over. The two are told apart by the
  // callback they reach.
  a.Deliver<CQZPurchaseLimitAmtField>(
      "OnRspQryPurchaseLimitAmtT", &CQZOptionSpi::OnRspQryPurchaseLimitAmtT, kNoTrace<CQZPurchaseLimitAmtField>,
      [&](CQZPurchaseLimitAmtField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.F(4), 15);
        A::Put(r.Text1, a.Exchange(3));
        r.Amount1 = a.Double(6);
      });
}

// Compared with OnPurchaseLimitT, investor and exchange change places: here f3 is the investor and
// f4 the exchange, there f4 and f3. Merging the two handlers would need those field numbers as
// parameters, and the three extra amounts of f7 to f9 as an option.
void OnPurchaseLimitS(CQueryAnswer& a) {
  a.Deliver<CQZPurchaseLimitAmtField>(
      "OnRspQryPurchaseLimitAmtS", &CQZOptionSpi::OnRspQryPurchaseLimitAmtS, kNoTrace<CQZPurchaseLimitAmtField>,
      [&](CQZPurchaseLimitAmtField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.F(3), 15);
        A::Put(r.Text1, a.Exchange(4));
        r.Amount1 = a.Double(6);
        r.Amount2 = a.Double(7);
        r.Amount3 = a.Double(8);
        r.Amount4 = a.Double(9);
      });
}

// Has the layout of OnPurchaseLimitT for the first fields, exchange in f3 and investor in f4. The
// level in Code1 is the first character of f7, not translated by a map.
void OnTradeLevels(CQueryAnswer& a) {
  a.Deliver<CQZInvestorTradeLevelField>(
      "OnRspQryInvestorTradeLevel", &CQZOptionSpi::OnRspQryInvestorTradeLevel, kNoTrace<CQZInvestorTradeLevelField>,
      [&](CQZInvestorTradeLevelField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.F(4), 15);
        A::Put(r.Text1, a.Exchange(3));
        A::Put(r.Text2, a.F(6), 80);
        r.Code1 = a.First(7);
      });
}

// Shares its record type with OnPositionLimitS but not its layout. Here Number1 is f6 and stands
// before the two codes f7 and f8, and Number2 is not filled.
void OnPositionLimitT(CQueryAnswer& a) {
  a.Deliver<CQZPositionLimitVolField>(
      "OnRspQryPositionLimitVolT", &CQZOptionSpi::OnRspQryPositionLimitVolT, kNoTrace<CQZPositionLimitVolField>,
      [&](CQZPositionLimitVolField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.F(3), 15);
        A::Put(r.Text1, a.Exchange(4));
        A::Put(r.Text2, a.F(5), 80);
        r.Code1 = a.First(7);
        // This code goes through the strategy-option-type map, whereas OnPositionLimitS puts the
        // untranslated first character of its f8 into the same member. The meaning of Code2 thus
        // depends on which callback delivered the record.
        r.Code2 = a.Code(8, ECodeMap::kStrategyOptionTypeToApi);
        // f9, a third code, has no place in the record.
        r.Number1 = a.Int(6);
      });
}

// The exchange is f3 and the investor f5, against f4 and f3 in OnPositionLimitT. Both volumes, f9
// and f10, are present in this answer.
void OnPositionLimitS(CQueryAnswer& a) {
  a.Deliver<CQZPositionLimitVolField>(
      "OnRspQryPositionLimitVolS", &CQZOptionSpi::OnRspQryPositionLimitVolS, kNoTrace<CQZPositionLimitVolField>,
      [&](CQZPositionLimitVolField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.F(5), 15);
        A::Put(r.Text1, a.Exchange(3));
        A::Put(r.Text2, a.F(7), 80);
        r.Code1 = a.First(6);
        r.Code2 = a.First(8);
        r.Number1 = a.Int(9);
        r.Number2 = a.Int(10);
      });
}

// --- historical orders and trades --------------------------------------------------------

const char kHistoryExchange[] = "SSE";

// Most of the record is a plain copy, but the order reference and its two session numbers have two
// possible sources, and the exchange is a constant. Keep the reference block and the constant
// consistent, because the fallback hashes that same constant.
void OnHistoryOrders(CQueryAnswer& a) {
  a.Deliver<CQZHistoryOrderField>(
      "OnRspQryHistoryOrder", &CQZOptionSpi::OnRspQryHistoryOrder, kNoTrace<CQZHistoryOrderField>,
      [&](CQZHistoryOrderField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.F(3), 15);
        A::Put(r.Text1, a.F(4), 50);
        A::Put(r.Text2, a.F(5), 80);
        A::Put(r.Text3, a.F(6), 12);
        A::Put(r.Text4, a.F(9), 8);
        A::Put(r.Text5, a.F(10), 20);
        r.Amount1 = a.Double(11);
        r.Amount2 = a.Double(12);
        r.Number1 = a.Int(13);
        r.Amount3 = a.Double(14);
        A::Put(r.Text6, a.TextMap(15, ETextMap::kCurrencyToApi), 3);
        r.Number2 = a.Int(16);
        r.Direction = a.Code(17, ECodeMap::kDirectionToApi);
        A::Put(r.Text7, kHistoryExchange);  // whatever the answer says
        A::Put(r.Text8, a.F(19), 10);
        r.Number3 = a.Int(20);
        // "front#session#reference", else the exchange's hash and f6.
        std::string reference;
        // On success the call fills both numbers and the reference through the pointers. The else
        // branch sets all three itself, so nothing a failed call may have left in them reaches the
        // record.
        if (a.ReferenceTriple(21, &r.Number4, &r.Number5, &reference)) {
          A::Put(r.Text9, reference, 12);
        } else {
          // The hash of a constant is the same for every answer, so all orders without a usable
          // f21 share this number, with 0 beside it. They can then be told apart only by Text9,
          // which is f6, the same text already delivered in Text3.
          r.Number4 = BKDRHash(kHistoryExchange);
          r.Number5 = 0;
          A::Put(r.Text9, a.F(6), 12);
        }
        r.Amount4 = a.Double(22);
        // A character without terminator, which the record keeps.
        r.Reserved[0] = '0';
        A::Put(r.Text10, a.F(24), 8);
        A::Put(r.Text11, a.F(25), 8);
        r.Number6 = a.Int(26);
        r.OrderStatus = a.Code(27, ECodeMap::kOrderStatusToApi);
        A::Put(r.Text12, a.F(28), 80);
        A::Put(r.Text13, a.F(29), 20);
        r.ProductClass = a.Code(30, ECodeMap::kProductClassToApi);
        A::Put(r.Text14, a.F(31), 2);
        A::Put(r.Text15, a.F(32), 64);
      });
}

// Uses the same fixed exchange as OnHistoryOrders, so f6 here is the currency and no field is read
// for the exchange. The investor is f3 in both answers; past f5 the layouts part.
void OnHistoryTrades(CQueryAnswer& a) {
  a.Deliver<CQZHistoryTradeField>(
      "OnRspQryHistoryTrade", &CQZOptionSpi::OnRspQryHistoryTrade, kNoTrace<CQZHistoryTradeField>,
      [&](CQZHistoryTradeField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.F(3), 15);
        A::Put(r.Text1, a.F(4), 50);
        A::Put(r.Text2, a.F(5), 12);
        A::Put(r.Text3, a.TextMap(6, ETextMap::kCurrencyToApi), 3);
        A::Put(r.Text4, kHistoryExchange);
        A::Put(r.Text5, a.F(9), 80);
        A::Put(r.Text6, a.F(10), 20);
        r.Number1 = a.Int(11);
        r.Amount1 = a.Double(12);
        A::Put(r.Text7, a.F(13), 8);
        A::Put(r.Text8, a.F(14), 8);
        A::Put(r.Text9, a.F(16), 20);
        r.Amount2 = a.Double(17);
        A::Put(r.Text10, a.F(18), 160);
        A::Put(r.Text11, a.F(19), 8);
        r.Amount3 = a.Double(20);
        A::Put(r.Text12, a.F(21), 80);
        r.StrategyOptionType = a.Code(22, ECodeMap::kStrategyOptionTypeToApi);
        r.HedgeFlag = a.Code(23, ECodeMap::kHedgeFlagToApi);
        r.Number2 = a.Int(24);
        r.Number3 = a.Int(25);
        r.Amount4 = a.Double(26);
        r.Amount5 = a.Double(27);
        A::Put(r.Text13, a.F(28), 20);
        // f15 is assigned last because it belongs to the record's last text; in the answer it lies
        // between the texts of f14 and f16.
        A::Put(r.Text14, a.F(15), 2);
      });
}

// --- the two unnamed queries --------------------------------------------------------------

void OnFn6256(CQueryAnswer& a) {
  // The record gets the broker from the login and no investor at all, so a receiver cannot tell
  // the account from it. Of the answer only f4, f5 and f8 are used.
  a.Deliver<CQZOptionFn6256Field>("OnRspQryOptionFn6256", &CQZOptionSpi::OnRspQryOptionFn6256,
                                  kNoTrace<CQZOptionFn6256Field>, [&](CQZOptionFn6256Field& r) {
                                    A::Put(r.BrokerID, a.LoginBroker());
                                    A::Put(r.Text1, a.F(4), 80);
                                    r.Amount1 = a.Double(5);
                                    r.Amount2 = a.Double(8);
                                  });
}

// Shared body of 6258 and 6259, whose answers differ in one place, the position of the exchange.
// It cannot stand in the table itself because entries there take only the answer, hence the two
// wrappers below.
void Fn6258(CQueryAnswer& a, int exchangeField) {
  a.Deliver<CQZOptionFn6258Field>("OnRspQryOptionFn6258", &CQZOptionSpi::OnRspQryOptionFn6258,
                                  kNoTrace<CQZOptionFn6258Field>, [&](CQZOptionFn6258Field& r) {
                                    A::Put(r.BrokerID, a.LoginBroker());
                                    A::Put(r.Text1, a.Exchange(exchangeField));
                                    A::Put(r.Text2, a.F(5), 80);
                                    r.Number1 = a.Int(6);
                                    r.Number2 = a.Int(7);
                                    r.Amount1 = a.Double(8);
                                  });
}
// 6258 carries the exchange in f3.
void OnFn6258(CQueryAnswer& a) { Fn6258(a, 3); }
// 6259 carries it in f4 and arrives at the same callback as 6258, so the receiver cannot tell the
// two by the callback.
void OnFn6259(CQueryAnswer& a) { Fn6258(a, 4); }

// --- combinations -------------------------------------------------------------------------

void OnCombinePositions(CQueryAnswer& a) {
  // Broker and investor both come from the login. The four texts f9 to f12 go into Text5 to Text8
  // in order, so a shift in one of them would shift the rest.
  a.Deliver<CQZInvestorCombinePositionField>(
      "OnRspQryInvestorCombinePosition", &CQZOptionSpi::OnRspQryInvestorCombinePosition,
      kNoTrace<CQZInvestorCombinePositionField>, [&](CQZInvestorCombinePositionField& r) {
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.LoginUser());
        A::Put(r.Text1, a.Exchange(5));
        A::Put(r.Text2, a.F(6), 10);
        A::Put(r.Text3, a.F(7), 20);
        A::Put(r.Text4, a.F(8), 8);
        A::Put(r.Text5, a.F(9), 80);
        A::Put(r.Text6, a.F(10), 80);
        A::Put(r.Text7, a.F(11), 80);
        A::Put(r.Text8, a.F(12), 80);
        r.Amount1 = a.Double(13);
        r.Number1 = a.Int(14);
        r.HedgeFlag = a.Code(15, ECodeMap::kHedgeFlagToApi);
        r.Number2 = a.Int(16);
        // f17 to f21 are delivered as the first character each, with no map, unlike the hedge flag
        // of f15 above.
        r.Code1 = a.First(17);
        r.Code2 = a.First(18);
        r.Code3 = a.First(19);
        r.Code4 = a.First(20);
        r.Code5 = a.First(21);
      });
}

void OnCombActionVolume(CQueryAnswer& a) {
  // One answer: no empty-answer step.
  a.Deliver<CQZCombActionVolumeField>(
      "OnRspQryCombActionVolume", &CQZOptionSpi::OnRspQryCombActionVolume, kNoTrace<CQZCombActionVolumeField>,
      [&](CQZCombActionVolumeField& r) {
        // Both identities come from the login, so the answer contributes nothing but the two
        // volumes in f4 and f5.
        A::Put(r.BrokerID, a.LoginBroker());
        A::Put(r.InvestorID, a.LoginUser());
        r.Number1 = a.Int(4);
        r.Number2 = a.Int(5);
      },
      false);
}

}  // namespace

// Pairs each function number with its handler. The handlers live in the unnamed namespace, so this
// table is the only way to them from other sources: a new handler is not reached until it has an
// entry here, and its signature must be a single CQueryAnswer reference.
std::vector<SQueryAnswerEntry> OptionAnswers() {
  return {
      {kFnQryConditionalOrder, &OnConditionalOrders},
      {kFnQryProfitAndLossOrder, &OnProfitAndLossOrders},
      {kFnQryExecOrderVolume, &OnExecOrderVolume},
      {kFnQryStockOptionAssignment, &OnStockOptionAssignments},
      {kFnQryStockOptionHistoryAssignment, &OnHistoryAssignments},
      {kFnQryStockOptionDelivDetail, &OnDeliveryDetails},
      {kFnQryPurchaseLimitAmtT, &OnPurchaseLimitT},
      {kFnQryPurchaseLimitAmtS, &OnPurchaseLimitS},
      {kFnQryInvestorTradeLevel, &OnTradeLevels},
      {kFnQryPositionLimitVolT, &OnPositionLimitT},
      {kFnQryPositionLimitVolS, &OnPositionLimitS},
      {kFnQryHistoryOrder, &OnHistoryOrders},
      {kFnQryHistoryTrade, &OnHistoryTrades},
      {kFnQryOptionFn6256, &OnFn6256},
      {kFnQryOptionFn6258, &OnFn6258},
      {kFnQryOptionFn6259, &OnFn6259},
      {kFnQryInvestorCombinePosition, &OnCombinePositions},
      {kFnQryCombActionVolume, &OnCombActionVolume},
  };
}
