// ISessionSteps: the session operations that the worker threads run on an
// instance's data manager - the connect routine, the topic files and the
// loaders of the login synchronisation. They live with the session data;
// the threads reach them through this one seam, so that every thread can be
// run against a scripted stand-in and the chain's order is fixed here.
//
// Every loader returns 0 on success and exchanges its requests
// synchronously on the given trade channel.
#pragma once
#include <memory>

#include "session/fronts/front_connect.h"
#include "session/queues/msg_field.h"
#include "session/datamgr/trader_data_mgr.h"
#include "comm/trade_channel.h"

class ISessionSteps {
 public:
  virtual ~ISessionSteps() = default;

  // --- connect routine ------------------------------------------------------
  // Chooses the current front of the instance on trade channel `channel`
  // and hands it to the sink, or has the sink queue the next attempt.
  virtual FrontSelect Connect(CTraderDataMgr& dm, int channel, int instanceNo, IFrontConnectSink& sink) = 0;

  // --- topic files ------------------------------------------------------------
  // Saves the record to the private flow file (instrument false) or the
  // instrument cache file (instrument true). A record that arrives while the
  // private flow is closed is kept by the topic files and saved once it is
  // open again. False when the record was refused (logged by the saver).
  virtual bool SaveTopicRecord(CTraderDataMgr& dm, const SQZFMsgField& record, bool instrument) = 0;
  // The instrument step of the login: reads the instrument cache back. True
  // when the cache qualified and its instruments are in the table.
  virtual bool ReadInsTopicFile(CTraderDataMgr& dm, const SQZFMsgField& loginAnswer) = 0;
  // The topic step: replays or resets the private flow and subscribes.
  virtual bool ReadTopicFile(CTraderDataMgr& dm, const SQZFMsgField& loginAnswer, int channel) = 0;

  // --- loaders of the login synchronisation -------------------------------------
  // The one-answer synchronisation; its result picks the short or long path.
  virtual int QrySystemInfo(CTraderDataMgr& dm, int channel, const char* tradingDay,
                            const char* loginTime) = 0;
  virtual int QrySystemParams(CTraderDataMgr& dm, int channel) = 0;
  virtual int QryExchanges(CTraderDataMgr& dm, int channel) = 0;
  virtual int QryExchangeTimes(CTraderDataMgr& dm, int channel) = 0;
  // Nonzero when the changes were answered "Y" (and loaded) or the send
  // failed; 0 when the cache read at login stands.
  virtual int QryInstrumentChanges(CTraderDataMgr& dm, int channel, const char* param1,
                                   const char* param2) = 0;
  virtual void ClearInstruments(CTraderDataMgr& dm) = 0;
  virtual int LoadAllInstruments(CTraderDataMgr& dm, int channel) = 0;
  virtual int QryCombInstruments(CTraderDataMgr& dm, int channel) = 0;
  virtual int QryProducts(CTraderDataMgr& dm, int channel) = 0;
  virtual int QryTradingCodes(CTraderDataMgr& dm, int channel) = 0;
  virtual int QryAccountRegisters(CTraderDataMgr& dm, int channel) = 0;
};

// The steps as this build provides them (workers/login/live_session_steps.cpp),
// over the library calls of `channel`, which outlives them: the connect
// routine on the session's front registry, the topic files and the loaders
// on the session's tables.
std::unique_ptr<ISessionSteps> MakeSessionSteps(ITradeChannel& channel);
