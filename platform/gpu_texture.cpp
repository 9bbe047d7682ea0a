// Textures and surfaces of the graphics device: creation, references, lock and upload.
#include <algorithm>
#include <cstring>

#include "platform/gpu_internal.h"

namespace plat {

namespace {

bool IsRenderTarget(const GpuTexture* t) { return (t->usage & kUsageRenderTarget) != 0; }

// Formats whose pixels come back from GL exactly as they were stored: their CPU copy is made
// only when something reads the texture (a lock, a surface load from it). Others keep theirs.
bool LazyCpuCopy(const GpuTexture* t) {
  // System memory textures have no GL side, so their CPU copy is the only storage. Render targets
  // change by drawing and are read back by GpuSyncLevelFromGl instead.
  return t->pool != kPoolSystemMem && !IsRenderTarget(t) && (t->format == kFormatA8R8G8B8 || t->format == kFormatA8);
}

}  // namespace

// A page: one array texture holding equal-sized textures as layers.
struct GpuLayerPage {
  // Each owner repeats this name in its own texture field, so the two must change together, as
  // GrowPage does.
  GLuint name = 0;
  // A page takes new textures, and has its GL name deleted, only while this equals
  // GpuGeneration().
  uint32_t generation = 0;
  uint32_t width = 0, height = 0;
  // The alpha swizzle applies to the whole array, so opaque formats and formats with alpha cannot
  // share a page.
  bool alpha = false;
  // Its size is the number of layers the array was created with.
  std::vector<GpuTexture*> owners;  // by layer; null where free
  // Counts the non-null owners; the page is deleted when it falls to 0.
  uint32_t used = 0;
};

namespace {

// Holds pages with at least one owner. Those of an earlier generation stay listed, but TakeLayer
// passes over them, until their last texture is released.
std::vector<GpuLayerPage*> gPages;

// For such a texture the GL name is a shared array: it must be bound as GL_TEXTURE_2D_ARRAY and
// not deleted along with one texture.
bool Layered(const GpuTexture* t) { return t->page != nullptr; }

// Single-level textures up to 256 x 256 share pages (the tiles of pictures, glyph sheets, small
// sprites); larger ones and render targets stay textures of their own.
bool WantsLayer(const GpuTexture* t) {
  // The arrays have level 0 alone, hence the single level. A 256 x 256 texture qualifies, a 257 x
  // 16 one does not.
  return !IsRenderTarget(t) && t->pool != kPoolSystemMem && t->levels.size() == 1 && t->levels[0].width <= 256 &&
         t->levels[0].height <= 256;
}

GLuint NewArray(uint32_t w, uint32_t h, uint32_t layers, bool alpha) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D_ARRAY, name);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h),
               static_cast<GLsizei>(layers), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  // Without this range GL would expect a full mipmap chain under its default minifying filter and
  // treat the array as incomplete.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
  // Opaque formats sample alpha as 1, whatever the stored byte is.
  if (!alpha) glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  return name;
}

// A full page doubles: its layers are copied into an array twice the size, which takes the
// page's place (the textures on it follow), so that all textures of one size keep sharing one
// GL texture. False when the page is as large as it may be.
bool GrowPage(GpuLayerPage* page) {
  GLint maxLayers = 256;
  glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxLayers);
  // The driver's limit, but at most 1024 layers. At the limit GrowPage returns false and TakeLayer
  // looks further or starts another page.
  uint32_t limit = std::min<uint32_t>(static_cast<uint32_t>(std::max(maxLayers, 1)), 1024);
  uint32_t capacity = static_cast<uint32_t>(page->owners.size());
  if (capacity >= limit) return false;
  uint32_t grown = std::min(capacity * 2, limit);
  GLuint name = NewArray(page->width, page->height, grown, page->alpha);
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glBindTexture(GL_TEXTURE_2D_ARRAY, name);
  for (uint32_t layer = 0; layer < capacity; ++layer) {
    // The contents of free layers are not carried over; GpuNewTexture clears a layer when it is
    // taken.
    if (!page->owners[layer]) continue;
    glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, page->name, 0, static_cast<GLint>(layer));
    // Reads from the framebuffer bound above and writes to the new array bound to the texture
    // target. The layer number stays the same, so the layer kept in each owner remains valid.
    glCopyTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(layer), 0, 0,
                        static_cast<GLsizei>(page->width), static_cast<GLsizei>(page->height));
  }
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteTextures(1, &page->name);
  page->name = name;
  page->owners.resize(grown, nullptr);
  // The old name has just been deleted, so every texture on the page has to take the new one.
  for (GpuTexture* owner : page->owners) {
    if (owner) owner->texture = name;
  }
  return true;
}

