// Submission of the graphics device's draws. A draw is not issued when it is made: its vertices
// are appended to the scene's staging buffer, to the last queued draw while the state stays the
// same (target, blend, cull, vertex format, program and its constants, textures and samplers),
// else as a new queued draw. The queue goes to GL at the end of the scene or before any other GL
// work of the device: one upload into the streaming vertex buffer, then one GL draw per queued
// draw. The GL state the device last set is kept in a shadow, so that each draw sets only what
// differs from the one before.
//
// Rules: every GL call of the device other than drawing starts with GpuBeginGlWork (it sends the
// queue, whose textures and targets may be what that call changes, and forgets the shadow, which
// that call invalidates); code outside the device that uses the context (the overlay, the
// window's repaint) calls GpuForgetGlState afterwards.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gpu_internal.h"

namespace plat {

namespace {

constexpr GLuint kUnknown = 0xFFFFFFFFu;
constexpr size_t kStagingBytes = size_t{1} << 20;       // one pending draw's vertices at most

// The fixed-function stages as GLSL: the body is shared by every stage setup, which comes in as
// constants so that the compiler keeps only the path the setup takes.
const char* const kStageHead = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTex0;
in vec2 vTex1;
in vec2 vLayer;
out vec4 oColor;
const vec4 uFactor = vec4(1.0);
)";
const char* const kStageBody = R"(
vec4 Arg(int a, vec4 cur, vec4 tex) {
  int sel = a & 15;
  vec4 v = sel == 0 ? vDiffuse : sel == 1 ? cur : sel == 2 ? tex : sel == 3 ? uFactor : sel == 4 ? vSpecular : cur;
  if ((a & 16) != 0) v = vec4(1.0) - v;
  if ((a & 32) != 0) v = vec4(v.a);
  return v;
}
vec4 Op(int op, vec4 a1, vec4 a2, vec4 cur, vec4 tex) {
  if (op == 3) return a2;
  if (op == 4) return a1 * a2;
  if (op == 5) return a1 * a2 * 2.0;
  if (op == 6) return a1 * a2 * 4.0;
  if (op == 7) return a1 + a2;
  if (op == 8) return a1 + a2 - 0.5;
  if (op == 9) return (a1 + a2 - 0.5) * 2.0;
  if (op == 10) return a1 - a2;
  if (op == 11) return a1 + a2 - a1 * a2;
  if (op == 12) return mix(a2, a1, vDiffuse.a);
  if (op == 13) return mix(a2, a1, tex.a);
  if (op == 16) return mix(a2, a1, cur.a);
  return a1;
}
vec4 Stage(ivec4 c, ivec4 a, vec4 cur, vec4 tex) {
  vec3 rgb = clamp(Op(c.x, Arg(c.y, cur, tex), Arg(c.z, cur, tex), cur, tex).rgb, 0.0, 1.0);
  float alpha = a.x == 1 ? cur.a : clamp(Op(a.x, Arg(a.y, cur, tex), Arg(a.z, cur, tex), cur, tex).a, 0.0, 1.0);
  return vec4(rgb, alpha);
}
void main() {
  vec4 cur = vDiffuse;
  if (uColor0.x != 1) {
    vec4 tex = uColor0.w != 0 ? SAMPLE0(uAlpha0.w == 1 ? vTex1 : vTex0) : vec4(1.0);
    cur = Stage(uColor0, uAlpha0, cur, tex);
    if (uColor1.x != 1) {
      vec4 tex1 = uColor1.w != 0 ? SAMPLE1(uAlpha1.w == 0 ? vTex0 : vTex1) : vec4(1.0);
      cur = Stage(uColor1, uAlpha1, cur, tex1);
    }
  }
  if (uSpecular != 0) cur.rgb = clamp(cur.rgb + vSpecular.rgb, 0.0, 1.0);
  oColor = cur;
}
)";

// One stage setup: colour op, args, bound; alpha op, args, coordinate set; of stages 0 and 1;
// and the specular switch.
struct StageKey {
  std::array<int32_t, 19> v;
  bool operator==(const StageKey&) const = default;
};
struct StageProgram {
  StageKey key{};
  GLuint program = 0;
  GLint target = -1;
  uint32_t targetWidth = 0, targetHeight = 0;
};
constexpr size_t kStagePrograms = 64;
std::array<StageProgram, kStagePrograms> gPrograms;
size_t gProgramCount = 0;
size_t gLastProgram = 0;

