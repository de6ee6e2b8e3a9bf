// The file-system seam: the only code of the library that calls the operating
// system for files, directories, file locks and process identity.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qz::platform {

// The separator written into every path this library forms.
#ifdef _WIN32
constexpr char kFilesSeparator = '\\';
#else
constexpr char kFilesSeparator = '/';
#endif

// True when text ends in a path separator ('/' or, from paths written the
// other way, '\\').
bool FilesEndsInSeparator(const std::string& text);

// True when path names the same file whatever the current folder (and, on
// Windows, the current drive) is: "/..." in the POSIX half; a drive path
// "C:\..." or a network path "\\server\..." (either separator) in the
// Windows half, where "\..." alone hangs on the current drive and "C:..."
// on that drive's current folder.
bool FilesIsAbsolutePath(const std::string& path);

struct FilesEntry {
  std::string name;             // name within its directory
  uint64_t size = 0;            // bytes
  int64_t modified_seconds = 0; // last write, seconds since the epoch
  bool regular = false;         // a plain file (not a directory, link target etc.)
};

// Lists the entries of dir ("." and ".." left out) with their size and
// last-write time. False when the directory cannot be read.
bool FilesListDirectory(const std::string& dir, std::vector<FilesEntry>* out);

// Fills *out for path; false when it does not exist.
bool FilesStat(const std::string& path, FilesEntry* out);
bool FilesExists(const std::string& path);
bool FilesRemove(const std::string& path);

// Creates every missing directory along path. True when path is a
// directory afterwards.
bool FilesMakeDirectories(const std::string& path);

// The running program's file and its folder (ending in a separator); the
// module variants give the shared library (or DLL) that holds this code (the
// program itself in a static link).
std::string FilesProgramPath();
std::string FilesProgramFolder();
std::string FilesModulePath();
std::string FilesModuleFolder();
int FilesProcessId();

// Makes a new, empty folder with a unique name beginning with prefix in the
// system's folder for temporary files; "" when none could be made. The
// result has no trailing separator.
std::string FilesMakeTempDirectory(const char* prefix);

// True when only the file's owner may read or write it (mode 0600 in the
// POSIX half; in the Windows half an access list that grants access to
// nobody but the user and the system).
bool FilesIsPrivate(const std::string& path);

// One open file, closed by its destructor. Files this library creates are
// private to their owner (mode 0600; on Windows an access list of the owner
// alone): logs and flow files may carry account data.
class FilesHandle {
 public:
  enum class Mode {
    kRead,          // existing file, read only
    kReadWrite,     // existing file
    kCreate,        // read and write, created when missing, kept otherwise
    kCreateEmpty,   // read and write, created or emptied
  };

  FilesHandle() = default;
  ~FilesHandle();
  FilesHandle(FilesHandle&& other) noexcept;
  FilesHandle& operator=(FilesHandle&& other) noexcept;
  FilesHandle(const FilesHandle&) = delete;
  FilesHandle& operator=(const FilesHandle&) = delete;

  bool Open(const std::string& path, Mode mode);
  void Close();
  bool IsOpen() const { return fd_ != kNoFile; }

  // Reads up to length bytes at offset; returns the bytes read (fewer only at
  // the end of the file) or -1 on failure.
  int64_t ReadAt(void* data, size_t length, uint64_t offset);
  // Writes all length bytes at offset; false on failure.
  bool WriteAt(const void* data, size_t length, uint64_t offset);
  // The file's length, or -1.
  int64_t Size() const;
  bool Truncate(uint64_t length);
  bool Sync();
  // The system's error number of the last failure (errno, or the Windows
  // error code).
  int LastError() const { return error_; }

 private:
#ifdef _WIN32
  using Native = void*;  // a file HANDLE
  static constexpr Native kNoFile = nullptr;
#else
  using Native = int;
  static constexpr Native kNoFile = -1;
#endif
  friend class FilesNamedLock;
  Native fd_ = kNoFile;
  int error_ = 0;
};

// A lock that one process at a time can hold, named by a lock file (created
// private to its owner when missing). Held until Unlock or destruction;
// released by the system when the process ends. It belongs to the process,
// not to the thread that took it: any thread may release it.
class FilesNamedLock {
 public:
  explicit FilesNamedLock(std::string path);
  ~FilesNamedLock();
  FilesNamedLock(const FilesNamedLock&) = delete;
  FilesNamedLock& operator=(const FilesNamedLock&) = delete;

  // Takes the lock without waiting: 1 taken, 0 held by someone else, -1 the
  // lock file cannot be opened.
  int TryLock();
  void Unlock();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  FilesHandle file_;
  bool held_ = false;
};

}  // namespace qz::platform
