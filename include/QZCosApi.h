// Conditional-order extension of a trader instance: conditional orders kept
// and triggered by the back office, and profit-and-loss (stop) orders on a
// filled order. Obtained with CVarneObluTraderApi::LoadExtApi kind 0.
//
// This build provides the inserts, changes and removals; the two queries
// (ReqQueryConditionalOrder, ReqQueryProfitAndLossOrder) return -1 and send
// nothing, so OnRspQueryConditionalOrder and OnRspQueryProfitAndLossOrder
// are not called yet.
//
// Binary interface: both classes are called through their virtual tables;
// the order of the virtual operations is fixed and neither class has a
// virtual destructor. Never reorder, insert or remove a virtual operation.
#ifndef QZ_COS_API_H
#define QZ_COS_API_H

#include "QZApiExport.h"
#include "QZTradeApiStruct.h"

namespace QuazmereAPI {

/// Callback interface of the conditional-order extension; registered by
/// LoadExtApi kind 0, never deleted by the library.
///
/// Threads: answers to the inserts, changes and removals arrive on the
/// library's trade-reply thread, the two query answers on its query-reply
/// thread, the three notifications on its push thread. Records and pRspInfo
/// are valid only until the callback returns; the record pointer is null for
/// an error or an empty answer. pRspInfo->ErrorID is 0 on success.
class QZ_API_EXPORT CQZCosSpi {
 public:
  /// Answer to ReqInitInsertConditionalOrder.
  virtual void OnRspInitInsertConditionalOrder(
      const CQZConditionalOrderField* /*pConditionalOrder*/, CVarneObluRspInfoField* /*pRspInfo*/,
      int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Answer to ReqQueryConditionalOrder, one call per order. Query-reply
  /// thread.
  virtual void OnRspQueryConditionalOrder(const CQZConditionalOrderField* /*pConditionalOrder*/,
                                          CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                          bool /*bIsLast*/) {}
  /// Answer to ReqModifyConditionalOrder.
  virtual void OnRspModifyConditionalOrder(const CQZConditionalOrderField* /*pConditionalOrder*/,
                                           CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                           bool /*bIsLast*/) {}
  /// Answer to ReqStateAlterConditionalOrder. (The answer positions of the
  /// state change and the removal are swapped against their requests.)
  virtual void OnRspStateAlterConditionalOrder(
      const CQZConditionalOrderField* /*pConditionalOrder*/, CVarneObluRspInfoField* /*pRspInfo*/,
      int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Answer to ReqRemoveConditionalOrder; the record carries only the
  /// broker, investor and order number.
  virtual void OnRspRemoveConditionalOrder(
      const CQZConditionalOrderActionField* /*pConditionalOrderAction*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Answer to ReqSelectConditionalOrder; the record carries only the
  /// broker, investor and order number.
  virtual void OnRspSelectConditionalOrder(
      const CQZConditionalOrderActionField* /*pConditionalOrderAction*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Answer to ReqInsertProfitAndLossOrder.
  virtual void OnRspInsertProfitAndLossOrder(
      const CQZProfitAndLossOrderField* /*pProfitAndLossOrder*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Answer to ReqModifyProfitAndLossOrder.
  virtual void OnRspModifyProfitAndLossOrder(
      const CQZProfitAndLossOrderField* /*pProfitAndLossOrder*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Answer to ReqRemoveProfitAndLossOrder; the record carries only the
  /// broker, investor and order number.
  virtual void OnRspRemoveProfitAndLossOrder(
      const CQZProfitAndLossOrderActionField* /*pProfitAndLossOrderAction*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Answer to ReqQueryProfitAndLossOrder, one call per order. Query-reply
  /// thread.
  virtual void OnRspQueryProfitAndLossOrder(
      const CQZProfitAndLossOrderField* /*pProfitAndLossOrder*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Notice text about conditional orders. Push thread.
  virtual void OnRtnCOSNotice(const CQZCOSNoticeField* /*pCOSNotice*/) {}
  /// State change of a conditional order. Push thread.
  virtual void OnRtnCOSStatus(const CQZCOSStatusField* /*pCOSStatus*/) {}
  /// State change of a profit-and-loss order. Push thread.
  virtual void OnRtnPLStatus(const CQZPLStatusField* /*pPLStatus*/) {}

 protected:
  // Not virtual, and not public: the library never deletes a callback
  // object, and the program deletes its own derived type.
  ~CQZCosSpi() = default;
};

/// Conditional-order requests of one trader instance. Made by LoadExtApi
/// kind 0; valid until the instance's Release; never deleted by the program.
///
/// Every request only checks locally and queues; the answer arrives on the
/// CQZCosSpi operation of the same name (OnRsp... for Req...). Results:
/// 0 queued; 1 queue full for 3 s; -6 null record; -7 session not logged in
/// and synchronised; -4 no conditional-order permission; -8 price below
/// 0.00001, not finite or the largest double (OrderPrice, StopLossPrice),
/// another price that is not finite, or a request too long to send. Every
/// negative result is also answered on the callback, with its own text.
/// 15 (nothing sent, nothing answered): a text holding '|', a code that is
/// NUL, or a TriggerKind other than '0' or '1'. Requests write no call trace
/// line.
class QZ_API_EXPORT CQZCosApi {
 public:
  CQZCosApi();
  CQZCosApi(const CQZCosApi& other);
  /// Copies nothing: an interface object has no state of its own.
  CQZCosApi& operator=(const CQZCosApi& other);

  /// TriggerKind '0' or '1' selects the trigger form; checks permission
  /// before the price.
  virtual int ReqInitInsertConditionalOrder(CQZInputConditionalOrderField* pInputConditionalOrder,
                                            int nRequestID) = 0;
  /// Answered on the query-reply thread.
  virtual int ReqQueryConditionalOrder(CQZConditionalOrderActionField* pConditionalOrderAction,
                                       int nRequestID) = 0;
  /// Checks the price before the permission.
  virtual int ReqModifyConditionalOrder(CQZInputConditionalOrderField* pInputConditionalOrder,
                                        int nRequestID) = 0;
  virtual int ReqRemoveConditionalOrder(CQZConditionalOrderActionField* pConditionalOrderAction,
                                        int nRequestID) = 0;
  /// ActionCode is passed to the back office as it stands.
  virtual int ReqStateAlterConditionalOrder(CQZConditionalOrderActionField* pConditionalOrderAction,
                                            int nRequestID) = 0;
  virtual int ReqSelectConditionalOrder(CQZConditionalOrderActionField* pConditionalOrderAction,
                                        int nRequestID) = 0;
  virtual int ReqInsertProfitAndLossOrder(CQZInputProfitAndLossOrderField* pInputProfitAndLossOrder,
                                          int nRequestID) = 0;
  virtual int ReqModifyProfitAndLossOrder(
      CQZModifyProfitAndLossOrderField* pModifyProfitAndLossOrder, int nRequestID) = 0;
  virtual int ReqRemoveProfitAndLossOrder(
      CQZProfitAndLossOrderActionField* pProfitAndLossOrderAction, int nRequestID) = 0;
  /// Answered on the query-reply thread.
  virtual int ReqQueryProfitAndLossOrder(
      CQZProfitAndLossOrderActionField* pProfitAndLossOrderAction, int nRequestID) = 0;

 protected:
  // Not virtual, and not public: the object belongs to its trader instance.
  ~CQZCosApi();
};

}  // namespace QuazmereAPI

#endif  // QZ_COS_API_H