// Takes a free layer of the page of the texture's size (a new page when none has room).
bool TakeLayer(GpuTexture* t) {
  uint32_t w = t->levels[0].width, h = t->levels[0].height;
  bool alpha = GpuFormatHasAlpha(t->format);
  GpuLayerPage* page = nullptr;
  for (GpuLayerPage* p : gPages) {
    // GrowPage stands last so that a page is enlarged only if it matches in generation, size and
    // alpha and is full.
    if (p->generation == GpuGeneration() && p->width == w && p->height == h && p->alpha == alpha &&
        (p->used < p->owners.size() || GrowPage(p))) {
      page = p;
      break;
    }
  }
  if (!page) {
    // About 1 MB to begin with; doubled as it fills.
    uint32_t capacity = std::clamp<uint32_t>((1u << 20) / (w * h * 4), 1, 64);
    page = new GpuLayerPage;
    page->generation = GpuGeneration();
    page->width = w, page->height = h, page->alpha = alpha;
    page->owners.assign(capacity, nullptr);
    page->name = NewArray(w, h, capacity, alpha);
    gPages.push_back(page);
  }
  // The search ends inside the vector: the page is new, had used below its size, or has just
  // grown, so a null entry exists.
  uint32_t layer = 0;
  while (page->owners[layer]) ++layer;
  page->owners[layer] = t;
  ++page->used;
  t->page = page;
  t->layer = layer;
  t->texture = page->name;
  return true;
}

void ReleaseLayer(GpuTexture* t, bool live) {
  // The texture's own page and layer fields are left as they are, so the caller must not use them
  // afterwards; DeleteTexture deletes the texture right after this.
  GpuLayerPage* page = t->page;
  page->owners[t->layer] = nullptr;
  if (--page->used > 0) return;
  // The name is deleted only with its own context current, but the page leaves gPages in either
  // case.
  if (live && page->generation == GpuGeneration()) glDeleteTextures(1, &page->name);
  gPages.erase(std::find(gPages.begin(), gPages.end(), page));
  delete page;
}

// A framebuffer of the layer (level 0) bound to `target`; the caller deletes it.
GLuint LayerFramebuffer(const GpuTexture* t, GLenum target) {
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(target, fbo);
  // Attaches one layer rather than the whole array, so a clear or read through this framebuffer
  // leaves the neighbours alone.
  glFramebufferTextureLayer(target, GL_COLOR_ATTACHMENT0, t->texture, 0, static_cast<GLint>(t->layer));
  return fbo;
}

void DeleteTexture(GpuTexture* t) {
  for (GpuSurface* s : t->surfaces) {
    if (s) s->texture = nullptr;  // cannot happen while surfaces hold references
  }
  // GL names mean something only in the context that made them. If that is gone or cannot be made
  // current, just the CPU side is freed.
  bool live = t->generation == GpuGeneration() && GpuMakeCurrent();
  if (live) {
    if (t->texture) GpuBeginGlWork();
    for (GpuLevel& l : t->levels) {
      if (l.fbo) glDeleteFramebuffers(1, &l.fbo);
    }
    if (t->plain) glDeleteTextures(1, &t->plain);
    // A shared array still serves other textures; ReleaseLayer deletes it with its last owner.
    if (t->texture && !Layered(t)) glDeleteTextures(1, &t->texture);
  }
  if (Layered(t)) ReleaseLayer(t, live);
  delete t;
}

uint32_t FullChain(uint32_t w, uint32_t h) {
  uint32_t n = 1;
  // Halves both sides, none below 1, until 1 x 1: 256 x 64 gives 9 levels, 5 x 3 gives 3 (5 x 3, 2
  // x 1, 1 x 1).
  while (w > 1 || h > 1) {
    w = std::max(1u, w / 2), h = std::max(1u, h / 2);
    ++n;
  }
  return n;
}

bool RectInside(const Rect& r, uint32_t w, uint32_t h) {
  // Empty and inverted rectangles are refused. The sign tests come first, so right and bottom are
  // positive when they are cast.
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         static_cast<uint32_t>(r.right) <= w && static_cast<uint32_t>(r.bottom) <= h;
}

}  // namespace

