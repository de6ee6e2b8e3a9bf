/*
 * Implements path queries, directory work, an owning file handle and an advisory lock on POSIX
 * calls. FilesHandle owns one descriptor: Open closes the earlier one, a move hands it over and
 * the destructor closes it. ReadAt and WriteAt carry their own offset, so no file position links
 * one call to the next. FilesNamedLock builds on such a handle, opening its file at the first
 * TryLock and keeping it open after Unlock. Failures of Open, ReadAt, WriteAt, Truncate and Sync
 * leave errno in error_, while Size only returns -1.
 */
#include "runtime/platform/files.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qz::platform {

namespace {

// Read and write for the owner alone; FilesIsPrivate compares against this same value.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kDirectoryMode = 0755;

// Keeps the final slash so that a file name can be appended directly: "/opt/a/b.so" gives
// "/opt/a/". A path without a slash, the empty one included, gives the current folder.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string(".") + kFilesSeparator;
  return path.substr(0, slash + 1);
}

void FillEntry(const struct stat& st, FilesEntry* out) {
  out->size = static_cast<uint64_t>(st.st_size);
  out->modified_seconds = static_cast<int64_t>(st.st_mtime);
  out->regular = S_ISREG(st.st_mode);
}

}  // namespace

bool FilesIsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool FilesListDirectory(const std::string& dir, std::vector<FilesEntry>* out) {
  out->clear();
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  std::string base = dir;
  if (!base.empty() && base.back() != '/') base += '/';
  while (struct dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    FilesEntry entry;
    entry.name = name;
    struct stat st;
    // stat follows symbolic links, so a link is described by its target. An entry whose stat
    // fails, such as a dangling link, is still listed, with only its name filled in.
    if (stat((base + name).c_str(), &st) == 0) FillEntry(st, &entry);
    out->push_back(std::move(entry));
  }
  closedir(d);
  return true;
}

bool FilesStat(const std::string& path, FilesEntry* out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  const size_t slash = path.rfind('/');
  out->name = slash == std::string::npos ? path : path.substr(slash + 1);
  FillEntry(st, out);
  return true;
}

bool FilesExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool FilesRemove(const std::string& path) { return unlink(path.c_str()) == 0; }

bool FilesMakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  // Creates each prefix in turn: "/a/b" tries "/a", then "/a/b". Starting at 1 skips the leading
  // slash, which would otherwise give an empty first part.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), kDirectoryMode) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also what mkdir reports for a plain file of that name, so the final check makes sure
  // that a directory is there.
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FilesProgramPath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return std::string();
  // readlink writes no terminator, so the length has to come from n.
  return std::string(buffer, static_cast<size_t>(n));
}

std::string FilesProgramFolder() { return FolderOf(FilesProgramPath()); }

std::string FilesModulePath() {
  Dl_info info;
  // Looks up the loaded object that contains this very function, which is the shared library when
  // the code is linked into one. For the main program the name may be relative, and then the path
  // from /proc is used instead.
  if (dladdr(reinterpret_cast<void*>(&FilesModulePath), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] == '/') {
    return info.dli_fname;
  }
  return FilesProgramPath();
}

std::string FilesModuleFolder() { return FolderOf(FilesModulePath()); }

int FilesProcessId() { return static_cast<int>(getpid()); }

std::string FilesMakeTempDirectory(const char* prefix) {
  std::string pattern = std::string("/tmp/") + (prefix != nullptr ? prefix : "qz") + "XXXXXX";
  // mkdtemp replaces the six X characters in place, so it needs a writable, terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  return mkdtemp(buffer.data()) != nullptr ? std::string(buffer.data()) : std::string();
}

bool FilesIsPrivate(const std::string& path) {
  struct stat st;
  // The permission bits must match exactly: 0644 fails, and so does the stricter 0400.
  return stat(path.c_str(), &st) == 0 && (st.st_mode & 0777) == kFileMode;
}

// ---------------------------------------------------------------- FilesHandle

FilesHandle::~FilesHandle() { Close(); }

// The source is left with -1, so the descriptor is closed by one owner only.
FilesHandle::FilesHandle(FilesHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

FilesHandle& FilesHandle::operator=(FilesHandle&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
  }
  return *this;
}

bool FilesHandle::Open(const std::string& path, Mode mode) {
  Close();
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::kRead: flags |= O_RDONLY; break;
    case Mode::kReadWrite: flags |= O_RDWR; break;
    case Mode::kCreate: flags |= O_RDWR | O_CREAT; break;
    case Mode::kCreateEmpty: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
  }
  do {
    // The mode counts only when O_CREAT makes a new file; an existing file keeps its permissions.
    fd_ = open(path.c_str(), flags, kFileMode);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) fd_ = kNoFile;
  error_ = fd_ < 0 ? errno : 0;
  return fd_ >= 0;
}

void FilesHandle::Close() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
}

// Repeats pread until length bytes have arrived or the file ends, so a short count means end of
// file: 100 bytes asked at offset 60 of an 80-byte file give 20. An error after some bytes were
// read still returns -1.
int64_t FilesHandle::ReadAt(void* data, size_t length, uint64_t offset) {
  size_t done = 0;
  auto* p = static_cast<char*>(data);
  while (done < length) {
    const ssize_t n = pread(fd_, p + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<int64_t>(done);
}

bool FilesHandle::WriteAt(const void* data, size_t length, uint64_t offset) {
  size_t done = 0;
  const auto* p = static_cast<const char*>(data);
  while (done < length) {
    // pwrite may take only part of the data; the next round goes on behind the part already
    // written.
    const ssize_t n = pwrite(fd_, p + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

int64_t FilesHandle::Size() const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool FilesHandle::Truncate(uint64_t length) {
  if (ftruncate(fd_, static_cast<off_t>(length)) == 0) return true;
  error_ = errno;
  return false;
}

bool FilesHandle::Sync() {
  // fdatasync flushes the data and the metadata needed to read it back, such as a new size, but
  // may leave out timestamps.
  if (fdatasync(fd_) == 0) return true;
  error_ = errno;
  return false;
}

// ------------------------------------------------------------- FilesNamedLock

FilesNamedLock::FilesNamedLock(std::string path) : path_(std::move(path)) {}

FilesNamedLock::~FilesNamedLock() { Unlock(); }

// Returns 1 when the lock is held, also on a repeated call, 0 when another holder has it, and -1
// when the file cannot be opened or locked. It does not wait for the holder.
int FilesNamedLock::TryLock() {
  if (held_) return 1;
  if (!file_.IsOpen() && !file_.Open(path_, FilesHandle::Mode::kCreate)) return -1;
  // flock belongs to this open file description: a second claim, even from
  // this process, is refused while the first one holds it.
  int rc;
  do {
    rc = flock(file_.fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    held_ = true;
    return 1;
  }
  return errno == EWOULDBLOCK ? 0 : -1;
}

void FilesNamedLock::Unlock() {
  if (held_) {
    // Only the claim is dropped. The file stays on disk and open, so a later TryLock goes straight
    // to flock.
    flock(file_.fd_, LOCK_UN);
    held_ = false;
  }
}

}  // namespace qz::platform