struct SamplerObject {
  GpuSampler state;
  GLuint name = 0;
};
constexpr size_t kSamplerObjects = 32;
std::array<SamplerObject, kSamplerObjects> gSamplerObjects;
size_t gSamplerCount = 0;

bool SameSampler(const GpuSampler& a, const GpuSampler& b) {
  return a.addressU == b.addressU && a.addressV == b.addressV && a.mag == b.mag && a.min == b.min &&
         a.mip == b.mip && a.maxAnisotropy == b.maxAnisotropy;
}

// What GL holds now, as far as the device knows; kUnknown where it does not.
struct Shadow {
  GLuint fbo, width, height;
  GLuint baseline;  // scissor, depth, stencil, sRGB off, colour mask on, depth clamp on
  uint32_t blend, srcBlend, destBlend, blendOp, cull, cullFace;
  GLuint program, vao, buffer;
  uint32_t layout;  // the vertex format the attribute pointers were set for
  GLuint activeUnit;
  std::array<GLuint, kGpuSamplers> textures, arrays, samplers;
};
Shadow gShadow;
bool gShadowValid = false;

// The pending draw.
// The draws of the scene not yet sent: their vertices lie one after the other in the staging
// buffer, which goes to GL in one upload when they are sent (an upload per draw cost more than
// the draws themselves).
struct Batch {
  GpuDrawKey key;
  GpuPixelShader* shader;  // its constants and target size go with the draw
  uint32_t first, count, vertexBytes;
};
constexpr size_t kBatches = 1024;
std::array<Batch, kBatches> gBatches;
size_t gBatchCount = 0;
size_t gStagingUsed = 0;
std::vector<uint8_t> gStaging;
GpuPixelShader* gPendingShader = nullptr;  // of the batch being sent

GpuDrawStats gStats{};
bool gSkipGl = false;

void Forget() {
  std::memset(&gShadow, 0xFF, sizeof gShadow);
  gShadowValid = true;
}

std::string StageSource(const StageKey& k) {
  char head[512];
  const int32_t* v = k.v.data();
  std::snprintf(head, sizeof head,
                "const ivec4 uColor0 = ivec4(%d, %d, %d, %d);\n"
                "const ivec4 uAlpha0 = ivec4(%d, %d, %d, %d);\n"
                "const ivec4 uColor1 = ivec4(%d, %d, %d, %d);\n"
                "const ivec4 uAlpha1 = ivec4(%d, %d, %d, %d);\n"
                "const int uSpecular = %d;\n"
                "%s"
                "%s",
                v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13],
                v[14], v[15], v[16],
                v[17] ? "uniform sampler2DArray uTex0;\n#define SAMPLE0(c) texture(uTex0, vec3(c, vLayer.x))\n"
                      : "uniform sampler2D uTex0;\n#define SAMPLE0(c) texture(uTex0, c)\n",
                v[18] ? "uniform sampler2DArray uTex1;\n#define SAMPLE1(c) texture(uTex1, vec3(c, vLayer.y))\n"
                      : "uniform sampler2D uTex1;\n#define SAMPLE1(c) texture(uTex1, c)\n");
  return std::string(kStageHead) + head + kStageBody;
}

GLuint MakeStageProgram(const StageKey& k, GLint* target) {
  std::string source = StageSource(k);
  GLuint program = GpuCompileProgram(kGpuVertexShaderSource, source.c_str());
  if (!program) return 0;
  // Sampler units never change: set once, with the program bound for the moment.
  GLint previous = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
  glUseProgram(program);
  glUniform1i(glGetUniformLocation(program, "uTex0"), 0);
  glUniform1i(glGetUniformLocation(program, "uTex1"), 1);
  glUseProgram(static_cast<GLuint>(previous));
  *target = glGetUniformLocation(program, "uTarget");
  return program;
}

StageProgram* FindProgram(GLuint program) {
  if (gLastProgram < gProgramCount && gPrograms[gLastProgram].program == program) return &gPrograms[gLastProgram];
  for (size_t i = 0; i < gProgramCount; ++i) {
    if (gPrograms[i].program == program) return &gPrograms[i];
  }
  return nullptr;
}

