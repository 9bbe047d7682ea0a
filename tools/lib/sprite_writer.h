// Sprite files ("INAS"): the writer of the binary layout, and a compiler from a readable text
// source (kv-sprite, the sample game's sources and the tests use it).
//
// Source form, one statement a line, '#' starts a comment:
//   speed N                      pattern ticks a second at 100 % (60)
//   texture NAME                 the next texture of the file (index 0, 1, ...)
//   part [flags=N] [blend=N] [mirror=N]
//   cell tex=N src=X,Y,W,H [dst=X,Y] [mirror=N] [hint=N] [draw=N]   a cell of the last part
//   pattern                      starts the next pattern
//   show PART TICKS [MARKER] | loop N | endloop | end | op CODE ARG TICKS   a step of the last
//                                pattern; a pattern without a final "end" gets one
// Numbers are decimal, or hexadecimal with 0x.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kvtool {

struct SpriteCellDesc {
  uint8_t draw = 1;
  uint8_t texture = 0;
  uint32_t mirror = 0;
  int32_t alphaHint = 0;
  int16_t sourceX = 0, sourceY = 0, width = 0, height = 0;
  int16_t destX = 0, destY = 0;
};

struct SpritePartDesc {
  uint32_t flags = 1;
  uint16_t blendKind = 0;
  uint32_t mirror = 0;
  std::vector<SpriteCellDesc> cells;
};

struct SpriteStepDesc {
  uint16_t opcode = 0;
  uint16_t argument = 0;
  uint16_t duration = 0;
  int16_t marker = 0;
};

// The steps as written; the end step is one of them (the writer stores M = steps - 1).
struct SpritePatternDesc {
  std::vector<SpriteStepDesc> steps;
};

struct SpriteFileDesc {
  int32_t speed = 60;
  std::vector<SpritePartDesc> parts;
  std::vector<SpritePatternDesc> patterns;
  std::vector<std::string> textures;  // Shift-JIS names
};

std::vector<uint8_t> WriteSpriteFile(const SpriteFileDesc& file);
// Texture names in the source are UTF-8 and stored as Shift-JIS. false with a message naming
// the line when the source cannot be read.
bool CompileSpriteSource(const std::string& source, SpriteFileDesc* out, std::string* error);

}  // namespace kvtool
