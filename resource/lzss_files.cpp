// Loose compressed files: a pack-variant LZSS block stored as a file of its own.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "resource/files.h"
#include "resource/format.h"
#include "resource/loader.h"
#include "resource/lzss.h"

namespace {

// Turns plain files into pack-variant LZSS blocks on disk and brings such blocks back into memory.
// Reading goes in two steps: ReadCompressedFile checks the head and hands out the stream with a
// zero-filled output buffer, and LoadCompressedFile then decodes one into the other.
// DecompressBuffer does the same for a block already in memory. Buffers sit in an owning pointer
// until they are handed out, so early returns free them.
struct FreeDeleter {
  void operator()(void* p) const { FreeFileBuffer(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

// A zero-filled buffer of size bytes and one more, or null.
uint8_t* NewBuffer(uint32_t size) { return static_cast<uint8_t*>(std::calloc(size_t{size} + 1, 1)); }

}  // namespace

uint32_t CompressFile(const char* sourcePath, const char* targetPath) {
  uint8_t* raw = nullptr;
  const uint32_t size = LoadFileToHeap(sourcePath, &raw);
  Buffer source(raw);
  if (size == 0) return 0;
  Buffer block(NewBuffer(LzssEncodeBound(size)));
  if (!block) return 0;
  const uint32_t total = LzssEncode(block.get(), source.get(), size);
  // LzssEncode counts the head in its result, so a write of fewer bytes than total is a failure.
  if (total == 0 || WriteWholeFile(targetPath, block.get(), total) != total) return 0;
  return total;
}

uint32_t ReadCompressedFile(const char* path, uint8_t** output, uint8_t** stream, uint32_t* uncompressedSize) {
  *output = nullptr;
  *stream = nullptr;
  *uncompressedSize = 0;
  if (!path) return 0;
  uint8_t* raw = nullptr;
  const uint32_t fileSize = LoadFileToHeap(path, &raw);
  Buffer file(raw);
  // A file of 8 bytes or fewer has no stream; past this check the subtraction below cannot wrap.
  if (fileSize <= res::pack::kBlockHeadSize) return 0;
  const uint32_t streamLength = fileSize - static_cast<uint32_t>(res::pack::kBlockHeadSize);
  const uint32_t u = res::Le32(file.get() + 4);
  // The claimed size is allocated before anything is decoded: refuse what no stream this long
  // can produce.
  if (u > LzssMaxOutput(streamLength)) return 0;
  Buffer streamCopy(NewBuffer(streamLength));
  Buffer out(NewBuffer(u));
  if (!streamCopy || !out) return 0;
  std::memcpy(streamCopy.get(), file.get() + res::pack::kBlockHeadSize, streamLength);
  *output = out.release();
  *stream = streamCopy.release();
  *uncompressedSize = u;
  return streamLength;
}

uint8_t* LoadCompressedFile(const char* path) {
  uint8_t* output = nullptr;
  uint8_t* stream = nullptr;
  uint32_t u = 0;
  const uint32_t streamLength = ReadCompressedFile(path, &output, &stream, &u);
  if (streamLength == 0) return nullptr;
  Buffer streamOwner(stream);
  // A stream that ends early leaves the rest of the zero-filled output as zeros.
  DecodePackLzss(output, stream, streamLength, u);
  return output;
}

uint8_t* DecompressBuffer(uint8_t* block, uint32_t blockLength) {
  // The block is taken over at once, so it is freed on each path, the failures included.
  Buffer owner(block);
  if (!block || blockLength < res::pack::kBlockHeadSize) return nullptr;
  const uint32_t streamLength = blockLength - static_cast<uint32_t>(res::pack::kBlockHeadSize);
  const uint32_t u = res::Le32(block + 4);
  if (u > LzssMaxOutput(streamLength)) return nullptr;
  uint8_t* out = NewBuffer(u);
  if (!out) return nullptr;
  DecodePackLzss(out, block + res::pack::kBlockHeadSize, streamLength, u);
  return out;
}