void SetCapability(GLenum cap, bool on) {
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

GLenum BlendFactor(uint32_t b) {
  switch (b) {
    case kBlendZero: return GL_ZERO;
    case kBlendOne: return GL_ONE;
    case kBlendSrcColor: return GL_SRC_COLOR;
    case kBlendInvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha: return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha: return GL_DST_ALPHA;
    case kBlendInvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor: return GL_DST_COLOR;
    case kBlendInvDestColor: return GL_ONE_MINUS_DST_COLOR;
    default: return GL_ONE;
  }
}

GLenum BlendEquation(uint32_t op) {
  switch (op) {
    case kBlendOpSubtract: return GL_FUNC_SUBTRACT;
    case kBlendOpRevSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case kBlendOpMin: return GL_MIN;
    case kBlendOpMax: return GL_MAX;
    default: return GL_FUNC_ADD;
  }
}

GLint AddressMode(uint32_t mode) {
  switch (mode) {
    case kAddressMirror: return GL_MIRRORED_REPEAT;
    case kAddressClamp: return GL_CLAMP_TO_EDGE;
    case 4: return GL_CLAMP_TO_BORDER;
    case 5: return GL_CLAMP_TO_EDGE;
    default: return GL_REPEAT;
  }
}

void SetSamplerParameters(GLuint name, const GpuSampler& sm, bool anisotropy) {
  bool magLinear = sm.mag >= kTexFilterLinear, minLinear = sm.min >= kTexFilterLinear;
  GLint min = minLinear ? GL_LINEAR : GL_NEAREST;
  if (sm.mip == kTexFilterPoint) min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (sm.mip >= kTexFilterLinear) min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, min);
  glSamplerParameteri(name, GL_TEXTURE_WRAP_S, AddressMode(sm.addressU));
  glSamplerParameteri(name, GL_TEXTURE_WRAP_T, AddressMode(sm.addressV));
  if (anisotropy) {
    bool aniso = sm.mag >= kTexFilterAnisotropic || sm.min >= kTexFilterAnisotropic;
    float amount = aniso ? static_cast<float>(sm.maxAnisotropy < 1 ? 1 : sm.maxAnisotropy) : 1.0f;
    glSamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
  }
}

// The attribute pointers of a vertex format, packed as the queue stores it.
void SetLayout(uint32_t fvf) {
  uint32_t offset = 16, diffuse = 0, specular = 0, tex0 = 0, tex1 = 0;
  if (fvf & kFvfDiffuse) diffuse = offset, offset += 4;
  if (fvf & kFvfSpecular) specular = offset, offset += 4;
  uint32_t texSets = (fvf & kFvfTex2) ? 2 : (fvf & kFvfTex1) ? 1 : 0;
  if (texSets >= 1) tex0 = offset, offset += 8;
  if (texSets >= 2) tex1 = offset, offset += 8;
  auto at = [](uint32_t off) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(off)); };
  uint32_t layers = offset;
  if (fvf & kGpuFvfLayers) offset += 8;
  GLsizei stride = static_cast<GLsizei>(offset);
  if (fvf & kGpuFvfLayers) {
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 2, GL_FLOAT, GL_FALSE, stride, at(layers));
  } else {
    glDisableVertexAttribArray(5);
    glVertexAttrib4f(5, 0.0f, 0.0f, 0.0f, 1.0f);
  }
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, at(0));
  if (fvf & kFvfDiffuse) {
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(diffuse));
  } else {
    glDisableVertexAttribArray(1);
    glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
  }
  if (fvf & kFvfSpecular) {
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(specular));
  } else {
    glDisableVertexAttribArray(2);
    glVertexAttrib4f(2, 0.0f, 0.0f, 0.0f, 0.0f);
  }
  for (uint32_t i = 0; i < 2; ++i) {
    GLuint loc = 3 + i;
    if (i < texSets) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, 2, GL_FLOAT, GL_FALSE, stride, at(i == 0 ? tex0 : tex1));
    } else {
      glDisableVertexAttribArray(loc);
      glVertexAttrib4f(loc, 0.0f, 0.0f, 0.0f, 1.0f);
    }
  }
}

