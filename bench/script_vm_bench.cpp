// Speed of the script machine on an arithmetic and call loop, against the same loop in Lua 5.4;
// the ratios (medians of alternating rounds) are printed at the end, also against a Lua while
// loop calling a C function. (Needs PkgConfig::LUA linked.)
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "lib/script_asm.h"
#include "lib/script_tables.h"
#include "platform/files.h"
#include "platform/testhooks.h"
#include "script/vm.h"

namespace {

// The machine source, the Lua global N and the items count of Measure share this number, so all
// the loops do the same work and their results can be compared. The terms i * 3 % 7 repeat every 7
// passes as 0 3 6 2 5 1 4, which sum to 21; 100000 passes are 14285 such groups plus 0 + 3 + 6 + 2
// + 5, so acc ends at 300001.
constexpr int kIterations = 100000;

// for (i = 0; i < N; ++i) { acc += i * 3 % 7; ToInt(i); }  with the locals i = L0[0], acc = L1[0].
std::string MachineSource() {
  // Each piece of text addresses element 0 of one local and is pasted in wherever the script reads
  // or writes it. The local numbers must agree with RunOnce, which reads acc from localInt[1][0].
  const std::string i = " lref 0\n int 0\n op []\n";
  const std::string acc = " lref 1\n int 0\n op []\n";
  // COND stands after the while instruction, so goto COND repeats the test without passing through
  // while again. The 6 in call 6 is the number that the function table built in Machine gives to
  // ToInt.
  return ".entry 0 s\ns:" + i + " int 0\n op =\n op discard\n" + acc + " int 0\n op =\n op discard\n" +
         " while END\nCOND:" + i + " int " + std::to_string(kIterations) + "\n op <\n whiletest\n" + acc + i +
         " int 3\n op *\n int 7\n op %\n op +=\n op discard\n" + i + " call 6\n op discard\n" + i +
         " op ++\n op discard\n goto COND\nEND: end\n";
}

// N is a global that the Lua constructor sets. A Lua for loop includes its upper bound, so N - 1
// gives exactly N passes.
const char kLuaSource[] =
    "local function f(x) return x end\n"
    "local acc = 0\n"
    "for i = 0, N - 1 do acc = acc + (i * 3) % 7; f(i) end\n"
    "return acc\n";

struct Machine {
  std::string folder;
  ScriptVM* vm = nullptr;
  Machine() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char made[] = "/tmp/kv-script-bench-XXXXXX";
    folder = mkdtemp(made) ? made : "/tmp";
    std::filesystem::create_directories(folder + "/bnr");
    std::string error;
    // The name loop given here is the one LoadScriptFile asks for below.
    AssembleScriptToFiles(MachineSource(), folder + "/bnr", "loop", &error);
    std::vector<uint8_t> fnc;
    BuildFncFromTable("6 ToInt int any\n", &fnc, &error);
    FILE* f = std::fopen((folder + "/bnr/VKScriptFunc.fnc").c_str(), "wb");
    std::fwrite(fnc.data(), 1, fnc.size(), f);
    std::fclose(f);
    std::FILE* txt = std::fopen((folder + "/bnr/loop.txt").c_str(), "wb");
    std::fputs(",", txt);
    std::fclose(txt);
    plat::SetScriptedMessageBoxAnswers({});
    // The files were written through full paths, but LoadScriptFile gets a bare name, so the
    // current directory is the bench folder while the machine is set up, and the caller's
    // directory is put back afterwards.
    std::string home = plat::GetCurrentDirectory();
    plat::SetCurrentDirectory(folder.c_str());
    vm = new ScriptVM;
    InitScriptVm(vm);
    LoadScriptFile(vm, "loop");
    plat::SetCurrentDirectory(home.c_str());
  }
  ~Machine() {
    DeleteScriptVm(vm, 1);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // The script sets i and acc to 0 itself, so one loaded machine can be run again and again with
  // the same result.
  int32_t RunOnce() {
    StartScriptEntry(vm, 0, 0);
    RunScript(vm);
    return vm->localInt[1][0];
  }
};

// The same loop as a while loop calling a C function, as the machine calls its built-in.
const char kLuaWhileSource[] =
    "local toint = toint\n"
    "local acc, i = 0, 0\n"
    "while i < N do acc = acc + (i * 3) % 7; toint(i); i = i + 1 end\n"
    "return acc\n";

// Returning 1 tells Lua that one value on the stack is the result; luaL_checkinteger raises a Lua
// error if the argument has no integer form.
int LuaToInt(lua_State* L) {
  lua_pushinteger(L, luaL_checkinteger(L, 1));
  return 1;
}

struct Lua {
  lua_State* L = luaL_newstate();
  int chunk = LUA_NOREF;
  explicit Lua(const char* source = kLuaSource) {
    luaL_openlibs(L);
    lua_pushinteger(L, kIterations);
    lua_setglobal(L, "N");
    lua_pushcfunction(L, LuaToInt);
    lua_setglobal(L, "toint");
    // luaL_loadstring compiles the source without running it, and luaL_ref pops the compiled chunk
    // into the registry. RunOnce fetches it from there, so compile time stays out of the measured
    // runs.
    luaL_loadstring(L, source);
    chunk = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  ~Lua() { lua_close(L); }
  int32_t RunOnce() {
    lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
    lua_pcall(L, 0, 1, 0);
    int32_t acc = static_cast<int32_t>(lua_tointeger(L, -1));
    // Popping the result leaves the stack as it was, so it does not grow over repeated runs.
    lua_pop(L, 1);
    return acc;
  }
};

double gMachineSeconds = 0, gLuaSeconds = 0;

template <typename Engine>
void Measure(benchmark::State& state, double* seconds) {
  // The engine is built before the clock starts, so writing files, assembling and compiling are
  // not timed.
  Engine engine;
  int32_t acc = 0;
  int64_t runs = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    acc = engine.RunOnce();
    benchmark::DoNotOptimize(acc);
    ++runs;
  }
  auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (runs) *seconds = elapsed / static_cast<double>(runs);
  state.counters["acc"] = acc;
  // An item is one pass of the script loop, not one RunOnce.
  state.SetItemsProcessed(state.iterations() * kIterations);
}

void BM_MachineLoop(benchmark::State& state) { Measure<Machine>(state, &gMachineSeconds); }
void BM_LuaLoop(benchmark::State& state) { Measure<Lua>(state, &gLuaSeconds); }

BENCHMARK(BM_MachineLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Machine machine;
  Lua lua;
  Lua luaWhile(kLuaWhileSource);
  int32_t a = 0, b = 0, c = 0;
  const kvbench::PairMedians m =
      kvbench::AlternatingMedians(21, 5, [&] { a = machine.RunOnce(); }, [&] { b = lua.RunOnce(); });
  std::printf("script machine / Lua 5.4 for loop calling a Lua function, %d iterations (median of 21 "
              "alternating rounds): %.3f ms / %.3f ms = %.2f (%s results)\n",
              kIterations, m.first * 1e3, m.second * 1e3, m.first / m.second, a == b ? "same" : "DIFFERENT");
  // The machine is timed again here so that each ratio comes from rounds in which both sides
  // alternated.
  const kvbench::PairMedians w =
      kvbench::AlternatingMedians(21, 5, [&] { a = machine.RunOnce(); }, [&] { c = luaWhile.RunOnce(); });
  std::printf("script machine / Lua 5.4 while loop calling a C function, %d iterations (median of 21 "
              "alternating rounds): %.3f ms / %.3f ms = %.2f (%s results)\n",
              kIterations, w.first * 1e3, w.second * 1e3, w.first / w.second, a == c ? "same" : "DIFFERENT");
  return 0;
}