void GpuAddRef(GpuTexture* t) {
  if (t) ++t->refs;
}

void GpuRelease(GpuTexture* t) {
  if (!t) return;
  if (--t->refs <= 0) DeleteTexture(t);
}

void GpuRelease(GpuSurface* s) {
  if (!s) return;
  if (--s->refs > 0) return;
  GpuTexture* t = s->texture;
  // The slot is emptied before the texture is released: that release may run DeleteTexture, which
  // writes to each surface still listed and would touch this deleted one.
  if (t && s->level < t->surfaces.size() && t->surfaces[s->level] == s) t->surfaces[s->level] = nullptr;
  delete s;
  // Gives back the one reference the surface took in GpuGetSurfaceLevel, which may delete the
  // texture.
  GpuRelease(t);
}

GpuTexture* GpuNewTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                          GpuFormat format, GpuPool pool) {
  auto* t = new GpuTexture;
  t->generation = GpuGeneration();
  t->format = format;
  t->usage = usage;
  t->pool = pool;
  // 0 asks for the full chain, and a larger request than the chain is cut to it. Render targets
  // get one level regardless.
  if (levels == 0) levels = FullChain(width, height);
  levels = std::min(levels, FullChain(width, height));
  if (IsRenderTarget(t)) levels = 1;
  t->levels.resize(levels);
  t->surfaces.assign(levels, nullptr);
  uint32_t w = width, h = height;
  for (GpuLevel& l : t->levels) {
    l.width = w, l.height = h;
    if (!IsRenderTarget(t) && !LazyCpuCopy(t)) l.cpu.assign(static_cast<size_t>(w) * h * GpuFormatBytes(format), 0);
    w = std::max(1u, w / 2), h = std::max(1u, h / 2);
  }
  // No GL name is made, so the upload functions return early for these textures.
  if (pool == kPoolSystemMem) return t;
  GpuBeginGlWork();
  // glClear obeys the scissor test and the colour mask, so the state left by drawing is reset
  // before the clears below.
  GpuResetGlState();
  if (WantsLayer(t) && TakeLayer(t)) {
    // A layer starts as transparent black too (opaque formats sample opaque black).
    GLuint fbo = LayerFramebuffer(t, GL_DRAW_FRAMEBUFFER);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
    // Records that level 0 is one colour, here 0, as just cleared. GpuUploadRect drops the mark at
    // the first write to level 0.
    t->uniform = true;
    t->uniformArgb = 0;
    return t;
  }
  glGenTextures(1, &t->texture);
  glBindTexture(GL_TEXTURE_2D, t->texture);
  // Storage without data, then every level cleared through a framebuffer: textures start as
  // transparent black (opaque formats as opaque black) without a zero-filled upload.
  for (uint32_t i = 0; i < levels; ++i) {
    const GpuLevel& l = t->levels[i];
    // Storage is RGBA8 for all formats; GpuEncodeRow and GpuDecodeRow convert on the CPU.
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), GL_RGBA8, static_cast<GLsizei>(l.width),
                 static_cast<GLsizei>(l.height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  }
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
  for (uint32_t i = 0; i < levels; ++i) {
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture, static_cast<GLint>(i));
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  t->uniform = true;
  t->uniformArgb = 0;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
  // Makes a partial chain complete for sampling: with 3 levels the highest index is 2.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
  if (!GpuFormatHasAlpha(format)) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

GpuResult GpuCreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                           GpuFormat format, GpuPool pool, GpuTexture** out) {
  if (!out) return kGpuErrInvalidCall;
  *out = nullptr;
  GpuDeviceState& s = GpuState();
  // The context must be current before the size limit can be asked of GL.
  if (!s.device || !GpuMakeCurrent()) return kGpuErrInvalidCall;
  if (width == 0 || height == 0) return kGpuErrInvalidCall;
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  if (width > static_cast<uint32_t>(maxSize) || height > static_cast<uint32_t>(maxSize)) {
    return kGpuErrInvalidCall;
  }
  if ((usage & kUsageRenderTarget) && pool != kPoolDefault) return kGpuErrInvalidCall;
  const GpuTestProfile* profile = GpuProfile();
  // A test profile can make large render targets fail as if video memory had run out: 1025 x 16 is
  // refused, 1024 x 1024 is not.
  if ((usage & kUsageRenderTarget) && profile && profile->failLargeRenderTargets &&
      (width > 1024 || height > 1024)) {
    return kGpuErrOutOfVideoMemory;
  }
  // The desktop format under the back buffer (an A8R8G8B8 back buffer sits on an X8R8G8B8 desktop).
  GpuFormat adapter = s.params.backBufferFormat == kFormatA8R8G8B8 ? kFormatX8R8G8B8 : s.params.backBufferFormat;
  GpuResult check = GpuCheckTextureFormat(adapter, usage, format);
  // Whatever the reason of the refusal, the caller sees kGpuErrInvalidCall.
  if (check != kGpuOk) return kGpuErrInvalidCall;
  *out = GpuNewTexture(width, height, levels, usage, format, pool);
  return kGpuOk;
}

