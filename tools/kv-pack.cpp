// kv-pack: writes a "KCAP" resource pack from files and folders.
#include <cstdio>
#include <string>
#include <vector>

#include "lib/entry_command.h"
#include "lib/pack_writer.h"

namespace {

const char kHelp[] =
    "usage: kv-pack [options] -o OUT.pak INPUT...\n"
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

const kvtool::EntryCommandForm kForm = {
    .tool = "kv-pack",
    .help = kHelp,
    .usage = "usage: kv-pack [options] -o OUT.pak INPUT...   (kv-pack --help)\n",
    .extensionOption = "--store-ext",
    .storeOption = true,
    .compressByDefault = true,
};

}  // namespace

int main(int argc, char** argv) {
  kvtool::EntryCommand command;
  if (int code = kvtool::ReadEntryCommand(kForm, argc, argv, &command); code >= 0) return code;
  std::vector<kvtool::PackInput> pack;
  for (kvtool::EntryFile& f : command.files) {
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
