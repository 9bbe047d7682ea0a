// Drawing on the graphics device: render, texture-stage and sampler states, pre-transformed
// vertices from client memory, and the fixed-function texture stages as one GL program.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/debug.h"
#include "platform/gpu_internal.h"

namespace plat {

// Pre-transformed vertices: (x, y) are pixels of the render target with pixel centres on whole
// numbers and y downwards; the target's rows are stored top row first, so y needs no flip. 1 / rhw
// becomes w so that attributes are interpolated perspective-correctly.
const char* const kGpuVertexShaderSource = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec4 aDiffuse;
layout(location = 2) in vec4 aSpecular;
layout(location = 3) in vec2 aTex0;
layout(location = 4) in vec2 aTex1;
layout(location = 5) in vec2 aLayer;
uniform vec2 uTarget;
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTex0;
out vec2 vTex1;
out vec2 vLayer;
void main() {
  float rhw = aPos.w;
  float w = (rhw > 0.0 && rhw < 3.0e38) ? 1.0 / rhw : 1.0;
  vec2 ndc = (aPos.xy + 0.5) * 2.0 / uTarget - 1.0;
  gl_Position = vec4(ndc * w, (aPos.z * 2.0 - 1.0) * w, w);
  vDiffuse = aDiffuse;
  vSpecular = aSpecular;
  vTex0 = aTex0;
  vTex1 = aTex1;
  vLayer = aLayer;
}
)";

namespace {

// Counts the client vertices that `count` primitives read: 4 triangles take 12 vertices as a list
// but 4 + 2 = 6 as a strip or fan. An unknown type gives 0, which GpuDrawPrimitiveUp turns into an
// invalid call.
uint32_t VertexCount(GpuPrimitive type, uint32_t count) {
  switch (type) {
    case kPrimPointList: return count;
    case kPrimLineList: return count * 2;
    case kPrimLineStrip: return count + 1;
    case kPrimTriangleList: return count * 3;
    case kPrimTriangleStrip:
    case kPrimTriangleFan: return count + 2;
    default: return 0;
  }
}

// Strips and fans are queued as lists so that consecutive ones become one draw.
GLenum GlListMode(GpuPrimitive type) {
  switch (type) {
    case kPrimPointList: return GL_POINTS;
    case kPrimLineList:
    case kPrimLineStrip: return GL_LINES;
    default: return GL_TRIANGLES;
  }
}

// Counts the vertices after expansion, so a strip of 4 triangles reads 6 client vertices and
// queues 12. The default covers triangle lists, strips and fans alike; unknown types must have
// been turned away through VertexCount first.
uint32_t ListVertexCount(GpuPrimitive type, uint32_t count) {
  switch (type) {
    case kPrimPointList: return count;
    case kPrimLineList:
    case kPrimLineStrip: return count * 2;
    default: return count * 3;
  }
}

// Index in the client's vertices of the k-th vertex of the list form. Odd triangles of a strip
// keep GL's own order for them, so that their facing is the strip's.
uint32_t ListSource(GpuPrimitive type, uint32_t k) {
  switch (type) {
    // Inner points are used twice: k = 0, 1, 2, 3 gives vertices 0, 1, 1, 2.
    case kPrimLineStrip: return k / 2 + (k & 1);
    case kPrimTriangleStrip: {
      uint32_t tri = k / 3, corner = k % 3;
      if (corner == 2) return tri + 2;
      // Triangle 0 reads 0, 1, 2 and triangle 1 reads 2, 1, 3: the first two corners swap on odd
      // triangles while the last one stays tri + 2.
      return (tri & 1) ? tri + 1 - corner : tri + corner;
    }
    case kPrimTriangleFan: {
      uint32_t tri = k / 3, corner = k % 3;
      // Corner 0 of every triangle is the hub, so triangle 1 reads 0, 2, 3.
      return corner == 0 ? 0 : tri + corner;
    }
    default: return k;
  }
}

}  // namespace

