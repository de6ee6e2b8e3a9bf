/*
 * Turns a login alias into an investor over the query channel and rewrites the pending login to
 * use it. The steps run in a fixed order: log the channel in, ask for the alias, release the
 * channel, then replace the session's login block and the message's login text. A failed step does
 * not end the run, so the last step is reached with an empty investor too. Errors travel back in
 * the message, not in the return value.
 */
#include "workers/login/investor_alias.h"

#include <cstring>
#include <memory>

#include "comm/slist.h"
#include "comm/trade_channel.h"
#include "runtime/api_log.h"
#include "runtime/text_utils.h"
#include "session/fronts/front_address.h"
#include "session/fronts/front_endpoint.h"
#include "workers/core/answer_line.h"

namespace {

constexpr char kAliasLoginText[] = "R|||6011||||||||2|20091204|||||||||";
constexpr int kInvestorLength = 12;

// Clears the whole error block first, so no tail of a longer earlier text stays behind the new
// one.
void SetError(SQZFMsgField& message, int code, const char* text) {
  std::memset(&message.RspInfo, 0, sizeof message.RspInfo);
  message.RspInfo.ErrorID = code;
  SafeStrCopy(message.RspInfo.ErrorMsg, text, sizeof message.RspInfo.ErrorMsg - 1);
}

void SetErrorFromCode(ITradeChannel& comm, SQZFMsgField& message, int code) {
  char text[sizeof message.RspInfo.ErrorMsg];
  comm.ErrorText(code, text, sizeof text);
  SetError(message, code, text);
}

}  // namespace

std::string QueryInvestorByAlias(CTraderDataMgr& mgr, ITradeChannel& comm, SQZFMsgField& message) {
  CQZEMailLoginField request;
  std::memcpy(&request, message.Record, sizeof request);
  // The record is copied as raw bytes, so the terminators are forced here before the fields are
  // used as strings.
  request.BrokerID[sizeof request.BrokerID - 1] = '\0';
  request.EMailUser[sizeof request.EMailUser - 1] = '\0';
  request.Password[sizeof request.Password - 1] = '\0';

  // Query channels count down from the base as trade channels count up: with base 511, trade
  // channel 3 gives query channel 508.
  const int channel = kQueryChannelBase - mgr.GetSession()->ChannelNo;
  // Every answer buffer of the wrappers holds the largest reply.
  std::unique_ptr<char[]> answer(new char[kCommReplySize]());

  // 1. The query channel logs in with the fixed alias login.
  comm.StartConnect(channel);
  SQZFFrontAddressField front;
  mgr.GetCurrentFront(&front);
  const int opened = comm.Open(channel, EndpointOf(front), kAliasLoginText, answer.get());
  std::memset(&front, 0, sizeof front);  // the copy held the proxy password
  if (opened != 0) {
    SetErrorFromCode(comm, message, opened);
    ApiLog().Write(1, "qzfapigetinv QZI_Open_B2C error:%d, %s\n", opened, message.RspInfo.ErrorMsg);
  } else {
    const CAnswerLine login(answer.get());
    if (!login.IsYes()) {
      SetError(message, login.IntField(4), login.ErrorText());
      ApiLog().Write(1, "qzfapigetinv login error:%d, %s\n", message.RspInfo.ErrorID, message.RspInfo.ErrorMsg);
    }
  }

  // 2. Whatever the login gave, the alias is asked for.
  std::string investor;
  SQZFLoginInfoField login;
  mgr.GetLoginInfo(&login);
  // The alias goes between separators in the query, so one like "a|b" would push every later field
  // one place on.
  if (!CheckNoSeparator(request.EMailUser, '|')) {
    SetError(message, kAnswerWithoutCode, "alias holds a field separator");
    ApiLog().Write(1, "qzfapigetinv alias refused: it holds a field separator\n");
  } else {
    char query[512];
    SafeFormat(query, sizeof query, "R|||6029|%s||||1|1|%s|", login.BrokerID, request.EMailUser);
    // The buffer still holds the login answer; emptying it keeps that from being read as the reply
    // to this query.
    answer[0] = '\0';
    const int sent = comm.Send(channel, query, answer.get());
    if (sent != 0) {
      SetErrorFromCode(comm, message, sent);
      ApiLog().Write(1, "qzfapigetinv qry error:%d, %s\n", sent, message.RspInfo.ErrorMsg);
    } else {
      const CAnswerLine reply(answer.get());
      if (reply.IsYes()) {
        // The three-argument assign builds a string from the field first, so a shorter investor is
        // taken whole and a longer one is cut to 12 characters. The error block is left as it is,
        // so an error from the login step remains.
        investor.assign(reply.Field(4), 0, kInvestorLength);
      } else {
        SetError(message, reply.IntField(4), reply.ErrorText());
        ApiLog().Write(1, "qzfapigetinv rsp error:%d, %s\n", message.RspInfo.ErrorID, message.RspInfo.ErrorMsg);
      }
    }
  }
  std::memset(&login, 0, sizeof login);

  // 3. The query channel is left for the queries to log in again.
  if (comm.Status(channel) == kStateLoggedIn) {
    comm.Close(channel);
    comm.StopConnect(channel);
  }

  // 4. A new login block for the investor, and the investor into the login text.
  SQZFLoginInfoField fresh;
  std::memset(&fresh, 0, sizeof fresh);
  // Broker and password come from the alias request, not from the login block read above. The
  // block is stored even when no investor was found, then with an empty UserID.
  SafeStrCopy(fresh.BrokerID, request.BrokerID, sizeof fresh.BrokerID - 1);
  SafeStrCopy(fresh.UserID, investor.c_str(), sizeof fresh.UserID - 1);
  SafeStrCopy(fresh.Password, request.Password, sizeof fresh.Password - 1);
  mgr.SetLoginInfo(fresh);
  std::memset(&fresh, 0, sizeof fresh);
  std::memset(&request, 0, sizeof request);

  CSList fields;
  fields.Parse(message.Text);
  fields.SetAt(6, investor.c_str());
  char text[sizeof message.Text];
  // When GetBuff reports nothing written, the message keeps its former login text.
  if (fields.GetBuff(text, sizeof text, false) > 0) SafeStrCopy(message.Text, text, sizeof message.Text - 1);
  std::memset(text, 0, sizeof text);
  return investor;
}
