// The archive manager: slots of open sound archives, index lookups and whole-entry reads.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/report.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/text.h"
#include "platform/thread.h"
#include "resource/archive.h"
#include "resource/archive_index.h"
#include "resource/archive_lock.h"
#include "resource/format.h"

ArchiveManager* gArchiveManager = nullptr;

ArchiveManager* CreateArchiveManager() { return new ArchiveManager; }
void DestroyArchiveManager(ArchiveManager* manager) { delete manager; }

ArchiveManager::ArchiveManager() : lock_(plat::CreateCriticalSection()) {}

ArchiveManager::~ArchiveManager() {
  for (ArchiveSlot& s : slots_) {
    for (ArchiveStream& st : s.streams) {
      if (st.loose) plat::CloseFile(st.loose);
    }
    if (s.file) plat::CloseFile(s.file);
  }
  slots_.clear();
  plat::DeleteCriticalSection(lock_);
}

ArchiveSlot* ArchiveManager::Slot(int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) return nullptr;
  ArchiveSlot& s = slots_[static_cast<size_t>(slot)];
  return s.file || s.resourceData ? &s : nullptr;
}

int32_t ArchiveManager::SlotCount() {
  res::ArchiveLock guard(lock_);
  return static_cast<int32_t>(slots_.size());
}

int32_t ArchiveManager::OpenArchive(const char* name, int32_t slot) {
  if (!name) return -1;
  ArchiveSlot record;
  char path[res::kPathSize];
  if (std::strlen(name) >= record.name.size() ||
      std::snprintf(path, sizeof path, "%s.PAK", name) >= static_cast<int>(sizeof path) || plat::IsDirectory(path)) {
    return -1;
  }
  record.file = plat::OpenFile(path, plat::kRead, plat::kOpenExisting);
  if (!record.file) return -1;
  std::memcpy(record.name.data(), name, std::strlen(name) + 1);
  const int64_t size = plat::FileSize(record.file);
  record.fileSize = size > 0 ? static_cast<uint64_t>(size) : 0;
  res::ArchiveSource source{record.file, nullptr, record.fileSize};
  if (!res::ReadArchiveIndex(source, &record.index)) {
    DebugLog("archive %s: damaged index\n", path);
    plat::CloseFile(record.file);
    return -1;
  }
  record.entryCount = static_cast<int32_t>(record.index.size());
  int32_t number;
  {
    res::ArchiveLock guard(lock_);
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) {
      slots_.push_back(std::move(record));
      number = static_cast<int32_t>(slots_.size() - 1);
    } else {
      // Reopening a slot closes its old archive, which streams still being read would lose.
      ArchiveSlot& old = slots_[static_cast<size_t>(slot)];
      for (const ArchiveStream& st : old.streams) {
        if (st.entryIndex >= 0 || st.loose) {
          plat::CloseFile(record.file);
          return -1;
        }
      }
      if (old.file) plat::CloseFile(old.file);
      old = std::move(record);
      number = slot;
    }
  }
  ScanArchiveFolders(name, number, 0);
  return number;
}

int32_t ArchiveManager::FindArchiveEntry(int32_t slot, const char* fileName, int32_t report) {
  std::string archiveName;
  {
    res::ArchiveLock guard(lock_);
    ArchiveSlot* s = Slot(slot);
    if (!s || !fileName) return -1;
    int32_t found = res::SearchArchiveIndex(s->index, fileName);
    if (found >= 0 || !report) return found;
    archiveName = s->name.data();
  }
  gDebugHook(SJIS("%s内のﾌｧｲﾙ『%s』が見つかりませんでした。\n"), archiveName.c_str(), fileName);
  // Boxes belong to the main thread; a refill thread's miss is only reported.
  if (plat::IsMainThread()) plat::MessageBox(nullptr, fileName, SJIS("ﾌｧｲﾙｵｰﾌﾟﾝｴﾗｰ"), plat::MB_ICONERROR);
  return -1;
}

int32_t ArchiveManager::FindArchiveEntryLinear(int32_t slot, const char* fileName) {
  res::ArchiveLock guard(lock_);
  ArchiveSlot* s = Slot(slot);
  if (!s || !fileName) return -1;
  for (size_t i = 0; i < s->index.size(); ++i) {
    const char* a = s->index[i].name;
    const char* b = fileName;
    while (*a && *b) {
      char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a + 0x20) : *a;
      char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b + 0x20) : *b;
      if (x != y) break;
      ++a;
      ++b;
    }
    if (*a == 0 && *b == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

const ArchiveEntry* ArchiveManager::GetArchiveEntry(int32_t slot, int32_t index) {
  res::ArchiveLock guard(lock_);
  ArchiveSlot* s = Slot(slot);
  if (!s || index < 0 || index >= s->entryCount) return nullptr;
  return &s->index[static_cast<size_t>(index)];
}

uint32_t ArchiveManager::ReadArchiveEntry(int32_t slot, int32_t index, uint8_t** out) {
  *out = nullptr;
  ArchiveEntry entry;
  res::ArchiveSource source;
  {
    res::ArchiveLock guard(lock_);
    ArchiveSlot* s = Slot(slot);
    if (!s || index < 0 || index >= s->entryCount) return 0;
    entry = s->index[static_cast<size_t>(index)];
    source = s->file ? res::ArchiveSource{s->file, nullptr, s->fileSize}
                     : res::ArchiveSource{nullptr, s->resourceData, s->resourceSize};
  }
  // Positional reads: the refill threads may be streaming from the same file meanwhile.
  return res::ReadArchiveEntryData(source, entry, out);
}
