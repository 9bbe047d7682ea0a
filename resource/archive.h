// Sound archives: the ".PAK" files that voices, music and sound effects are played from.
//
// An archive holds an index sorted by name (CompareNoCase order) with complemented names; the
// manager keeps each archive open in a numbered slot (its position: a missing archive adds no
// slot, so later ones take lower numbers) for its whole life. Entries are read whole or as streams.
//
// Threads: the sound refill and repeat threads read, seek and close streams while the main thread
// opens streams and reads whole entries of the same slot. Every read is positional (no shared file
// position), and the slot and stream tables are guarded by the manager's own lock; their records
// never move once made. Opening archives and the extras (extraction, folder scans, loose files by
// name) are main-thread work. Buffers handed out are malloc'd (FreeFileBuffer) with one zero byte
// after the data, not counted in the size.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace plat {
struct File;
struct CriticalSection;
struct Thread;
}  // namespace plat

// Results of the stream operations.
constexpr int32_t kArchiveOk = 0;
constexpr int32_t kArchiveCreateFailed = 256;  // a file cannot be created
constexpr int32_t kArchiveReadFailed = 257;    // a bad stream number or an entry that cannot be read
constexpr int32_t kArchiveSeekFailed = 258;

// One index record, its name restored.
struct ArchiveEntry {
  char name[31];       // zero-terminated, at most 30 bytes of text
  uint8_t compressed;  // 0 stored, else an archive-variant LZSS block
  uint32_t size;       // stored size (a compressed block includes its 4-byte head)
  uint32_t offset;     // absolute offset of the data in the archive file
};

struct ArchiveStream {
  int32_t entryIndex;   // negative marks a free record (unless loose is set)
  plat::File* loose;    // a loose override file, or null when reading from the archive
  uint32_t position;    // archive: absolute offset of the next byte; loose: bytes read so far
  uint32_t end;         // archive: the entry's stored size; loose: the file size
};

struct ArchiveSlot {
  plat::File* file = nullptr;    // the open archive file
  uint64_t fileSize = 0;
  int32_t entryCount = 0;
  uint16_t resourceId = 0xFFFF;  // 0xFFFF for an archive file, else the program resource's id
  const uint8_t* resourceData = nullptr;
  uint32_t resourceSize = 0;
  std::array<char, 260> name{};  // as given to OpenArchive; also the folder of loose overrides
  std::vector<ArchiveEntry> index;
  std::deque<ArchiveStream> streams;  // a deque: records stay in place when it grows
  std::vector<std::string> subFolders;
};

// The asynchronous whole-file loader's job record. The caller owns it and keeps it and the manager
// alive while the thread runs; once done is set it joins the thread with plat::CloseThread(thread)
// and frees buffer with FreeFileBuffer. Setting cancel ends the load early.
struct AsyncLoadJob {
  std::atomic<uint8_t> done{0};
  std::atomic<uint8_t> cancel{0};
  std::atomic<uint32_t> bytesRead{0};
  uint32_t size = 0;
  plat::Thread* thread = nullptr;
  int32_t slot = -1;
  int32_t stream = -1;
  uint8_t* buffer = nullptr;
};

class ArchiveManager {
 public:
  ArchiveManager();   // an empty manager
  ~ArchiveManager();  // closes every archive and stream and frees every index
  ArchiveManager(const ArchiveManager&) = delete;
  ArchiveManager& operator=(const ArchiveManager&) = delete;

  // Opens "%s.PAK" (name) into a new slot (slot -1 or not below the count) or in place of the
  // given one (refused while that slot has open streams); the slot number, or -1.
  int32_t OpenArchive(const char* name, int32_t slot = -1);
  int32_t SlotCount();
  // Binary search; the entry index or -1 (with report, a miss goes to gDebugHook and a box).
  int32_t FindArchiveEntry(int32_t slot, const char* fileName, int32_t report);
  int32_t FindArchiveEntryLinear(int32_t slot, const char* fileName);
  const ArchiveEntry* GetArchiveEntry(int32_t slot, int32_t index);
  // The entry's (uncompressed) size with *out a new buffer; 0 with null on any failure.
  uint32_t ReadArchiveEntry(int32_t slot, int32_t index, uint8_t** out);

  // Streams over stored entries or loose overrides.
  int32_t OpenArchiveEntryStream(int32_t slot, int32_t index, uint32_t* size);
  uint32_t ReadArchiveStream(int32_t slot, int32_t stream, void* buffer, uint32_t count);
  int32_t SeekArchiveStream(int32_t slot, int32_t stream, int32_t offset, int32_t origin);
  int32_t CloseArchiveStream(int32_t slot, int32_t stream);

  // Loose override files in the archive's folder and its sub-folders.
  int32_t FindLooseFile(int32_t slot, const char* fileName, plat::File** out, int32_t existsOnly);
  void ScanArchiveFolders(const char* folder, int32_t slot, int32_t clear);
  int32_t OpenArchiveStream(int32_t slot, const char* fileName, uint32_t* size);
  uint32_t LoadArchiveFile(int32_t slot, const char* fileName, uint8_t** out);
  bool ArchiveFileExists(int32_t slot, const char* fileName);

  // Extraction into the current folder: 0, 256 or 257.
  int32_t ExtractArchiveEntry(int32_t slot, int32_t index);
  int32_t ExtractArchiveEntryByName(int32_t slot, const char* fileName);
  // Starts a thread that reads the file of that name through a stream into job->buffer; 0, or 257
  // (with done set) when no stream can be opened.
  int32_t StartAsyncLoad(int32_t slot, const char* fileName, AsyncLoadJob* job);

  // Archives held in program resources of type "binary".
  int32_t OpenResourceArchive(uint16_t resourceId);
  uint32_t ReadResourceArchiveEntry(int32_t slot, int32_t index, uint8_t** out);

 private:
  ArchiveSlot* Slot(int32_t slot);  // null for a bad number or an unopened slot; lock held
  uint32_t ReadEntryData(const ArchiveSlot& s, const ArchiveEntry& e, uint8_t** out);
  int32_t NewStream(ArchiveSlot& s, const ArchiveStream& record);
  void ScanFolders(const std::string& folder, ArchiveSlot& s, int depth);

  std::deque<ArchiveSlot> slots_;
  plat::CriticalSection* lock_;
};

ArchiveManager* CreateArchiveManager();
void DestroyArchiveManager(ArchiveManager* manager);
// The one instance, made by the sound start-up and destroyed by the sound shutdown.
extern ArchiveManager* gArchiveManager;

// Looks a name up in an archive held in memory (offsets count from the image's start); the size
// with *out a new buffer, 0 when absent or damaged.
uint32_t FindEntryInArchiveImage(const char* fileName, const uint8_t* image, uint32_t imageSize, uint8_t** out);

// The program's resources of type "binary" (this program carries none; tests register some).
void RegisterBinaryResource(uint16_t id, const uint8_t* data, uint32_t size);