// One vertex array per vertex format, its attribute pointers set once (they read the streaming
// buffer, whose name stays while its store is replaced), so a change of format is one bind.
struct LayoutVao {
  uint32_t fvf = 0;
  GLuint vao = 0;
};
constexpr size_t kLayoutVaos = 16;
std::array<LayoutVao, kLayoutVaos> gLayoutVaos;
size_t gLayoutVaoCount = 0;

// Binds the vertex array of `fvf` (the streaming buffer is bound).
void BindLayout(uint32_t fvf) {
  Shadow& sh = gShadow;
  GLuint vao = 0;
  for (size_t i = 0; i < gLayoutVaoCount && !vao; ++i) {
    if (gLayoutVaos[i].fvf == fvf) vao = gLayoutVaos[i].vao;
  }
  if (vao) {
    if (sh.vao != vao) glBindVertexArray(vao);
  } else if (gLayoutVaoCount < kLayoutVaos) {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    SetLayout(fvf);
    gLayoutVaos[gLayoutVaoCount++] = LayoutVao{fvf, vao};
  } else {
    // Past the table the device's own vertex array takes each further format in turn.
    vao = GpuState().vao;
    glBindVertexArray(vao);
    SetLayout(fvf);
  }
  sh.vao = vao;
  sh.layout = fvf;
}

// Sets what the key needs that GL does not hold yet.
void Apply(const GpuDrawKey& k) {
  GpuDeviceState& s = GpuState();
  Shadow& sh = gShadow;
  uint32_t& n = gStats.stateChanges;
  if (sh.baseline != 1) {
    GpuResetGlState();
    glEnable(GL_DEPTH_CLAMP);
    glFrontFace(GL_CCW);
    // The values of attributes a format leaves out are context state, not the vertex array's.
    glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(2, 0.0f, 0.0f, 0.0f, 0.0f);
    glVertexAttrib4f(3, 0.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib4f(4, 0.0f, 0.0f, 0.0f, 1.0f);
    glVertexAttrib4f(5, 0.0f, 0.0f, 0.0f, 1.0f);
    sh.baseline = 1, ++n;
  }
  if (sh.fbo != k.fbo) glBindFramebuffer(GL_FRAMEBUFFER, k.fbo), sh.fbo = k.fbo, ++n;
  if (sh.width != k.width || sh.height != k.height) {
    glViewport(0, 0, static_cast<GLsizei>(k.width), static_cast<GLsizei>(k.height));
    sh.width = k.width, sh.height = k.height, ++n;
  }
  // The program's clockwise is GL's counter-clockwise: y runs downwards in stored rows.
  bool cull = k.cullMode == kCullCw || k.cullMode == kCullCcw;
  if (sh.cull != (cull ? 1u : 0u)) SetCapability(GL_CULL_FACE, cull), sh.cull = cull ? 1 : 0, ++n;
  if (cull && sh.cullFace != k.cullMode) {
    glCullFace(k.cullMode == kCullCcw ? GL_BACK : GL_FRONT);
    sh.cullFace = k.cullMode, ++n;
  }
  if (sh.blend != k.alphaBlend) SetCapability(GL_BLEND, k.alphaBlend != 0), sh.blend = k.alphaBlend, ++n;
  if (k.alphaBlend) {
    if (sh.srcBlend != k.srcBlend || sh.destBlend != k.destBlend) {
      glBlendFunc(BlendFactor(k.srcBlend), BlendFactor(k.destBlend));
      sh.srcBlend = k.srcBlend, sh.destBlend = k.destBlend, ++n;
    }
    if (sh.blendOp != k.blendOp) glBlendEquation(BlendEquation(k.blendOp)), sh.blendOp = k.blendOp, ++n;
  }
  if (sh.program != k.program) glUseProgram(k.program), sh.program = k.program, ++n;
  if (k.shaderProgram) {
    GpuPixelShader* shader = gPendingShader;
    if (shader && shader->program == k.program) {
      if (shader->targetWidth != k.width || shader->targetHeight != k.height) {
        float size[2] = {static_cast<float>(k.width), static_cast<float>(k.height)};
        glUniform2fv(shader->targetLocation, 1, size);
        shader->targetWidth = k.width, shader->targetHeight = k.height, ++n;
      }
      if (shader->constantsVersion != k.constantsVersion && shader->constantsLocation >= 0) {
        glUniform4fv(shader->constantsLocation, static_cast<GLsizei>(kGpuConstants), s.constants.data());
        shader->constantsVersion = k.constantsVersion, ++n;
      }
    }
  } else if (StageProgram* p = FindProgram(k.program)) {
    if (p->targetWidth != k.width || p->targetHeight != k.height) {
      float size[2] = {static_cast<float>(k.width), static_cast<float>(k.height)};
      glUniform2fv(p->target, 1, size);
      p->targetWidth = k.width, p->targetHeight = k.height, ++n;
    }
  }
  if (sh.buffer != s.vbo) glBindBuffer(GL_ARRAY_BUFFER, s.vbo), sh.buffer = s.vbo, ++n;
  if (sh.layout != k.fvf) BindLayout(k.fvf), ++n;
  uint32_t units = k.shaderProgram ? kGpuSamplers : 2;
  for (uint32_t i = 0; i < units; ++i) {
    // A unit has a binding per target: the one the program samples is set.
    bool array = (k.arrayUnits >> i) & 1u;
    GLuint& bound = array ? sh.arrays[i] : sh.textures[i];
    if (bound != k.textures[i]) {
      if (sh.activeUnit != i) glActiveTexture(GL_TEXTURE0 + i), sh.activeUnit = i;
      glBindTexture(array ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D, k.textures[i]);
      bound = k.textures[i], ++n;
    }
    if (sh.samplers[i] != k.samplers[i]) glBindSampler(i, k.samplers[i]), sh.samplers[i] = k.samplers[i], ++n;
  }
}

}  // namespace

