/* An extension library that lacks most of the functions an extension must
 * export: the loader must refuse it. */
int QZI_ExtDLL_Init(const char* listFile, const char* parameter, void* push, void* log) {
  (void)listFile;
  (void)parameter;
  (void)push;
  (void)log;
  return 0;
}