GLuint GpuCompileShaderStage(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    // The buffer starts zeroed, so DebugOutput gets a terminated string even when the driver
    // writes no log.
    glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
    DebugOutput(log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

GLuint GpuLinkProgram(GLuint vs, GLuint fs) {
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached stage is only marked for deletion and goes away with the program. The caller's two
  // names are therefore used up whether or not the link succeeds.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof log - 1, nullptr, log);
    DebugOutput(log);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// The fragment stage is tried only once the vertex stage has compiled. If it fails, the vertex
// stage is deleted here, because GpuLinkProgram, which otherwise disposes of both, is not reached.
GLuint GpuCompileProgram(const char* vertexSource, const char* fragmentSource) {
  GLuint vs = GpuCompileShaderStage(GL_VERTEX_SHADER, vertexSource);
  GLuint fs = vs ? GpuCompileShaderStage(GL_FRAGMENT_SHADER, fragmentSource) : 0;
  if (!fs) {
    if (vs) glDeleteShader(vs);
    return 0;
  }
  return GpuLinkProgram(vs, fs);
}

// Needs the device's context to be current. The generation is noted first so that
// GpuDeleteDrawObjects can later tell whether these names still belong to the living context. The
// result is false when the common stage program cannot be made.
bool GpuCreateDrawObjects() {
  GpuDeviceState& s = GpuState();
  s.drawGeneration = GpuGeneration();
  GpuDeleteBatchObjects(false);
  glGenVertexArrays(1, &s.vao);
  glGenBuffers(1, &s.vbo);
  s.anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                 epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  // The common setup (a texture times the diffuse colour plus the specular) is made now, not at
  // the first draw.
  GpuDeviceState common = s;
  // The setup is written into a copy of the state, so the device's own stage states stay as they
  // were.
  common.stages[0] = GpuStage{kTopModulate, kTaTexture, kTaDiffuse, kTopModulate, kTaTexture, kTaDiffuse, 0};
  common.stages[1] = GpuStage{kTopDisable, kTaTexture, kTaCurrent, kTopDisable, kTaTexture, kTaCurrent, 1};
  common.specular = 1;
  return GpuStageProgram(common, true, false) != 0;
}

void GpuDeleteDrawObjects() {
  GpuDeviceState& s = GpuState();
  // Names of a context that is gone (the window went before the device) are only forgotten:
  // deleted in another context they would take that context's objects.
  bool live = s.drawGeneration == GpuGeneration() && GpuMakeCurrent();
  GpuDeleteBatchObjects(live);
  if (live) {
    if (s.vao) glDeleteVertexArrays(1, &s.vao);
    if (s.vbo) glDeleteBuffers(1, &s.vbo);
    if (s.frameFbo) glDeleteFramebuffers(1, &s.frameFbo);
    if (s.frameTexture) glDeleteTextures(1, &s.frameTexture);
  }
  // The names are cleared in both cases, so a second call finds nothing to delete.
  s.vao = s.vbo = s.frameFbo = s.frameTexture = 0;
  s.frameWidth = s.frameHeight = 0;
}

// Values are stored without a range check and without touching GL. They take effect when the next
// GpuDrawPrimitiveUp copies them into its key; draws already queued carry their own key, so no
// flush is needed.
GpuResult GpuSetRenderState(GpuRenderState state, uint32_t value) {
  GpuDeviceState& s = GpuState();
  if (!s.device) return kGpuErrInvalidCall;
  switch (state) {
    case kRsZEnable: s.zEnable = value; break;
    case kRsAlphaBlendEnable: s.alphaBlend = value; break;
    case kRsSrcBlend: s.srcBlend = value; break;
    case kRsDestBlend: s.destBlend = value; break;
    case kRsCullMode: s.cullMode = value; break;
    case kRsSpecularEnable: s.specular = value; break;
    case kRsBlendOp: s.blendOp = value; break;
    default: return kGpuErrInvalidCall;
  }
  return kGpuOk;
}

// Answers without a device too. An unknown state gives 0, which cannot be told from a known state
// whose value is 0.
uint32_t GpuGetRenderState(GpuRenderState state) {
  const GpuDeviceState& s = GpuState();
  switch (state) {
    case kRsZEnable: return s.zEnable;
    case kRsAlphaBlendEnable: return s.alphaBlend;
    case kRsSrcBlend: return s.srcBlend;
    case kRsDestBlend: return s.destBlend;
    case kRsCullMode: return s.cullMode;
    case kRsSpecularEnable: return s.specular;
    case kRsBlendOp: return s.blendOp;
    default: return 0;
  }
}

// Stores the value only; the program that matches the stages is looked up at the draw.
// GpuDrawPrimitiveUp itself tests the colour operations of stages 0 and 1.
GpuResult GpuSetTextureStageState(uint32_t stage, GpuStageState state, uint32_t value) {
  GpuDeviceState& s = GpuState();
  if (!s.device || stage >= kGpuStages) return kGpuErrInvalidCall;
  GpuStage& st = s.stages[stage];
  switch (state) {
    case kTssColorOp: st.colorOp = value; break;
    case kTssColorArg1: st.colorArg1 = value; break;
    case kTssColorArg2: st.colorArg2 = value; break;
    case kTssAlphaOp: st.alphaOp = value; break;
    case kTssAlphaArg1: st.alphaArg1 = value; break;
    case kTssAlphaArg2: st.alphaArg2 = value; break;
    case kTssTexCoordIndex: st.texCoordIndex = value; break;
    default: return kGpuErrInvalidCall;
  }
  return kGpuOk;
}

GpuResult GpuSetTexture(uint32_t stage, GpuTexture* t) {
  GpuDeviceState& s = GpuState();
  // The limit is the number of samplers, not of stages, because a pixel shader may read all 16
  // units.
  if (!s.device || stage >= kGpuSamplers) return kGpuErrInvalidCall;
  // System-memory textures have no GL name that a draw could bind.
  if (t && t->pool == kPoolSystemMem) return kGpuErrInvalidCall;
  // The new reference is taken before the old one is dropped. Setting the same texture again while
  // the device holds its last reference would otherwise destroy it.
  GpuAddRef(t);
  GpuRelease(s.textures[stage]);
  s.textures[stage] = t;
  return kGpuOk;
}

// Only records the settings; a draw asks GpuSamplerObject for the matching GL object, and only for
// units that have a texture.
GpuResult GpuSetSamplerState(uint32_t sampler, GpuSamplerState state, uint32_t value) {
  GpuDeviceState& s = GpuState();
  if (!s.device || sampler >= kGpuSamplers) return kGpuErrInvalidCall;
  GpuSampler& sm = s.samplers[sampler];
  switch (state) {
    case kSampAddressU: sm.addressU = value; break;
    case kSampAddressV: sm.addressV = value; break;
    case kSampMagFilter: sm.mag = value; break;
    case kSampMinFilter: sm.min = value; break;
    case kSampMipFilter: sm.mip = value; break;
    case kSampMaxAnisotropy: sm.maxAnisotropy = value; break;
    default: return kGpuErrInvalidCall;
  }
  return kGpuOk;
}

// Any format is accepted here; a draw then refuses one without kFvfXyzRhw.
GpuResult GpuSetVertexFormat(uint32_t fvf) {
  GpuDeviceState& s = GpuState();
  if (!s.device) return kGpuErrInvalidCall;
  s.fvf = fvf;
  return kGpuOk;
}

GpuResult GpuSetPixelShader(GpuPixelShader* shader) {
  GpuDeviceState& s = GpuState();
  if (!s.device) return kGpuErrInvalidCall;
  // As with textures, the reference is counted before the old shader is released, so setting the
  // current shader again is harmless. Null returns drawing to the texture stages.
  if (shader) ++shader->refs;
  GpuRelease(s.shader);
  s.shader = shader;
  return kGpuOk;
}

GpuResult GpuSetPixelShaderConstantF(uint32_t start, const float* values, uint32_t count) {
  GpuDeviceState& s = GpuState();
  // The range is tested by subtraction so that a huge count cannot wrap round: with start at 30,
  // at most 2 constants of four floats fit.
  if (!s.device || !values || start >= kGpuConstants || count > kGpuConstants - start) {
    return kGpuErrInvalidCall;
  }
  size_t bytes = count * 4 * sizeof(float);
  // Setting equal values leaves the version alone. The version is part of the draw key, so raising
  // it needlessly would split draws that could queue together.
  if (std::memcmp(s.constants.data() + start * 4, values, bytes) == 0) return kGpuOk;
  // The pending draw goes out with the constants it was queued with.
  if (GpuPendingUsesShader(nullptr)) GpuFlushBatch();
  std::memcpy(s.constants.data() + start * 4, values, bytes);
  ++s.constantsVersion;
  return kGpuOk;
}

// Checks the call, describes the current state in a key, then copies the vertices into the queue
// as a list. The client's memory is read completely before the return, so the caller may reuse it
// at once.
GpuResult GpuDrawPrimitiveUp(GpuPrimitive type, uint32_t count, const void* vertices, uint32_t stride) {
  GpuDeviceState& s = GpuState();
  if (!s.device || !s.inScene || !s.renderTarget) return kGpuErrInvalidCall;
  if (count == 0) return kGpuOk;
  // The limit of 2^20 primitives keeps the vertex counts, at most 3 * 2^20, well within 32 bits.
  if (!vertices || count > (1u << 20) || !(s.fvf & kFvfXyzRhw)) return kGpuErrInvalidCall;
  uint32_t n = VertexCount(type, count);
  if (n == 0) return kGpuErrInvalidCall;
  // The size of the vertex format's fields; the queue stores them packed.
  uint32_t used = 16;
  if (s.fvf & kFvfDiffuse) used += 4;
  if (s.fvf & kFvfSpecular) used += 4;
  // Two coordinate sets take precedence over one. Position, diffuse and one set make 16 + 4 + 8 =
  // 28 bytes; a larger stride is allowed and its extra bytes are skipped.
  used += (s.fvf & kFvfTex2) ? 16 : (s.fvf & kFvfTex1) ? 8 : 0;
  if (stride < used) return kGpuErrInvalidCall;
  // A lost device swallows the draw and reports success, but only after the arguments were
  // checked.
  if (s.lost) return kGpuOk;
  if (!GpuMakeCurrent()) return kGpuErrInvalidCall;

  GpuTexture* target = s.renderTarget->texture;
  const GpuLevel& tl = target->levels[0];
  target->uniform = false;
  GpuDrawKey key;
  key.fbo = GpuLevelFbo(target, 0);
  key.width = tl.width, key.height = tl.height;
  // With blending off, the factors and the operation become 0, so that draws differing only in
  // blend states without effect share one key.
  key.alphaBlend = s.alphaBlend ? 1 : 0;
  key.srcBlend = key.alphaBlend ? s.srcBlend : 0;
  key.destBlend = key.alphaBlend ? s.destBlend : 0;
  key.blendOp = key.alphaBlend ? s.blendOp : 0;
  key.cullMode = s.cullMode == kCullCw || s.cullMode == kCullCcw ? s.cullMode : kCullNone;
  // Unknown bits are masked out: they would split the queue for nothing, and kGpuFvfLayers must be
  // set only below.
  key.fvf = s.fvf & (kFvfXyzRhw | kFvfDiffuse | kFvfSpecular | kFvfTex1 | kFvfTex2);
  key.mode = GlListMode(type);
  // Unused units must hold 0, or keys of equal draws would not compare equal.
  key.textures.fill(0);
  key.samplers.fill(0);
  key.arrayUnits = 0;
  // A name from an earlier context counts as unbound, since in the present one it may belong to
  // another object.
  auto usable = [&](uint32_t i) -> GLuint {
    GpuTexture* t = s.textures[i];
    return t && t->texture && t->generation == GpuGeneration() ? t->texture : 0;
  };
  auto layered = [&](uint32_t i) { return usable(i) != 0 && s.textures[i]->page != nullptr; };
  float layers[2] = {0.0f, 0.0f};
  uint32_t packed = used;
  GpuPixelShader* shader =
      s.shader && s.shader->generation == GpuGeneration() && GpuLinkPixelShader(s.shader) ? s.shader : nullptr;
  uint32_t units = 0;
  // A shader of another context generation, or one that cannot be linked, has left `shader` null,
  // and the draw goes through the texture stages instead.
  if (shader) {
    key.program = shader->program;
    key.shaderProgram = 1;
    key.constantsVersion = s.constantsVersion;
    units = kGpuSamplers;
  } else {
    // A texture only counts where its stage reads it.
    bool stage0 = s.stages[0].colorOp != kTopDisable;
    bool stage1 = stage0 && s.stages[1].colorOp != kTopDisable;
    bool array0 = stage0 && layered(0), array1 = stage1 && layered(1);
    key.program = GpuStageProgram(s, stage0 && usable(0) != 0, stage1 && usable(1) != 0, array0, array1);
    if (!key.program) return kGpuErrInvalidCall;
    key.shaderProgram = 0;
    // Stage programs ignore the shader constants, so a fixed 0 keeps constant changes from
    // splitting their draws.
    key.constantsVersion = 0;
    units = stage1 ? 2 : stage0 ? 1 : 0;
    // The layers of array textures go with every vertex, so that draws from different layers of
    // one page queue together.
    key.arrayUnits = (array0 ? 1u : 0u) | (array1 ? 2u : 0u);
    if (array0 || array1) {
      key.fvf |= kGpuFvfLayers;
      // Two floats are added even when just one stage uses a layer; the other stays 0. The 28-byte
      // vertex above becomes 36 bytes.
      packed = used + 8;
      if (array0) layers[0] = static_cast<float>(s.textures[0]->layer);
      if (array1) layers[1] = static_cast<float>(s.textures[1]->layer);
    }
  }
  for (uint32_t i = 0; i < units; ++i) {
    // Pixel shaders sample 2D textures: a layer is given to them as its 2D copy.
    key.textures[i] = shader && layered(i) ? GpuPlainTexture(s.textures[i]) : usable(i);
    if (!shader && layered(i) && !(key.arrayUnits & (1u << i))) key.textures[i] = 0;
    // A unit without a texture keeps sampler 0, so its sampler settings do not affect the key.
    if (key.textures[i]) key.samplers[i] = GpuSamplerObject(s.samplers[i]);
  }

  uint32_t listCount = ListVertexCount(type, count);
  // The key must be complete by now, as it decides whether the vertices join the last draw. The
  // room is listCount * packed bytes, for example 12 * 36 = 432.
  uint8_t* out = GpuQueueVertices(key, shader, listCount, packed);
  const uint8_t* in = static_cast<const uint8_t*>(vertices);
  bool list = type == kPrimPointList || type == kPrimLineList || type == kPrimTriangleList;
  for (uint32_t k = 0; k < listCount; ++k) {
    uint8_t* o = out + static_cast<size_t>(k) * packed;
    // The source advances by the client's stride and the destination by the packed size, which
    // closes any gaps between client vertices.
    std::memcpy(o, in + static_cast<size_t>(list ? k : ListSource(type, k)) * stride, used);
    if (packed != used) std::memcpy(o + used, layers, 8);
  }
  // Recording reads the packed copy, so it has to follow the loop that fills it.
  GpuRecordQueued(key.fvf, key.mode, out, listCount, packed);
  return kGpuOk;
}

}  // namespace plat
