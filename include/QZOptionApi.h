// Stock-option extension of a trader instance: option reference queries,
// exercise volumes and assignments, purchase and position limits, history,
// automatic exercise, option combinations and three-leg orders. Obtained with
// CVarneObluTraderApi::LoadExtApi kind 1.
//
// This build provides the two limit updates, the automatic exercise action,
// the combination insert and the three-leg insert; the queries return -1
// and send nothing, so their answers are not called yet.
//
// Binary interface: both classes are called through their virtual tables;
// the order of the virtual operations is fixed and neither class has a
// virtual destructor. Never reorder, insert or remove a virtual operation.
#ifndef QZ_OPTION_API_H
#define QZ_OPTION_API_H

#include "QZApiExport.h"
#include "QZTradeApiStruct.h"

namespace QuazmereAPI {

/// Callback interface of the option extension; registered by LoadExtApi
/// kind 1, never deleted by the library.
///
/// Position k answers request position k of CQZOptionApi (the operation of
/// the same name, OnRsp... for Req...). Threads: the limit updates, the
/// automatic exercise action, the combination insert and the three-leg
/// insert are answered on the library's trade-reply thread, the queries on
/// its query-reply thread, OnRtnCombAction on its push thread. Records and
/// pRspInfo are valid only until the callback returns; the record pointer is
/// null for an error or an empty answer. pRspInfo->ErrorID is 0 on success.
class QZ_API_EXPORT CQZOptionSpi {
 public:
  virtual void OnRspQryOptionFn6256(const CQZOptionFn6256Field* /*pOptionFn6256*/,
                                    CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspQryOptionFn6258(const CQZOptionFn6258Field* /*pOptionFn6258*/,
                                    CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspQryExecOrderVolume(const CQZExecOrderVolumeField* /*pExecOrderVolume*/,
                                       CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                       bool /*bIsLast*/) {}
  virtual void OnRspQryStockOptionAssignment(
      const CQZStockOptionAssignmentField* /*pStockOptionAssignment*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryInvestorTradeLevel(const CQZInvestorTradeLevelField* /*pInvestorTradeLevel*/,
                                          CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                          bool /*bIsLast*/) {}
  virtual void OnRspQryPurchaseLimitAmtT(const CQZPurchaseLimitAmtField* /*pPurchaseLimitAmt*/,
                                         CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                         bool /*bIsLast*/) {}
  virtual void OnRspQryPositionLimitVolT(const CQZPositionLimitVolField* /*pPositionLimitVol*/,
                                         CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                         bool /*bIsLast*/) {}
  virtual void OnRspQryPurchaseLimitAmtS(const CQZPurchaseLimitAmtField* /*pPurchaseLimitAmt*/,
                                         CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                         bool /*bIsLast*/) {}
  virtual void OnRspQryPositionLimitVolS(const CQZPositionLimitVolField* /*pPositionLimitVol*/,
                                         CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                         bool /*bIsLast*/) {}
  /// Trade-reply thread; the record is the program's own request.
  virtual void OnRspPurchaseLimitAmtUpdate(
      const CQZPurchaseLimitAmtUpdateField* /*pPurchaseLimitAmtUpdate*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Trade-reply thread; the record is the program's own request.
  virtual void OnRspPositionLimitVolUpdate(
      const CQZPositionLimitVolUpdateField* /*pPositionLimitVolUpdate*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryHistoryOrder(const CQZHistoryOrderField* /*pHistoryOrder*/,
                                    CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspQryHistoryTrade(const CQZHistoryTradeField* /*pHistoryTrade*/,
                                    CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                    bool /*bIsLast*/) {}
  virtual void OnRspQryStockOptionHistoryAssignment(
      const CQZStockOptionHistoryAssignmentField* /*pStockOptionHistoryAssignment*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryStockOptionDelivDetail(
      const CQZStockOptionDelivDetailField* /*pStockOptionDelivDetail*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  /// Trade-reply thread; the record carries only the broker, investor and
  /// flag.
  virtual void OnRspAutoExecOrderAction(const CQZAutoExecOrderActionField* /*pAutoExecOrderAction*/,
                                        CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                        bool /*bIsLast*/) {}
  /// Refusal of ReqOptionCombActionInsert, with the program's own request
  /// record (trade-reply thread); acceptance arrives as OnRtnCombAction.
  virtual void OnRspOptionCombActionInsert(
      const CQZInputOptionCombActionField* /*pInputOptionCombAction*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryInvestorCombinePosition(
      const CQZInvestorCombinePositionField* /*pInvestorCombinePosition*/,
      CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/, bool /*bIsLast*/) {}
  virtual void OnRspQryCombActionVolume(const CQZCombActionVolumeField* /*pCombActionVolume*/,
                                        CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                        bool /*bIsLast*/) {}
  /// Refusal of ReqThreeLegOrderInsert, with the program's own request
  /// record (trade-reply thread); an accepted order makes no response call.
  virtual void OnRspThreeLegOrderInsert(const CQZInputThreeLegOrderField* /*pInputThreeLegOrder*/,
                                        CVarneObluRspInfoField* /*pRspInfo*/, int /*nRequestID*/,
                                        bool /*bIsLast*/) {}
  /// Option combination action (new or changed). Push thread.
  /// CVarneObluTraderSpi has an operation of the same name for futures
  /// combinations: a class implementing both interfaces overrides both.
  virtual void OnRtnCombAction(const CQZCombActionField* /*pCombAction*/) {}

 protected:
  // Not virtual, and not public: the library never deletes a callback
  // object, and the program deletes its own derived type.
  ~CQZOptionSpi() = default;
};

/// Option requests of one trader instance. Made by LoadExtApi kind 1; valid
/// until the instance's Release; never deleted by the program.
///
/// Every request only checks locally and queues; the answer arrives on the
/// CQZOptionSpi operation of the same name. Results: 0 queued (also when a
/// refused order reference is answered through the callback); 1 queue full
/// for 3 s; -6 null record; -7 session not logged in and synchronised (both
/// also for the combination and three-leg inserts); -8 a price or amount
/// that is not finite, or a request too long to send. Every negative result
/// is also answered on the callback, with its own text. 15 (nothing sent,
/// nothing answered): a text holding '|', or a code that is NUL (a leg that
/// names no instrument may leave its direction NUL). Requests write no call
/// trace line.
class QZ_API_EXPORT CQZOptionApi {
 public:
  CQZOptionApi();
  CQZOptionApi(const CQZOptionApi& other);
  /// Copies nothing: an interface object has no state of its own.
  CQZOptionApi& operator=(const CQZOptionApi& other);

  virtual int ReqQryOptionFn6256(CQZQryOptionFn6256Field* pQryOptionFn6256, int nRequestID) = 0;
  /// An empty SelectText asks for the exchange's whole list.
  virtual int ReqQryOptionFn6258(CQZQryOptionFn6258Field* pQryOptionFn6258, int nRequestID) = 0;
  virtual int ReqQryExecOrderVolume(CQZQryExecOrderVolumeField* pQryExecOrderVolume,
                                    int nRequestID) = 0;
  virtual int ReqQryStockOptionAssignment(
      CQZQryStockOptionAssignmentField* pQryStockOptionAssignment, int nRequestID) = 0;
  virtual int ReqQryInvestorTradeLevel(CQZQryInvestorTradeLevelField* pQryInvestorTradeLevel,
                                       int nRequestID) = 0;
  virtual int ReqQryPurchaseLimitAmtT(CQZQryOptionLimitField* pQryOptionLimit, int nRequestID) = 0;
  virtual int ReqQryPositionLimitVolT(CQZQryOptionLimitField* pQryOptionLimit, int nRequestID) = 0;
  virtual int ReqQryPurchaseLimitAmtS(CQZQryOptionLimitField* pQryOptionLimit, int nRequestID) = 0;
  virtual int ReqQryPositionLimitVolS(CQZQryOptionLimitField* pQryOptionLimit, int nRequestID) = 0;
  virtual int ReqPurchaseLimitAmtUpdate(CQZPurchaseLimitAmtUpdateField* pPurchaseLimitAmtUpdate,
                                        int nRequestID) = 0;
  virtual int ReqPositionLimitVolUpdate(CQZPositionLimitVolUpdateField* pPositionLimitVolUpdate,
                                        int nRequestID) = 0;
  virtual int ReqQryHistoryOrder(CQZQryHistoryOrderField* pQryHistoryOrder, int nRequestID) = 0;
  virtual int ReqQryHistoryTrade(CQZQryHistoryTradeField* pQryHistoryTrade, int nRequestID) = 0;
  virtual int ReqQryStockOptionHistoryAssignment(
      CQZQryStockOptionHistoryAssignmentField* pQryStockOptionHistoryAssignment,
      int nRequestID) = 0;
  virtual int ReqQryStockOptionDelivDetail(
      CQZQryStockOptionDelivDetailField* pQryStockOptionDelivDetail, int nRequestID) = 0;
  virtual int ReqAutoExecOrderAction(CQZAutoExecOrderActionField* pAutoExecOrderAction,
                                     int nRequestID) = 0;
  /// OrderRef must be above the session's highest reference, or empty (0)
  /// to let the library choose; a refused reference is answered through
  /// OnRspOptionCombActionInsert with code 15.
  virtual int ReqOptionCombActionInsert(CQZInputOptionCombActionField* pInputOptionCombAction,
                                        int nRequestID) = 0;
  virtual int ReqQryInvestorCombinePosition(
      CQZQryInvestorCombinePositionField* pQryInvestorCombinePosition, int nRequestID) = 0;
  virtual int ReqQryCombActionVolume(CQZQryCombActionVolumeField* pQryCombActionVolume,
                                     int nRequestID) = 0;
  /// OrderRef1 to OrderRef3: all empty (0) to let the library take three
  /// consecutive numbers, or all above the session's highest reference and
  /// pairwise different; otherwise the request is answered through
  /// OnRspThreeLegOrderInsert with code 15.
  virtual int ReqThreeLegOrderInsert(CQZInputThreeLegOrderField* pInputThreeLegOrder,
                                     int nRequestID) = 0;

 protected:
  // Not virtual, and not public: the object belongs to its trader instance.
  ~CQZOptionApi();
};

}  // namespace QuazmereAPI

#endif  // QZ_OPTION_API_H
