// The showcase's text scene: sheets, the page and its reveal.
#include "lib/showcase_text.h"

#include <filesystem>

#include "graphics/api.h"
#include "lib/glyph_sheet.h"
#include "lib/image_writer.h"
#include "lib/native_files.h"
#include "platform/text.h"

namespace kvtool {
namespace {

constexpr int kRecord = 0, kBackground = 199, kPanel = 200, kPage = 201;

const char* const kSheetNames[4] = {"本体80.tga", "袋影80.tga", "14pt本体.tga", "14pt袋.tga"};

// The page: every line shows one rule of the tag language.
const char kPageText[] =
    "<C4赤>、<C5緑>、<C6青>、<B255:200:0:金>の色と、<F40大>きな字。\\k\n"
    "<R紫陽花|あじさい>と<R字|もじもじ>のルビ、<A強調>の点。\\k\n"
    "一二三四五六七八九十一二三四五六七八九十一。続きの行です。";

int gMark = 0, gBudget = 0, gWait = 0;
bool gFresh = true;

}  // namespace

bool WriteTextShowcaseFiles(const std::string& nativeFolder) {
  std::filesystem::create_directories(std::filesystem::path(nativeFolder) / "fon");
  for (int k = 0; k < 4; ++k) {
    GlyphSheetOptions o;
    o.cell = k < 2 ? 40 : 24;
    o.outline = k % 2 == 1;
    o.shadow = k == 1;
    TgaFixture tga;
    std::string error;
    if (!RenderGlyphSheet(o, &tga.width, &tga.height, &tga.pixels, &error)) return false;
    // The file system keeps names in UTF-8; the game asks for Shift-JIS names and finds both.
    if (!WriteFileBytes(nativeFolder + "/fon/" + kSheetNames[k], MakeTga(tga))) return false;
  }
  return true;
}

bool BuildTextShowcaseScene() {
  for (int k = 0; k < 4; ++k) {
    std::string name = plat::Utf8ToCp932(kSheetNames[k]);
    if (LoadImageTexture(452 + k, name.c_str(), 0x805, 0, 0, nullptr, nullptr, 256, "fon", 256, 0) != 1) return false;
  }
  // An opaque screen under the translucent panel: each frame starts from it.
  CreateShapeObject(kBackground, 4, 0, 1);
  SetObjectBlendMode(kBackground, 0);
  SetObjectColor(kBackground, 255, 40, 48, 56);
  CreateShapeObject(kPanel, 4, 10, 1);
  SetObjectDestRect(kPanel, kTextShowcaseLeft, kTextShowcaseTop, kTextShowcaseRight - kTextShowcaseLeft,
                    kTextShowcaseBottom - kTextShowcaseTop);
  SetObjectColor(kPanel, 170, 16, 24, 64);
  std::string page = plat::Utf8ToCp932(kPageText);
  if (CreateTextWindow(452, kRecord, page.c_str(), 28, 21, 5, 2, 12, 32, 40, 1, 255, 255, 255, 40, 24, 0, 1) != 1) {
    return false;
  }
  CreateTextWindowObject(kPage, kRecord, 20, 1);
  MoveObject(kPage, kTextShowcaseLeft + 24, kTextShowcaseTop + 12);
  gMark = gBudget = gWait = 0;
  gFresh = true;
  return true;
}

void AnimateTextShowcase(int) {
  // The setters answer with last frame's end-reached flag and draw result.
  int32_t reached = SetTextWindowStopMark(kPage, gMark);
  SetTextWindowBudget(kPage, gBudget);
  // The budget keeps rising while the page waits, so the last characters fade in fully.
  gBudget += 3;
  // The first answer after a new mark still tells of the frame drawn with the old one.
  if (gFresh) {
    gFresh = false;
    return;
  }
  if (!reached || ++gWait < 45) return;
  gWait = 0;
  gBudget = 0;
  gMark = gMark < 2 ? gMark + 1 : 0;
  gFresh = true;  // after the last section the page starts again
}

}  // namespace kvtool
