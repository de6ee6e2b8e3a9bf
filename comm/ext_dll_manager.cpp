/*
 * Loads the extension libraries named in a list file, hands each one the push and log functions,
 * and relays start, stop, kill and clean-up to them. Load turns each list entry into a path,
 * resolves the entry points, runs Init and keeps the library only when that succeeded. The four
 * actions then walk the kept libraries in load order through one shared routine. CleanUp also
 * empties the list, so Load has to come first and CleanUp last.
 */
#include "comm/ext_dll_manager.h"

#include <cstdio>
#include <cstring>

#include "comm/line_fields.h"
#include "comm/qzi_log.h"
#include "runtime/ini_file.h"
#include "runtime/platform/dynlib.h"
#include "runtime/platform/file_suffixes.h"
#include "runtime/platform/files.h"

namespace {

constexpr int kEntryMax = 259;      // characters of one "DLL%d" entry
constexpr int kParameterMax = 255;  // characters of its parameter text
constexpr int kInfoSize = 256;

// The ending has to be given in lower case, because only the text's letters A to Z are folded
// before comparing.
bool EndsWithNoCase(const std::string& text, const char* ending) {
  const std::size_t n = std::strlen(ending);
  if (text.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char c = text[text.size() - n + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[i]) return false;
  }
  return true;
}

}  // namespace

// The function pointers lead into the code held by lib, so they are usable only as long as this
// object lives. infoText is a copy and does not depend on the library's memory.
struct CExtDllManager::Library {
  std::string file;  // the name as the list gives it
  qz::platform::DynLib lib;
  QziExtInitFunction init = nullptr;
  QziExtActionFunction start = nullptr;
  QziExtActionFunction stop = nullptr;
  QziExtActionFunction kill = nullptr;
  QziExtActionFunction cleanUp = nullptr;
  QziExtInfoFunction info = nullptr;
  std::string infoText;
};

CExtDllManager::CExtDllManager(QziExtPushFunction push, QziExtLogFunction log) : push_(push), log_(log) {}

// Defined here because destroying the list needs the complete Library type. It runs no extension
// action; CleanUp does that.
CExtDllManager::~CExtDllManager() = default;

// One known suffix is dropped in any letter case and the platform's own is added, so "Risk.DLL"
// and "Risk" give the same path. A dot or separator left in the name is refused, which keeps the
// file inside folder. A null path only checks the name.
bool CExtDllManager::LibraryPath(const std::string& folder, const std::string& name, std::string* path) {
  std::string base = name;
  if (EndsWithNoCase(base, ".so")) {
    base.resize(base.size() - 3);
  } else if (EndsWithNoCase(base, ".dll")) {
    base.resize(base.size() - 4);
  }
  if (base.empty() || base.size() > 64) return false;
  for (char c : base) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!plain) return false;
  }
  std::string dir = folder.empty() ? std::string("./") : folder;
  if (!qz::platform::FilesEndsInSeparator(dir)) dir.push_back(qz::platform::kFilesSeparator);
  if (path != nullptr) *path = dir + base + qz::platform::kLibrarySuffix;
  return true;
}

