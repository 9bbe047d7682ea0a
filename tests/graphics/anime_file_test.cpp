// Sprite files and displays on the real device: the reader's refusals of damaged files, the
// textures a file owns, the display checks and the restart rule, and the cells drawn with their
// blend kinds, mirror flags and render target.
#include <cstring>

#include "draw_fixture.h"
#include "graphics/anime.h"
#include "lib/sprite_writer.h"

namespace kvtest {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

class AnimeFileTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    // 16 x 16: left half red, right half green; the bottom half at alpha 128.
    LoadPictureFile("t.tga", Picture(16, 16, [](int32_t x, int32_t y) {
                      const uint32_t c = x < 8 ? kRed : kGreen;
                      return y < 8 ? c : (c & 0x00FFFFFFu) | 0x80000000u;
                    }));
  }
  void TearDown() override {
    for (int32_t s = 0; s < kSpriteFileCount; ++s) FreeSpriteFileImpl(s);
    for (int32_t d = 0; d < kSpriteDisplayCount; ++d) ClearSpriteDisplay(d);
    GraphicsTest::TearDown();
  }
  void LoadPictureFile(const std::string& name, const std::vector<uint32_t>& argb) { Put(name, Tga32(16, 16, argb)); }
  static std::vector<uint8_t> Compile(const std::string& source) {
    kvtool::SpriteFileDesc file;
    std::string error;
    EXPECT_TRUE(kvtool::CompileSpriteSource(source, &file, &error)) << error;
    return kvtool::WriteSpriteFile(file);
  }
  int32_t Load(int32_t slot, const std::vector<uint8_t>& bytes) {
    return LoadSpriteFileFromMemory(slot, "x.ani", bytes.data(), static_cast<uint32_t>(bytes.size()), 1, 0, 0,
                                    nullptr, nullptr, 256, nullptr);
  }
  // A one-part, one-cell file showing the 16 x 16 texture at (dx, dy) for ever.
  static std::string OneCell(const std::string& part, const std::string& cell) {
    return "texture t.tga\npart " + part + "\ncell tex=0 src=0,0,16,16 " + cell + "\npattern\nshow 0 1\nend\n";
  }
  // A sprite object of slot 1 at (x, y): a sprite object starts with no colour and no scale.
  static void SpriteAt(int32_t object, int32_t x, int32_t y) {
    ASSERT_EQ(CreateSpriteObject(object, 1, 0, 1, 0, 1, 0, 0, 0), 1);
    MoveObject(object, x, y);
    SetObjectColor(object, 255, 128, 128, 128);  // 128 is neutral
    SetObjectScale(object, 1.0f);
  }
  static std::vector<uint8_t> U32(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
  }
};

TEST_F(AnimeFileTest, DamagedFilesAreRefusedAndLeaveTheSlotEmpty) {
  const std::vector<uint8_t> good = Compile(OneCell("", ""));
  auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> d = good;
    std::copy(bytes.begin(), bytes.end(), d.begin() + static_cast<long>(at));
    return d;
  };
  const size_t cells = 36 + 24, steps = cells + 40 + 8;
  const struct {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"wrong magic", with(0, {'S', 'A', 'N', 'I'})},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
      {"part header cut", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"cells cut", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cells + 20))},
      {"steps cut", std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(steps + 4))},
      {"name without its end", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"33 textures", with(32, U32(33))},
      {"huge part count", with(24, U32(0x7FFFFFFF))},
      {"huge cell count", with(36 + 20, U32(0x10000000))},
      {"huge step count", with(cells + 40 + 4, U32(0xFFFFFFFF))},
  };
  for (const auto& c : cases) {
    plat::ClearShownMessageBoxes();
    ASSERT_EQ(Load(1, good), 1) << c.what;
    EXPECT_EQ(Load(1, c.data), 0) << c.what;
    EXPECT_EQ(gSpriteFiles[1].inUse, 0) << c.what;  // freed first, so the slot is empty
    EXPECT_EQ(GetSpritePatternCount(1), 0) << c.what;
    EXPECT_EQ(Boxes(), std::vector<std::string>{"未知のフォーマットです。[x.ani]"}) << c.what;
  }
}

