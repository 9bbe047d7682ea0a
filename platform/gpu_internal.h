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

struct GpuTexture {
  int refs = 1;
  uint32_t generation = 0;  // GL context generation the names belong to
  GpuFormat format = kFormatUnknown;
  uint32_t usage = 0;
  GpuPool pool = kPoolManaged;
  GLuint texture = 0;  // 0 for system-memory textures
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
  GLuint program = 0;
  GLint constantsLocation = -1;
  GLint targetLocation = -1;
  std::array<GLint, 16> samplerLocations{};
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
  // GL objects of the device.
  uint32_t drawGeneration = 0;  // the GL context generation of the names below
  GLuint ffProgram = 0, vao = 0, vbo = 0;
  std::array<GLuint, kGpuSamplers> glSamplers{};
  GLuint frameTexture = 0, frameFbo = 0;  // the last presented window picture
  int frameWidth = 0, frameHeight = 0;
  bool framePresented = false;
  bool anisotropy = false;
  uint32_t createAttempt = 0;  // index into the test profile's creation answers
};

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
void GpuEnsureCpu(GpuTexture* t, uint32_t level);

// GL helpers.
void GpuResetGlState();
GLuint GpuCompileProgram(const char* vertexSource, const char* fragmentSource);
extern const char* const kGpuVertexShaderSource;
void GpuDeleteDrawObjects();
bool GpuCreateDrawObjects();
void GpuDrawFrameToWindow();

}  // namespace plat