int CExtDllManager::Load(const std::string& folder) {
  std::string dir = folder.empty() ? std::string("./") : folder;
  if (!qz::platform::FilesEndsInSeparator(dir)) dir.push_back(qz::platform::kFilesSeparator);
  const std::string listFile = dir + kListFileName;
  CIniFile ini;
  ini.Load(listFile);  // a missing list lists nothing
  int count = ini.GetInt("EXTDLL", "DLLCOUNT", 0);
  if (count < 0) count = 0;
  // This limits the entries looked at, not just those loaded: skipped entries are not made up for
  // by later ones. The loop's Count() test matters when libraries are already held from an earlier
  // Load.
  if (count > kMaxLibraries) count = kMaxLibraries;
  for (int i = 1; i <= count && Count() < kMaxLibraries; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "DLL%d", i);
    char entry[kEntryMax + 1];
    ini.GetString("EXTDLL", key, "", entry, sizeof entry);
    const char* comma = std::strchr(entry, ',');
    // The first comma ends the name, so the parameter may itself contain commas. An entry without
    // one is skipped without a log line.
    if (comma == nullptr) continue;
    const std::string file = StripBlanks(std::string(entry, static_cast<std::size_t>(comma - entry)));
    const std::string parameter = StripBlanks(comma + 1).substr(0, kParameterMax);
    std::string path;
    if (!LibraryPath(dir, file, &path)) {
      QziLog(0, "Extended DLL name %s refused: only letters, digits and _ are allowed.", file.c_str());
      continue;
    }
    auto library = std::make_unique<Library>();
    library->file = file;
    if (!library->lib.Open(path)) {
      QziLog(0, "File %s 不存在, 装载失败,  扩展功能将被禁止.", file.c_str());
      continue;
    }
    Library& l = *library;
    l.init = l.lib.Function<QziExtInitFunction>("QZI_ExtDLL_Init");
    l.start = l.lib.Function<QziExtActionFunction>("QZI_ExtDLL_Start");
    l.stop = l.lib.Function<QziExtActionFunction>("QZI_ExtDLL_Stop");
    l.kill = l.lib.Function<QziExtActionFunction>("QZI_ExtDLL_Kill");
    l.cleanUp = l.lib.Function<QziExtActionFunction>("QZI_ExtDLL_CleanUp");
    l.info = l.lib.Function<QziExtInfoFunction>("QZI_ExtDLL_GetDllInfo");
    if (!l.init || !l.start || !l.stop || !l.kill || !l.cleanUp || !l.info) {
      QziLog(0, "接口库 %s 格式不对.", file.c_str());
      continue;  // unloaded with the object
    }
    int rc = 0;
    try {
      rc = l.init(listFile.c_str(), parameter.c_str(), push_, log_);
    } catch (...) {
      QziLog(0, "Call Init() in %s exception.", file.c_str());
      continue;
    }
    // A library whose Init fails or throws never joins the list, so no later action, CleanUp
    // included, is called on it.
    if (rc != 0) {
      QziLog(0, "Call Init() in %s return %d.", file.c_str(), rc);
      continue;
    }
    char info[kInfoSize] = {};
    try {
      if (l.info(info, sizeof info) != 0) info[0] = '\0';
    } catch (...) {
      info[0] = '\0';
    }
    // The extension may have filled the whole buffer, so the end is forced before the text is
    // read. A failed info call merely leaves the text empty.
    info[kInfoSize - 1] = '\0';
    l.infoText = info;
    QziLog(0, "Extended DLL [%s][%s] Loaded Successed.", file.c_str(), info);
    libraries_.push_back(std::move(library));
  }
  QziLog(0, "Total %d ExtDll Loaded", Count());
  return Count();
}

namespace {

// One of the four actions of every loaded library, with its log lines.
template <typename Libraries, typename Member>
void RunAction(const Libraries& libraries, const char* what, Member member) {
  for (std::size_t i = 0; i < libraries.size(); ++i) {
    const auto& library = libraries[i];
    // The logged number is the position among loaded libraries from 0, not the list's number: if
    // DLL1 was refused, DLL2 appears as [0].
    const int number = static_cast<int>(i);
    if (!library || !((*library).*member)) {
      QziLog(0, "[%d]%s with NULL", number, what);
      continue;
    }
    try {
      const int rc = ((*library).*member)();
      if (rc != 0) QziLog(0, "[%d]%s return %d", number, what, rc);
    } catch (...) {
      QziLog(0, "Call %s() in %s exception.", what, library->file.c_str());
    }
  }
}

}  // namespace

void CExtDllManager::Start() { RunAction(libraries_, "Start", &Library::start); }
void CExtDllManager::Stop() { RunAction(libraries_, "Stop", &Library::stop); }
void CExtDllManager::Kill() { RunAction(libraries_, "Kill", &Library::kill); }

void CExtDllManager::CleanUp() {
  RunAction(libraries_, "CleanUp", &Library::cleanUp);
  // Must follow the action, since dropping the objects unloads the code that the function pointers
  // lead to.
  libraries_.clear();
}

std::string CExtDllManager::Info(int index) const {
  if (index < 0 || index >= Count()) return std::string();
  return libraries_[static_cast<std::size_t>(index)]->infoText;
}
