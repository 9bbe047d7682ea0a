// The showcase scene: its files (pictures, glyph sheets through FreeType, a mixing shader) and
// its textures and objects.
#include "lib/image_showcase.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "graphics/api.h"
#include "lib/image_writer.h"
#include "lib/native_files.h"
#include "platform/fontfind.h"

namespace kvtool {
namespace {

// Produces a demonstration scene in three steps that must run in order: the picture, glyph sheet
// and shader files are written, then loaded into numbered texture slots and used by numbered
// objects, and then a few of those objects are changed for each frame. The slot and object numbers
// are what ties the steps together, so a number changed in one place has to change wherever it is
// used again. The cell size here serves both the drawing of the glyph sheets and the rectangles of
// the string and number objects.
constexpr int kCellW = 16, kCellH = 32;

// A 32-bit picture of w x h from 0xAARRGGBB words.
std::vector<uint8_t> Tga(int w, int h, const std::vector<uint32_t>& argb) {
  TgaFixture f;
  f.width = w;
  f.height = h;
  f.bitsPerPixel = 32;
  f.pixels.resize(argb.size() * 4);
  // On a little-endian machine a 0xAARRGGBB word lies in memory as blue, green, red, alpha, the
  // order of a 32-bit TGA, so a plain copy is enough.
  std::memcpy(f.pixels.data(), argb.data(), f.pixels.size());
  return MakeTga(f);
}

// White glyphs on transparent cells, columns x rows cells from the first code; without a font the
// cells get a block pattern of the code's bits so that every cell still differs.
std::vector<uint32_t> GlyphSheet(int columns, int rows, int firstCode) {
  int w = columns * kCellW, h = rows * kCellH;
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0);
  std::string fontPath;
  int face = 0;
  FT_Library lib = nullptr;
  FT_Face ft = nullptr;
  // The chain stops at the first failure, which may leave the library or the face open; both are
  // released at the end whatever the outcome.
  bool font = plat::FindJapaneseFont(&fontPath, &face) && FT_Init_FreeType(&lib) == 0 &&
              FT_New_Face(lib, fontPath.c_str(), face, &ft) == 0 && FT_Set_Pixel_Sizes(ft, 0, 24) == 0;
  for (int cell = 0; cell < columns * rows; ++cell) {
    int cx = cell % columns * kCellW, cy = cell / columns * kCellH;
    int code = firstCode + cell;
    if (font && FT_Load_Char(ft, static_cast<FT_ULong>(code), FT_LOAD_RENDER) == 0) {
      const FT_Bitmap& b = ft->glyph->bitmap;
      // The baseline lies 24 pixels below the cell's top, and bitmap_top counts upwards from it.
      int ox = cx + ft->glyph->bitmap_left, oy = cy + 24 - ft->glyph->bitmap_top;
      for (unsigned y = 0; y < b.rows; ++y) {
        for (unsigned x = 0; x < b.width; ++x) {
          int px0 = ox + static_cast<int>(x), py0 = oy + static_cast<int>(y);
          // Clips to the glyph's own cell rather than to the sheet, so a wide or tall glyph cannot
          // spill into its neighbours.
          if (px0 < cx || px0 >= cx + kCellW || py0 < cy || py0 >= cy + kCellH) continue;
          uint32_t a = b.buffer[y * static_cast<unsigned>(b.pitch) + x];
          px[static_cast<size_t>(py0) * w + px0] = a << 24 | 0xFFFFFFu;
        }
      }
    } else {
      // Each set bit of the code fills a bar three rows high, starting at row 4 + 3 * bit. Code 65
      // has bits 0 and 6, so rows 4 to 6 and 22 to 24 are filled. Bit 7 ends at row 27, still
      // inside the 32-row cell. This also covers a single glyph that fails to load.
      for (int bit = 0; bit < 8; ++bit) {
        if (!((code >> bit) & 1)) continue;
        for (int y = 0; y < 3; ++y)
          for (int x = 2; x < 14; ++x) px[static_cast<size_t>(cy + 4 + bit * 3 + y) * w + cx + x] = 0xFFFFFFFFu;
      }
    }
  }
  // The face goes before the library that owns it.
  if (ft) FT_Done_Face(ft);
  if (lib) FT_Done_FreeType(lib);
  return px;
}

// Takes alpha last so that it can default to opaque; the graphics call wants it first.
void Colour(int object, int r, int g, int b, int a = 255) { SetObjectColor(object, a, r, g, b); }

}  // namespace