uint32_t GpuGetLevelCount(GpuTexture* t) { return t ? static_cast<uint32_t>(t->levels.size()) : 0; }

GpuResult GpuGetLevelDesc(GpuTexture* t, uint32_t level, GpuSurfaceDesc* desc) {
  if (!t || !desc || level >= t->levels.size()) return kGpuErrInvalidCall;
  *desc = GpuSurfaceDesc{t->format, t->usage, t->pool, t->levels[level].width, t->levels[level].height};
  return kGpuOk;
}

GpuResult GpuGetSurfaceLevel(GpuTexture* t, uint32_t level, GpuSurface** out) {
  if (!out) return kGpuErrInvalidCall;
  *out = nullptr;
  if (!t || level >= t->levels.size()) return kGpuErrInvalidCall;
  // A reference to the slot, so a new surface is cached by the assignment below. Asking again for
  // the same level returns the same object with one more reference, while the texture is
  // referenced once per surface, not once per call.
  GpuSurface*& cached = t->surfaces[level];
  if (cached) {
    ++cached->refs;
  } else {
    cached = new GpuSurface;
    cached->texture = t;
    cached->level = level;
    GpuAddRef(t);
  }
  *out = cached;
  return kGpuOk;
}

GpuResult GpuGetSurfaceDesc(GpuSurface* s, GpuSurfaceDesc* desc) {
  if (!s || !s->texture) return kGpuErrInvalidCall;
  return GpuGetLevelDesc(s->texture, s->level, desc);
}

GLuint GpuLevelFbo(GpuTexture* t, uint32_t level) {
  GpuLevel& l = t->levels[level];
  // Attaches the name as GL_TEXTURE_2D, so this does not suit textures on a page; render targets
  // are never put on one.
  if (!l.fbo && t->texture && t->generation == GpuGeneration()) {
    // Made on first use; the caller's framebuffer bindings stay as they were.
    GLint draw = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    glGenFramebuffers(1, &l.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, l.fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture,
                           static_cast<GLint>(level));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
  }
  return l.fbo;
}

void GpuEnsureCpu(GpuTexture* t, uint32_t level) {
  GpuLevel& l = t->levels[level];
  size_t size = static_cast<size_t>(l.width) * l.height * GpuFormatBytes(t->format);
  // A buffer of the right size counts as present and is not read again, so later writes to GL have
  // to keep it up to date.
  if (l.cpu.size() == size) return;
  l.cpu.assign(size, 0);
  // For a render target the zeroed buffer is enough, since GpuSyncLevelFromGl fills it. A lazy
  // texture whose context is gone also keeps the zeros.
  if (!LazyCpuCopy(t) || !t->texture || t->generation != GpuGeneration() || !GpuMakeCurrent()) return;
  // The first reader of a texture without a copy: what GL holds.
  GpuBeginGlWork();
  std::vector<uint8_t> bgra(static_cast<size_t>(l.width) * l.height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (Layered(t)) {
    // glGetTexImage would return all layers of the array, so the one layer is read through a
    // framebuffer.
    GLuint fbo = LayerFramebuffer(t, GL_READ_FRAMEBUFFER);
    glReadPixels(0, 0, static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), GL_BGRA, GL_UNSIGNED_BYTE,
                 bgra.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
  } else {
    glBindTexture(GL_TEXTURE_2D, t->texture);
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  uint32_t bytes = GpuFormatBytes(t->format);
  for (uint32_t y = 0; y < l.height; ++y) {
    GpuEncodeRow(t->format, bgra.data() + static_cast<size_t>(y) * l.width * 4,
                 l.cpu.data() + static_cast<size_t>(y) * l.width * bytes, l.width);
  }
}

// StorePixels relies on this: without a copy it may upload a rectangle alone, with one it must
// update the copy first.
bool GpuHasCpuCopy(const GpuTexture* t, uint32_t level) { return !t->levels[level].cpu.empty(); }

void GpuUploadRect(GpuTexture* t, uint32_t level, const Rect& r, const uint8_t* bgra) {
  // Done before the early return, so the mark is dropped even when nothing reaches GL. The pixels
  // must be packed rows of the rectangle's width; a CPU copy is not touched here.
  if (level == 0) t->uniform = false;
  if (!t->texture || t->generation != GpuGeneration() || !GpuMakeCurrent()) return;
  GpuBeginGlWork();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (Layered(t)) {
    glBindTexture(GL_TEXTURE_2D_ARRAY, t->texture);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, r.left, r.top, static_cast<GLint>(t->layer), r.right - r.left,
                    r.bottom - r.top, 1, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    // The separate 2D copy, if there is one, no longer matches; GpuPlainTexture refreshes it when
    // next asked.
    t->plainStale = true;
    return;
  }
  glBindTexture(GL_TEXTURE_2D, t->texture);
  glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), r.left, r.top, r.right - r.left, r.bottom - r.top,
                  GL_BGRA, GL_UNSIGNED_BYTE, bgra);
  glBindTexture(GL_TEXTURE_2D, 0);
}

