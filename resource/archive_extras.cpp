// Archive extras nothing in the game calls: extraction, the asynchronous loader, resource and
// in-memory archives.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/report.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "resource/archive.h"
#include "resource/archive_index.h"
#include "resource/archive_lock.h"
#include "resource/files.h"
#include "resource/format.h"
#include "resource/loader.h"

namespace {

struct BinaryResource {
  uint16_t id;
  const uint8_t* data;
  uint32_t size;
};
std::vector<BinaryResource> gBinaryResources;

// An extracted entry becomes a file of its name in the current folder: the name must not reach
// anywhere else (no separators, not "." or "..").
bool IsPlainFileName(const char* name) {
  if (!name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  const auto* p = reinterpret_cast<const uint8_t*>(name);
  for (size_t i = 0; p[i];) {
    if (res::IsLeadByte(p[i]) && p[i + 1]) {
      i += 2;
      continue;
    }
    if (res::IsSeparator(static_cast<char>(p[i])) || p[i] == ':') return false;
    ++i;
  }
  return true;
}

constexpr uint32_t kAsyncChunk = 40960;

}  // namespace

void RegisterBinaryResource(uint16_t id, const uint8_t* data, uint32_t size) {
  for (BinaryResource& r : gBinaryResources) {
    if (r.id == id) {
      r = BinaryResource{id, data, size};
      return;
    }
  }
  gBinaryResources.push_back(BinaryResource{id, data, size});
}

int32_t ArchiveManager::ExtractArchiveEntry(int32_t slot, int32_t index) {
  char name[sizeof(ArchiveEntry::name)];
  {
    res::ArchiveLock guard(lock_);
    ArchiveSlot* s = Slot(slot);
    if (!s || index < 0 || index >= s->entryCount) return kArchiveReadFailed;
    std::memcpy(name, s->index[static_cast<size_t>(index)].name, sizeof name);
  }
  if (!IsPlainFileName(name)) return kArchiveCreateFailed;
  uint8_t* data = nullptr;
  const uint32_t size = ReadArchiveEntry(slot, index, &data);
  if (size == 0) return kArchiveReadFailed;
  const uint32_t written = WriteWholeFile(name, data, size);
  FreeFileBuffer(data);
  return written == size ? kArchiveOk : kArchiveCreateFailed;
}

int32_t ArchiveManager::ExtractArchiveEntryByName(int32_t slot, const char* fileName) {
  const int32_t index = FindArchiveEntry(slot, fileName, 0);
  return index < 0 ? kArchiveReadFailed : ExtractArchiveEntry(slot, index);
}

int32_t ArchiveManager::StartAsyncLoad(int32_t slot, const char* fileName, AsyncLoadJob* job) {
  job->done = 0;
  job->cancel = 0;
  job->bytesRead = 0;
  job->size = 0;
  job->thread = nullptr;
  job->slot = slot;
  job->buffer = nullptr;
  uint32_t size = 0;
  job->stream = OpenArchiveStream(slot, fileName, &size);
  if (job->stream < 0) {
    job->done = 1;
    return kArchiveReadFailed;
  }
  job->size = size;
  job->buffer = static_cast<uint8_t*>(std::calloc(size_t{size} + 1, 1));
  if (job->buffer) {
    job->thread = plat::CreateThread([this, job]() -> uint32_t {
      for (;;) {
        const uint32_t done = job->bytesRead;
        const uint32_t want = job->size - done < kAsyncChunk ? job->size - done : kAsyncChunk;
        const uint32_t got = ReadArchiveStream(job->slot, job->stream, job->buffer + done, want);
        if (got < want) plat::SleepMs(1);
        job->bytesRead = done + got;
        if (job->bytesRead >= job->size || job->cancel) break;
        // A stream that yields nothing more would otherwise be polled for ever.
        if (got == 0) break;
        plat::SleepMs(5);
      }
      CloseArchiveStream(job->slot, job->stream);
      job->done = 1;
      return 0;
    });
  }
  if (!job->thread) {
    CloseArchiveStream(slot, job->stream);
    std::free(job->buffer);
    job->buffer = nullptr;
    job->done = 1;
    return kArchiveReadFailed;
  }
  return kArchiveOk;
}

int32_t ArchiveManager::OpenResourceArchive(uint16_t resourceId) {
  const BinaryResource* found = nullptr;
  for (const BinaryResource& r : gBinaryResources) {
    if (r.id == resourceId && r.data) found = &r;
  }
  if (!found) return -1;
  ArchiveSlot record;
  record.resourceId = resourceId;
  record.resourceData = found->data;
  record.resourceSize = found->size;
  if (!res::ReadArchiveIndex(res::ArchiveSource{nullptr, found->data, found->size}, &record.index)) return -1;
  record.entryCount = static_cast<int32_t>(record.index.size());
  res::ArchiveLock guard(lock_);
  slots_.push_back(std::move(record));
  return static_cast<int32_t>(slots_.size() - 1);
}

uint32_t ArchiveManager::ReadResourceArchiveEntry(int32_t slot, int32_t index, uint8_t** out) {
  *out = nullptr;
  ArchiveEntry entry;
  res::ArchiveSource source;
  {
    res::ArchiveLock guard(lock_);
    ArchiveSlot* s = Slot(slot);
    if (!s || !s->resourceData || index < 0 || index >= s->entryCount) return 0;
    entry = s->index[static_cast<size_t>(index)];
    source = res::ArchiveSource{nullptr, s->resourceData, s->resourceSize};
  }
  return res::ReadArchiveEntryData(source, entry, out);
}

uint32_t FindEntryInArchiveImage(const char* fileName, const uint8_t* image, uint32_t imageSize, uint8_t** out) {
  *out = nullptr;
  if (!fileName || !image) return 0;
  const res::ArchiveSource source{nullptr, image, imageSize};
  std::vector<ArchiveEntry> index;
  if (!res::ReadArchiveIndex(source, &index)) return 0;
  const int32_t found = res::SearchArchiveIndex(index, fileName);
  if (found < 0) {
    gDebugHook(SJIS("『%s』が見つかりませんでした。\n"), fileName);
    return 0;
  }
  return res::ReadArchiveEntryData(source, index[static_cast<size_t>(found)], out);
}
