/*
 * Gives the rest of the program its file system calls on Win32: listing and making folders,
 * finding the program's own files, reading and writing at offsets, and a lock between processes.
 * Plain functions report failure by false or an empty string, while an open handle keeps the last
 * system error code. Reads and writes carry their own offset, so they do not depend on a shared
 * file position. The named lock is built on such a handle, which it opens at the first attempt and
 * keeps open between attempts. Files created through a handle get an access list built once from
 * the user's SID, and the privacy check compares a file's list with that same SID.
 */
#include "runtime/platform/files.h"

#include <string>
#include <utility>
#include <vector>

#include "runtime/platform/random.h"
#include "runtime/platform/windows/win_api.h"

#include <aclapi.h>
#include <sddl.h>

namespace qz::platform {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The separator stays on the result: "C:\app\x.exe" gives "C:\app\". A path without one stands for
// the current folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return std::string(".") + kFilesSeparator;
  return path.substr(0, slash + 1);
}

// Seconds since the Unix epoch of a file time (100 ns steps since 1601).
int64_t UnixSeconds(const FILETIME& time) {
  const uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  constexpr uint64_t kEpochDifference = 116444736000000000ull;
  // Times before 1970 become 0, because the unsigned difference would wrap to a huge value.
  // 116444736010000000 ticks leave 10000000, which is 1 second.
  return ticks < kEpochDifference ? 0 : static_cast<int64_t>((ticks - kEpochDifference) / 10000000ull);
}

// A template because the find data and the attribute data are unrelated structs that share these
// field names.
template <typename Data>
void FillEntry(const Data& data, FilesEntry* out) {
  out->size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  out->modified_seconds = UnixSeconds(data.ftLastWriteTime);
  out->regular = (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

// The SID of the user this process runs as, as text ("S-1-5-21-..."); ""
// when it cannot be read.
std::string ProcessUserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return std::string();
  std::string text;
  DWORD size = 0;
  // This call is meant to fail: with no buffer it only reports the size needed, which stays 0 if
  // even that cannot be told.
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    char* sid = nullptr;
    // The SID lies inside buffer, so buffer must live until the conversion is done.
    if (ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
      text = sid;
      LocalFree(sid);
    }
  }
  CloseHandle(token);
  return text;
}

// The access list files of this library are created with: protected (no
// rights inherited from the folder), full access for the user who runs the
// process and for the system, nobody else. Made once; null when it cannot be
// made, and files then get the folder's rights.
PSECURITY_DESCRIPTOR PrivateDescriptor() {
  // The static runs its initialiser once even when threads race here. A failure is kept too: a
  // null result is not tried again.
  static const PSECURITY_DESCRIPTOR descriptor = []() -> PSECURITY_DESCRIPTOR {
    const std::string user = ProcessUserSid();
    if (user.empty()) return nullptr;
    const std::string text = "D:P(A;;FA;;;" + user + ")(A;;FA;;;SY)";
    PSECURITY_DESCRIPTOR made = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(text.c_str(), SDDL_REVISION_1, &made, nullptr)) {
      return nullptr;
    }
    return made;  // kept for the life of the process
  }();
  return descriptor;
}

}  // namespace

// "C:" and "C:x" depend on the drive's current folder, and "\x" on the current drive, so none of
// them counts as absolute.
bool FilesIsAbsolutePath(const std::string& path) {
  if (path.size() < 3) return false;
  const char drive = path[0];
  if (((drive >= 'A' && drive <= 'Z') || (drive >= 'a' && drive <= 'z')) && path[1] == ':') {
    return IsSeparator(path[2]);
  }
  // "\\server\share\...", and the "\\?\" and "\\.\" forms.
  return IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
}