TEST_F(AnimeFileTest, TextureListsAndWhatAFreeReleases) {
  for (int n : {0, 1, 32}) {
    std::string source;
    for (int i = 0; i < n; ++i) source += "texture t.tga\n";
    ASSERT_EQ(Load(2, Compile(source + "pattern\nend\n")), 1) << n;
    EXPECT_EQ(gSpriteFiles[2].textureCount, n);
    for (int i = 0; i < n; ++i) EXPECT_GE(gSpriteFiles[2].textures[i], kSpriteTextureBase) << i;
  }
  EXPECT_TRUE(Boxes().empty());
  // A texture that cannot be read: the file loads, the entry stays empty, slot 0 is not touched.
  ASSERT_EQ(LoadPicture(0, "zero.tga", 4, 4, std::vector<uint32_t>(16, kRed)), 1);
  ASSERT_EQ(Load(3, Compile("texture absent.tga\ntexture t.BBM\npattern\nend\n")), 1);
  EXPECT_EQ(gSpriteFiles[3].textures[0], -1);
  EXPECT_EQ(gSpriteFiles[3].textures[1], -1);  // "BBM" goes to the 8-bit loader, which refuses a TGA
  FreeSpriteFile(3);
  EXPECT_EQ(gTextureSlots[0].InUse, 1);
  EXPECT_EQ(gSpriteFiles[2].inUse, 1);  // other files keep theirs
  EXPECT_EQ(FreeSpriteFile(-1), 0);
  // Every sprite texture slot taken: the file still loads, with one warning.
  for (int32_t s = kSpriteTextureBase; s < kTextureSlotCount; ++s) gTextureSlots[s].InUse = 1;
  plat::ClearShownMessageBoxes();
  ASSERT_EQ(Load(4, Compile(OneCell("", ""))), 1);
  EXPECT_EQ(gSpriteFiles[4].textures[0], -1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"スプライトが多過ぎます。テクスチャー領域が足りません"});
  for (int32_t s = kSpriteTextureBase; s < kTextureSlotCount; ++s) {
    if (!gTextureSlots[s].Tiles) gTextureSlots[s].InUse = 0;
  }
}

TEST_F(AnimeFileTest, DisplayChecksAndTheRestartRule) {
  ASSERT_EQ(Load(1, Compile("pattern\nshow 0 5\nend\npattern\nshow 0 5\nend\n")), 1);
  const int32_t d = CreateSpriteDisplay(1, 0, 1, 0, 2, 0);
  ASSERT_EQ(d, 0);
  const struct {
    const char* what;
    int32_t display, file, pattern;
  } bad[] = {
      {"display -1", -1, 1, 0}, {"display 256", 256, 1, 0}, {"display unused", 5, 1, 0}, {"file -1", d, -1, 0},
      {"file 512", d, 512, 0},  {"file unloaded", d, 7, 0}, {"pattern -1", d, 1, -1},  {"pattern Q", d, 1, 2},
  };
  for (const auto& b : bad) {
    EXPECT_EQ(SetSpriteDisplayAnimation(b.display, b.file, b.pattern, 1, 0, 2, 0), 0) << b.what;
  }
  EXPECT_EQ(CreateSpriteDisplay(1, 2, 1, 0, 0, 0), -1);
  EXPECT_EQ(CreateSpriteDisplay(512, 0, 1, 0, 0, 0), -1);

  gSpriteDisplays[d].step = 0;
  gSpriteDisplays[d].tick = 3;
  EXPECT_EQ(SetSpriteDisplayAnimation(d, 1, 0, 1, 0, 2, 0), 1);
  EXPECT_EQ(gSpriteDisplays[d].tick, 3);  // same file and pattern, plays left 2: goes on
  EXPECT_EQ(SetSpriteDisplayAnimation(d, 1, 0, 1, 0, 0, 0), 1);
  EXPECT_EQ(gSpriteDisplays[d].tick, 0);  // plays left 0 restarts
  gSpriteDisplays[d].tick = 3;
  EXPECT_EQ(SetSpriteDisplayPattern(d, 0), 1);
  EXPECT_EQ(gSpriteDisplays[d].tick, 3);  // the current pattern: no restart
  EXPECT_EQ(SetSpriteDisplayPattern(d, 1), 1);
  EXPECT_EQ(gSpriteDisplays[d].tick, 0);
  EXPECT_EQ(SetSpriteDisplayPattern(d, 2), 0);
  EXPECT_EQ(IsSpriteDisplayPlaying(d), 0);  // endless (plays left 0)
  SetSpriteDisplayRepeat(d, 0, 3);
  EXPECT_EQ(IsSpriteDisplayPlaying(d), 1);

  // The object forms need an object of kind 1.
  CreateShapeObject(9, 4, 0, 1);
  EXPECT_EQ(SetSpritePattern(9, 0), 0);
  EXPECT_EQ(GetSpriteExtra(9), nullptr);
  EXPECT_EQ(SetSpriteSpeed(4000, 50), 0);
  ASSERT_EQ(CreateSpriteObject(10, 1, 0, 1, 0, 1, 0, 0, 0), 1);
  EXPECT_EQ(SetSpriteSpeed(10, 50), 50);
  EXPECT_EQ(gSpriteDisplays[gObjects[10].Texture].speed, 50);
  ReleaseObject(10);
  EXPECT_EQ(gSpriteDisplays[1].inUse, 0);  // the object's release clears its display
}

