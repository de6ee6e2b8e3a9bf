#pragma once
// What an extension library of the communication library exports. An
// extension is a shared library named in the list file beside the host
// program; the library loads it at start-up, gives it a way to inject pushes
// and to log, and calls it at start, stop, kill and clean-up.
//
// Every function returns 0 for success.
//   int QZI_ExtDLL_Init(const char* listFile, const char* parameter,
//                       QziExtPushFunction push, QziExtLogFunction log);
//   int QZI_ExtDLL_Start(void);  QZI_ExtDLL_Stop, QZI_ExtDLL_Kill, QZI_ExtDLL_CleanUp
//   int QZI_ExtDLL_GetDllInfo(char* buffer, int size);
//
// push puts a text (of length bytes, cut at 8186) on the push queue as a push
// of the given connection, waiting for room without limit; it returns 0, or
// -14 for a null text or a negative length, -1 when the library has no push
// queue. log writes a text into the library log. Both may be called from any
// thread of the extension between Init and CleanUp.
extern "C" {
typedef int (*QziExtPushFunction)(int connection, const char* text, int length);
typedef void (*QziExtLogFunction)(const char* text);
typedef int (*QziExtInitFunction)(const char* listFile, const char* parameter, QziExtPushFunction push,
                                  QziExtLogFunction log);
typedef int (*QziExtActionFunction)(void);
typedef int (*QziExtInfoFunction)(char* buffer, int size);
}
