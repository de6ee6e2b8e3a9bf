// Push lines made by the library itself. An accepted insert or action is
// answered through the push thread, like a back-office push: its answer line
// is rewritten into the push line of its push number and queued on queue 5
// with request id 2001. Sessions with sequenced push get the back office's
// own push instead and make none.
#pragma once
#include <cstddef>
#include <string>

#include "comm/slist.h"
#include "session/queues/msg_field.h"

// Builds the line of `pushNo` (16002, 16004, 16008, 16009, 16012, 16013,
// 16016 or 16017) from the answer's fields. userId is the logged-in user;
// ref is "FrontID#SessionID#Ref" of the caller's action record (the actions
// only). Empty for any other push number.
std::string BuildLocalPushLine(int pushNo, const CSList& answer, const char* userId, const char* ref);

// "%d#%d#%s" of an action's key, at most 32 characters. ref is the
// caller's reference field of refSize bytes: read up to its terminator or
// its width, whichever comes first.
std::string MakeActionRef(int frontId, int sessionId, const char* ref, std::size_t refSize);

// Turns `record` into the local push of `line`: text (at most 2048
// characters), function number pushNo, is-last 1, request id 2001.
void MakeLocalPush(SQZFMsgField& record, int pushNo, const std::string& line);
