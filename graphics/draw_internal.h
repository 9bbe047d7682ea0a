// Pieces shared by the object drawer's files. Private to graphics/draw*.cpp.
#pragma once
#include <cstdint>

#include "graphics/object.h"
#include "graphics/texture.h"

// Pre-transformed vertex layouts of the three drawing paths.
struct ShapeVertex {
  float x, y, z, rhw;
  uint32_t diffuse;
};
struct QuadVertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u, v;
};
struct Quad2Vertex {
  float x, y, z, rhw;
  uint32_t diffuse, specular;
  float u0, v0, u1, v1;
};
static_assert(sizeof(ShapeVertex) == 20, "shape vertices are 20 bytes");
static_assert(sizeof(QuadVertex) == 32, "quad vertices are 32 bytes");
static_assert(sizeof(Quad2Vertex) == 40, "two-texture vertices are 40 bytes");

// An object's corners after rotation, scale, mirroring and the negative-source shift, with the
// colours after its colour group.
struct PreparedCorners {
  float x[4], y[4];
  uint32_t multiply[4];
  uint32_t add[4];
};

void PrepareCorners(const GraphicsObject& o, PreparedCorners* out);
// The colour rule of a colour group on one corner's add and multiply colours.
void ApplyColorGroup(int32_t group, uint32_t* add, uint32_t* multiply);
// Counts and issues one draw call.
void DrawPrimitive(uint32_t type, uint32_t count, const void* vertices, uint32_t stride);
// Texture stage 0 and sampler 0 for a textured object.
void SetTextureStates(const GraphicsObject& o, const TextureSlot& slot);
// The tiled quad and the two-texture quad.
void DrawTiledQuad(const GraphicsObject& o, const TextureSlot& slot, const PreparedCorners& c, float left, float right,
                   float top, float bottom);
void DrawTwoTextureQuad(const GraphicsObject& o, const TextureSlot& slot, const PreparedCorners& c, float left,
                        float right, float top, float bottom);
