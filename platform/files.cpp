// File handles, folders, listings, attributes, copies and whole-file writes on POSIX.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/text.h"

namespace plat {

struct File {
  int fd;
};

namespace {

std::atomic<int> gAtomicWriteFailure{kAtomicWriteNoFailure};

// One transfer is capped so that the count always fits the signed result.
constexpr size_t kMaxTransfer = static_cast<size_t>(SSIZE_MAX) / 2;

bool WriteAllFd(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, p, std::min(size, kMaxTransfer));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The folder a native path names its file in.
std::string FolderOf(const std::string& native) {
  size_t cut = native.rfind('/');
  if (cut == std::string::npos) return ".";
  return cut == 0 ? "/" : native.substr(0, cut);
}

void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // best effort: not every file system syncs folders
  close(fd);
}

uint32_t AttributesOf(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return kAttrDirectory;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return kAttrReadOnly;
  return kAttrNormal;
}

constexpr char kTempPrefix[] = ".kv-write-";

// A temporary file beside the target; its name does not depend on the target's, so that a long
// target name never makes the temporary one too long.
int MakeTempBeside(const std::string& folder, std::string* tempPath) {
  std::string pattern = (folder == "/" ? std::string() : folder) + "/" + kTempPrefix + "XXXXXX";
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd >= 0) *tempPath = pattern;
  return fd;
}

