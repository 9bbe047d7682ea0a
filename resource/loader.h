// The main file loader: every game file except sounds and movies is read whole through LoadFile.
//
// A loaded buffer comes from the heap (std::malloc), holds the data and one extra zero byte after
// it that is not counted in the size, and belongs to the caller, who frees it with FreeFileBuffer.
// Resource packs ("KCAP") are never kept open: each lookup opens the pack, reads its index,
// searches it in file order and closes it. Main thread only (the pack decoder's ring is shared).
#pragma once
#include <cstdint>

namespace plat { struct File; }

// The size of the file found first in the fixed lookup order, with *out set to a new buffer; 0 with
// nothing stored when the file is found nowhere or is empty (the warnings have then been shown).
uint32_t LoadFile(const char* folder, const char* name, uint8_t** out);
// Nonzero when LoadFile's places (in their own order) hold the file.
int32_t ResourceFileExists(const char* folder, const char* name);
void FreeFileBuffer(void* buffer);
// A name game data may give for a file the program writes or restores: plain and relative, never
// climbing out with "..", starting at the root or naming a drive.
bool IsSafeRelativeName(const char* name);

// Resource packs.
// The entry's size (stored, or decoded) with *out a new buffer; 0 when the pack cannot be opened,
// is not a pack, is damaged or lacks the name (a damaged entry is reported with a warning).
uint32_t LoadResourcePackEntry(const char* packPath, const char* name, uint8_t** out);
// The 1-based index of the first entry of that name; 0 when absent or when the pack is unusable.
int32_t FindResourcePackEntry(const char* packPath, const char* name);
// The loose file "folder\name", else the entry in "folder.pak": its size (a compressed entry's
// stored block) with *handle open at its data; 0 with *handle closed and cleared when neither.
// A handle already in *handle is closed first.
uint32_t OpenResourceFileStream(const char* folder, const char* name, plat::File** handle);
// Loads every entry of "folder.pak" through LoadFile, writing each name to the debug output.
void VerifyResourcePack(const char* folder);
