#pragma once
// Result codes of the communication library and their fixed texts.

enum QziCode {
  QZI_OK = 0,
  QZI_FAIL = -1,
  QZI_TIMEOUT = -2,
  QZI_CONNECT_FAILED = -3,
  QZI_SEND_ERROR = -4,
  QZI_RECEIVE_ERROR = -5,
  QZI_NO_RESULT = -6,
  QZI_HANDSHAKE_FAILED = -11,
  QZI_LOGIN_FAILED = -12,
  QZI_BAD_ARGUMENT = -14,
  QZI_ALREADY_INITIALISED = -15,
  QZI_INIT_ERROR = -16,
  QZI_NOT_INITIALISED = -17,
  QZI_START_FAILED = -18,
  QZI_STOP_FAILED = -19,
  QZI_NOT_CONNECTED = -20,
  QZI_ALREADY_STARTED = -21,
  QZI_PUSH_CALLBACK_SET = -22,
  QZI_CONNECTION_REFUSED = -30,
  QZI_BAD_CONNECTION_NUMBER = -100,
  QZI_ABORT_1 = -1000,
  QZI_ABORT_2 = -1001,
};

// The fixed text of a code ("[QZI]失败." for any code not in the table).
const char* QziErrorText(int code);

// Copies the text bounded to the buffer size (terminated) and returns the code.
extern "C" int QZI_GetErrorText(int code, char* buffer, int bufferSize);
