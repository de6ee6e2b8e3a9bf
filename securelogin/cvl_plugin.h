/* The interface a certificate vendor's plug-in library offers the
 * secure-login component. A plug-in is a shared library named
 * CVL_<vendor code> (".so" on Linux, ".dll" on Windows) in the folder
 * <base>/<vendor code>, where <base> is the "CVLdll" folder beside the host
 * program. It exports the ten functions below under exactly these names; the
 * component binds all of them and refuses a library that lacks any.
 *
 * Conventions of every function:
 *   - results of type int that mean success or failure are non-zero for
 *     success;
 *   - an error text goes into error (errorSize bytes) and is always
 *     terminated within it;
 *   - an out text goes into a buffer of the size given; where a size is
 *     passed by pointer, it holds the buffer's size on entry and the text's
 *     length on return. The component terminates and size-checks every out
 *     text, and refuses one that does not fit.
 *
 * The component calls a plug-in from one thread at a time. Formats of the
 * texts (certificate detail, signatures, envelopes, certificates) and of the
 * information record are the vendor's; the component passes them on.
 */
#ifndef QZ_SECURELOGIN_CVL_PLUGIN_H
#define QZ_SECURELOGIN_CVL_PLUGIN_H

#ifdef __cplusplus
extern "C" {
#endif

/* Size of the information record GetSupplierInfo fills. */
#define CVL_SUPPLIER_INFO_SIZE 244
/* Buffer sizes the component hands out. */
#define CVL_CERT_DETAIL_SIZE 128   /* GetcustCertDetail, kind 1 */
#define CVL_ANSWER_KEY_SIZE 64     /* GetcustCertDetail, kind 2 */
#define CVL_SIGNATURE_SIZE 1024    /* SignData */
#define CVL_ENVELOPE_SIZE 1024     /* Envelope */
#define CVL_CERTIFICATE_SIZE 2048  /* UpTransCertificate */

/* GetcustCertDetail kinds. */
#define CVL_DETAIL_CERTIFICATE 1  /* the customer certificate detail sent to the server */
#define CVL_DETAIL_ANSWER_KEY 2   /* the key text that deciphers the server's answer to the challenge */

/* Envelope modes. */
#define CVL_ENVELOPE_MAKE 1

/* Called once after loading with a zeroed record of CVL_SUPPLIER_INFO_SIZE bytes. */
typedef int (*CvlGetSupplierInfoFn)(char* info);
/* Opens the vendor session: folder is the plug-in's own folder. */
typedef int (*CvlInitializeSessionFn)(const char* folder, const char* keyPassword, char* error, int errorSize);
/* Closes the vendor session; called before the library is unloaded. */
typedef void (*CvlClearSessionFn)(void);
/* A detail text of the customer's certificate (kind 1 or 2) into text (size bytes). */
typedef int (*CvlGetcustCertDetailFn)(char* text, int size, int kind, char* error, int errorSize);
/* Whether a valid certificate of the server named by certRef is held
 * locally: a result below 1 means none is. */
typedef int (*CvlCheckServiceCertValidFn)(const char* certRef, char* error, int errorSize);
/* Signs data; *number receives a number the server needs with the signature. */
typedef int (*CvlSignDataFn)(const char* data, int length, char* signature, int* signatureSize, int* number,
                             char* error, int errorSize);
/* Whether signature is the server's (certificate certRef) over data. */
typedef int (*CvlVerifySignDataFn)(const char* data, int length, const char* signature, int signatureLength,
                                   const char* certRef, char* error, int errorSize);
/* Makes (mode CVL_ENVELOPE_MAKE) a digital envelope of data for the server. */
typedef int (*CvlEnvelopeFn)(int mode, const char* data, int length, char* envelope, int* envelopeSize,
                             char* error, int errorSize);
/* Stores the server certificate downloaded from the back office. */
typedef int (*CvlDownLoadCertificateFn)(const char* certificate, unsigned short length, char* error,
                                        int errorSize);
/* The customer certificate to upload to the back office. */
typedef int (*CvlUpTransCertificateFn)(char* certificate, int* size, char* error, int errorSize);

/* A plug-in defines CVL_PLUGIN_EXPORTS before including this header, so that
 * its definitions are checked against these declarations. */
#ifdef CVL_PLUGIN_EXPORTS
int GetSupplierInfo(char* info);
int InitializeSession(const char* folder, const char* keyPassword, char* error, int errorSize);
void ClearSession(void);
int GetcustCertDetail(char* text, int size, int kind, char* error, int errorSize);
int CheckServiceCertValid(const char* certRef, char* error, int errorSize);
int SignData(const char* data, int length, char* signature, int* signatureSize, int* number, char* error,
             int errorSize);
int VerifySignData(const char* data, int length, const char* signature, int signatureLength, const char* certRef,
                   char* error, int errorSize);
int Envelope(int mode, const char* data, int length, char* envelope, int* envelopeSize, char* error,
             int errorSize);
int DownLoadCertificate(const char* certificate, unsigned short length, char* error, int errorSize);
int UpTransCertificate(char* certificate, int* size, char* error, int errorSize);
#endif

#ifdef __cplusplus
}
#endif

#endif /* QZ_SECURELOGIN_CVL_PLUGIN_H */
