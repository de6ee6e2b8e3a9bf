/* A certificate vendor's plug-in of our own for the secure-login tests. It
 * counts every call (CvlTestCount) and works with fixed texts that the
 * tests and the simulated front know (test_plugin_texts.h). Built in three
 * forms: complete, without Envelope (CVL_TEST_NO_ENVELOPE) and one whose
 * session never opens (CVL_TEST_INIT_FAILS). */
#define CVL_PLUGIN_EXPORTS
#include "securelogin/cvl_plugin.h"

#include <stdatomic.h>
#include <stdio.h>
#include <string.h>

#include "tests/securelogin/plugins/test_plugin_texts.h"

#define EXPORT __attribute__((visibility("default")))

enum { kInfo, kInit, kClear, kDetail, kCheck, kSign, kVerify, kEnvelope, kDownload, kUpload, kCalls };
static const char* const kNames[kCalls] = {"GetSupplierInfo", "InitializeSession", "ClearSession",
                                           "GetcustCertDetail", "CheckServiceCertValid", "SignData",
                                           "VerifySignData", "Envelope", "DownLoadCertificate",
                                           "UpTransCertificate"};
static atomic_int g_calls[kCalls];
static atomic_int g_downloaded; /* length of the last stored server certificate, 0 before */
static char g_keyPassword[64];

static void Fail(char* error, int errorSize, const char* text) {
  if (error != NULL && errorSize > 0) snprintf(error, (size_t)errorSize, "%s", text);
}

/* How many times the named function was called since the last reset. */
EXPORT int CvlTestCount(const char* function) {
  for (int i = 0; i < kCalls; ++i) {
    if (strcmp(kNames[i], function) == 0) return atomic_load(&g_calls[i]);
  }
  return -1;
}

EXPORT int CvlTestDownloadedLength(void) { return atomic_load(&g_downloaded); }

EXPORT void CvlTestReset(void) {
  for (int i = 0; i < kCalls; ++i) atomic_store(&g_calls[i], 0);
  atomic_store(&g_downloaded, 0);
}

EXPORT int GetSupplierInfo(char* info) {
  atomic_fetch_add(&g_calls[kInfo], 1);
  snprintf(info, CVL_SUPPLIER_INFO_SIZE, "test vendor");
  return 1;
}

EXPORT int InitializeSession(const char* folder, const char* keyPassword, char* error, int errorSize) {
  atomic_fetch_add(&g_calls[kInit], 1);
  (void)folder;
#ifdef CVL_TEST_INIT_FAILS
  (void)keyPassword;
  Fail(error, errorSize, CVL_TEST_INIT_ERROR);
  return 0;
#else
  if (strcmp(keyPassword, CVL_TEST_KEY_PASSWORD) != 0) {
    Fail(error, errorSize, CVL_TEST_INIT_ERROR);
    return 0;
  }
  snprintf(g_keyPassword, sizeof g_keyPassword, "%s", keyPassword);
  return 1;
#endif
}

EXPORT void ClearSession(void) {
  atomic_fetch_add(&g_calls[kClear], 1);
  memset(g_keyPassword, 0, sizeof g_keyPassword);
}

EXPORT int GetcustCertDetail(char* text, int size, int kind, char* error, int errorSize) {
  atomic_fetch_add(&g_calls[kDetail], 1);
  const char* detail = kind == CVL_DETAIL_CERTIFICATE ? CVL_TEST_CERT_DETAIL
                       : kind == CVL_DETAIL_ANSWER_KEY ? CVL_TEST_ANSWER_KEY
                                                       : NULL;
  if (detail == NULL || (int)strlen(detail) >= size) {
    Fail(error, errorSize, "no such detail");
    return 0;
  }
  snprintf(text, (size_t)size, "%s", detail);
  return 1;
}

EXPORT int CheckServiceCertValid(const char* certRef, char* error, int errorSize) {
  atomic_fetch_add(&g_calls[kCheck], 1);
  (void)error;
  (void)errorSize;
  return strcmp(certRef, CVL_TEST_HELD_SERVER_CERT) == 0 || atomic_load(&g_downloaded) > 0 ? 1 : 0;
}

EXPORT int SignData(const char* data, int length, char* signature, int* signatureSize, int* number,
                    char* error, int errorSize) {
  atomic_fetch_add(&g_calls[kSign], 1);
  const int need = (int)strlen(CVL_TEST_SIGN_PREFIX) + length;
  if (need >= *signatureSize) {
    Fail(error, errorSize, "signature buffer too small");
    return 0;
  }
  memcpy(signature, CVL_TEST_SIGN_PREFIX, strlen(CVL_TEST_SIGN_PREFIX));
  memcpy(signature + strlen(CVL_TEST_SIGN_PREFIX), data, (size_t)length);
  signature[need] = '\0';
  *signatureSize = need;
  *number = CVL_TEST_SIGN_NUMBER;
  return 1;
}

/* The server's signature over data is its bytes in hexadecimal after
 * CVL_TEST_SERVER_SIGN_PREFIX, then ":" and the certificate reference. */
EXPORT int VerifySignData(const char* data, int length, const char* signature, int signatureLength,
                          const char* certRef, char* error, int errorSize) {
  atomic_fetch_add(&g_calls[kVerify], 1);
  char expected[512];
  int n = snprintf(expected, sizeof expected, "%s", CVL_TEST_SERVER_SIGN_PREFIX);
  for (int i = 0; i < length && n < (int)sizeof expected - 3; ++i) {
    n += snprintf(expected + n, sizeof expected - (size_t)n, "%02x", (unsigned char)data[i]);
  }
  snprintf(expected + n, sizeof expected - (size_t)n, ":%s", certRef);
  if ((int)strlen(expected) != signatureLength || memcmp(expected, signature, (size_t)signatureLength) != 0) {
    Fail(error, errorSize, "signature is not the server's");
    return 0;
  }
  return 1;
}

#ifndef CVL_TEST_NO_ENVELOPE
EXPORT int Envelope(int mode, const char* data, int length, char* envelope, int* envelopeSize, char* error,
                    int errorSize) {
  atomic_fetch_add(&g_calls[kEnvelope], 1);
  if (mode != CVL_ENVELOPE_MAKE || length + 4 >= *envelopeSize) {
    Fail(error, errorSize, "cannot make the envelope");
    return 0;
  }
  memcpy(envelope, "ENV:", 4);
  memcpy(envelope + 4, data, (size_t)length);
  envelope[length + 4] = '\0';
  *envelopeSize = length + 4;
  return 1;
}
#endif

EXPORT int DownLoadCertificate(const char* certificate, unsigned short length, char* error, int errorSize) {
  atomic_fetch_add(&g_calls[kDownload], 1);
  if (length == 0 || strlen(certificate) != length) {
    Fail(error, errorSize, "certificate damaged");
    return 0;
  }
  atomic_store(&g_downloaded, length);
  return 1;
}

EXPORT int UpTransCertificate(char* certificate, int* size, char* error, int errorSize) {
  atomic_fetch_add(&g_calls[kUpload], 1);
  if (CVL_TEST_UPLOAD_LENGTH >= *size) {
    Fail(error, errorSize, "certificate buffer too small");
    return 0;
  }
  for (int i = 0; i < CVL_TEST_UPLOAD_LENGTH; ++i) certificate[i] = (char)('A' + i % 26);
  certificate[CVL_TEST_UPLOAD_LENGTH] = '\0';
  *size = CVL_TEST_UPLOAD_LENGTH;
  return 1;
}
