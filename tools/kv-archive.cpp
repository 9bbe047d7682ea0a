// kv-archive: writes a sound archive (".PAK") from files and folders.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/archive_writer.h"
#include "lib/native_files.h"
#include "lib/pack_writer.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  bool compressAll = false;
  std::vector<std::string> inputs, entries, compressExtensions;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    auto value = [&](const char* option) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kv-archive: %s needs a value\n", option);
        return nullptr;
      }
      return argv[++i];
    };
    if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (!std::strcmp(a, "-o") || !std::strcmp(a, "--output")) {
      const char* v = value(a);
      if (!v) return 2;
      output = v;
    } else if (!std::strcmp(a, "-e") || !std::strcmp(a, "--entry")) {
      const char* v = value(a);
      if (!v) return 2;
      entries.push_back(v);
    } else if (!std::strcmp(a, "--compress-ext")) {
      const char* v = value(a);
      if (!v) return 2;
      compressExtensions.push_back(v);
    } else if (!std::strcmp(a, "-c") || !std::strcmp(a, "--compress")) {
      compressAll = true;
    } else if (a[0] == '-' && a[1]) {
      std::fprintf(stderr, "kv-archive: unknown option %s (kv-archive --help)\n", a);
      return 2;
    } else {
      inputs.push_back(a);
    }
  }
  if (output.empty() || (inputs.empty() && entries.empty())) {
    std::fprintf(stderr, "usage: kv-archive [options] -o OUT.PAK INPUT...   (kv-archive --help)\n");
    return 2;
  }
  std::vector<kvtool::InputFile> files;
  std::string error;
  if (!kvtool::CollectInputFiles(inputs, entries, &files, &error)) {
    std::fprintf(stderr, "kv-archive: %s\n", error.c_str());
    return 1;
  }
  std::vector<kvtool::ArchiveInput> archive;
  for (const kvtool::InputFile& f : files) {
    kvtool::ArchiveInput in;
    in.name = f.name;
    in.compress = compressAll || kvtool::HasExtension(f.path, compressExtensions);
    if (!kvtool::ReadWholeFile(f.path, &in.data)) {
      std::fprintf(stderr, "kv-archive: cannot read %s\n", f.path.c_str());
      return 1;
    }
    archive.push_back(std::move(in));
  }
  if (!kvtool::WriteArchive(output, std::move(archive), &error)) {
    std::fprintf(stderr, "kv-archive: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
