#pragma once
// The communication library's plain-function interface. Every function
// returns 0 for success or a negative code of the library's table
// (QZI_GetErrorText). A time-out of -2 means the default time-out of the
// start-up block; -1 waits without limit.
//
// Calling order: QZI_InitSystem_B2C; per connection QZI_StartConnect_B2C, the
// per-connection settings, QZI_Open_B2C, any number of QZI_SendToServer_B2C
// and QZI_ReceivePushData_B2C, QZI_Close_B2C, QZI_StopConnect_B2C; finally
// QZI_CleanUp_B2C. Functions may be called from any thread; per connection
// requests are served one at a time.
//
// Abort events are manual-reset events of the platform layer.
#include <cstdint>

#include "comm/qzi_errors.h"
#include "comm/qzi_types.h"
#include "runtime/platform/sync.h"

using QziEvent = qz::platform::Event;

int QZI_InitSystem_B2C(const SInitOptionsField* options);
int QZI_CleanUp_B2C();
int QZI_StartConnect_B2C(int connection);
int QZI_StopConnect_B2C(int connection);
// reply: at least 8193 bytes.
int QZI_Open_B2C(int connection, const SServerAddrField* server, int protocolWord, const char* keyBlob,
                 int keyLength, const char* loginCommand, char* reply, QziEvent* abort, int timeoutMs);
int QZI_Close_B2C(int connection);
int QZI_TestServer_B2C(int connection, const SServerAddrField* server, int timeoutMs);
// Function number -1 loops the text back to the push queue as a push of
// this connection; 0 fetches the next record of the last answer.
int QZI_SendToServer_B2C(int connection, int function, const char* request, char* reply, QziEvent* abort,
                         int timeoutMs);
// One push-queue entry: *connection, the text in buffer (at least 8193
// bytes) and its length.
int QZI_ReceivePushData_B2C(int* connection, char* buffer, int* length, QziEvent* abort, int timeoutMs);
// The connection's state 1..6; 0 for a number outside the table or an empty slot.
int QZI_GetConnectStatus(int connection);
// Local address texts found at start-up ("" when none was found).
int QZI_GetMacAddress_M(char* buffer);
int QZI_GetIPAddress_M(char* buffer);
int QZI_SetLoginValue(int connection, const char* text);
int QZI_SetInitKey(int connection, const std::uint8_t* key24);
int QZI_SetReloginToken(int connection, const char* text);
int QZI_Start_B2C();
int QZI_Stop_B2C();
int QZI_Kill_B2C();
int QZI_Start_PushThread_B2C();
int QZI_Stop_PushThread_B2C();
int QZI_Start_ExtDllManager_B2C();
int QZI_Stop_ExtDllManager_B2C();

// Timing of the connections made by the next QZI_InitSystem_B2C: the length
// of a receive-thread tick (the heartbeat and re-login second; 1000 ms
// normally) and the bound of the receive thread's wait for room in a full
// queue (0: the default time-out). For tests, which cannot wait seconds.
void QziSetConnectionTiming(int tickMs, int queueWaitMs);

// The folder whose "RARoradU.ini" lists the extension libraries loaded by the
// next QZI_InitSystem_B2C ("" or null: the host program's folder). For tests.
void QziSetExtensionFolder(const char* folder);
