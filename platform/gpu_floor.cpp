// Measuring aids of the graphics device: the triangles of a frame recorded and drawn again with
// one state in one draw (the floor a frame's cost is compared with), a wait for the GPU, the
// stamp of the first presented frame, and a bare SDL + GL start-up that presents one cleared
// frame.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/gpu_internal.h"

namespace plat {

namespace {

// x, y, z, rhw, diffuse, u, v: what the floor keeps of each recorded vertex.
struct FloorVertex {
  // The layout is tightly packed at 28 bytes: position at 0, diffuse at 16, coordinates at 20. The
  // block copies in GpuRecordQueued and the attribute offsets in GpuDrawRecordedFloor depend on
  // this order.
  float x, y, z, rhw;
  uint32_t diffuse;
  float u, v;
};
bool gRecording = false;
std::vector<FloorVertex> gRecorded;
GLuint gFloorProgram = 0, gFloorVao = 0, gFloorVbo = 0;
GLint gFloorTarget = -1;
// The context generation that the program, vertex array and buffer above belong to.
uint32_t gFloorGeneration = 0;

// The inputs must keep the names and types of the outputs in kGpuVertexShaderSource, with which
// this is linked.
const char* const kFloorFragment = R"(#version 330 core
in vec4 vDiffuse;
in vec2 vTex0;
uniform sampler2D uTex0;
out vec4 oColor;
void main() { oColor = texture(uTex0, vTex0) * vDiffuse; }
)";

// Uses the wall clock, so a stamp can be compared with times taken in another process. The seconds
// are widened before the multiplication: 2 s and 5 ns give 2000000005.
int64_t RealNanoseconds() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// Replaces an existing file; if it cannot be opened, the stamp is silently skipped.
void WriteStamp(const char* path) {
  if (FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "%lld\n", static_cast<long long>(RealNanoseconds()));
    std::fclose(f);
  }
}

}  // namespace

// Switching on starts an empty recording. Switching off keeps the triangles, so that they can
// still be counted and drawn.
void GpuRecordTriangles(bool on) {
  gRecording = on;
  if (on) gRecorded.clear();
}

uint32_t GpuRecordedTriangleCount() { return static_cast<uint32_t>(gRecorded.size() / 3); }

void GpuRecordQueued(uint32_t fvf, GLenum mode, const uint8_t* packed, uint32_t count, uint32_t vertexBytes) {
  // Points and lines are left out, so the recording stays a plain triangle list.
  if (!gRecording || mode != GL_TRIANGLES) return;
  // An offset of 0 means the field is absent, which is unambiguous because the position fills the
  // first 16 bytes.
  uint32_t offset = 16, diffuse = 0, tex0 = 0;
  if (fvf & kFvfDiffuse) diffuse = offset, offset += 4;
  // Specular is not kept but still moves what follows: with diffuse and specular present, the
  // coordinates start at 24.
  if (fvf & kFvfSpecular) offset += 4;
  if (fvf & (kFvfTex1 | kFvfTex2)) tex0 = offset;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* v = packed + static_cast<size_t>(i) * vertexBytes;
    FloorVertex f{};
    std::memcpy(&f.x, v, 16);
    // White leaves the texture colour unchanged in the floor's fragment shader when the vertex has
    // no diffuse.
    f.diffuse = 0xFFFFFFFFu;
    if (diffuse) std::memcpy(&f.diffuse, v + diffuse, 4);
    if (tex0) std::memcpy(&f.u, v + tex0, 8);
    gRecorded.push_back(f);
  }
}

