// Movie textures with real GStreamer on the driven clock: the texture size, the frame due at a
// time read back from the tiles, the state byte while playing and at the end, the last frame
// kept, the eight records, and FreeTexture clearing its record.
#include <string>

#include "draw_fixture.h"
#include "graphics/movie.h"
#include "lib/movie_writer.h"
#include "platform/clock.h"

namespace kvtest {
namespace {

// Plays small generated movies through movie textures on a clock the tests set by hand, and reads
// the result back from the texture tiles. Movie writes the file, CreateMovieTexture opens it into
// a slot, At sets the clock and has the due frames filled in, and ShownFrame turns a texel's
// colour back into a frame number. The clock starts at 5000 and At counts from there, so a movie
// opened before the first At starts at time 0. TearDown clears the movie records before the clock
// and the graphics go.
class MovieTextureTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    plat::EnableDrivenClock(5000);
  }
  void TearDown() override {
    for (int32_t r = 0; r < kMovieRecordCount; ++r) ClearMovieRecord(r);
    plat::DisableDrivenClock();
    GraphicsTest::TearDown();
  }
  // A movie of the given size and frame count at 10 frames a second, in the game folder.
  void Movie(const std::string& name, int32_t w, int32_t h, int32_t frames,
             kvtool::MovieContainer container = kvtool::MovieContainer::kOggTheora) {
    kvtool::MovieOptions options;
    options.container = container;
    options.width = w;
    options.height = h;
    options.frames = frames;
    options.tone = false;
    std::string error;
    // A failed assertion leaves only this helper, not the test that called it; that test then goes
    // on without its file.
    ASSERT_TRUE(kvtool::WriteMovie(dir_ / name, options, &error)) << error;
  }
  // The texel (x, y) of a movie texture as 0xRRGGBB, read from its tile.
  static uint32_t Texel(int32_t slot, int32_t x, int32_t y) {
    const TextureSlot& s = gTextureSlots[slot];
    // Tiles are stored row by row. With 64 x 64 tiles in two columns, texel (79, 47) would be in
    // tile 0 x 2 + 1 = 1, at (15, 47) inside it.
    plat::GpuTexture* tile = s.Tiles[(y / s.TileHeight) * s.TileColumns + x / s.TileWidth];
    plat::GpuLockedRect lr{};
    if (plat::GpuLockTexture(tile, 0, nullptr, plat::kLockReadOnly, &lr) != plat::kGpuOk) return 0xDEAD;
    const uint32_t bytes = plat::GpuFormatBytes(static_cast<plat::GpuFormat>(s.Format));
    // Rows are stepped by the pitch, which may be larger than the tile width times the texel size.
    const uint8_t* p = static_cast<const uint8_t*>(lr.bits) + static_cast<size_t>(lr.pitch) * (y % s.TileHeight) +
                       bytes * static_cast<uint32_t>(x % s.TileWidth);
    uint32_t rgb = 0;
    if (bytes >= 3) {
      // The bytes lie in memory as blue, green, red.
      rgb = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    } else {
      const uint32_t v = p[0] | (uint32_t{p[1]} << 8);
      // Each 5- or 6-bit part moves to the top of its 8-bit part and the low bits stay 0, so 565
      // white reads as 0xF8FCF8. The frame is therefore looked up by nearest colour, not by an
      // equal one.
      rgb = s.Format == plat::kFormatR5G6B5 ? (((v >> 11) & 31) << 19) | (((v >> 5) & 63) << 10) | ((v & 31) << 3)
                                            : (((v >> 10) & 31) << 19) | (((v >> 5) & 31) << 11) | ((v & 31) << 3);
    }
    plat::GpuUnlockTexture(tile, 0);
    return rgb;
  }
  // The frame number a texel shows.
  static int32_t ShownFrame(int32_t slot, int32_t x = 1, int32_t y = 1) {
    return kvtool::NearestMovieFrameColour(Texel(slot, x, y));
  }
  static void At(uint64_t ms) {
    plat::SetDrivenClock(5000 + ms);
    FillMovieTextures();
  }
};

// The picture keeps its own size of 100 x 40, and only the texture around it is rounded up, to 128
// x 64.
TEST_F(MovieTextureTest, TextureSizeIsRoundedToTiles) {
  Movie("m.ogg", 100, 40, 4);
  ASSERT_EQ(CreateMovieTexture(9, "m.ogg"), 1);
  const TextureSlot& s = gTextureSlots[9];
  EXPECT_EQ(s.Type, kSlotMovie);
  EXPECT_EQ(s.ImageWidth, 100);
  EXPECT_EQ(s.ImageHeight, 40);
  EXPECT_EQ(s.TextureWidth, 128);
  EXPECT_EQ(s.TextureHeight, 64);
  // The state is 1 straight after creation, before any frame has been filled in.
  EXPECT_EQ(GetMovieTextureState(9), 1);
  EXPECT_EQ(GetMovieTextureState(8), 0) << "no movie texture there";
  EXPECT_EQ(GetMovieTextureStateImpl(-1), 0);
  EXPECT_EQ(GetMovieTextureStateImpl(8), 0);
}

