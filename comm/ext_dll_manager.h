#pragma once
// CExtDllManager: the extension libraries of the communication library.
//
// The list file is "RARoradU.ini" in a given folder (the host program's):
//   [EXTDLL]
//   DLLCOUNT=2            ; 0..10
//   DLL1=myext, parameter text
//   DLL2=other.so,
// Each entry is a library name, a comma and a parameter text (both stripped
// of blanks, TAB, CR and LF). An entry without a comma is skipped.
//
// A library name is a plain name of letters, digits and '_', with an
// optional ".so" or ".dll" ending; it is loaded as <folder>/<name> with the
// platform's library ending (".so", or ".dll" on Windows) and from nowhere
// else. Any other name (a path, "..", other characters) is
// refused, so that the list file cannot make the process load code from an
// arbitrary place.
//
// Not thread-safe: its owner calls it under its own lock or from one thread.
#include <memory>
#include <string>
#include <vector>

#include "comm/ext_dll.h"

class CExtDllManager {
 public:
  static constexpr int kMaxLibraries = 10;
  static constexpr const char* kListFileName = "RARoradU.ini";

  // push and log are handed to every library's Init.
  CExtDllManager(QziExtPushFunction push, QziExtLogFunction log);
  ~CExtDllManager();  // unloads what is still loaded, without calling CleanUp
  CExtDllManager(const CExtDllManager&) = delete;
  CExtDllManager& operator=(const CExtDllManager&) = delete;

  // Reads the list file in folder (a missing file lists nothing) and loads
  // and initialises its libraries. Returns the number loaded.
  int Load(const std::string& folder);

  void Start();
  void Stop();
  void Kill();
  // Calls CleanUp of every library once and unloads them all.
  void CleanUp();

  int Count() const { return static_cast<int>(libraries_.size()); }
  // The info text a loaded library gave (index from 0).
  std::string Info(int index) const;

  // The file a list entry's name stands for, inside folder; false for a name
  // that is refused.
  static bool LibraryPath(const std::string& folder, const std::string& name, std::string* path);

 private:
  struct Library;

  QziExtPushFunction push_;
  QziExtLogFunction log_;
  std::vector<std::unique_ptr<Library>> libraries_;
};
