// The LZSS codec of packs, sound archives and animation frames: one bit format, two decoders.
//
// The stream: groups of one flag byte and eight items, least significant flag bit first; a set bit
// is a literal byte, a clear bit a two-byte reference (12-bit ring position, length 3 to 18) into a
// 4,096-byte ring whose write position starts at 4,078. The pack variant starts from a ring of
// blanks and sits in a block with an 8-byte head (block size, uncompressed size); the archive
// variant starts from a ring of zero bytes and sits in a block with a 4-byte head (uncompressed
// size).
//
// The encoder keeps its ring and trees in static tables: main thread only. Both decoders use their
// output as the ring and may run on any thread.
// Buffers handed out are malloc'd (free them with FreeFileBuffer) and carry one zero byte after
// the data that is not counted in the size.
#pragma once
#include <cstdint>

// The largest uncompressed size a block may claim: a stream of n bytes can expand to at most
// 9 n + 18 bytes, and no game file comes near the global limit.
constexpr uint32_t kLzssOutputLimit = 256u << 20;
uint32_t LzssMaxOutput(uint32_t streamLength);

// Decodes a pack-variant stream into output (capacity bytes); the count produced. A stream that
// would produce more than the capacity stops there with the warning "エラーだす" (and sets
// *overflowed, when given, so that the caller can report the entry as well).
uint32_t DecodePackLzss(uint8_t* output, const uint8_t* input, uint32_t inputLength, uint32_t capacity,
                        bool* overflowed = nullptr);
// Decodes an archive-variant block: its first four bytes are the uncompressed size u,
// inputLength counts the stream bytes after them. On success *out is a new buffer of u + 1 bytes
// (zero at offset u) and the result is u; otherwise *out is null and the result 0.
uint32_t DecodeArchiveLzss(uint32_t inputLength, const uint8_t* block, uint8_t** out);

// Pack-variant encoder: writes the 8-byte head and the stream, stores the block size in the first
// head word and returns it. output must hold LzssEncodeBound(size) bytes. With size 0 only the
// uncompressed-size word (0) is written and the result is 0.
uint32_t LzssEncode(uint8_t* output, const uint8_t* input, uint32_t size);
constexpr uint32_t LzssEncodeBound(uint32_t size) { return 8 + size + (size + 7) / 8; }
// Palette form of animation frames: head, the 1,024-byte palette stored as it is, then the stream
// of the pixels (totalInputSize - 1,024 bytes); uncompressedSize goes into the head.
uint32_t LzssEncodeWithPalette(uint8_t* output, const uint8_t* pixels, const uint8_t* palette,
                               uint32_t totalInputSize, uint32_t uncompressedSize);
// Archive-variant encoder of the archive writer: u32 uncompressed size, then a stream for the
// zero-filled ring. output must hold LzssEncodeBound(size) bytes; returns the block size.
uint32_t LzssEncodeArchive(uint8_t* output, const uint8_t* input, uint32_t size);

// The encoder's match search: binary trees over the ring, one root per first byte.
void InitLzssTrees();
void InsertLzssNode(int32_t position);
void DeleteLzssNode(int32_t position);

// Loose compressed files (a pack-variant block as a file).
// Encodes the source file whole into the target; the block size, 0 on failure.
uint32_t CompressFile(const char* sourcePath, const char* targetPath);
// Reads a loose compressed file: *stream gets the stream (file size - 8 bytes), *output a
// zero-filled buffer of the uncompressed size, *uncompressedSize that size; returns the stream
// length, 0 (nothing allocated) when the path is null, the file cannot be read or is damaged.
uint32_t ReadCompressedFile(const char* path, uint8_t** output, uint8_t** stream, uint32_t* uncompressedSize);
// The decoded contents of a loose compressed file, or null.
uint8_t* LoadCompressedFile(const char* path);
// Decodes an in-memory pack-variant block into a new buffer and frees the block; null on failure.
uint8_t* DecompressBuffer(uint8_t* block, uint32_t blockLength);
