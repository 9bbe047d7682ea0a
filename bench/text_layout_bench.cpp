// The cost of text: a heavy frame's text windows (a framed page 28 x 4 and a panel page 40 x 15
// with outline, two name plates, eight choice rows) drawn on the headless device, against the same
// frame laid out with the cells dropped before the device; and the nanoseconds a character of a
// 1023-byte page with tags and ruby takes in the window engine, against the texture engine's walk.
// Each pair runs side by side, alternating which goes first; the ratio comes from the medians.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include "bench_glyph_sheet.h"
#include "bench_pairs.h"
#include "graphics/api.h"
#include "graphics/text_engine.h"
#include "lib/image_writer.h"
#include "lib/native_files.h"
#include "platform/gpu.h"
#include "platform/text.h"

namespace {

int32_t DropCell(const GraphicsObject&) { return 0; }

// Page text of about n bytes: tags, colours, ruby and full-width text, cut at a character.
std::string Page(size_t n) {
  const std::string piece = plat::Utf8ToCp932(
      "<C4赤い>花と<R漢字|かんじ>の<F32読み>、<B0:255:128:緑>の葉。<A強調>もある。\\n");
  std::string out;
  while (out.size() + piece.size() <= n) out += piece;
  const std::string fill = plat::Utf8ToCp932("あ");
  while (out.size() + fill.size() <= n) out += fill;
  return out;
}

std::string Chars(int n) {
  std::string s;
  const std::string k = plat::Utf8ToCp932("文字列の表示");
  while (static_cast<int>(s.size()) < 2 * n) s += k;
  return s.substr(0, static_cast<size_t>(2 * n));
}

bool BuildTextScene() {
  if (!kvbench::OpenDeviceWithGlyphSheet()) return false;
  for (int k = 0; k < 4; ++k) {
    if (LoadImageTexture(452 + k, "sheet.tga", 0x805, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0) != 1) return false;
  }
  struct Window {
    int32_t cpl, lines, font, outline;
    float x, y;
  };
  const Window windows[12] = {{28, 4, 28, 1, 100, 500},  {40, 15, 24, 1, 80, 40},    {8, 1, 24, 1, 100, 450},
                              {8, 1, 24, 1, 900, 450},   {20, 1, 24, 0, 400, 100},   {20, 1, 24, 0, 400, 140},
                              {20, 1, 24, 0, 400, 180},  {20, 1, 24, 0, 400, 220},   {20, 1, 24, 0, 400, 260},
                              {20, 1, 24, 0, 400, 300},  {20, 1, 24, 0, 400, 340},   {20, 1, 24, 0, 400, 380}};
  for (int i = 0; i < 12; ++i) {
    const Window& w = windows[i];
    std::string text = Chars(w.cpl * w.lines);
    if (CreateTextWindow(452, i, text.c_str(), w.font, w.cpl, w.lines, 2, 8, 32, 40, w.outline, 255, 255, 255, 0, 0,
                         0, 1) != 1) {
      return false;
    }
    CreateTextWindowObject(100 + i, i, 500 + i, 1);
    MoveObject(100 + i, w.x, w.y);
  }
  return true;
}

void BM_TextWindowsInAHeavyFrame(benchmark::State& state) {
  setenv("KV_HEADLESS", "1", 1);
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kv-text-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "gcn");
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  if (!BuildTextScene()) {
    state.SkipWithError("no headless device");
    return;
  }
  gVisibleLayers = 0xFFFFFFFFu;
  RenderFrame(1, 0, 0);
  gDrawCallCount = 0;
  RenderFrame(1, 0, 0);
  const double draws = gDrawCallCount;
  double drawn = 0, laidOut = 0;
  for (auto _ : state) {
    const kvbench::PairMedians m = kvbench::AlternatingMicros(
        31, [] { RenderFrame(1, 0, 0); },
        [] {
          gTextCellDrawer = DropCell;
          RenderFrame(1, 0, 0);
          gTextCellDrawer = DrawObjectImpl;
        });
    drawn = m.first;
    laidOut = m.second;
  }
  state.counters["frame_us"] = drawn;
  state.counters["layout_only_us"] = laidOut;
  state.counters["device_share"] = drawn > 0 ? (drawn - laidOut) / drawn : 0;
  state.counters["draw_calls"] = draws;
  std::printf("text windows: %.0f us a frame drawn, %.0f us laid out only (ratio %.2f), %.0f draw calls\n", drawn,
              laidOut, laidOut > 0 ? drawn / laidOut : 0.0, draws);
  ReleaseAllGraphics(1);
  ReleaseGraphicsDevice();
  plat::DestroyOffscreenGpuContext();
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_TextWindowsInAHeavyFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_NanosecondsPerCharacter(benchmark::State& state) {
  setenv("KV_HEADLESS", "1", 1);
  const std::string page = Page(1023);
  int32_t characters = 0;
  for (size_t i = 0; i < page.size(); ++i) {
    auto c = static_cast<uint8_t>(page[i]);
    if (c >= 0x80 && !(c >= 0xB1 && c <= 0xDD)) ++i;
    ++characters;
  }
  TextWindowRecord& r = gTextWindows[0];
  CreateTextWindow(452, 0, page.c_str(), 28, 28, 40, 2, 8, 32, 40, 1, 255, 255, 255, 0, 0, 0, 1);
  GraphicsObject o{};
  o.Kind = kObjTextWindow;
  o.TextWindow = 0;
  o.Texture = 452;
  gTextCellDrawer = DropCell;
  // The texture engine's walk looks each glyph up in a loaded (blank) size.
  FontSlot& f = gFontSlots[0];
  f.BodyData = static_cast<uint8_t*>(std::calloc(FontBodyFileSize(28), 1));
  f.Size = 28;
  int32_t ex, ey, reached;
  auto window = [&] {
    for (int k = 0; k < 100; ++k) {
      DrawTextWindow(&o, 0, 8, r.CharsPerLine, r.Lines, r.CharSpacing, r.LineSpacing, &ex, &ey, r.FontSize, r.Text, -1,
                     -1, 255, 255, 255, 255, 0, 0, 0, 0, &reached, 1);
    }
  };
  auto texture = [&] {
    for (int k = 0; k < 100; ++k) LayoutTaggedText(nullptr, 0, 16, 28, 40, 2, 8, 28, r.Text, 255, 255, 255, 0, 1);
  };
  double w = 0, t = 0;
  for (auto _ : state) {
    const kvbench::PairMedians m = kvbench::AlternatingMicros(41, window, texture);
    w = m.first;
    t = m.second;
  }
  const double perChar = w * 1000.0 / 100.0 / characters;
  state.counters["ns_per_char"] = perChar;
  state.counters["texture_engine_ns_per_char"] = t * 1000.0 / 100.0 / characters;
  std::printf("layout: %.1f ns a character (%d characters, %zu bytes); window engine / texture engine %.2f\n", perChar,
              characters, page.size(), t > 0 ? w / t : 0.0);
  gTextCellDrawer = DrawObjectImpl;
  FreeAllFonts();
  ClearTextWindow(0);
}
BENCHMARK(BM_NanosecondsPerCharacter)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