bool FilesListDirectory(const std::string& dir, std::vector<FilesEntry>* out) {
  out->clear();
  std::string pattern = dir.empty() ? std::string(".") : dir;
  if (!IsSeparator(pattern.back())) pattern += kFilesSeparator;
  pattern += '*';
  WIN32_FIND_DATAA data;
  const HANDLE find = FindFirstFileA(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    // An existing folder without entries still lists (as nothing).
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  // FindFirstFileA has already filled in the first entry, so the body runs before the next one is
  // fetched. A continue jumps to the loop condition and so still moves on.
  do {
    const std::string name = data.cFileName;
    if (name == "." || name == "..") continue;
    FilesEntry entry;
    entry.name = name;
    FillEntry(data, &entry);
    out->push_back(std::move(entry));
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return true;
}

// On failure out is left as it was. A path that ends in a separator gives an empty name.
bool FilesStat(const std::string& path, FilesEntry* out) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  const size_t slash = path.find_last_of("/\\");
  out->name = slash == std::string::npos ? path : path.substr(slash + 1);
  FillEntry(data, out);
  return true;
}

bool FilesExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Removes files only; DeleteFileA refuses a folder.
bool FilesRemove(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool FilesMakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  // A drive ("C:") or the server and share of a network path are not made.
  size_t start = 1;
  // For "C:\a\b" the scan starts at 3, after the root, and makes "C:\a" and then "C:\a\b".
  if (path.size() >= 2 && path[1] == ':') start = 3;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    const size_t server = path.find_first_of("/\\", 2);
    const size_t share = server == std::string::npos ? std::string::npos : path.find_first_of("/\\", server + 1);
    // For "\\srv\share\x" the separators are found at 5 and 11, so the scan starts at 12 and the
    // first folder made is the whole path.
    start = share == std::string::npos ? path.size() : share + 1;
  }
  // The scan includes the end of the string, so that a last folder without a trailing separator is
  // made as well.
  for (size_t i = start; i <= path.size(); ++i) {
    if (i != path.size() && !IsSeparator(path[i])) continue;
    const std::string part = path.substr(0, i);
    // A doubled or trailing separator adds no new name; the folder before it was made at the first
    // separator.
    if (part.empty() || IsSeparator(part.back())) continue;
    if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  // The "already exists" error also comes up when a plain file has the name, so the end result is
  // checked to be a folder.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

std::string ModuleFileName(HMODULE module) {
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameA(module, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::string();
    // A path that was cut reports the full buffer size, so only a smaller count means a complete
    // one. Otherwise the buffer doubles from 260 up to 33280, enough for the longest Windows path,
    // before giving up.
    if (n < buffer.size()) return std::string(buffer.data(), n);
    if (buffer.size() >= 32768) return std::string();
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string FilesProgramPath() { return ModuleFileName(nullptr); }

std::string FilesProgramFolder() { return FolderOf(FilesProgramPath()); }

std::string FilesModulePath() {
  HMODULE module = nullptr;
  // The address of this very function picks out the module it was linked into, be it a DLL or the
  // program. The reference count is left alone, so no FreeLibrary is owed.
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCSTR>(reinterpret_cast<void*>(&FilesModulePath)), &module)) {
    const std::string path = ModuleFileName(module);
    if (!path.empty()) return path;
  }
  return FilesProgramPath();
}

std::string FilesModuleFolder() { return FolderOf(FilesModulePath()); }

int FilesProcessId() { return static_cast<int>(GetCurrentProcessId()); }

std::string FilesMakeTempDirectory(const char* prefix) {
  char temp[MAX_PATH + 1];
  const DWORD n = GetTempPathA(sizeof temp, temp);
  // A count above MAX_PATH is the size the call would have needed, not the length of a path in
  // temp.
  if (n == 0 || n > MAX_PATH) return std::string();
  std::string base(temp, n);
  if (!IsSeparator(base.back())) base += kFilesSeparator;
  base += prefix != nullptr ? prefix : "qz";
  // The name ends in 12 random hex digits, two for each byte: 0x3f adds "3f". Creating the folder
  // is itself the test for a free name, so two processes cannot both get it; only a name already
  // taken is worth another try.
  for (int attempt = 0; attempt < 100; ++attempt) {
    unsigned char bytes[6];
    if (!RandomBytes(bytes, sizeof bytes)) return std::string();
    std::string name = base;
    for (unsigned char b : bytes) {
      name += "0123456789abcdef"[b >> 4];
      name += "0123456789abcdef"[b & 15];
    }
    if (CreateDirectoryA(name.c_str(), nullptr)) return name;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::string();
  }
  return std::string();
}

bool FilesIsPrivate(const std::string& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // Whatever the list's origin, it grants access to the user and the system
  // alone (a missing list would grant everyone everything).
  bool ok = dacl != nullptr;
  // If the user cannot be read this is empty and matches no SID, so only entries for the system
  // would pass.
  const std::string user = ProcessUserSid();
  for (DWORD i = 0; ok && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) {
      ok = false;
      break;
    }
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(ace);
    char* sid = nullptr;
    if (!ConvertSidToStringSidA(const_cast<DWORD*>(&allowed->SidStart), &sid)) {
      ok = false;
      break;
    }
    const std::string who = sid;
    LocalFree(sid);
    ok = who == user || who == "S-1-5-18";  // the user, or the system
  }
  // dacl points into this block, which is why it is freed only after the loop.
  LocalFree(descriptor);
  return ok;
}

// ---------------------------------------------------------------- FilesHandle

FilesHandle::~FilesHandle() { Close(); }

// The source is left with kNoFile, so its destructor does not close the handle that moved here.
FilesHandle::FilesHandle(FilesHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, kNoFile)), error_(other.error_) {}

FilesHandle& FilesHandle::operator=(FilesHandle&& other) noexcept {
  // Without this test a self-move would close the handle it is meant to keep.
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, kNoFile);
    error_ = other.error_;
  }
  return *this;
}

