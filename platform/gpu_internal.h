// Internals of the graphics device shared by its files: object records, device state, GL helpers.
#pragma once
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gpu.h"

struct SDL_Window;

namespace plat {

// One mip level: its size and, for lockable or loaded levels, the CPU copy in the texture's format.
struct GpuLevel {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> cpu;  // empty until needed (render targets until first locked or loaded)
  GLuint fbo = 0;            // render targets: the framebuffer drawing into this level
  bool locked = false;
  uint32_t lockFlags = 0;
};

struct GpuLayerPage;

struct GpuTexture {
  int refs = 1;
  uint32_t generation = 0;  // GL context generation the names belong to
  GpuFormat format = kFormatUnknown;
  uint32_t usage = 0;
  GpuPool pool = kPoolManaged;
  GLuint texture = 0;  // 0 for system-memory textures; the page's array texture when layered
  // Small single-level textures live as one layer of an array texture shared by every texture of
  // their size, so that draws from different ones still queue into one GL draw.
  GpuLayerPage* page = nullptr;
  uint32_t layer = 0;
  GLuint plain = 0;        // a 2D copy of the layer for pixel shaders, made when one samples it
  bool plainStale = true;
  // Level 0 holds one colour everywhere (A, R, G, B as stored), as after a clear with nothing
  // drawn or copied into it since: a present of it can clear instead of blitting.
  bool uniform = false;
  uint32_t uniformArgb = 0;
  std::vector<GpuLevel> levels;
  std::vector<GpuSurface*> surfaces;  // cached level surfaces (weak)
};

struct GpuSurface {
  int refs = 1;
  GpuTexture* texture = nullptr;  // holds a reference
  uint32_t level = 0;
};

struct GpuPixelShader {
  int refs = 1;
  uint32_t generation = 0;
  GLuint program = 0;  // linked at the first draw that uses the shader
  GLuint vertexShader = 0, fragmentShader = 0;  // compiled at creation, until the program is linked
  GLint constantsLocation = -1;
  GLint targetLocation = -1;
  std::array<GLint, 16> samplerLocations{};
  // What the program's uniforms hold now, so that they are set only when they change.
  uint32_t constantsVersion = 0xFFFFFFFFu;
  uint32_t targetWidth = 0, targetHeight = 0;
};

constexpr uint32_t kGpuStages = 8;
constexpr uint32_t kGpuSamplers = 16;
constexpr uint32_t kGpuConstants = 32;

struct GpuStage {
  uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2, texCoordIndex;
};
struct GpuSampler {
  uint32_t addressU = kAddressWrap, addressV = kAddressWrap;
  uint32_t mag = kTexFilterPoint, min = kTexFilterPoint, mip = kTexFilterNone;
  uint32_t maxAnisotropy = 1;
};

struct GpuContextSource {
  SDL_Window* window = nullptr;
  void* context = nullptr;
  bool test = false;  // the offscreen test context
  int width = 0, height = 0;
};

struct GpuDeviceState {
  bool instance = false;
  bool device = false;
  bool lost = false;
  uint32_t lostChecks = 0;
  bool inScene = false;
  GpuPresentParams params;
  WindowHandle focusWindow = nullptr;
  GpuTexture* backBuffer = nullptr;
  GpuSurface* renderTarget = nullptr;  // holds a reference
  // States.
  uint32_t alphaBlend = 0, srcBlend = kBlendOne, destBlend = kBlendZero, blendOp = kBlendOpAdd;
  uint32_t cullMode = kCullCcw, zEnable = 0, specular = 0;
  std::array<GpuStage, kGpuStages> stages{};
  std::array<GpuSampler, kGpuSamplers> samplers{};
  std::array<GpuTexture*, kGpuSamplers> textures{};  // hold references
  uint32_t fvf = 0;
  GpuPixelShader* shader = nullptr;  // holds a reference
  std::array<float, kGpuConstants * 4> constants{};
  uint32_t constantsVersion = 0;  // counts the changes of `constants`
  // GL objects of the device.
  uint32_t drawGeneration = 0;  // the GL context generation of the names below
  GLuint vao = 0, vbo = 0;
  GLuint frameTexture = 0, frameFbo = 0;  // the last presented window picture
  int frameWidth = 0, frameHeight = 0;
  bool frameUniform = false;  // the picture is one colour everywhere (frameArgb)
  uint32_t frameArgb = 0;
  bool framePresented = false;
  bool anisotropy = false;
  uint32_t createAttempt = 0;  // index into the test profile's creation answers
};

// Asks Mesa, before its first GL context, to run GL calls on a driver thread of their own
// (glthread), so that the driver's draw work leaves the game's main thread. KV_GL_THREAD=0 or a
// mesa_glthread already set keeps the driver's own choice. Other drivers ignore the request.
void GpuRequestDriverThread();

GpuDeviceState& GpuState();
const GpuContextSource& GpuContext();
uint32_t GpuGeneration();
// Makes the device's GL context current; false when there is none.
bool GpuMakeCurrent();
// The fake adapter profile of the tests (null when none).
const GpuTestProfile* GpuProfile();

// Format conversion between a texture format and B, G, R, A bytes.
bool GpuIsColorFormat(GpuFormat format);  // a format the device stores
bool GpuFormatHasAlpha(GpuFormat format);
void GpuDecodeRow(GpuFormat format, const uint8_t* src, uint8_t* bgra, uint32_t count);
void GpuEncodeRow(GpuFormat format, const uint8_t* bgra, uint8_t* dst, uint32_t count);

// Texture internals.
GpuTexture* GpuNewTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          GpuFormat format, GpuPool pool);
GLuint GpuLevelFbo(GpuTexture* t, uint32_t level);
void GpuUploadLevel(GpuTexture* t, uint32_t level);
// Brings the CPU copy of a render-target level up to date with what was drawn into it.
void GpuSyncLevelFromGl(GpuTexture* t, uint32_t level);
// Gives the level a CPU copy holding its current pixels (read from GL when it had none).
void GpuEnsureCpu(GpuTexture* t, uint32_t level);
bool GpuHasCpuCopy(const GpuTexture* t, uint32_t level);
// The name to bind as a 2D texture: the texture itself, or the fresh 2D copy of its layer.
GLuint GpuPlainTexture(GpuTexture* t);
// Uploads B, G, R, A pixels into a rectangle of the level (the CPU copy, if any, is the caller's).
void GpuUploadRect(GpuTexture* t, uint32_t level, const Rect& r, const uint8_t* bgra);

