/* A tiny extension library for the extension-loading tests. Init logs its
 * parameter (and refuses the parameter "fail"); Start pushes one line as a
 * push of connection 3; Stop reports 2, so that its log line can be seen. */
#include <stdio.h>
#include <string.h>

typedef int (*PushFunction)(int connection, const char* text, int length);
typedef void (*LogFunction)(const char* text);

static PushFunction g_push;
static LogFunction g_log;

int QZI_ExtDLL_Init(const char* listFile, const char* parameter, PushFunction push, LogFunction log) {
  char line[600];
  g_push = push;
  g_log = log;
  snprintf(line, sizeof line, "test extension init [%s] [%s]", parameter, listFile);
  log(line);
  return strcmp(parameter, "fail") == 0 ? 7 : 0;
}

int QZI_ExtDLL_Start(void) {
  static const char kLine[] = "B|1|1|16002|from extension|";
  return g_push(3, kLine, (int)strlen(kLine));
}

int QZI_ExtDLL_Stop(void) { return 2; }
int QZI_ExtDLL_Kill(void) { return 0; }

int QZI_ExtDLL_CleanUp(void) {
  if (g_log != NULL) g_log("test extension clean-up");
  return 0;
}

int QZI_ExtDLL_GetDllInfo(char* buffer, int size) {
  snprintf(buffer, (size_t)size, "%s", "qz test extension");
  return 0;
}
