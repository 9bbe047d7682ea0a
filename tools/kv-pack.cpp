// kv-pack: writes a "KCAP" resource pack from files and folders, and lists or extracts one.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/entry_command.h"
#include "lib/native_files.h"
#include "lib/pack_writer.h"
#include "platform/files.h"
#include "platform/text.h"
#include "resource/loader.h"

namespace {

// Writes a resource pack from files, or lists or extracts an existing one. main tells these apart
// by the first argument together with the exact argument count; everything else goes to
// ReadEntryCommand as a packing command. For listing and extracting, ReadIndex takes the names and
// stored sizes straight from the pack's bytes, and LoadResourcePackEntry then fetches each entry
// by its name.
const char kHelp[] =
    "usage: kv-pack [options] -o OUT.pak INPUT...\n"
    "       kv-pack -l PACK.pak            lists the entries: name, stored size, kind, size\n"
    "       kv-pack -x PACK.pak FOLDER     writes every entry, decoded, into FOLDER\n"
    "\n"
    "Writes a resource pack (\"KCAP\": 16-byte head, 44-byte records, then the data) of the\n"
    "kind LoadFile reads as FOLDER.pak, patch.pak, AM\\FOLDER.pak or pak\\FOLDER.pak.\n"
    "Each INPUT is a file (its entry is named after the file) or a folder (every regular file\n"
    "directly inside it, in name order). Names are converted from UTF-8 to Shift-JIS and may be\n"
    "at most 31 bytes; the readers compare them without regard to case and take the first of\n"
    "two equal names, in the order given here.\n"
    "\n"
    "  -o, --output PATH      the pack to write\n"
    "  -e, --entry NAME=PATH  one more entry with an explicit name\n"
    "  -c, --compress         compress every entry with the program's LZSS encoder (default)\n"
    "  -s, --store            store every entry as it is\n"
    "      --store-ext EXT    store files with this extension (repeatable; e.g. .ogg)\n"
    "  -h, --help             this text\n";

// Entries are compressed unless told otherwise, so the extension option names the files to store.
const kvtool::EntryCommandForm kForm = {
    .tool = "kv-pack",
    .help = kHelp,
    .usage = "usage: kv-pack [options] -o OUT.pak INPUT...   (kv-pack --help)\n",
    .extensionOption = "--store-ext",
    .storeOption = true,
    .compressByDefault = true,
};

// What the listing needs from one index record. The name keeps the pack's encoding because the
// loader is asked for it in that form; the data's offset is left out, since the loader finds the
// data itself.
struct PackRecord {
  std::string name;  // Shift-JIS
  bool compressed;
  uint32_t stored;
};

// Joins four bytes, lowest first, whatever the machine's own byte order or the pointer's
// alignment: 10 01 00 00 in hexadecimal gives 272. The casts come before the shifts so that a high
// top byte is not shifted into the sign of an int.
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// The index of a pack: 16-byte head ("KCAP", the count at 12), then 44-byte records (flag, 32-byte
// name, offset, stored size). False when the file is no pack or its index does not fit.
bool ReadIndex(const std::string& path, std::vector<PackRecord>* out) {
  std::vector<uint8_t> bytes;
  // The size is tested before the mark is compared and the count at 12 is read, so a short file is
  // not read past its end.
  if (!kvtool::ReadWholeFile(path, &bytes) || bytes.size() < 16 || std::memcmp(bytes.data(), "KCAP", 4) != 0) {
    return false;
  }
  const uint32_t count = Le32(bytes.data() + 12);
  // Dividing the room avoids count * 44, which could overflow 32 bits. A file of 148 bytes has
  // room for (148 - 16) / 44 = 3 records, so a count of 4 is refused.
  if (count > (bytes.size() - 16) / 44) return false;
  for (uint32_t k = 0; k < count; ++k) {
    const uint8_t* r = bytes.data() + 16 + 44 * static_cast<size_t>(k);
    const char* name = reinterpret_cast<const char*>(r + 4);
    // A name that fills all 32 bytes has no zero behind it, so strnlen stops at the field's end.
    // The stored size lies at 4 + 32 + 4 = 40, behind the flag, the name and the offset.
    out->push_back({std::string(name, strnlen(name, 32)), Le32(r) != 0, Le32(r + 40)});
  }
  return true;
}

// -l and -x: the entries are read back through the program's own pack reader.
int ListOrExtract(bool extract, const std::string& pack, const std::string& folder) {
  std::vector<PackRecord> records;
  if (!ReadIndex(pack, &records)) {
    std::fprintf(stderr, "kv-pack: %s is no resource pack\n", pack.c_str());
    return 1;
  }
  // The loader takes the program's own form of path, while ReadIndex opened the native one.
  const std::string packPath = plat::FromNativePath(pack);
  int failures = 0;
  for (const PackRecord& r : records) {
    uint8_t* data = nullptr;
    const uint32_t size = LoadResourcePackEntry(packPath.c_str(), r.name.c_str(), &data);
    const std::string utf8 = plat::Cp932ToUtf8(r.name);
    if (!extract) {
      std::printf("%-32s %10u %-10s %10u\n", utf8.c_str(), r.stored, r.compressed ? "compressed" : "stored", size);
    } else if (!data && size == 0 && r.stored != 0) {
      // No data for a record with a stored size means that the load failed. A record with a stored
      // size of 0 is not counted here and goes on to be written as an empty file.
      std::fprintf(stderr, "kv-pack: %s: cannot read the entry\n", utf8.c_str());
      ++failures;
    } else if (utf8.find('/') != std::string::npos || utf8 == "." || utf8 == ".." ||
               !kvtool::WriteFileBytes(folder + "/" + utf8, data, size)) {
      // Names with a slash, "." and ".." also end here unwritten, since they do not name a file
      // directly inside the folder. The loop goes on with the next entry.
      std::fprintf(stderr, "kv-pack: %s: cannot write it into %s\n", utf8.c_str(), folder.c_str());
      ++failures;
    }
    // Runs on each path through the loop body, listing included, so that no entry's buffer
    // outlives its turn.
    FreeFileBuffer(data);
  }
  // One bad entry does not stop the others, but it still makes the whole run exit with 1.
  return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && (!std::strcmp(argv[1], "-l") || !std::strcmp(argv[1], "--list"))) {
    return ListOrExtract(false, argv[2], std::string());
  }
  if (argc == 4 && (!std::strcmp(argv[1], "-x") || !std::strcmp(argv[1], "--extract"))) {
    return ListOrExtract(true, argv[2], argv[3]);
  }
  kvtool::EntryCommand command;
  if (int code = kvtool::ReadEntryCommand(kForm, argc, argv, &command); code >= 0) return code;
  std::vector<kvtool::PackInput> pack;
  for (kvtool::EntryFile& f : command.files) {
    // The extension list takes files out of the compression: with --store-ext .ogg and the default
    // setting, a.ogg is stored and a.txt compressed.
    const bool compress = command.compress && !kvtool::HasExtension(f.path, command.extensions);
    pack.push_back({f.name, std::move(f.data), compress});
  }
  std::string error;
  if (!kvtool::WritePack(command.output, pack, &error)) {
    std::fprintf(stderr, "kv-pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