GLuint GpuStageProgram(const GpuDeviceState& s, bool bound0, bool bound1, bool array0, bool array1) {
  const GpuStage& a = s.stages[0];
  const GpuStage& b = s.stages[1];
  auto i = [](uint32_t v) { return static_cast<int32_t>(v); };
  StageKey k{{i(a.colorOp), i(a.colorArg1), i(a.colorArg2), bound0 ? 1 : 0, i(a.alphaOp), i(a.alphaArg1),
              i(a.alphaArg2), i(a.texCoordIndex), i(b.colorOp), i(b.colorArg1), i(b.colorArg2), bound1 ? 1 : 0,
              i(b.alphaOp), i(b.alphaArg1), i(b.alphaArg2), i(b.texCoordIndex), s.specular ? 1 : 0,
              array0 ? 1 : 0, array1 ? 1 : 0}};
  if (gLastProgram < gProgramCount && gPrograms[gLastProgram].key == k) return gPrograms[gLastProgram].program;
  for (size_t p = 0; p < gProgramCount; ++p) {
    if (gPrograms[p].key == k) {
      gLastProgram = p;
      return gPrograms[p].program;
    }
  }
  // A new setup. The table is full only with setups no program uses: the oldest makes room.
  size_t slot = gProgramCount;
  if (slot == kStagePrograms) {
    GpuFlushBatch();
    if (gPrograms[0].program) glDeleteProgram(gPrograms[0].program);
    std::move(gPrograms.begin() + 1, gPrograms.end(), gPrograms.begin());
    slot = kStagePrograms - 1;
    Forget();
  } else {
    ++gProgramCount;
  }
  StageProgram& p = gPrograms[slot];
  p = StageProgram{};
  p.key = k;
  p.program = MakeStageProgram(k, &p.target);
  gLastProgram = slot;
  return p.program;
}

GLuint GpuSamplerObject(const GpuSampler& sampler) {
  for (size_t i = 0; i < gSamplerCount; ++i) {
    if (SameSampler(gSamplerObjects[i].state, sampler)) return gSamplerObjects[i].name;
  }
  size_t slot = gSamplerCount;
  if (slot == kSamplerObjects) {
    // Settings are few in practice; past the table the last entry is set again.
    GpuFlushBatch();
    slot = kSamplerObjects - 1;
  } else {
    glGenSamplers(1, &gSamplerObjects[slot].name);
    ++gSamplerCount;
  }
  gSamplerObjects[slot].state = sampler;
  SetSamplerParameters(gSamplerObjects[slot].name, sampler, GpuState().anisotropy);
  return gSamplerObjects[slot].name;
}