// These rectangles follow the coordinates in BuildShowcaseScene, so moving an object there means
// moving its spot here. The disc's spot, 830 to 870 across, lies inside the ellipse placed at 800
// with width 100.
const ShowcaseSpot kShowcaseSpots[] = {
    {"rotated picture", 180, 180, 220, 220}, {"mirrored picture", 430, 90, 510, 170},
    {"triangle", 640, 100, 680, 150},        {"line", 600, 200, 720, 225},
    {"disc", 830, 90, 870, 130},             {"ring", 790, 50, 910, 170},
    {"grid", 0, 230, 1280, 300},             {"frame corner", 990, 50, 1006, 66},
    {"frame middle", 1020, 80, 1200, 180},   {"string", 40, 600, 600, 664},
    {"number", 980, 600, 1060, 632},         {"zero-padded number", 1080, 600, 1180, 632},
    {"render target", 1130, 330, 1230, 430}, {"mixed pair", 650, 330, 750, 430},
    {"quad of kind 2", 400, 340, 490, 430},
};
const int kShowcaseSpotCount = static_cast<int>(std::size(kShowcaseSpots));

bool WriteShowcaseFiles(const std::string& folder) {
  // An existing folder is no error, but a folder that cannot be created throws instead of
  // returning false.
  std::filesystem::create_directories(folder);
  // The gradients formed below stay under 256 in every channel (background green ends at 20 + 59 =
  // 79, blue at 40 + 79 = 119), so no channel carries into the next.
  std::vector<uint32_t> bg(1280 * 720), pic(128 * 128), frame(48 * 48), a(64 * 64, 0xFFE04040u), b(64 * 64, 0xFF4040E0u);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x)
      bg[static_cast<size_t>(y) * 1280 + x] = 0xFF000000u | static_cast<uint32_t>(20 + y / 12) << 8 | static_cast<uint32_t>(40 + x / 16);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      pic[static_cast<size_t>(y) * 128 + x] = 0xFF000000u | static_cast<uint32_t>(x * 2) << 16 | static_cast<uint32_t>(y * 2) << 8 |
                                              (((x / 16 + y / 16) & 1) ? 0xC0u : 0x20u);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 48; ++x) {
      // Numbers the 3 x 3 pieces of 16 pixels from 0 to 8 row by row: 4 is the half-transparent
      // middle, odd numbers are the edges and even ones the corners.
      int piece = y / 16 * 3 + x / 16;
      uint32_t c = piece == 4 ? 0x80203050u : (piece % 2 ? 0xFFC0C0C0u : 0xFFFFD040u);
      frame[static_cast<size_t>(y) * 48 + x] = c;
    }
  }
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if ((x / 8 + y / 8) & 1) b[static_cast<size_t>(y) * 64 + x] = 0xFF40E040u;
  // lrp yields c0.a * t1 + (1 - c0.a) * t0, so a factor of 0 shows the first texture alone and 1
  // the second.
  const std::string shader = "ps_1_1\ntex t0\ntex t1\nlrp r0, c0.a, t1, t0\n";
  // The writes stop at the first one that fails, so the files after it are left unwritten.
  return WriteFileBytes(folder + "/mix.psh", shader.data(), shader.size()) &&
         WriteFileBytes(folder + "/bg.tga", Tga(1280, 720, bg)) &&
         WriteFileBytes(folder + "/pic.tga", Tga(128, 128, pic)) &&
         WriteFileBytes(folder + "/frame.tga", Tga(48, 48, frame)) &&
         WriteFileBytes(folder + "/a.tga", Tga(64, 64, a)) && WriteFileBytes(folder + "/b.tga", Tga(64, 64, b)) &&
         WriteFileBytes(folder + "/ascii.tga", Tga(16 * kCellW, 6 * kCellH, GlyphSheet(16, 6, 32))) &&
         WriteFileBytes(folder + "/digits.tga", Tga(10 * kCellW, kCellH, GlyphSheet(10, 1, '0')));
}

