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
  // Both stages are compiled now, so that a refused text is reported at load; the link (and
  // the driver's own work for the program) waits for the first draw that uses the shader.
  GLuint vs = GpuCompileShaderStage(GL_VERTEX_SHADER, kGpuVertexShaderSource);
  GLuint fs = vs ? GpuCompileShaderStage(GL_FRAGMENT_SHADER, glsl.c_str()) : 0;
  if (!fs) {
    if (vs) glDeleteShader(vs);
    return kGpuErrInvalidCall;
  }
  auto* shader = new GpuPixelShader;
  shader->generation = GpuGeneration();
  shader->vertexShader = vs;
  shader->fragmentShader = fs;
  *out = shader;
  return kGpuOk;
}

bool GpuLinkPixelShader(GpuPixelShader* shader) {
  if (shader->program) return true;
  if (!shader->fragmentShader) return false;
  GpuBeginGlWork();
  GLuint name = GpuLinkProgram(shader->vertexShader, shader->fragmentShader);
  shader->vertexShader = shader->fragmentShader = 0;
  if (!name) return false;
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
  GpuForgetGlState();
  return true;
}

void GpuRelease(GpuPixelShader* shader) {
  if (!shader || --shader->refs > 0) return;
  if ((shader->program || shader->fragmentShader) && shader->generation == GpuGeneration() && GpuMakeCurrent()) {
    GpuBeginGlWork();
    if (shader->program) glDeleteProgram(shader->program);
    if (shader->vertexShader) glDeleteShader(shader->vertexShader);
    if (shader->fragmentShader) glDeleteShader(shader->fragmentShader);
  }
  delete shader;
}

}  // namespace plat
