// Fuzz target: both tagged-text engines on arbitrary bytes, with the window's values, budget and
// stop mark taken from the input; cells go to a counter in front of the object drawer and glyphs
// through a size-16 font's lookups (no texture).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/font.h"
#include "graphics/object.h"
#include "graphics/text_window.h"
#include "resource_fuzz_common.h"

namespace {

uint32_t gCells = 0;
int32_t CountCell(const GraphicsObject&) { return static_cast<int32_t>(++gCells); }

int8_t Byte(const uint8_t* data, size_t size, size_t i) { return i < size ? static_cast<int8_t>(data[i]) : 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  resfuzz::Initialize(argc, argv);
  gTextCellDrawer = CountCell;
  // A font of size 16 whose glyphs are all blank: the texture engine looks every character up.
  FontSlot& f = gFontSlots[0];
  f.BodyData = static_cast<uint8_t*>(std::calloc(FontBodyFileSize(16), 1));
  f.OutlineData = static_cast<uint8_t*>(std::calloc(FontOutlineFileSize(16, 1), 1));
  f.Size = 16;
  f.OutlineWidth = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHead = 16;
  // The text in a buffer of its own exact size, so a read past the terminator is caught.
  std::vector<char> text(size > kHead ? data + kHead : data, data + size);
  text.push_back('\0');
  TextWindowRecord& r = gTextWindows[7];
  r = TextWindowRecord{};
  r.InUse = 1;
  r.FontSize = Byte(data, size, 0);
  r.CharsPerLine = Byte(data, size, 1);
  r.Lines = Byte(data, size, 2);
  r.CharSpacing = Byte(data, size, 3);
  r.LineSpacing = Byte(data, size, 4);
  r.BodyGlyphSize = Byte(data, size, 5);
  r.OutlineCellSize = Byte(data, size, 6);
  r.RubyOn = Byte(data, size, 7) & 1;
  int32_t budget = static_cast<int16_t>(static_cast<uint8_t>(Byte(data, size, 8)) | Byte(data, size, 9) << 8);
  int32_t stopMark = Byte(data, size, 10);
  int32_t alpha = static_cast<uint8_t>(Byte(data, size, 11));
  GraphicsObject o{};
  o.Kind = kObjTextWindow;
  o.TextWindow = 7;
  o.Texture = 452;
  int32_t ex = 0, ey = 0, reached = 0;
  for (int32_t pass = 0; pass < 2; ++pass) {
    DrawTextWindow(&o, 0, r.LineSpacing, r.CharsPerLine, r.Lines, r.CharSpacing, r.LineSpacing, &ex, &ey, r.FontSize,
                   text.data(), budget, stopMark, 255, 255, 255, alpha, pass, 0, 0, 0, &reached, r.RubyOn);
  }
  int32_t style = Byte(data, size, 12) % 4 - 1;
  LayoutTaggedText(nullptr, 0, 0, r.CharsPerLine, r.Lines, r.CharSpacing, r.LineSpacing, 16, text.data(), 255, 0, 0,
                   style, r.RubyOn);
  resfuzz::EndInput();
  return 0;
}
