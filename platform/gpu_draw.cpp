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
uniform vec2 uTarget;
out vec4 vDiffuse;
out vec4 vSpecular;
out vec2 vTex0;
out vec2 vTex1;
void main() {
  float rhw = aPos.w;
  float w = (rhw > 0.0 && rhw < 3.0e38) ? 1.0 / rhw : 1.0;
  vec2 ndc = (aPos.xy + 0.5) * 2.0 / uTarget - 1.0;
  gl_Position = vec4(ndc * w, (aPos.z * 2.0 - 1.0) * w, w);
  vDiffuse = aDiffuse;
  vSpecular = aSpecular;
  vTex0 = aTex0;
  vTex1 = aTex1;
}
)";

namespace {

// The two texture stages: each ivec4 holds op, arg 1, arg 2 and (colour) texture bound or
// (alpha) texture-coordinate set.
const char* const kFixedFunctionSource = R"(#version 330 core
in vec4 vDiffuse;
in vec4 vSpecular;
in vec2 vTex0;
in vec2 vTex1;
uniform sampler2D uTex0;
uniform sampler2D uTex1;
uniform ivec4 uColor0;
uniform ivec4 uAlpha0;
uniform ivec4 uColor1;
uniform ivec4 uAlpha1;
uniform int uSpecular;
uniform vec4 uFactor;
out vec4 oColor;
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
    vec4 tex = uColor0.w != 0 ? texture(uTex0, uAlpha0.w == 1 ? vTex1 : vTex0) : vec4(1.0);
    cur = Stage(uColor0, uAlpha0, cur, tex);
    if (uColor1.x != 1) {
      vec4 tex1 = uColor1.w != 0 ? texture(uTex1, uAlpha1.w == 0 ? vTex0 : vTex1) : vec4(1.0);
      cur = Stage(uColor1, uAlpha1, cur, tex1);
    }
  }
  if (uSpecular != 0) cur.rgb = clamp(cur.rgb + vSpecular.rgb, 0.0, 1.0);
  oColor = cur;
}
)";

struct FixedFunctionLocations {
  GLint target, color0, alpha0, color1, alpha1, specular, factor;
} gFf{};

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

