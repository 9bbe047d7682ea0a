// Whole-file and positioned file access: each call opens and closes its file.
#include "resource/files.h"

#include <cstdlib>
#include <memory>

#include "platform/clock.h"
#include "platform/files.h"

namespace {

// Closes the file at the end of the call.
struct FileCloser {
  void operator()(plat::File* f) const { plat::CloseFile(f); }
};
using FileHandle = std::unique_ptr<plat::File, FileCloser>;

FileHandle OpenForReading(const char* path) {
  // CreateFile refuses a folder; so do we, whatever the system's open() would allow.
  if (!path || !*path || plat::IsDirectory(path)) return nullptr;
  return FileHandle(plat::OpenFile(path, plat::kRead, plat::kOpenExisting));
}

// Moves count bytes in pieces, transfer(done, left) moving the next ones, until all have gone or
// a piece moves nothing; the count moved.
template <typename Transfer>
uint32_t TransferFully(uint32_t count, Transfer transfer) {
  uint32_t done = 0;
  while (done < count) {
    int64_t n = transfer(done, count - done);
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

// Reads until count bytes or the end of the file; the count read.
uint32_t ReadFully(plat::File* f, void* buffer, uint32_t count) {
  uint8_t* p = static_cast<uint8_t*>(buffer);
  return TransferFully(count, [&](uint32_t done, uint32_t left) { return plat::ReadFile(f, p + done, left); });
}

uint32_t WriteFully(plat::File* f, const void* buffer, uint32_t count) {
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  return TransferFully(count, [&](uint32_t done, uint32_t left) { return plat::WriteFile(f, p + done, left); });
}

constexpr int64_t kFourGiB = int64_t{1} << 32;

}  // namespace

int32_t FileExists(const char* path) { return OpenForReading(path) ? 1 : 0; }

uint32_t GetFileSizeByName(const char* path) {
  FileHandle f = OpenForReading(path);
  if (!f) return 0;
  int64_t size = plat::FileSize(f.get());
  return size > 0 && size < kFourGiB ? static_cast<uint32_t>(size) : 0;
}

uint32_t LoadFileToHeap(const char* path, uint8_t** out) {
  *out = nullptr;
  FileHandle f = OpenForReading(path);
  if (!f) return 0;
  int64_t size = plat::FileSize(f.get());
  if (size <= 0 || size >= kFourGiB) return 0;
  const uint32_t n = static_cast<uint32_t>(size);
  // One zero byte more than the data: text readers rely on the terminator.
  uint8_t* buffer = static_cast<uint8_t*>(std::calloc(size_t{n} + 1, 1));
  if (!buffer) return 0;
  if (ReadFully(f.get(), buffer, n) != n) {
    std::free(buffer);
    return 0;
  }
  *out = buffer;
  return n;
}

uint32_t ReadWholeFile(const char* path, void* buffer, uint32_t count) {
  FileHandle f = OpenForReading(path);
  if (!f) return 0;
  return ReadFully(f.get(), buffer, count);
}

uint32_t ReadFileAt(const char* path, void* buffer, uint32_t offset, uint32_t count) {
  FileHandle f = OpenForReading(path);
  if (!f || plat::SeekFile(f.get(), offset, plat::kSeekSet) < 0) return 0;
  return ReadFully(f.get(), buffer, count);
}

uint32_t WriteWholeFile(const char* path, const void* buffer, uint32_t count) {
  if (!path || !*path) return 0;
  return plat::WriteFileAtomic(path, buffer, count) ? count : 0;
}

uint32_t WriteFileAt(const char* path, const void* buffer, uint32_t offset, uint32_t count) {
  if (!path || !*path || plat::IsDirectory(path)) return 0;
  FileHandle f(plat::OpenFile(path, plat::kReadWrite, plat::kOpenAlways));
  if (!f || plat::SeekFile(f.get(), offset, plat::kSeekSet) < 0) return 0;
  return WriteFully(f.get(), buffer, count);
}

uint32_t AppendToFile(const char* path, const void* buffer, uint32_t count) {
  plat::SleepMs(50);
  if (!path || !*path || plat::IsDirectory(path)) return 0;
  FileHandle f(plat::OpenFile(path, plat::kWrite, plat::kOpenAlways));
  if (!f || plat::SeekFile(f.get(), 0, plat::kSeekEnd) < 0) return 0;
  return WriteFully(f.get(), buffer, count);
}

int32_t DeleteFileOnClose(const char* path) {
  if (!path || !*path || plat::IsDirectory(path)) return 0;
  {
    FileHandle f(plat::OpenFile(path, plat::kWrite, plat::kOpenExisting));
    if (!f) return 0;
  }
  return plat::DeleteFile(path) ? 1 : 0;
}