GLuint GpuPlainTexture(GpuTexture* t) {
  // Gives a name that can be bound as GL_TEXTURE_2D. A texture on a page gets a copy of its layer,
  // which it owns and DeleteTexture deletes.
  if (!Layered(t)) return t->texture;
  if (t->plain && !t->plainStale) return t->plain;
  GpuBeginGlWork();
  const GpuLevel& l = t->levels[0];
  // Storage is made once; later calls with the stale mark set only copy the layer again.
  if (!t->plain) {
    glGenTextures(1, &t->plain);
    glBindTexture(GL_TEXTURE_2D, t->plain);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (!GpuFormatHasAlpha(t->format)) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  }
  GpuResetGlState();
  GLuint fbo = LayerFramebuffer(t, GL_READ_FRAMEBUFFER);
  glBindTexture(GL_TEXTURE_2D, t->plain);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height));
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  t->plainStale = false;
  return t->plain;
}

void GpuUploadLevel(GpuTexture* t, uint32_t level) {
  if (!t->texture || t->generation != GpuGeneration() || !GpuMakeCurrent()) return;
  GpuLevel& l = t->levels[level];
  // Without a CPU copy GL already holds the only pixels, and there is nothing to send.
  if (l.cpu.empty()) return;
  GpuBeginGlWork();
  uint32_t bytes = GpuFormatBytes(t->format);
  std::vector<uint8_t> bgra(static_cast<size_t>(l.width) * l.height * 4);
  for (uint32_t y = 0; y < l.height; ++y) {
    GpuDecodeRow(t->format, l.cpu.data() + static_cast<size_t>(y) * l.width * bytes,
                 bgra.data() + static_cast<size_t>(y) * l.width * 4, l.width);
  }
  GpuUploadRect(t, level, Rect{0, 0, static_cast<int32_t>(l.width), static_cast<int32_t>(l.height)}, bgra.data());
}

void GpuSyncLevelFromGl(GpuTexture* t, uint32_t level) {
  if (!IsRenderTarget(t)) return;
  // Provides the buffer that the loop below overwrites. If the context is unavailable, the copy
  // keeps its earlier content, or zeros when it is new.
  GpuEnsureCpu(t, level);
  if (!t->texture || t->generation != GpuGeneration() || !GpuMakeCurrent()) return;
  GpuBeginGlWork();
  GpuLevel& l = t->levels[level];
  std::vector<uint8_t> bgra(static_cast<size_t>(l.width) * l.height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GpuLevelFbo(t, level));
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), GL_BGRA,
               GL_UNSIGNED_BYTE, bgra.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  uint32_t bytes = GpuFormatBytes(t->format);
  for (uint32_t y = 0; y < l.height; ++y) {
    GpuEncodeRow(t->format, bgra.data() + static_cast<size_t>(y) * l.width * 4,
                 l.cpu.data() + static_cast<size_t>(y) * l.width * bytes, l.width);
  }
}