void ApplySampler(GpuDeviceState& s, uint32_t unit) {
  const GpuSampler& sm = s.samplers[unit];
  GLuint name = s.glSamplers[unit];
  bool magLinear = sm.mag >= kTexFilterLinear, minLinear = sm.min >= kTexFilterLinear;
  GLint min = minLinear ? GL_LINEAR : GL_NEAREST;
  if (sm.mip == kTexFilterPoint) min = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  if (sm.mip >= kTexFilterLinear) min = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  glSamplerParameteri(name, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(name, GL_TEXTURE_MIN_FILTER, min);
  glSamplerParameteri(name, GL_TEXTURE_WRAP_S, AddressMode(sm.addressU));
  glSamplerParameteri(name, GL_TEXTURE_WRAP_T, AddressMode(sm.addressV));
  if (s.anisotropy) {
    bool aniso = sm.mag >= kTexFilterAnisotropic || sm.min >= kTexFilterAnisotropic;
    float amount = aniso ? static_cast<float>(sm.maxAnisotropy < 1 ? 1 : sm.maxAnisotropy) : 1.0f;
    glSamplerParameterf(name, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
  }
}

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

GLenum GlPrimitive(GpuPrimitive type) {
  switch (type) {
    case kPrimPointList: return GL_POINTS;
    case kPrimLineList: return GL_LINES;
    case kPrimLineStrip: return GL_LINE_STRIP;
    case kPrimTriangleList: return GL_TRIANGLES;
    case kPrimTriangleStrip: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
  }
}

void Uniform4(GLint loc, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  glUniform4i(loc, static_cast<GLint>(a), static_cast<GLint>(b), static_cast<GLint>(c), static_cast<GLint>(d));
}

}  // namespace

GLuint GpuCompileProgram(const char* vertexSource, const char* fragmentSource) {
  auto compile = [](GLenum kind, const char* source) -> GLuint {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      glGetShaderInfoLog(shader, sizeof log - 1, nullptr, log);
      DebugOutput(log);
      glDeleteShader(shader);
      return 0;
    }
    return shader;
  };
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
  GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentSource) : 0;
  if (!fs) {
    if (vs) glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

bool GpuCreateDrawObjects() {
  GpuDeviceState& s = GpuState();
  s.drawGeneration = GpuGeneration();
  s.ffProgram = GpuCompileProgram(kGpuVertexShaderSource, kFixedFunctionSource);
  if (!s.ffProgram) return false;
  glUseProgram(s.ffProgram);
  glUniform1i(glGetUniformLocation(s.ffProgram, "uTex0"), 0);
  glUniform1i(glGetUniformLocation(s.ffProgram, "uTex1"), 1);
  gFf.target = glGetUniformLocation(s.ffProgram, "uTarget");
  gFf.color0 = glGetUniformLocation(s.ffProgram, "uColor0");
  gFf.alpha0 = glGetUniformLocation(s.ffProgram, "uAlpha0");
  gFf.color1 = glGetUniformLocation(s.ffProgram, "uColor1");
  gFf.alpha1 = glGetUniformLocation(s.ffProgram, "uAlpha1");
  gFf.specular = glGetUniformLocation(s.ffProgram, "uSpecular");
  gFf.factor = glGetUniformLocation(s.ffProgram, "uFactor");
  glUseProgram(0);
  glGenVertexArrays(1, &s.vao);
  glGenBuffers(1, &s.vbo);
  glGenSamplers(static_cast<GLsizei>(kGpuSamplers), s.glSamplers.data());
  s.anisotropy = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                 epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  return true;
}

void GpuDeleteDrawObjects() {
  GpuDeviceState& s = GpuState();
  // Names of a context that is gone (the window went before the device) are only forgotten:
  // deleted in another context they would take that context's objects.
  if (s.drawGeneration == GpuGeneration() && GpuMakeCurrent()) {
    if (s.ffProgram) glDeleteProgram(s.ffProgram);
    if (s.vao) glDeleteVertexArrays(1, &s.vao);
    if (s.vbo) glDeleteBuffers(1, &s.vbo);
    if (s.glSamplers[0]) glDeleteSamplers(static_cast<GLsizei>(kGpuSamplers), s.glSamplers.data());
    if (s.frameFbo) glDeleteFramebuffers(1, &s.frameFbo);
    if (s.frameTexture) glDeleteTextures(1, &s.frameTexture);
  }
  s.ffProgram = s.vao = s.vbo = s.frameFbo = s.frameTexture = 0;
  s.glSamplers.fill(0);
  s.frameWidth = s.frameHeight = 0;
}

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
  if (!s.device || stage >= kGpuSamplers) return kGpuErrInvalidCall;
  if (t && t->pool == kPoolSystemMem) return kGpuErrInvalidCall;
  GpuAddRef(t);
  GpuRelease(s.textures[stage]);
  s.textures[stage] = t;
  return kGpuOk;
}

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

GpuResult GpuSetVertexFormat(uint32_t fvf) {
  GpuDeviceState& s = GpuState();
  if (!s.device) return kGpuErrInvalidCall;
  s.fvf = fvf;
  return kGpuOk;
}

GpuResult GpuSetPixelShader(GpuPixelShader* shader) {
  GpuDeviceState& s = GpuState();
  if (!s.device) return kGpuErrInvalidCall;
  if (shader) ++shader->refs;
  GpuRelease(s.shader);
  s.shader = shader;
  return kGpuOk;
}

GpuResult GpuSetPixelShaderConstantF(uint32_t start, const float* values, uint32_t count) {
  GpuDeviceState& s = GpuState();
  if (!s.device || !values || start >= kGpuConstants || count > kGpuConstants - start) {
    return kGpuErrInvalidCall;
  }
  std::memcpy(s.constants.data() + start * 4, values, count * 4 * sizeof(float));
  return kGpuOk;
}

