// The cost of a heavy frame and of start-up, each beside its floor in the same run.
//
// Heavy frame: two 1280 x 720 backgrounds in a cross-fade, the transition's mask quad through the
// two-texture path, eight 600 x 720 characters moving, 400 particles released and made again
// every frame as weather does, and a message window of text cells. Each frame runs the app step's
// object updates, RenderFrame, the present and a wait for the GPU (llvmpipe otherwise queues
// frames without end). The floor draws the same triangles with one state in one draw and presents
// the same way. The two sides alternate which goes first; the ratios are of the medians. The GL
// calls run on Mesa's GL thread as in the game; the frames are then measured once more in a
// process of their own with the calls on the main thread (mesa_glthread=false).
//
// Start-up: the time from starting the sample game headless to its first presented frame, beside
// a bare SDL2 + GL program that presents one cleared frame (this binary with --bare-startup).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/api.h"
#include "lib/image_writer.h"
#include "platform/gpu.h"
#include "resource/files.h"

extern char** environ;

namespace {

constexpr int kParticles = 400;
constexpr int kWarmFrames = 10;
constexpr int kFrames = 120;
constexpr int kStartRuns = 7;

double Now(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

struct Clocks {
  double thread, process, wall;
  static Clocks Read() { return {Now(CLOCK_THREAD_CPUTIME_ID), Now(CLOCK_PROCESS_CPUTIME_ID), Now(CLOCK_MONOTONIC)}; }
};

struct FrameCost {
  double appThread = 0, submitThread = 0, thread = 0, process = 0, wall = 0;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) * 0.5;
}

void WriteImage(const std::string& path, int32_t w, int32_t h, uint32_t start) {
  kvtool::TgaFixture f;
  f.width = w;
  f.height = h;
  f.bitsPerPixel = 32;
  f.pixels.resize(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<uint8_t>((i * 31 + start) >> 3);
  auto bytes = kvtool::MakeTga(f);
  WriteWholeFile(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void PlaceParticle(int i, int frame) {
  float x = static_cast<float>((i * 37 + frame * 3) % 1280), y = static_cast<float>((i * 53 + frame * 7) % 720);
  CreateTextureObject(100 + i, 3, 300, 1);
  SetObjectRect(100 + i, x, y, 0, 0, 16, 16);
  SetObjectBlendMode(100 + i, 3);
}

// Builds the scene in its own temporary folder.
bool BuildScene(const std::filesystem::path& dir) {
  std::filesystem::create_directories(dir / "gcn");
  std::filesystem::current_path(dir);
  if (!plat::CreateOffscreenGpuContext(1280, 720)) return false;
  if (CreateGraphicsDevice(nullptr, 1280, 720, 1280, 720, 0, nullptr, 0, 0, 1) != 1) return false;
  SetGraphicsFolder("gcn");
  WriteImage("gcn/bg0.tga", 1280, 720, 1);
  WriteImage("gcn/bg1.tga", 1280, 720, 2);
  WriteImage("gcn/chara.tga", 600, 720, 3);
  WriteImage("gcn/spark.tga", 16, 16, 4);
  WriteImage("gcn/font.tga", 256, 192, 5);
  WriteImage("gcn/mask.tga", 1280, 720, 6);
  std::ofstream("gcn/mix.psh") << "ps_1_1\ntex t0\ntex t1\nlrp r0, c0.a, t1, t0\n";
  int ok = LoadImageTexture(0, "bg0.tga", 0, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0) &
           LoadImageTexture(1, "bg1.tga", 0, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0) &
           LoadImageTexture(2, "chara.tga", 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 0) &
           LoadImageTexture(3, "spark.tga", 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 1) &
           LoadImageTexture(4, "font.tga", 1, 0, 0, nullptr, nullptr, 256, nullptr, 256, 1) &
           LoadImageTexture(5, "mask.tga", 1, 0, 0, nullptr, nullptr, 2048, nullptr, 2048, 1) &
           LoadPixelShader(2, "mix.psh");
  if (!ok) return false;
  CreateTextureObject(0, 0, 100, 1);
  CreateTextureObject(1, 1, 101, 1);
  SetObjectAlpha(1, 128);
  // The transition: the mask picture mixed over the screen through the two-texture path.
  CreateTextureObject(2, 5, 150, 1);
  SetObjectDestRect(2, 0, 0, 1280, 720);
  SetObjectTexturePair(2, 5, 0);
  SetObjectShader(2, 0.5f, 2);
  SetObjectAlpha(2, 64);
  for (int i = 0; i < 8; ++i) {
    CreateTextureObject(10 + i, 2, 200 + i, 1);
    SetObjectSourceRect(10 + i, 0, 0, 600, 720);
    MoveObject(10 + i, static_cast<float>(i * 90 - 100), 0);
  }
  for (int i = 0; i < kParticles; ++i) PlaceParticle(i, 0);
  CreateShapeObject(600, 4, 400, 1);
  SetObjectDestRect(600, 40, 500, 1200, 200);
  SetObjectColor(600, 160, 0, 0, 0);
  std::string text;
  for (int line = 0; line < 4; ++line) {
    for (int c = 0; c < 40; ++c) text += static_cast<char>('A' + (line * 40 + c) % 60);
    text += '\n';
  }
  CreateStringObject(601, 4, 401, 1, text.c_str());
  SetObjectRect(601, 60, 520, 0, 0, 16, 32);
  return true;
}

// The app step's object updates of one frame.
void AppStep(int frame) {
  for (int i = 0; i < 8; ++i) {
    MoveObject(10 + i, static_cast<float>(i * 90 - 100) + 20.0f * std::sin(frame * 0.1f + i), 0);
  }
  for (int i = 0; i < kParticles; ++i) {
    ReleaseObject(100 + i);
    PlaceParticle(i, frame);
  }
  SetObjectShader(2, static_cast<float>(frame % 60) / 60.0f, 2);
}

struct GameStats {
  uint32_t draws = 0, stateChanges = 0, submissions = 0;
};

FrameCost GameFrame(int frame, GameStats* stats) {
  Clocks a = Clocks::Read();
  AppStep(frame);
  double stepped = Now(CLOCK_THREAD_CPUTIME_ID);
  plat::GpuResetDrawStats();
  gDrawCallCount = 0;
  RenderFrame(frame == 0, 0, 0);
  plat::GpuDrawStats s{};
  plat::GpuGetDrawStats(&s);
  double submitted = Now(CLOCK_THREAD_CPUTIME_ID);
  plat::GpuPresent(nullptr, nullptr, nullptr);
  plat::GpuWaitIdle();
  Clocks b = Clocks::Read();
  if (stats) *stats = GameStats{s.draws, s.stateChanges, gDrawCallCount};
  return {stepped - a.thread, submitted - a.thread, b.thread - a.thread, b.process - a.process, b.wall - a.wall};
}

FrameCost FloorFrame(plat::GpuTexture* texture) {
  Clocks a = Clocks::Read();
  plat::GpuBeginScene();
  plat::GpuDrawRecordedFloor(texture);
  plat::GpuEndScene();
  double submitted = Now(CLOCK_THREAD_CPUTIME_ID);
  plat::GpuPresent(nullptr, nullptr, nullptr);
  plat::GpuWaitIdle();
  Clocks b = Clocks::Read();
  return {0.0, submitted - a.thread, b.thread - a.thread, b.process - a.process, b.wall - a.wall};
}

double PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void PrintRow(const char* name, double game, double floor) {
  std::printf("  %-34s %10.3f %10.3f %8.2f\n", name, game, floor, floor > 0 ? game / floor : 0.0);
}

int HeavyFrame() {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kv-render-bench-" + std::to_string(getpid()));
  std::filesystem::path home = std::filesystem::current_path();
  if (!BuildScene(dir)) {
    std::printf("heavy frame: no headless device\n");
    return 1;
  }
  for (int f = 0; f < kWarmFrames; ++f) GameFrame(f, nullptr);
  plat::GpuRecordTriangles(true);
  GameStats stats;
  GameFrame(kWarmFrames, &stats);
  plat::GpuRecordTriangles(false);
  plat::GpuTexture* texture = gTextureSlots[3].Tiles[0];
  for (int f = 0; f < kWarmFrames; ++f) FloorFrame(texture);
  double rssAfterWarm = PeakRssMb();

  std::vector<double> gStep, gSubmit, gThread, gProcess, gWall, fSubmit, fThread, fProcess, fWall;
  auto keep = [](const FrameCost& c, std::vector<double>& s, std::vector<double>& t, std::vector<double>& p,
                 std::vector<double>& w) {
    s.push_back(c.submitThread), t.push_back(c.thread), p.push_back(c.process), w.push_back(c.wall);
  };
  for (int f = 0; f < kFrames; ++f) {
    int frame = kWarmFrames + 1 + f;
    auto game = [&] {
      FrameCost c = GameFrame(frame, &stats);
      gStep.push_back(c.appThread);
      keep(c, gSubmit, gThread, gProcess, gWall);
    };
    if (f % 2 == 0) {
      game();
      keep(FloorFrame(texture), fSubmit, fThread, fProcess, fWall);
    } else {
      keep(FloorFrame(texture), fSubmit, fThread, fProcess, fWall);
      game();
    }
  }
  // The same frames once more with the queued draws dropped before GL: the program's own share.
  std::vector<double> own;
  plat::GpuSkipGlDraws(true);
  for (int f = 0; f < kFrames / 2; ++f) own.push_back(GameFrame(kWarmFrames + 1 + kFrames + f, nullptr).submitThread);
  plat::GpuSkipGlDraws(false);
  const char* glthread = std::getenv("mesa_glthread");
  std::printf("heavy frame, 1280 x 720, %u triangles, median of %d frames each, a wait for the GPU every frame\n",
              plat::GpuRecordedTriangleCount(), kFrames);
  std::printf("GL calls %s\n", glthread && std::string(glthread) == "true" ? "on Mesa's GL thread (the game's default)"
                                                                          : "on the main thread");
  std::printf("  %-34s %10s %10s %8s\n", "", "game", "floor", "ratio");
  PrintRow("main thread CPU, app step + submit ms", Median(gSubmit), Median(fSubmit));
  std::printf("  %-34s %10.3f\n", "  of which the app step ms", Median(gStep));
  std::printf("  %-34s %10.3f\n", "  the same without GL's share ms", Median(own));
  PrintRow("main thread CPU, whole frame ms", Median(gThread), Median(fThread));
  PrintRow("process CPU ms", Median(gProcess), Median(fProcess));
  PrintRow("wall ms", Median(gWall), Median(fWall));
  std::printf("  %-34s %10u %10u\n", "GL draws / frame", stats.draws, 1u);
  std::printf("  %-34s %10u\n", "GL state changes / frame", stats.stateChanges);
  std::printf("  %-34s %10u\n", "primitives submitted / frame", stats.submissions);
  std::printf("  %-34s %10.1f (after warm-up %.1f)\n", "peak RSS MB", PeakRssMb(), rssAfterWarm);
  ReleaseAllGraphics(1);
  ReleaseGraphicsDevice();
  plat::DestroyOffscreenGpuContext();
  std::filesystem::current_path(home);
  std::filesystem::remove_all(dir);
  return 0;
}

// Runs a program in `folder` with extra (or replaced) environment variables, its standard output
// into `output` and its standard error dropped; its exit status, -1 when it could not start.
int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
               const std::string& folder, const std::string& output) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string item = *e;
    std::string name = item.substr(0, item.find('='));
    bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(),
                                [&](const std::string& x) { return x.compare(0, name.size() + 1, name + "=") == 0; });
    if (!replaced) env.push_back(item);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> argv, envp;
  std::vector<std::string> a = args;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  int r = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  std::filesystem::current_path(home);
  if (r != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a program and answers the milliseconds from its start to the stamp it writes; < 0 when
// it did not write one.
double TimeToStamp(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                   const std::string& folder, const std::string& stamp) {
  std::filesystem::remove(stamp);
  std::vector<std::string> env = extraEnv;
  env.push_back("KV_FIRST_FRAME_STAMP=" + stamp);
  timespec start{};
  clock_gettime(CLOCK_REALTIME, &start);
  if (RunProgram(args, env, folder, "/dev/null") < 0) return -1.0;
  long long ns = 0;
  std::ifstream in(stamp);
  if (!(in >> ns)) return -1.0;
  double begin = static_cast<double>(start.tv_sec) * 1e3 + static_cast<double>(start.tv_nsec) * 1e-6;
  return static_cast<double>(ns) * 1e-6 - begin;
}

int StartUp(const char* self) {
#if defined(KV_GAME_BINARY) && defined(KV_SAMPLE_GAME_DIR)
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kv-start-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir / "docs");
  std::filesystem::create_directories(dir / "run");
  std::vector<std::string> gameEnv = {"KV_HEADLESS=1", "KV_EXIT_AFTER_FRAMES=2",
                                      "KV_DOCUMENTS_DIR=" + (dir / "docs").string(),
                                      "KV_REGISTRY_FILE=" + (dir / "registry.ini").string(),
                                      "XDG_RUNTIME_DIR=" + (dir / "run").string()};
  std::string stamp = (dir / "stamp").string();
  std::vector<double> game, floor;
  for (int i = 0; i < kStartRuns; ++i) {
    auto runGame = [&] { game.push_back(TimeToStamp({KV_GAME_BINARY}, gameEnv, KV_SAMPLE_GAME_DIR, stamp)); };
    auto runFloor = [&] { floor.push_back(TimeToStamp({self, "--bare-startup"}, {"KV_HEADLESS=1"}, dir.string(), stamp)); };
    if (i % 2 == 0) {
      runGame(), runFloor();
    } else {
      runFloor(), runGame();
    }
  }
  std::filesystem::remove_all(dir);
  bool missing = std::any_of(game.begin(), game.end(), [](double v) { return v < 0; }) ||
                 std::any_of(floor.begin(), floor.end(), [](double v) { return v < 0; });
  if (missing) {
    std::printf("start-up: a run presented no frame\n");
    return 1;
  }
  std::printf("start to first presented frame, headless, median of %d runs each\n", kStartRuns);
  std::printf("  %-34s %10s %10s %8s\n", "", "game", "bare GL", "ratio");
  PrintRow("ms", Median(game), Median(floor));
  return 0;
#else
  (void)self;
  std::printf("start-up: no sample game in this build\n");
  return 0;
#endif
}

}  // namespace

// The heavy frame once more in a process of its own, with the GL calls on the main thread.
int HeavyFrameWithoutGlThread(const std::string& self) {
  std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("kv-render-bench-" + std::to_string(getpid()) + ".txt");
  int status = RunProgram({self, "--heavy-frame"}, {"KV_GL_THREAD=0", "mesa_glthread=false"},
                          std::filesystem::current_path().string(), out.string());
  std::printf("\nthe same in a process of its own, KV_GL_THREAD=0 mesa_glthread=false:\n");
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 11, "heavy frame") != 0) std::printf("%s\n", line.c_str());
  }
  std::filesystem::remove(out);
  return status == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--bare-startup") return plat::RunBareGlStartup();
  setenv("KV_HEADLESS", "1", 1);
  if (argc > 1 && std::string(argv[1]) == "--heavy-frame") return HeavyFrame();
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  int r = HeavyFrame();
  std::fflush(stdout);
  if (!std::getenv("KV_GL_THREAD")) r |= HeavyFrameWithoutGlThread(self);
  std::fflush(stdout);
  r |= StartUp(self.c_str());
  return r;
}
