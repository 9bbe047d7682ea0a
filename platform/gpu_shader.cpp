// Pixel shaders of the graphics device: the assembler's token stream checked again, turned into
// GLSL and linked with the device's vertex shader.
#include <string>

#include "platform/debug.h"
#include "platform/gpu_internal.h"
#include "platform/psh.h"

namespace plat {

GpuResult GpuCreatePixelShader(const uint32_t* code, uint32_t tokenCount, GpuPixelShader** out) {
  if (!out) return kGpuErrInvalidCall;
  *out = nullptr;
  if (!GpuState().device || !GpuMakeCurrent()) return kGpuErrInvalidCall;
  PshProgram program;
  std::string messages;
  if (!DecodeShader(code, tokenCount, &program, &messages)) {
    DebugOutput(messages.c_str());
    return kGpuErrInvalidCall;
  }
  std::string glsl = ShaderToGlsl(program);
  GpuBeginGlWork();
  GLuint name = GpuCompileProgram(kGpuVertexShaderSource, glsl.c_str());
  if (!name) return kGpuErrInvalidCall;
  auto* shader = new GpuPixelShader;
  shader->generation = GpuGeneration();
  shader->program = name;
  shader->constantsLocation = glGetUniformLocation(name, "uC");
  shader->targetLocation = glGetUniformLocation(name, "uTarget");
  glUseProgram(name);
  for (int i = 0; i < 16; ++i) {
    std::string sampler = "uS" + std::to_string(i);
    shader->samplerLocations[static_cast<size_t>(i)] = glGetUniformLocation(name, sampler.c_str());
    if (shader->samplerLocations[static_cast<size_t>(i)] >= 0) {
      glUniform1i(shader->samplerLocations[static_cast<size_t>(i)], i);
    }
  }
  glUseProgram(0);
  *out = shader;
  return kGpuOk;
}

void GpuRelease(GpuPixelShader* shader) {
  if (!shader || --shader->refs > 0) return;
  if (shader->program && shader->generation == GpuGeneration() && GpuMakeCurrent()) {
    GpuBeginGlWork();
    glDeleteProgram(shader->program);
  }
  delete shader;
}

}  // namespace plat