GpuResult GpuDrawPrimitiveUp(GpuPrimitive type, uint32_t count, const void* vertices, uint32_t stride) {
  GpuDeviceState& s = GpuState();
  if (!s.device || !s.inScene || !s.renderTarget) return kGpuErrInvalidCall;
  if (count == 0) return kGpuOk;
  if (!vertices || count > (1u << 20) || !(s.fvf & kFvfXyzRhw)) return kGpuErrInvalidCall;
  uint32_t n = VertexCount(type, count);
  if (n == 0) return kGpuErrInvalidCall;
  // Field offsets of the vertex format.
  uint32_t offset = 16, diffuse = 0, specular = 0, tex0 = 0, tex1 = 0;
  if (s.fvf & kFvfDiffuse) diffuse = offset, offset += 4;
  if (s.fvf & kFvfSpecular) specular = offset, offset += 4;
  uint32_t texSets = (s.fvf & kFvfTex2) ? 2 : (s.fvf & kFvfTex1) ? 1 : 0;
  if (texSets >= 1) tex0 = offset, offset += 8;
  if (texSets >= 2) tex1 = offset, offset += 8;
  if (stride < offset) return kGpuErrInvalidCall;
  if (s.lost) return kGpuOk;
  if (!GpuMakeCurrent()) return kGpuErrInvalidCall;

  GpuTexture* target = s.renderTarget->texture;
  const GpuLevel& tl = target->levels[0];
  GpuResetGlState();
  glBindFramebuffer(GL_FRAMEBUFFER, GpuLevelFbo(target, 0));
  glViewport(0, 0, static_cast<GLsizei>(tl.width), static_cast<GLsizei>(tl.height));
  glEnable(GL_DEPTH_CLAMP);
  if (s.cullMode == kCullCw || s.cullMode == kCullCcw) {
    // y runs downwards in stored rows, so the program's clockwise is GL's counter-clockwise.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(s.cullMode == kCullCcw ? GL_BACK : GL_FRONT);
  } else {
    glDisable(GL_CULL_FACE);
  }
  if (s.alphaBlend) {
    glEnable(GL_BLEND);
    glBlendFunc(BlendFactor(s.srcBlend), BlendFactor(s.destBlend));
    glBlendEquation(BlendEquation(s.blendOp));
  } else {
    glDisable(GL_BLEND);
  }

  glBindVertexArray(s.vao);
  glBindBuffer(GL_ARRAY_BUFFER, s.vbo);
  size_t bytes = static_cast<size_t>(n - 1) * stride + offset;
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STREAM_DRAW);
  auto at = [](uint32_t off) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(off)); };
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), at(0));
  if (s.fvf & kFvfDiffuse) {
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride), at(diffuse));
  } else {
    glDisableVertexAttribArray(1);
    glVertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
  }
  if (s.fvf & kFvfSpecular) {
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, static_cast<GLsizei>(stride), at(specular));
  } else {
    glDisableVertexAttribArray(2);
    glVertexAttrib4f(2, 0.0f, 0.0f, 0.0f, 0.0f);
  }
  for (uint32_t i = 0; i < 2; ++i) {
    GLuint loc = 3 + i;
    if (i < texSets) {
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, 2, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), at(i == 0 ? tex0 : tex1));
    } else {
      glDisableVertexAttribArray(loc);
      glVertexAttrib4f(loc, 0.0f, 0.0f, 0.0f, 1.0f);
    }
  }

  uint32_t units = s.shader ? kGpuSamplers : 2;
  for (uint32_t i = 0; i < units; ++i) {
    GpuTexture* t = s.textures[i];
    bool usable = t && t->texture && t->generation == GpuGeneration();
    glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, usable ? t->texture : 0);
    ApplySampler(s, i);
    glBindSampler(i, s.glSamplers[i]);
  }
  glActiveTexture(GL_TEXTURE0);

  float targetSize[2] = {static_cast<float>(tl.width), static_cast<float>(tl.height)};
  if (s.shader && s.shader->program && s.shader->generation == GpuGeneration()) {
    glUseProgram(s.shader->program);
    glUniform2fv(s.shader->targetLocation, 1, targetSize);
    if (s.shader->constantsLocation >= 0) {
      glUniform4fv(s.shader->constantsLocation, static_cast<GLsizei>(kGpuConstants), s.constants.data());
    }
  } else {
    glUseProgram(s.ffProgram);
    glUniform2fv(gFf.target, 1, targetSize);
    auto bound = [&](uint32_t i) -> uint32_t {
      GpuTexture* t = s.textures[i];
      return t && t->texture && t->generation == GpuGeneration() ? 1 : 0;
    };
    const GpuStage& s0 = s.stages[0];
    const GpuStage& s1 = s.stages[1];
    Uniform4(gFf.color0, s0.colorOp, s0.colorArg1, s0.colorArg2, bound(0));
    Uniform4(gFf.alpha0, s0.alphaOp, s0.alphaArg1, s0.alphaArg2, s0.texCoordIndex);
    Uniform4(gFf.color1, s1.colorOp, s1.colorArg1, s1.colorArg2, bound(1));
    Uniform4(gFf.alpha1, s1.alphaOp, s1.alphaArg1, s1.alphaArg2, s1.texCoordIndex);
    glUniform1i(gFf.specular, s.specular ? 1 : 0);
    glUniform4f(gFf.factor, 1.0f, 1.0f, 1.0f, 1.0f);
  }
  glDrawArrays(GlPrimitive(type), 0, static_cast<GLsizei>(n));

  glUseProgram(0);
  for (uint32_t i = 0; i < units; ++i) {
    glActiveTexture(GL_TEXTURE0 + i);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindSampler(i, 0);
  }
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_CLAMP);
  return kGpuOk;
}

}  // namespace plat