// GL helpers.
void GpuResetGlState();
GLuint GpuCompileProgram(const char* vertexSource, const char* fragmentSource);
// One shader stage compiled (0 and the log to the debug output when refused).
GLuint GpuCompileShaderStage(GLenum kind, const char* source);
// Links two compiled stages and deletes them (0 when the link fails).
GLuint GpuLinkProgram(GLuint vs, GLuint fs);
// Links a pixel shader's program at its first use; false when it cannot be used.
bool GpuLinkPixelShader(GpuPixelShader* shader);
extern const char* const kGpuVertexShaderSource;
void GpuDeleteDrawObjects();
bool GpuCreateDrawObjects();
void GpuDrawFrameToWindow();

// Submission (gpu_batch.cpp). Draws are queued while their state stays the same; the GL state
// the device last set is kept in a shadow so that a draw sets only what differs.
// The state of one queued draw, as GL sees it.
struct GpuDrawKey {
  GLuint fbo, width, height;
  uint32_t alphaBlend, srcBlend, destBlend, blendOp, cullMode;
  uint32_t fvf, mode;  // the vertex format; GL_TRIANGLES, GL_LINES or GL_POINTS
  GLuint program;
  uint32_t shaderProgram;     // 1: a pixel shader's program (constants and 16 units)
  uint32_t constantsVersion;  // of a pixel shader's program
  uint32_t arrayUnits;        // bit i: unit i's texture is an array texture
  std::array<GLuint, kGpuSamplers> textures;
  std::array<GLuint, kGpuSamplers> samplers;
};
// The fixed-function program of the current texture stages (made on first use of a setup);
// arrayN: stage N's texture is a layer of an array texture.
GLuint GpuStageProgram(const GpuDeviceState& s, bool bound0, bool bound1, bool array0 = false, bool array1 = false);
// A vertex-format bit of the queue only: two floats (the layers of units 0 and 1) follow each
// vertex.
constexpr uint32_t kGpuFvfLayers = 0x40000000u;
// A sampler object of the sampler's settings (made on first use of the settings).
GLuint GpuSamplerObject(const GpuSampler& sampler);
// Queues room for `count` vertices in list order (`vertexBytes` each) under `key`: appended to the
// last queued draw when its state is the same, else a new queued draw. The queue is sent first
// when it is full.
uint8_t* GpuQueueVertices(const GpuDrawKey& key, GpuPixelShader* shader, uint32_t count, uint32_t vertexBytes);
// True when a queued draw uses `shader` (null: any pixel shader).
bool GpuPendingUsesShader(const GpuPixelShader* shader);
// Keeps queued triangles while the measuring aid records them.
void GpuRecordQueued(uint32_t fvf, GLenum mode, const uint8_t* packed, uint32_t count, uint32_t vertexBytes);
// Sends the queued draws to GL.
void GpuFlushBatch();
// Forgets the queued draws (the device is lost or going).
void GpuDropBatch();
// The GL state was changed behind the shadow: the next draw sets all of its state again.
void GpuForgetGlState();
// Before GL work of the device other than drawing (clear, copies, uploads, read-back, present):
// the pending draw is issued and the shadow forgotten.
inline void GpuBeginGlWork() {
  GpuFlushBatch();
  GpuForgetGlState();
}
// Frees the submission's GL objects (programs, samplers, the stream buffer's state).
void GpuDeleteBatchObjects(bool deleteNames);

}  // namespace plat