TEST_F(AnimeFileTest, CellsDrawWithTheirBlendAndMirror) {
  Background(0, 0x000000);
  ASSERT_EQ(Load(1, Compile(OneCell("blend=0", "dst=0,0"))), 1);
  SpriteAt(1, 100, 100);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(102, 102), 0xFF0000u);
  EXPECT_EQ(Pixel(102, 110), 0xFF0000u) << "opaque: alpha ignored";
  EXPECT_EQ(Pixel(110, 102), 0x00FF00u);

  ReleaseObject(1);
  ASSERT_EQ(Load(1, Compile(OneCell("blend=0", "dst=4,2 hint=-2 mirror=0x10"))), 1);
  SpriteAt(1, 100, 100);
  ASSERT_EQ(Render(), 1);
  // Mirrored about the object's origin (100, 100): the cell at 104..120 lands on 80..96, its
  // right (green) half on the left.
  EXPECT_EQ(Pixel(82, 104), 0x00FF00u);
  EXPECT_EQ(Pixel(94, 104), 0xFF0000u);
  EXPECT_EQ(Pixel(106, 104), 0u);
  EXPECT_TRUE(Near(Pixel(82, 112), 0x008000u)) << "hint -2: alpha blended";

  ReleaseObject(1);
  ASSERT_EQ(Load(1, Compile(OneCell("blend=1 mirror=0x10", "mirror=0x10"))), 1);
  SpriteAt(1, 100, 100);
  Background(0, 0x202020);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(102, 102), 0xFF2020u) << "part and cell flags cancel; kind 1 adds";
}

TEST_F(AnimeFileTest, AnInSceneSpriteDrawsIntoItsObjectsTarget) {
  ASSERT_EQ(CreateBlankTexture(5, 64, 64), 1);
  ASSERT_EQ(Load(1, Compile(OneCell("", ""))), 1);
  SpriteAt(1, 0, 0);
  SetObjectTargetTexture(1, 5);
  ASSERT_EQ(Render(), 1);
  std::vector<uint32_t> px(64 * 64);
  ASSERT_EQ(ReadBackTexture(5, reinterpret_cast<uint8_t*>(px.data())), 1);
  EXPECT_EQ(px[2 * 64 + 2], kRed);
  EXPECT_EQ(Pixel(2, 2), 0u) << "not on the screen";
}

TEST_F(AnimeFileTest, ACellWithoutItsTextureDrawsNothing) {
  Background(0, 0x000000);
  ASSERT_EQ(Load(1, Compile("texture t.tga\npart\ncell tex=3 src=0,0,16,16\npattern\nshow 0 1\nend\n")), 1);
  SpriteAt(1, 100, 100);
  ASSERT_EQ(Render(), 1);
  EXPECT_EQ(Pixel(102, 102), 0u);
}

}  // namespace
}  // namespace kvtest