// Copies an open source into fd; false on a read or write error.
bool CopyContents(int from, int to) {
  std::array<char, 65536> buf;
  for (;;) {
    ssize_t n = read(from, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (!WriteAllFd(to, buf.data(), static_cast<size_t>(n))) return false;
  }
}

// Reads until n bytes, the end of the file or an error; an error after some bytes still gives
// those. readOnce(into, want, done) is one read or pread call for the bytes after done.
template <typename ReadOnce>
int64_t ReadFully(void* buf, size_t n, ReadOnce readOnce) {
  n = std::min(n, kMaxTransfer);
  size_t got = 0;
  while (got < n) {
    ssize_t r = readOnce(static_cast<char*>(buf) + got, n - got, got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return got > 0 ? static_cast<int64_t>(got) : -1;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(got);
}

// Opens without ever blocking on a named pipe, and refuses what is not a file to read or write:
// folders, pipes and sockets (a pipe named like a settings file would otherwise hang the game).
int OpenNoWait(const std::string& native, int flags) {
  int fd;
  do {
    fd = open(native.c_str(), flags | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

File* OpenFile(const char* path, uint32_t access, uint32_t creation) {
  if (!path) return nullptr;
  bool mayCreate = creation == kCreateNew || creation == kCreateAlways || creation == kOpenAlways;
  if (!mayCreate && creation != kOpenExisting) return nullptr;
  std::string native = ResolvePath(path, mayCreate);
  if (native.empty()) return nullptr;

  int flags = O_CLOEXEC;
  bool write = (access & kWrite) != 0;
  bool read = (access & kRead) != 0;
  if (!read && !write) return nullptr;
  // Creating or truncating needs write access underneath even when the caller only reads.
  if (creation == kCreateAlways || (read && write)) {
    flags |= O_RDWR;
  } else {
    flags |= write ? O_WRONLY : O_RDONLY;
  }
  if (creation == kCreateNew) flags |= O_CREAT | O_EXCL;
  if (creation == kCreateAlways) flags |= O_CREAT | O_TRUNC;
  if (creation == kOpenAlways) flags |= O_CREAT;

  int fd = OpenNoWait(native, flags);
  if (fd < 0) return nullptr;
  return new File{fd};
}

void CloseFile(File* f) {
  if (!f) return;
  close(f->fd);
  delete f;
}

int64_t ReadFile(File* f, void* buf, size_t n) {
  if (!f || (!buf && n > 0)) return -1;
  return ReadFully(buf, n, [f](char* into, size_t want, size_t) { return read(f->fd, into, want); });
}

int64_t WriteFile(File* f, const void* buf, size_t n) {
  if (!f || (!buf && n > 0)) return -1;
  n = std::min(n, kMaxTransfer);
  if (!WriteAllFd(f->fd, buf, n)) return -1;
  return static_cast<int64_t>(n);
}

int64_t SeekFile(File* f, int64_t offset, int origin) {
  if (!f) return -1;
  int whence = origin == kSeekSet ? SEEK_SET : origin == kSeekCur ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : -1;
  if (whence < 0) return -1;
  off_t r = lseek(f->fd, static_cast<off_t>(offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t FileSize(File* f) {
  struct stat st;
  if (!f || fstat(f->fd, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool FlushFile(File* f) { return f && fsync(f->fd) == 0; }

int64_t ReadAt(File* f, void* buf, size_t n, uint64_t offset) {
  if (!f || (!buf && n > 0) || offset > static_cast<uint64_t>(INT64_MAX)) return -1;
  return ReadFully(buf, n, [f, offset](char* into, size_t want, size_t done) {
    return pread(f->fd, into, want, static_cast<off_t>(offset + done));
  });
}

uint32_t GetFileAttributes(const char* path) {
  std::string native = ResolvePath(path);
  struct stat st;
  if (native.empty() || stat(native.c_str(), &st) != 0) return kInvalidAttributes;
  return AttributesOf(st);
}

bool PathExists(const char* path) { return GetFileAttributes(path) != kInvalidAttributes; }

bool IsDirectory(const char* path) {
  uint32_t a = GetFileAttributes(path);
  return a != kInvalidAttributes && (a & kAttrDirectory) != 0;
}

bool CreateDirectory(const char* path) {
  std::string native = ResolvePath(path, true);
  if (native.empty()) return false;
  if (mkdir(native.c_str(), 0777) == 0) return true;
  struct stat st;
  return errno == EEXIST && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryTree(const char* path) {
  if (!path || !*path) return false;
  // Each prefix that ends at a separator is made in turn; the walk is by character so that a
  // trail byte 0x5C does not end a prefix.
  std::string_view p = path;
  size_t i = 0;
  while (i < p.size()) {
    uint8_t b = static_cast<uint8_t>(p[i]);
    if (IsCp932LeadByte(b) && i + 1 < p.size() && IsCp932TrailByte(static_cast<uint8_t>(p[i + 1]))) {
      i += 2;
      continue;
    }
    if ((b == '\\' || b == '/') && i > 0) {
      std::string prefix(p.substr(0, i));
      if (!IsDirectory(prefix.c_str()) && !CreateDirectory(prefix.c_str())) return false;
    }
    ++i;
  }
  return IsDirectory(path) || CreateDirectory(path);
}

bool RemoveDirectory(const char* path) {
  std::string native = ResolvePath(path);
  return !native.empty() && rmdir(native.c_str()) == 0;
}

bool IsSymbolicLink(const char* path) {
  std::string native = ResolvePath(path);
  struct stat st;
  return !native.empty() && lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool DeleteFile(const char* path) {
  std::string native = ResolvePath(path);
  struct stat st;
  if (native.empty() || lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(native.c_str()) == 0;
}

bool CopyFile(const char* from, const char* to, bool failIfExists) {
  std::string source = ResolvePath(from);
  std::string target = ResolvePath(to, true);
  if (source.empty() || target.empty()) return false;
  int in = OpenNoWait(source, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(in);
    return false;
  }
  bool ok = false;
  if (failIfExists) {
    // O_EXCL makes "leave an existing target alone" one step; a failed copy removes its own file.
    int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 0777);
    if (out >= 0) {
      ok = CopyContents(in, out);
      ok = close(out) == 0 && ok;
      if (!ok) unlink(target.c_str());
    }
  } else {
    // An overwrite goes through a temporary file, so the old target stays whole on failure.
    std::string temp;
    int out = MakeTempBeside(FolderOf(target), &temp);
    if (out >= 0) {
      ok = CopyContents(in, out) && fchmod(out, st.st_mode & 0777) == 0;
      ok = close(out) == 0 && ok;
      ok = ok && rename(temp.c_str(), target.c_str()) == 0;
      if (!ok) unlink(temp.c_str());
    }
  }
  close(in);
  return ok;
}

bool MoveFile(const char* from, const char* to) {
  std::string source = ResolvePath(from);
  std::string target = ResolvePath(to, true);
  if (source.empty() || target.empty()) return false;
  // MoveFile never replaces an existing target.
  if (renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EINVAL || errno == ENOSYS) {
    struct stat st;
    if (lstat(target.c_str(), &st) == 0) return false;
    return rename(source.c_str(), target.c_str()) == 0;
  }
  if (errno == EXDEV) {
    struct stat st;
    if (lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return CopyFile(from, to, true) && unlink(source.c_str()) == 0;
  }
  return false;
}

bool ListDirectory(const char* path, std::vector<DirEntry>* out) {
  if (!out) return false;
  out->clear();
  std::string native = ResolvePath(path);
  if (native.empty()) return false;
  DIR* dir = opendir(native.c_str());
  if (!dir) return false;
  std::string prefix = native == "/" ? std::string("/") : native + "/";
  while (dirent* e = readdir(dir)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string full = prefix + std::string(n);
    struct stat lst;
    if (lstat(full.c_str(), &lst) != 0) continue;  // removed while listing
    DirEntry entry;
    entry.isLink = S_ISLNK(lst.st_mode);
    struct stat st = lst;
    if (entry.isLink && stat(full.c_str(), &st) != 0) st = lst;  // a dangling link lists as itself
    entry.isDirectory = S_ISDIR(st.st_mode);
    entry.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    entry.attributes = AttributesOf(st) | (entry.isLink ? kAttrReparsePoint : 0);
    std::string sjis;
    entry.name = TryUtf8ToCp932(n, &sjis) ? sjis : std::string(n);
    out->push_back(std::move(entry));
  }
  closedir(dir);
  std::sort(out->begin(), out->end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return true;
}

int RemoveLeftoverWriteFiles(const char* folder) {
  std::string native = ResolvePath(folder);
  if (native.empty()) return 0;
  DIR* dir = opendir(native.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (struct dirent* e = readdir(dir)) {
    if (std::strncmp(e->d_name, kTempPrefix, sizeof kTempPrefix - 1) != 0) continue;
    if (std::strlen(e->d_name) != sizeof kTempPrefix - 1 + 6) continue;
    struct stat st;
    std::string full = native + "/" + e->d_name;
    if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(full.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

void SetAtomicWriteFailure(int step) { gAtomicWriteFailure.store(step); }

bool WriteFileAtomic(const char* path, const void* data, size_t size) {
  if (!data && size > 0) return false;
  std::string target = ResolvePath(path, true);
  if (target.empty()) return false;
  // A link is kept: the file it names is the one replaced (in that file's own folder).
  struct stat link;
  if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    char* real = realpath(target.c_str(), nullptr);
    if (!real) return false;
    target = real;
    std::free(real);
  }
  struct stat old;
  bool hadOld = stat(target.c_str(), &old) == 0;
  if (hadOld && S_ISDIR(old.st_mode)) return false;

  const std::string folder = FolderOf(target);
  std::string temp;
  int fd = MakeTempBeside(folder, &temp);
  if (fd < 0) return false;
  int fail = gAtomicWriteFailure.load();
  bool ok;
  if (fail == kAtomicWriteFailWrite) {
    WriteAllFd(fd, data, size / 2);  // as a full disk would: part written, then an error
    ok = false;
  } else {
    ok = WriteAllFd(fd, data, size);
  }
  ok = ok && fchmod(fd, hadOld ? (old.st_mode & 07777) : 0644) == 0;
  ok = ok && fail != kAtomicWriteFailSync && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  ok = ok && fail != kAtomicWriteFailRename && rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

std::string GetCurrentDirectory() {
  std::string buf(256, '\0');
  for (;;) {
    if (getcwd(buf.data(), buf.size())) {
      buf.resize(std::char_traits<char>::length(buf.c_str()));
      return FromNativePath(buf);
    }
    if (errno != ERANGE || buf.size() >= (1u << 20)) return std::string();
    buf.resize(buf.size() * 2);
  }
}

bool SetCurrentDirectory(const char* path) {
  std::string native = ResolvePath(path);
  return !native.empty() && chdir(native.c_str()) == 0;
}

}  // namespace plat