uint8_t* GpuQueueVertices(const GpuDrawKey& key, GpuPixelShader* shader, uint32_t count, uint32_t vertexBytes) {
  size_t bytes = static_cast<size_t>(count) * vertexBytes;
  Batch* last = gBatchCount > 0 ? &gBatches[gBatchCount - 1] : nullptr;
  bool same = last && last->vertexBytes == vertexBytes && last->shader == shader &&
              std::memcmp(&key, &last->key, sizeof key) == 0 && gStagingUsed + bytes <= gStaging.size();
  if (!same) {
    // A new draw starts on a whole vertex of its own size.
    size_t start = (gStagingUsed + vertexBytes - 1) / vertexBytes * vertexBytes;
    if (gBatchCount == kBatches || start + bytes > gStaging.size()) {
      GpuFlushBatch();
      start = 0;
      if (bytes > gStaging.size()) gStaging.resize(std::max(bytes, kStagingBytes));
    }
    Batch& b = gBatches[gBatchCount++];
    b.key = key;
    b.shader = shader;
    b.first = static_cast<uint32_t>(start / vertexBytes);
    b.count = 0;
    b.vertexBytes = vertexBytes;
    gStagingUsed = start;
    last = &b;
  }
  uint8_t* out = gStaging.data() + gStagingUsed;
  gStagingUsed += bytes;
  last->count += count;
  return out;
}

void GpuFlushBatch() {
  if (gBatchCount == 0) return;
  size_t batches = gBatchCount, used = gStagingUsed;
  gBatchCount = 0;
  gStagingUsed = 0;
  GpuDeviceState& s = GpuState();
  if (!s.device || s.lost || s.drawGeneration != GpuGeneration() || !GpuMakeCurrent()) return;
  if (gSkipGl) {
    gStats.draws += static_cast<uint32_t>(batches);
    return;
  }
  if (!gShadowValid) Forget();
  Shadow& sh = gShadow;
  if (sh.buffer != s.vbo) glBindBuffer(GL_ARRAY_BUFFER, s.vbo), sh.buffer = s.vbo, ++gStats.stateChanges;
  // A new store each time: draws still reading the old one keep it.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(used), gStaging.data(), GL_STREAM_DRAW);
  for (size_t i = 0; i < batches; ++i) {
    const Batch& b = gBatches[i];
    gPendingShader = b.shader;
    Apply(b.key);
    glDrawArrays(static_cast<GLenum>(b.key.mode), static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    ++gStats.draws;
  }
  gPendingShader = nullptr;
}

void GpuDropBatch() {
  gBatchCount = 0;
  gStagingUsed = 0;
  gPendingShader = nullptr;
}

bool GpuPendingUsesShader(const GpuPixelShader* shader) {
  for (size_t i = 0; i < gBatchCount; ++i) {
    if (gBatches[i].shader != nullptr && (shader == nullptr || gBatches[i].shader == shader)) return true;
  }
  return false;
}

void GpuForgetGlState() { gShadowValid = false; }

void GpuDeleteBatchObjects(bool deleteNames) {
  GpuDropBatch();
  if (deleteNames) {
    for (size_t i = 0; i < gProgramCount; ++i) {
      if (gPrograms[i].program) glDeleteProgram(gPrograms[i].program);
    }
    for (size_t i = 0; i < gSamplerCount; ++i) glDeleteSamplers(1, &gSamplerObjects[i].name);
    for (size_t i = 0; i < gLayoutVaoCount; ++i) glDeleteVertexArrays(1, &gLayoutVaos[i].vao);
  }
  gProgramCount = gLastProgram = gSamplerCount = gLayoutVaoCount = 0;
  gShadowValid = false;
  if (gStaging.size() < kStagingBytes) gStaging.resize(kStagingBytes);
}

void GpuGetDrawStats(GpuDrawStats* stats) {
  if (stats) *stats = gStats;
}

void GpuResetDrawStats() { gStats = GpuDrawStats{}; }

void GpuSkipGlDraws(bool skip) { gSkipGl = skip; }

}  // namespace plat
