/* The fixed texts of the test plug-in, shared with the tests that check
 * what reaches the simulated front. */
#ifndef QZ_TESTS_SECURELOGIN_TEST_PLUGIN_TEXTS_H
#define QZ_TESTS_SECURELOGIN_TEST_PLUGIN_TEXTS_H

#define CVL_TEST_KEY_PASSWORD "key-pin-4711"
#define CVL_TEST_INIT_ERROR "key container refused the password"
#define CVL_TEST_CERT_DETAIL "CN=test customer,SN=0042"
/* Longer than 8 characters: the server's answer is deciphered with two-key triple DES. */
#define CVL_TEST_ANSWER_KEY "AnswerKey-0815"
#define CVL_TEST_HELD_SERVER_CERT "SRV-HELD"
#define CVL_TEST_SIGN_PREFIX "SIG:"
#define CVL_TEST_SIGN_NUMBER 77
#define CVL_TEST_SERVER_SIGN_PREFIX "SRVSIG:"
#define CVL_TEST_UPLOAD_LENGTH 300

#endif
