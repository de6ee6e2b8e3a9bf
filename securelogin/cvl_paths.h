// Where the secure-login component finds its files: the base folder "CVLdll"
// beside the host program, the policy file in it, and one folder per vendor
// holding that vendor's plug-in library. A plug-in is only ever loaded by an
// absolute path formed here from a plain vendor code, never through the
// library search path.
#pragma once
#include <string>

constexpr int kCvlVendorCodeMax = 31;  // characters of a vendor code
extern const char kCvlPolicyFileName[];  // "Carvellan.ini"

// The base folder (no trailing separator, unless it is a root): the host
// program's folder followed by "CVLdll", or the folder set by
// CvlSetBaseFolder.
std::string CvlBaseFolder();
// Replaces the base folder ("" or null: beside the host program again).
// For tests, which cannot write beside the test program.
void CvlSetBaseFolder(const char* folder);

// True for 1 to 31 letters, digits and "_": a code that can name nothing
// but a folder and a file inside the base folder.
bool CvlIsPlainVendorCode(const char* code);

// The vendor's folder "<base>/<code>" and plug-in file
// "<base>/<code>/CVL_<code>" with the platform's separator and library
// suffix. False when the base is not an absolute path of the platform (one
// that hangs on no current folder or drive) or the code is not plain.
bool CvlPluginPath(const std::string& base, const char* vendorCode, std::string* folder, std::string* file);