// At ten frames a second frame n is due at n x 100 ms: 150 ms shows frame 1 and 420 ms frame 4.
TEST_F(MovieTextureTest, FramesFollowTheClockAndTheLastOneStays) {
  Movie("m.ogg", 80, 48, 6);
  ASSERT_EQ(CreateMovieTexture(9, "m.ogg"), 1);
  At(0);
  EXPECT_EQ(ShownFrame(9), 0);
  At(150);
  EXPECT_EQ(ShownFrame(9), 1);
  At(420);  // frames 2 and 3 are late: skipped to 4
  EXPECT_EQ(ShownFrame(9), 4);
  EXPECT_EQ(ShownFrame(9, 79, 47), 4) << "the far tile too";
  EXPECT_EQ(GetMovieTextureState(9), 1);
  // The time limit ends the loop even if the state never becomes 0; the check below then fails
  // instead of the test hanging.
  for (uint64_t t = 500; t < 1500 && GetMovieTextureState(9) != 0; t += 100) At(t);
  EXPECT_EQ(GetMovieTextureState(9), 0) << "the end";
  EXPECT_EQ(ShownFrame(9), 5) << "the last frame stays";
  At(3000);
  EXPECT_EQ(ShownFrame(9), 5);
}

// A 16-bit desktop: the texture takes a 16-bit format and the frames are converted into it.
class MovieTexture16Test : public MovieTextureTest {
 protected:
  void BeforeDevice() override {
    plat::GpuTestProfile profile;
    profile.overrideDisplayMode = true;
    profile.displayMode = plat::GpuDisplayMode{1920, 1080, 60, plat::kFormatR5G6B5};
    plat::GpuSetTestProfile(profile);
  }
};

TEST_F(MovieTexture16Test, FramesAreConvertedToTheSixteenBitFormat) {
  Movie("m.ogg", 64, 32, 3);
  ASSERT_EQ(CreateMovieTexture(9, "m.ogg"), 1);
  // Makes sure that Texel takes its 16-bit branch in the checks that follow.
  EXPECT_EQ(plat::GpuFormatBytes(static_cast<plat::GpuFormat>(gTextureSlots[9].Format)), 2u);
  At(0);
  EXPECT_EQ(ShownFrame(9), 0);
  At(200);
  EXPECT_EQ(ShownFrame(9, 63, 31), 2);
}

// Eight movies use up the records, so the ninth gets none and its slot stays unused. Freeing slot
// 23 leaves exactly one record free, which is why slot 28 must then get that same number.
TEST_F(MovieTextureTest, NinthOpenFailsAndFreeTextureClearsItsRecord) {
  Movie("m.ogg", 32, 32, 2);
  for (int32_t i = 0; i < 8; ++i) ASSERT_EQ(CreateMovieTexture(20 + i, "m.ogg"), 1) << i;
  EXPECT_EQ(CreateMovieTexture(28, "m.ogg"), 0);
  EXPECT_EQ(gTextureSlots[28].InUse, 0);
  // Read before FreeTexture, while the slot still belongs to the movie.
  const int32_t record = gTextureSlots[23].Record;
  EXPECT_EQ(gMovieRecords[record].Open, 1);
  FreeTexture(23);
  EXPECT_EQ(gMovieRecords[record].Open, 0);
  EXPECT_EQ(gMovieRecords[record].State, 0);
  EXPECT_EQ(CreateMovieTexture(28, "m.ogg"), 1) << "the freed record is taken again";
  EXPECT_EQ(gTextureSlots[28].Record, record);
}

// The files share one neutral extension, so the container has to be found from the content. All
// three movies are open together, and a single fill brings each of them to frame 1.
TEST_F(MovieTextureTest, EveryContainerTheWriterMakesPlays) {
  const kvtool::MovieContainer containers[] = {kvtool::MovieContainer::kOggTheora, kvtool::MovieContainer::kWebmVp8,
                                               kvtool::MovieContainer::kAviVp8};
  int32_t slot = 30;
  for (kvtool::MovieContainer c : containers) {
    const std::string name = "c" + std::to_string(slot) + ".pak";
    Movie(name, 48, 32, 3, c);
    ASSERT_EQ(CreateMovieTexture(slot, name.c_str()), 1) << name;
    EXPECT_EQ(gTextureSlots[slot].ImageWidth, 48);
    ++slot;
  }
  At(120);
  for (int32_t i = 30; i < slot; ++i) EXPECT_EQ(ShownFrame(i), 1) << i;
}

TEST_F(MovieTextureTest, UnplayableFilesGetNoTexture) {
  std::vector<uint8_t> noise(4000);
  uint32_t x = 12345;
  // A fixed seed gives the same noise on each run. The unsigned product wraps by definition, and
  // the top byte of each step is used.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
  ASSERT_TRUE(WriteBytes(dir_ / "noise.pak", noise));
  int32_t w = -1, h = -1;
  // Failure is reported as the record count, one past the last valid record number, so callers
  // must compare with that and not with 0 or -1.
  EXPECT_EQ(OpenMovieSource("noise.pak", &w, &h, plat::kFormatX8R8G8B8), kMovieRecordCount);
  EXPECT_EQ(OpenMovieSource("missing.pak", &w, &h, plat::kFormatX8R8G8B8), kMovieRecordCount);
  EXPECT_EQ(w, -1) << "no size written on failure";
  EXPECT_EQ(CreateMovieTexture(9, "noise.pak"), 0);
  EXPECT_EQ(OpenMovieSourceAlt("m.ogg"), 0);
}

}  // namespace
}  // namespace kvtest