// Any file held before is closed first, even if the new open then fails. After a failure the
// object holds no file and error_ has the system's code.
bool FilesHandle::Open(const std::string& path, Mode mode) {
  Close();
  DWORD access = GENERIC_READ | GENERIC_WRITE;
  DWORD disposition = OPEN_EXISTING;
  switch (mode) {
    case Mode::kRead: access = GENERIC_READ; break;
    case Mode::kReadWrite: break;
    // OPEN_ALWAYS keeps the content of an existing file, while CREATE_ALWAYS below empties it.
    case Mode::kCreate: disposition = OPEN_ALWAYS; break;
    case Mode::kCreateEmpty: disposition = CREATE_ALWAYS; break;
  }
  // Not inherited by child processes; other handles (readers, a rename or a
  // deletion) are not locked out, as on POSIX systems.
  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  // The descriptor counts only when a file is created; opening an existing one leaves its rights
  // as they are.
  attributes.lpSecurityDescriptor = PrivateDescriptor();
  attributes.bInheritHandle = FALSE;
  const HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    &attributes, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error_ = static_cast<int>(GetLastError());
    return false;
  }
  fd_ = handle;
  error_ = 0;
  return true;
}

void FilesHandle::Close() {
  if (fd_ != kNoFile) {
    CloseHandle(fd_);
    fd_ = kNoFile;
  }
}

namespace {

// Splits a 64-bit offset into the two halves the system takes: 0x100000005 gives Offset 5 and
// OffsetHigh 1.
OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// The system's calls take a 32-bit count, so longer transfers go in pieces of at most 1 GiB.
DWORD Chunk(size_t left) { return left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left); }

}  // namespace

// Returns fewer bytes than asked only at the end of the file. An error gives -1 even when earlier
// pieces were read.
int64_t FilesHandle::ReadAt(void* data, size_t length, uint64_t offset) {
  size_t done = 0;
  auto* p = static_cast<char*>(data);
  while (done < length) {
    OVERLAPPED at = At(offset + done);
    DWORD n = 0;
    if (!ReadFile(fd_, p + done, Chunk(length - done), &n, &at)) {
      const DWORD e = GetLastError();
      // A read that starts at or past the end fails with this code when an offset is given; it
      // counts as a short read, not an error.
      if (e == ERROR_HANDLE_EOF) break;
      error_ = static_cast<int>(e);
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return static_cast<int64_t>(done);
}

// Success means that every byte was written; after a failure, earlier pieces may already be in the
// file.
bool FilesHandle::WriteAt(const void* data, size_t length, uint64_t offset) {
  size_t done = 0;
  const auto* p = static_cast<const char*>(data);
  while (done < length) {
    OVERLAPPED at = At(offset + done);
    DWORD n = 0;
    if (!WriteFile(fd_, p + done, Chunk(length - done), &n, &at)) {
      error_ = static_cast<int>(GetLastError());
      return false;
    }
    done += n;
  }
  return true;
}

int64_t FilesHandle::Size() const {
  LARGE_INTEGER size;
  if (fd_ == kNoFile || !GetFileSizeEx(fd_, &size)) return -1;
  return static_cast<int64_t>(size.QuadPart);
}

// Sets the end of the file without moving a file position; a length beyond the present end makes
// the file longer.
bool FilesHandle::Truncate(uint64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (SetFileInformationByHandle(fd_, FileEndOfFileInfo, &end, sizeof end)) return true;
  error_ = static_cast<int>(GetLastError());
  return false;
}

bool FilesHandle::Sync() {
  // The flush needs write access, so it fails on a file opened with kRead.
  if (FlushFileBuffers(fd_)) return true;
  error_ = static_cast<int>(GetLastError());
  return false;
}

// ------------------------------------------------------------- FilesNamedLock

// A byte-range lock on the lock file, not a named kernel mutex: a mutex
// belongs to the thread that took it, while this lock is the process's, is
// given back by whichever thread unlocks, and goes when the process ends.

FilesNamedLock::FilesNamedLock(std::string path) : path_(std::move(path)) {}

FilesNamedLock::~FilesNamedLock() { Unlock(); }

// Returns 1 when the lock is held, 0 when another holder has it, and -1 when the file cannot be
// opened or locked.
int FilesNamedLock::TryLock() {
  // A second exclusive lock on the same range would be refused even to its owner, so a held lock
  // is answered from the flag.
  if (held_) return 1;
  if (!file_.IsOpen() && !file_.Open(path_, FilesHandle::Mode::kCreate)) return -1;
  OVERLAPPED at{};
  // Locks the single byte at offset 0. Windows allows a lock past the end of the file, so the lock
  // file can stay empty.
  if (LockFileEx(file_.fd_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    held_ = true;
    return 1;
  }
  const DWORD e = GetLastError();
  return e == ERROR_LOCK_VIOLATION || e == ERROR_IO_PENDING ? 0 : -1;
}

void FilesNamedLock::Unlock() {
  if (held_) {
    OVERLAPPED at{};
    // The range must be exactly the one that was locked. The file stays open for the next TryLock.
    UnlockFileEx(file_.fd_, 0, 1, 0, &at);
    held_ = false;
  }
}

}  // namespace qz::platform
