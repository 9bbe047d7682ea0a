// kv-archive: writes a sound archive (".PAK") from files and folders.
#include <cstdio>
#include <string>
#include <vector>

#include "lib/archive_writer.h"
#include "lib/entry_command.h"

namespace {

// Turns the command line into a list of named byte blocks and hands it to the archive writer.
// ReadEntryCommand parses the arguments by the rules in kForm and also delivers the files'
// contents. main then decides for each file whether it is compressed and moves its data on to
// WriteArchive, which explains a failure in an error text.
const char kHelp[] =
    "usage: kv-archive [options] -o OUT.PAK INPUT...\n"
    "\n"
    "Writes a sound archive of the kind the sound layer opens as BGM.PAK, Se.PAK or Voice.PAK\n"
    "(and AM\\BGM.PAK ... for the first edition's content): an 8-byte head, 40-byte records\n"
    "sorted by name without regard to case, names stored complemented, then the data.\n"
    "Each INPUT is a file (its entry is named after the file) or a folder (every regular file\n"
    "directly inside it). Names are converted from UTF-8 to Shift-JIS and may be at most 30\n"
    "bytes; two names equal without regard to case are refused.\n"
    "Entries are stored by default: sounds are streamed, and only stored entries can be.\n"
    "\n"
    "  -o, --output PATH      the archive to write\n"
    "  -e, --entry NAME=PATH  one more entry with an explicit name\n"
    "  -c, --compress         compress every entry (archive-variant LZSS, read whole only)\n"
    "      --compress-ext EXT compress files with this extension (repeatable; e.g. .wav)\n"
    "  -h, --help             this text\n";

// Entries start out stored here, so the extension option names the files to compress; the form in
// kv-pack works the other way round.
const kvtool::EntryCommandForm kForm = {
    .tool = "kv-archive",
    .help = kHelp,
    .usage = "usage: kv-archive [options] -o OUT.PAK INPUT...   (kv-archive --help)\n",
    .extensionOption = "--compress-ext",
    .storeOption = false,
    .compressByDefault = false,
};

}  // namespace

int main(int argc, char** argv) {
  kvtool::EntryCommand command;
  // A code of zero or more ends the run with that exit status; a negative one means the command is
  // ready to carry out.
  if (int code = kvtool::ReadEntryCommand(kForm, argc, argv, &command); code >= 0) return code;
  std::vector<kvtool::ArchiveInput> archive;
  for (kvtool::EntryFile& f : command.files) {
    // -c covers every file. Otherwise the extension is tested on f.path and not on f.name, so the
    // entry's name has no say in the choice.
    const bool compress = command.compress || kvtool::HasExtension(f.path, command.extensions);
    archive.push_back({f.name, std::move(f.data), compress});
  }
  std::string error;
  if (!kvtool::WriteArchive(command.output, std::move(archive), &error)) {
    std::fprintf(stderr, "kv-archive: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
