// The "INAS" sprite-file writer and the compiler of its readable source.
#include "lib/sprite_writer.h"

#include <cstdlib>
#include <sstream>

#include "lib/le_bytes.h"
#include "platform/text.h"

namespace kvtool {

// The layout has no offset table: a 36-byte header, then parts with their cells, patterns with
// their steps, and texture names follow one another. The counts in the header and in front of each
// list are all that tells where the next block starts, so the order here must not change. Header
// bytes 4 to 19 stay zero.
std::vector<uint8_t> WriteSpriteFile(const SpriteFileDesc& file) {
  std::vector<uint8_t> out(36, 0);
  out[0] = 'I', out[1] = 'N', out[2] = 'A', out[3] = 'S';
  PutLe32(out, 20, static_cast<uint32_t>(file.speed));
  PutLe32(out, 24, static_cast<uint32_t>(file.parts.size()));
  PutLe32(out, 28, static_cast<uint32_t>(file.patterns.size()));
  PutLe32(out, 32, static_cast<uint32_t>(file.textures.size()));
  for (const SpritePartDesc& part : file.parts) {
    AppendLe32(out, part.flags);
    AppendLe16(out, part.blendKind);
    AppendLe16(out, 0);
    AppendLe32(out, part.mirror);
    AppendLe32(out, 0);
    AppendLe32(out, 0);
    AppendLe32(out, static_cast<uint32_t>(part.cells.size()));
    for (const SpriteCellDesc& c : part.cells) {
      // The index is taken before the resize and used instead of a pointer, since growing the
      // vector may move its storage. Each cell takes 40 zeroed bytes; those not set below (1-3,
      // 5-11, 16-19 and 36-39) stay zero.
      const size_t at = out.size();
      out.resize(at + 40, 0);
      out[at] = c.draw;
      out[at + 4] = c.texture;
      PutLe32(out, at + 12, c.mirror);
      PutLe32(out, at + 20, static_cast<uint32_t>(c.alphaHint));
      // The casts keep the two's complement bits, so a destX of -1 is stored as FF FF.
      PutLe16(out, at + 24, static_cast<uint16_t>(c.sourceX));
      PutLe16(out, at + 26, static_cast<uint16_t>(c.sourceY));
      PutLe16(out, at + 28, static_cast<uint16_t>(c.width));
      PutLe16(out, at + 30, static_cast<uint16_t>(c.height));
      PutLe16(out, at + 32, static_cast<uint16_t>(c.destX));
      PutLe16(out, at + 34, static_cast<uint16_t>(c.destY));
    }
  }
  for (const SpritePatternDesc& p : file.patterns) {
    std::vector<SpriteStepDesc> steps = p.steps;
    // Works on a copy, so the caller's pattern stays as it was. A default step has opcode 0, the
    // end step; an empty pattern thus becomes that one step.
    if (steps.empty() || steps.back().opcode != 0) steps.push_back(SpriteStepDesc{});
    AppendLe32(out, 0);
    // The end step is left out of the count but still written: show, show, end stores 2 and is
    // followed by three 8-byte steps.
    AppendLe32(out, static_cast<uint32_t>(steps.size() - 1));
    for (const SpriteStepDesc& s : steps) {
      AppendLe16(out, s.opcode);
      AppendLe16(out, s.argument);
      AppendLe16(out, s.duration);
      AppendLe16(out, static_cast<uint16_t>(s.marker));
    }
  }
  for (const std::string& name : file.textures) {
    // Names have no length field; the zero byte ends each one.
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
  }
  return out;
}

namespace {

// Base 0 takes decimal and 0x forms, and also reads a leading 0 as octal, so "010" is 8. Empty
// text has to be refused first, because strtol would stop at its terminator and the last check
// would accept it as 0.
bool Number(const std::string& text, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  *out = std::strtol(text.c_str(), &end, 0);
  // The whole text must be used up: "12a" stops at 'a' and is refused.
  return *end == 0;
}

// "key=a,b,c" into numbers; false when a value is not a number.
bool Values(const std::string& text, std::vector<long>* out) {
  std::stringstream in(text);
  std::string item;
  // An empty item between commas fails in Number, as in "1,,2". Empty text gives no items and
  // returns true, so the caller checks for an empty list itself.
  while (std::getline(in, item, ',')) {
    long v;
    if (!Number(item, &v)) return false;
    out->push_back(v);
  }
  return true;
}

}  // namespace

// Resets the result first, then adds to it line by line; after a failure it holds whatever was
// read before the bad line. The error text is written only on failure.
bool CompileSpriteSource(const std::string& source, SpriteFileDesc* out, std::string* error) {
  *out = SpriteFileDesc{};
  std::stringstream lines(source);
  std::string line;
  int number = 0;
  // Takes the line number by reference, so the message names the line being read, counted from 1.
  // It returns false so that a rejection is a single return statement.
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++number;
    // The cut applies anywhere in the line, so a texture name cannot contain '#'.
    if (size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::stringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    std::vector<std::string> args;
    for (std::string a; words >> a;) args.push_back(a);
    long v = 0;
    if (word == "speed") {
      if (args.size() != 1 || !Number(args[0], &v)) return fail("speed N");
      out->speed = static_cast<int32_t>(v);
    } else if (word == "texture") {
      if (args.size() != 1) return fail("texture NAME");
      // Arguments are split at white space, so a name is a single word. It is converted here
      // because the writer copies the bytes unchanged.
      out->textures.push_back(plat::Utf8ToCp932(args[0]));
    } else if (word == "part" || word == "cell") {
      // A list rather than a map keeps the keys in source order, so a repeated key takes its last
      // value. Empty value lists are refused, which makes val[0] below valid.
      std::vector<std::pair<std::string, std::vector<long>>> keys;
      for (const std::string& a : args) {
        const size_t eq = a.find('=');
        std::vector<long> values;
        if (eq == std::string::npos || !Values(a.substr(eq + 1), &values) || values.empty()) {
          return fail("key=value expected, got " + a);
        }
        keys.emplace_back(a.substr(0, eq), values);
      }
      if (word == "part") {
        SpritePartDesc part;
        for (const auto& [key, val] : keys) {
          if (key == "flags") part.flags = static_cast<uint32_t>(val[0]);
          else if (key == "blend") part.blendKind = static_cast<uint16_t>(val[0]);
          else if (key == "mirror") part.mirror = static_cast<uint32_t>(val[0]);
          else return fail("unknown part key " + key);
        }
        out->parts.push_back(part);
        continue;
      }
      if (out->parts.empty()) return fail("cell before any part");
      SpriteCellDesc cell;
      bool haveSource = false;
      for (const auto& [key, val] : keys) {
        if (key == "tex") cell.texture = static_cast<uint8_t>(val[0]);
        else if (key == "mirror") cell.mirror = static_cast<uint32_t>(val[0]);
        else if (key == "hint") cell.alphaHint = static_cast<int32_t>(val[0]);
        else if (key == "draw") cell.draw = static_cast<uint8_t>(val[0]);
        else if (key == "src" && val.size() == 4) {
          // A src with other than four numbers does not get here but ends in the error branch, as
          // does a dst without exactly two.
          cell.sourceX = static_cast<int16_t>(val[0]), cell.sourceY = static_cast<int16_t>(val[1]);
          cell.width = static_cast<int16_t>(val[2]), cell.height = static_cast<int16_t>(val[3]);
          haveSource = true;
        } else if (key == "dst" && val.size() == 2) {
          cell.destX = static_cast<int16_t>(val[0]), cell.destY = static_cast<int16_t>(val[1]);
        } else {
          return fail("unknown or malformed cell key " + key);
        }
      }
      // Only src is required; without the other keys a cell keeps its defaults, such as draw 1 and
      // destination 0,0.
      if (!haveSource) return fail("cell needs src=X,Y,W,H");
      out->parts.back().cells.push_back(cell);
    } else if (word == "pattern") {
      out->patterns.emplace_back();
    } else if (word == "show" || word == "loop" || word == "endloop" || word == "end" || word == "op") {
      if (out->patterns.empty()) return fail("step before any pattern");
      std::vector<long> n;
      for (const std::string& a : args) {
        if (!Number(a, &v)) return fail("number expected, got " + a);
        n.push_back(v);
      }
      SpriteStepDesc s;
      if (word == "show") {
        if (n.size() < 2 || n.size() > 3) return fail("show PART TICKS [MARKER]");
        // "show 2 10" becomes opcode 1, argument 2, duration 10 and marker 0.
        s = {1, static_cast<uint16_t>(n[0]), static_cast<uint16_t>(n[1]), static_cast<int16_t>(n.size() > 2 ? n[2] : 0)};
      } else if (word == "loop") {
        if (n.size() != 1) return fail("loop N");
        s = {2, static_cast<uint16_t>(n[0]), 0, 0};
      } else if (word == "endloop") {
        s = {3, 0, 0, 0};
      } else if (word == "end") {
        // The same opcode 0 that WriteSpriteFile looks for in the last step, so a final "end" is
        // not doubled.
        s = {0, 0, 0, 0};
      } else {
        if (n.size() != 3) return fail("op CODE ARG TICKS");
        s = {static_cast<uint16_t>(n[0]), static_cast<uint16_t>(n[1]), static_cast<uint16_t>(n[2]), 0};
      }
      out->patterns.back().steps.push_back(s);
    } else {
      return fail("unknown statement " + word);
    }
  }
  return true;
}

}  // namespace kvtool