GpuResult GpuDrawRecordedFloor(GpuTexture* texture) {
  GpuDeviceState& s = GpuState();
  if (!s.device || !s.inScene || !s.renderTarget || !texture || !texture->texture) return kGpuErrInvalidCall;
  if (!GpuMakeCurrent()) return kGpuErrInvalidCall;
  // Draws queued earlier must reach GL first to keep their order.
  GpuBeginGlWork();
  // Objects of an earlier context are replaced without being deleted, as their names mean nothing
  // in this one. A failed compile leaves the program at 0, so the next call tries again.
  if (gFloorGeneration != GpuGeneration() || !gFloorProgram) {
    gFloorGeneration = GpuGeneration();
    gFloorProgram = GpuCompileProgram(kGpuVertexShaderSource, kFloorFragment);
    if (!gFloorProgram) return kGpuErrNotAvailable;
    gFloorTarget = glGetUniformLocation(gFloorProgram, "uTarget");
    glGenVertexArrays(1, &gFloorVao);
    glGenBuffers(1, &gFloorVbo);
    glBindVertexArray(gFloorVao);
    glBindBuffer(GL_ARRAY_BUFFER, gFloorVbo);
    auto at = [](size_t off) { return reinterpret_cast<const void*>(off); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(FloorVertex), at(0));
    glEnableVertexAttribArray(1);
    // The colour lies in memory as B, G, R, A bytes; GL_BGRA reorders them and GL_TRUE scales them
    // to 0..1.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(FloorVertex), at(16));
    glDisableVertexAttribArray(2);
    // The vertex shader still reads a specular input, so it gets a constant in place of an array.
    glVertexAttrib4f(2, 0.0f, 0.0f, 0.0f, 0.0f);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(FloorVertex), at(20));
    glDisableVertexAttribArray(4);
    glDisableVertexAttribArray(5);
  }
  const GpuLevel& tl = s.renderTarget->texture->levels[0];
  s.renderTarget->texture->uniform = false;
  glBindFramebuffer(GL_FRAMEBUFFER, GpuLevelFbo(s.renderTarget->texture, 0));
  glViewport(0, 0, static_cast<GLsizei>(tl.width), static_cast<GLsizei>(tl.height));
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(gFloorProgram);
  glUniform2f(gFloorTarget, static_cast<float>(tl.width), static_cast<float>(tl.height));
  glActiveTexture(GL_TEXTURE0);
  GLuint plain = GpuPlainTexture(texture);
  // Selected again so that the bind below reaches unit 0 whatever unit GpuPlainTexture left
  // active.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, plain);
  // Without a sampler object, the texture's own filter and address settings apply.
  glBindSampler(0, 0);
  glBindVertexArray(gFloorVao);
  glBindBuffer(GL_ARRAY_BUFFER, gFloorVbo);
  // The whole recording is uploaded at each call; an empty one gives an empty buffer and a draw of
  // no vertices.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(gRecorded.size() * sizeof(FloorVertex)), gRecorded.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(gRecorded.size()));
  // The calls above bypassed the shadow, so the next queued draw must set its state afresh.
  GpuForgetGlState();
  return kGpuOk;
}

// Waits for commands already given to GL; it does not send draws that are still queued.
void GpuWaitIdle() {
  if (GpuMakeCurrent()) glFinish();
}

void GpuStampFirstPresent() {
  static bool done = false;
  if (done) return;
  // Set before the variable is looked at, so later presents neither look again nor overwrite the
  // stamp.
  done = true;
  if (const char* path = std::getenv("KV_FIRST_FRAME_STAMP")) WriteStamp(path);
}

// Returns 0 after one presented frame and 1 when SDL, the window or the context fails, undoing
// whatever was already created.
int RunBareGlStartup() {
  // The driver hint has to be in place before SDL_Init chooses a video driver.
  if (std::getenv("KV_HEADLESS")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  // The context attributes must be set before the window is created, as SDL uses them for both
  // window and context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  // Waiting here makes the stamp include the GPU's work on the frame, not just its submission.
  glFinish();
  if (const char* path = std::getenv("KV_FIRST_FRAME_STAMP")) WriteStamp(path);
  SDL_GL_DeleteContext(context);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace plat