GpuResult GpuLockTexture(GpuTexture* t, uint32_t level, const Rect* rect, uint32_t flags,
                         GpuLockedRect* out) {
  if (!t || !out || level >= t->levels.size()) return kGpuErrInvalidCall;
  GpuLevel& l = t->levels[level];
  // One lock per level at a time, even for rectangles that do not overlap.
  if (l.locked) return kGpuErrInvalidCall;
  Rect r = rect ? *rect : Rect{0, 0, static_cast<int32_t>(l.width), static_cast<int32_t>(l.height)};
  if (!RectInside(r, l.width, l.height)) return kGpuErrInvalidCall;
  if (IsRenderTarget(t)) {
    // The whole level is read back even for a small rectangle, because the unlock uploads the
    // whole level.
    GpuSyncLevelFromGl(t, level);
  } else {
    GpuEnsureCpu(t, level);
  }
  uint32_t bytes = GpuFormatBytes(t->format);
  out->pitch = static_cast<int32_t>(l.width * bytes);
  // Points at the rectangle's first pixel, while the pitch spans the full level. With a width of
  // 64 and 4 bytes a pixel the pitch is 256, and left 8, top 2 starts at 2 * 256 + 32 = 544.
  out->bits = l.cpu.data() + static_cast<size_t>(r.top) * l.width * bytes +
              static_cast<size_t>(r.left) * bytes;
  l.locked = true;
  // Kept for GpuUnlockTexture, which decides by them whether to upload.
  l.lockFlags = flags;
  return kGpuOk;
}

GpuResult GpuUnlockTexture(GpuTexture* t, uint32_t level) {
  if (!t || level >= t->levels.size()) return kGpuErrInvalidCall;
  GpuLevel& l = t->levels[level];
  if (!l.locked) return kGpuErrInvalidCall;
  l.locked = false;
  // A read-only lock skips the upload, so anything written under it stays in the CPU copy and does
  // not reach GL.
  if (!(l.lockFlags & kLockReadOnly)) GpuUploadLevel(t, level);
  return kGpuOk;
}

GpuResult GpuLockRect(GpuSurface* s, const Rect* rect, uint32_t flags, GpuLockedRect* out) {
  if (!s || !s->texture) return kGpuErrInvalidCall;
  return GpuLockTexture(s->texture, s->level, rect, flags, out);
}

GpuResult GpuUnlockRect(GpuSurface* s) {
  if (!s || !s->texture) return kGpuErrInvalidCall;
  return GpuUnlockTexture(s->texture, s->level);
}

GpuResult GpuCreateRenderTarget(uint32_t width, uint32_t height, GpuFormat format,
                                uint32_t /*lockable*/, GpuSurface** out) {
  if (!out) return kGpuErrInvalidCall;
  *out = nullptr;
  GpuTexture* t = nullptr;
  GpuResult r = GpuCreateTexture(width, height, 1, kUsageRenderTarget, format, kPoolDefault, &t);
  if (r != kGpuOk) return r;
  // The surface takes its reference before the local one is dropped; in the other order the
  // texture would be deleted here. Releasing the surface for the last time then frees both.
  r = GpuGetSurfaceLevel(t, 0, out);
  GpuRelease(t);  // the surface keeps it
  return r;
}

GpuResult GpuGetRenderTargetData(GpuSurface* renderTarget, GpuSurface* systemMem) {
  if (!renderTarget || !systemMem || !renderTarget->texture || !systemMem->texture) {
    return kGpuErrInvalidCall;
  }
  GpuTexture* src = renderTarget->texture;
  GpuTexture* dst = systemMem->texture;
  // The bytes are copied without conversion, so the formats must be equal, and the sizes as well.
  if (!IsRenderTarget(src) || dst->pool != kPoolSystemMem || src->format != dst->format) {
    return kGpuErrInvalidCall;
  }
  const GpuLevel& sl = src->levels[renderTarget->level];
  GpuLevel& dl = dst->levels[systemMem->level];
  if (sl.width != dl.width || sl.height != dl.height) return kGpuErrInvalidCall;
  // Brings the drawn pixels into the source's CPU copy, from which the next line takes them.
  GpuSyncLevelFromGl(src, renderTarget->level);
  dl.cpu = src->levels[renderTarget->level].cpu;
  return kGpuOk;
}

}  // namespace plat
