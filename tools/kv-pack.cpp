// kv-pack: writes a "KCAP" resource pack from files and folders.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lib/native_files.h"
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

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  bool compress = true;
  std::vector<std::string> inputs, entries, storeExtensions;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    auto value = [&](const char* option) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "kv-pack: %s needs a value\n", option);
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
    } else if (!std::strcmp(a, "--store-ext")) {
      const char* v = value(a);
      if (!v) return 2;
      storeExtensions.push_back(v);
    } else if (!std::strcmp(a, "-c") || !std::strcmp(a, "--compress")) {
      compress = true;
    } else if (!std::strcmp(a, "-s") || !std::strcmp(a, "--store")) {
      compress = false;
    } else if (a[0] == '-' && a[1]) {
      std::fprintf(stderr, "kv-pack: unknown option %s (kv-pack --help)\n", a);
      return 2;
    } else {
      inputs.push_back(a);
    }
  }
  if (output.empty() || (inputs.empty() && entries.empty())) {
    std::fprintf(stderr, "usage: kv-pack [options] -o OUT.pak INPUT...   (kv-pack --help)\n");
    return 2;
  }
  std::vector<kvtool::InputFile> files;
  std::string error;
  if (!kvtool::CollectInputFiles(inputs, entries, &files, &error)) {
    std::fprintf(stderr, "kv-pack: %s\n", error.c_str());
    return 1;
  }
  std::vector<kvtool::PackInput> pack;
  for (const kvtool::InputFile& f : files) {
    kvtool::PackInput in;
    in.name = f.name;
    in.compress = compress && !kvtool::HasExtension(f.path, storeExtensions);
    if (!kvtool::ReadWholeFile(f.path, &in.data)) {
      std::fprintf(stderr, "kv-pack: cannot read %s\n", f.path.c_str());
      return 1;
    }
    pack.push_back(std::move(in));
  }
  if (!kvtool::WritePack(output, pack, &error)) {
    std::fprintf(stderr, "kv-pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
