/*
 * Forms the paths of the component's base folder and of each vendor's plug-in. The base comes from
 * an override kept under its own lock, or else from the program's folder. CvlPluginPath joins a
 * base and a vendor code after checking both, and touches neither out text when it refuses.
 */
#include "securelogin/cvl_paths.h"

#include <cstring>
#include "runtime/locks.h"
#include "runtime/platform/file_suffixes.h"
#include "runtime/platform/files.h"

const char kCvlPolicyFileName[] = "Carvellan.ini";

namespace {

constexpr char kBaseFolderName[] = "CVLdll";
constexpr char kPluginPrefix[] = "CVL_";

CSectionLock g_baseLock;
std::string g_base QZ_GUARDED_BY(g_baseLock);  // "" beside the program

}  // namespace

std::string CvlBaseFolder() {
  {
    // The inner block releases the lock before the program folder is looked up.
    CSectionGuard hold(g_baseLock);
    if (!g_base.empty()) return g_base;
  }
  // No separator is added here, so this relies on the program folder ending in one.
  return qz::platform::FilesProgramFolder() + kBaseFolderName;
}

void CvlSetBaseFolder(const char* folder) {
  CSectionGuard hold(g_baseLock);
  g_base = folder != nullptr ? folder : "";
  // Trailing separators go, except the one a root needs ("/", "C:\"):
  // without it the folder would hang on the current one.
  while (g_base.size() > 1 && qz::platform::FilesEndsInSeparator(g_base)) {
    const std::string shorter = g_base.substr(0, g_base.size() - 1);
    // "/opt/x//" loses both separators, while "/" stays because the empty text left over is no
    // absolute path.
    if (qz::platform::FilesIsAbsolutePath(g_base) && !qz::platform::FilesIsAbsolutePath(shorter)) break;
    g_base = shorter;
  }
}

bool CvlIsPlainVendorCode(const char* code) {
  if (code == nullptr) return false;
  const std::size_t length = std::strlen(code);
  if (length == 0 || length > static_cast<std::size_t>(kCvlVendorCodeMax)) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = code[i];
    // Neither "." nor a separator passes, so a code such as "../x" cannot climb out of the base
    // folder.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  return true;
}

bool CvlPluginPath(const std::string& base, const char* vendorCode, std::string* folder, std::string* file) {
  if (!qz::platform::FilesIsAbsolutePath(base) || !CvlIsPlainVendorCode(vendorCode)) return false;
  std::string dir = base;
  if (!qz::platform::FilesEndsInSeparator(dir)) dir.push_back(qz::platform::kFilesSeparator);
  // On Linux, base "/opt/CVLdll" and code "abc" give the folder "/opt/CVLdll/abc" and the file
  // "/opt/CVLdll/abc/CVL_abc.so".
  dir += vendorCode;
  if (file != nullptr) {
    *file = dir + qz::platform::kFilesSeparator + kPluginPrefix + vendorCode + qz::platform::kLibrarySuffix;
  }
  if (folder != nullptr) *folder = dir;
  return true;
}
