// Files and folders, with Windows-style paths.
//
// Paths inside the program are Shift-JIS bytes with '\' (or '/') between components, relative to
// the current folder or absolute (starting with '/'). Each call resolves its path component by
// component without regard to case: a component is tried as its CP932 text converted to UTF-8
// first and as its raw bytes second, and when neither exists as named, the folder is searched for
// an entry whose name matches without regard to ASCII case. Components are split by walking the
// text character by character, so the trail byte 0x5C of a two-byte character never separates.
// Names read back from the system (listings) are converted to CP932 where they can be, else kept
// as raw bytes.
//
// A File is an open handle owned by its opener; a handle is used by one thread at a time, except
// ReadAt, which keeps no file position and may be called by several threads at once.
// Every call may be made from any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Access and creation modes, as CreateFile's.
enum FileAccess : uint32_t { kRead = 1, kWrite = 2, kReadWrite = 3 };
enum FileCreation : uint32_t {
  kCreateNew = 1,     // CREATE_NEW: fails when it exists
  kCreateAlways = 2,  // CREATE_ALWAYS: creates or truncates
  kOpenExisting = 3,  // OPEN_EXISTING
  kOpenAlways = 4,    // OPEN_ALWAYS: opens or creates
};
enum SeekOrigin : int { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

struct File;
File* OpenFile(const char* path, uint32_t access, uint32_t creation);
void CloseFile(File* f);
// Reads up to n bytes at the file position; the count read, or -1 on error.
int64_t ReadFile(File* f, void* buf, size_t n);
int64_t WriteFile(File* f, const void* buf, size_t n);
// Moves the file position; the new position, or -1.
int64_t SeekFile(File* f, int64_t offset, int origin);
int64_t FileSize(File* f);
bool FlushFile(File* f);
// Positional read that never touches the handle's position (pread).
int64_t ReadAt(File* f, void* buf, size_t n, uint64_t offset);

// GetFileAttributes: kInvalidAttributes when the path does not exist.
constexpr uint32_t kAttrReadOnly = 0x01;
constexpr uint32_t kAttrDirectory = 0x10;
constexpr uint32_t kAttrNormal = 0x80;
constexpr uint32_t kAttrReparsePoint = 0x400;  // listings only: the entry is a symbolic link
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;
uint32_t GetFileAttributes(const char* path);
bool PathExists(const char* path);
// True when the path names a symbolic link itself (not followed).
bool IsSymbolicLink(const char* path);
bool IsDirectory(const char* path);

bool CreateDirectory(const char* path);     // one level; true when made or already a folder
bool CreateDirectoryTree(const char* path); // every missing level
bool RemoveDirectory(const char* path);     // an empty folder
bool DeleteFile(const char* path);
// CopyFile: with failIfExists an existing target is left alone and the call fails.
bool CopyFile(const char* from, const char* to, bool failIfExists);
bool MoveFile(const char* from, const char* to);

struct DirEntry {
  std::string name;  // CP932 where convertible
  bool isDirectory;
  bool isLink;       // a symbolic link (folder walks do not follow these)
  uint64_t size;
  uint32_t attributes;
};
// The folder's entries sorted by name (bytewise), without "." and "..". False when the folder
// cannot be read.
bool ListDirectory(const char* path, std::vector<DirEntry>* out);

// Whole-file write that never leaves a half-written target: the data goes to a temporary file in
// the same folder, is flushed to disk and renamed over the target. False when any step fails; the
// old file is then untouched. A symbolic link stays: the file it names is replaced. The data is
// written whole, so the new file has no holes.
bool WriteFileAtomic(const char* path, const void* data, size_t size);
// Tests only: makes the following whole-file writes fail at one step, as a full disk or a failing
// device would (kAtomicWriteNoFailure restores normal writing).
enum AtomicWriteFailure : int {
  kAtomicWriteNoFailure = 0,
  kAtomicWriteFailWrite = 1,   // half the data written, then an error
  kAtomicWriteFailSync = 2,    // everything written, the flush to disk fails
  kAtomicWriteFailRename = 3,  // written and flushed, the rename fails
};
void SetAtomicWriteFailure(int step);
// The temporary files that whole-file writes interrupted by a crash or a kill left in a folder
// are removed (called at start-up for the save folder); the count removed.
int RemoveLeftoverWriteFiles(const char* folder);

// The native (UTF-8, '/'-separated) path a program path resolves to. With forCreate the last
// component need not exist (it takes its converted name, or the existing entry that matches it
// without regard to case). Empty when a folder on the way is missing.
std::string ResolvePath(const char* path, bool forCreate = false);
// A native path turned into a program path (CP932 where convertible).
std::string FromNativePath(const std::string& native);

std::string GetCurrentDirectory();                 // program form
bool SetCurrentDirectory(const char* path);

}  // namespace plat