bool BuildShowcaseScene() {
  auto load = [](int slot, const char* name, int kind, int fit) {
    return LoadImageTexture(slot, name, static_cast<uint32_t>(kind), 0, 0, nullptr, nullptr, 256, nullptr, 256, fit) == 1;
  };
  // Loading comes before any object is made, so a failed texture returns with no objects created,
  // though earlier slots stay loaded.
  if (!load(0, "bg.tga", 0, 0) || !load(1, "pic.tga", 1, 0) || !load(2, "frame.tga", 1, 0) ||
      !load(3, "ascii.tga", 1, 1) || !load(4, "digits.tga", 1, 1) || !load(5, "a.tga", 0, 1) ||
      !load(6, "b.tga", 0, 1)) {
    return false;
  }
  // Kind 0: the background, a rotated and scaled picture, a mirrored one.
  CreateTextureObject(0, 0, 0, 1);
  SetObjectSourceRect(0, 0, 0, 1280, 720);
  CreateTextureObject(1, 1, 10, 1);
  SetObjectDestRect(1, 136, 136, 128, 128);
  // The origin is the middle of the destination rectangle, 136 + 128 / 2 = 200 both ways, so
  // moving the picture means moving both.
  SetObjectOrigin(1, 200, 200);
  SetObjectRotation(1, 20);
  SetObjectScale(1, 1.2f);
  SetObjectFilter(1, 1);
  CreateTextureObject(2, 1, 10, 1);
  SetObjectRect(2, 420, 80, 0, 0, 100, 100);
  SetObjectOrigin(2, 470, 130);
  SetObjectFlip(2, 1);
  // Untextured shapes: a triangle with a colour per corner, a line, a disc and a ring.
  CreateShapeObject(3, 3, 10, 1);
  // Four corner pairs are passed whatever the shape; the triangle fills three, the line two, and
  // the rest are zero.
  SetObjectCorners(3, 600, 160, 720, 160, 660, 60, 0, 0);
  SetObjectCornerColor(3, 0, 255, 255, 60, 60);
  SetObjectCornerColor(3, 1, 255, 60, 255, 60);
  SetObjectCornerColor(3, 2, 255, 60, 60, 255);
  CreateShapeObject(4, 2, 10, 1);
  SetObjectCorners(4, 560, 200, 760, 220, 0, 0, 0, 0);
  Colour(4, 255, 255, 255);
  CreateEllipseObject(5, 48, 1, 10, 1);
  SetObjectDestRect(5, 800, 60, 100, 100);
  SetObjectCornerColor(5, 0, 255, 255, 255, 255);
  SetObjectCornerColor(5, 1, 255, 255, 120, 0);
  CreateEllipseObject(6, 48, 0, 10, 1);
  SetObjectDestRect(6, 790, 50, 120, 120);
  Colour(6, 255, 255, 0);
  // Kind 3: a line grid; kind 6: a nine-slice frame.
  CreateGridObject(7, 24, 5, 1);
  SetObjectDestRect(7, 0, 0, 1280, 720);
  Colour(7, 255, 255, 255, 40);
  SetObjectBlendMode(7, 1);
  CreateFrameObject(8, 2, 10, 1);
  // Covers the whole 48 x 48 picture with its nine 16-pixel pieces.
  SetObjectSourceRect(8, 0, 0, 48, 48);
  SetObjectDestRect(8, 990, 50, 250, 160);
  // Kind 7: an ASCII string with a line feed; kind 8: numbers.
  CreateStringObject(9, 3, 20, 1, "Kovarine Tamberly: every object kind\nstrings, numbers, frames and shapes");
  SetObjectRect(9, 40, 600, 0, 0, kCellW, kCellH);
  CreateNumberObject(10, 4, 20, 1, 7, 3, 2);
  SetObjectRect(10, 980, 600, 0, 0, kCellW, kCellH);
  CreateNumberObject(11, 4, 20, 1, 2048, -6, 0);
  SetObjectRect(11, 1080, 600, 0, 0, kCellW, kCellH);
  SetObjectTone(11, 255, 160, 0);
  // A render-target texture drawn into by two shapes, then shown.
  if (CreateBlankTexture(7, 128, 128) == 1) {
    CreateShapeObject(12, 4, 1, 1);
    SetObjectTexture(12, kTexClear);
    // Objects 12 and 13 draw into texture 7, and object 14 then shows that same texture on screen.
    SetObjectTargetTexture(12, 7);
    CreateEllipseObject(13, 32, 1, 2, 1);
    SetObjectDestRect(13, 16, 16, 96, 96);
    Colour(13, 80, 200, 255);
    SetObjectTargetTexture(13, 7);
    CreateTextureObject(14, 7, 30, 1);
    SetObjectRect(14, 1116, 316, 0, 0, 128, 128);
  }
  // The two-texture path with the mixing shader.
  LoadPixelShader(4, "mix.psh");
  CreateTextureObject(15, 5, 30, 1);
  SetObjectRect(15, 636, 316, 0, 0, 64, 64);
  ResizeObject(15, 128, 128);
  SetObjectTexturePair(15, 6, 0);
  SetObjectShader(15, 0.5f, 4);
  // Kind 2 draws like kind 0; kind 4 is kept but never drawn.
  CreateTextureObject(16, 1, 30, 1);
  SetObjectRect(16, 380, 320, 0, 0, 128, 128);
  // The object is created like the kind 0 ones and its kind is switched afterwards, directly in
  // the object table.
  gObjects[16].Kind = kObjQuad2;
  CreateKind4Object(17, 1, 0, 5, 30, 1);
  // Sprites and text windows come from their own layers; their objects are made when they can be.
  CreateSpriteObject(18, 0, 0, 1, 40, 1, 0, 0, 0);
  return true;
}

// Every value is computed from the frame number and not from the last state, so frames may be
// skipped or repeated. Frame 0 gives the angle 20 and the mix 0.5 that the scene was built with.
void AnimateShowcase(int frame) {
  SetObjectRotation(1, 20.0f + static_cast<float>(frame));
  // The remainder keeps the number within three digits: frame 1234 shows 234.
  SetObjectNumber(10, frame % 1000);
  SetObjectShader(15, 0.5f + 0.5f * std::sin(static_cast<float>(frame) * 0.05f), 4);
  // The level swings about 128 and stays between 88 and 168.
  int level = 128 + static_cast<int>(40.0 * std::sin(frame * 0.02));
  SetGlobalColor(level, level, level, 0);
}

}  // namespace kvtool
