// Whole-file and positioned file access, path-string functions and folder-tree walks.
//
// Paths are zero-terminated Shift-JIS program paths (platform/files.h resolves them without regard
// to case). Every file is opened and closed inside the call; only the file finder keeps listings
// between calls. Failures show nothing: they come back as 0 or null. Path functions walk the text
// character by character, so the trail byte 0x5C of a two-byte character is never taken for '\';
// they treat '\' and '/' alike as separators.
// Buffers handed out are malloc'd (free them with FreeFileBuffer) and hold one zero byte after the
// data that is not counted in the size. Any thread, except that each finder or job record belongs
// to one caller.
#pragma once
#include <cstdint>

// 1 when the path names a file that can be opened for reading, else 0.
int32_t FileExists(const char* path);
// The file's size; 0 when it cannot be opened or is 4 GiB or larger.
uint32_t GetFileSizeByName(const char* path);
// The whole file in a new buffer; the size, or 0 with nothing allocated when the file is missing,
// empty, 4 GiB or larger, or cannot be read completely.
uint32_t LoadFileToHeap(const char* path, uint8_t** out);
// count bytes from the start (or from offset) into the caller's buffer; the bytes read, 0 when the
// file cannot be opened.
uint32_t ReadWholeFile(const char* path, void* buffer, uint32_t count);
uint32_t ReadFileAt(const char* path, void* buffer, uint32_t offset, uint32_t count);
// Replaces the file with count bytes through a temporary file in the same folder, so a failed
// write leaves the old file as it was; count, or 0 on failure.
uint32_t WriteWholeFile(const char* path, const void* buffer, uint32_t count);
// Opens or creates the file and writes at offset; the rest stays as it was (a gap reads as zeros).
uint32_t WriteFileAt(const char* path, const void* buffer, uint32_t offset, uint32_t count);
// Waits 50 ms, then opens or creates the file and writes at its end.
uint32_t AppendToFile(const char* path, const void* buffer, uint32_t count);
// Deletes an existing file that can be opened for writing; 1, or 0.
int32_t DeleteFileOnClose(const char* path);

// The text after the last '.' (a '.' in a folder name counts); null when there is no '.' after
// the first byte.
const char* GetFileExtension(const char* name);
// Copies source into target (when source is given; at most targetSize - 1 bytes), then replaces
// what follows the last '.' after the first byte by the new extension; target, or null when there
// is no such '.' or the result does not fit.
char* ReplaceFileExtension(char* target, const char* source, const char* extension, uint32_t targetSize = 260);
// The part after the last separator (after the first byte), or the path itself.
const char* GetFileNamePart(const char* path);
// Copies path into target (when given) and cuts it at its last separator (after the first byte);
// target, or null when there is none, target is null or the path does not fit.
char* GetDirectoryPart(char* target, const char* path, uint32_t targetSize = 260);

// Folder trees. Walks never follow symbolic links and stop at kMaxTreeDepth levels.
constexpr int kMaxTreeDepth = 32;
// Removes the folder and everything in it; only for an absolute path (anything else does nothing).
void RemoveDirectoryTree(const char* path);
// Copies every file and folder of source into target (folders are created as needed); each copied
// file's target path goes to the debug output.
void CopyDirectoryTree(const char* source, const char* target, int32_t failIfExists);

// A tree copy done one file per call.
struct TreeCopyJob {
  char source[1024];
  char target[1024];
  int32_t failIfExists;
  int32_t counter;   // running file number of the current walk
  int32_t step;      // the file number copied by the current call
  int32_t failures;
  char lastPath[1024];  // the last copied file, relative to the target root
};
int32_t InitTreeCopyJob(const char* source, const char* target, int32_t failIfExists, TreeCopyJob* job);
// Copies the next file of the walk; 1 when there was one (copied or failed), 0 when the walk is done.
int32_t CopyNextTreeFile(TreeCopyJob* job);

// A file search over a folder and, when recursive, its sub-folders (depth first).
struct FileFinderNode;
struct FileFinder {
  char folder[1024];    // folder part of the pattern, with its final separator
  char pattern[256];    // name pattern ('*' and '?', without regard to ASCII case)
  uint32_t recursive;
  char lastPath[1024];  // folder and name of the last file found
  char lastName[256];   // the last file's name
  uint64_t lastSize;
  uint32_t lastAttributes;
  FileFinderNode* first;
};
void InitFileFinder(const char* patternPath, int32_t recursive, FileFinder* finder);
// 1 with the next matching file (not a folder) in the finder's last fields, 0 when exhausted.
int32_t FindNextFileInTree(FileFinder* finder);
// Frees the search and clears the finder; 1, or 0 for a null finder.
int32_t CloseFileFinder(FileFinder* finder);
