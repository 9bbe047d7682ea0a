// Movie textures: the eight records, the frame source's open entries, and the per-frame fill that
// copies each record's due frame into its texture's tiles in the slot's format.
#include <algorithm>
#include <cstring>
#include <string>

#include "graphics/movie.h"
#include "graphics/texture_internal.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/media.h"

// Keeps movie textures running by linking two tables: a texture slot names its record, and the
// record remembers the slot it last filled. OpenMovieSource claims a record and starts its clock;
// after that FillMovieTextures takes each running record through FillMovieTexture, which finds the
// slot, asks the source for the frame due at the elapsed time and lets UploadFrame and ConvertRow
// write it into the tiles. When the movie ends the decoder is closed, but the record stays claimed
// until ClearMovieRecord.
MovieRecord gMovieRecords[kMovieRecordCount] = {};

namespace {

// The test is on the length without the terminator, so 259 characters is the longest name
// accepted.
constexpr size_t kMaxMovieName = 260;

// One row of B, G, R, A pixels in a texture format.
void ConvertRow(const uint8_t* bgra, int32_t n, uint32_t format, uint8_t* out) {
  // The output needs room for n pixels of the format; a format that is not listed leaves it
  // untouched.
  switch (format) {
    case plat::kFormatA8R8G8B8:
    case plat::kFormatX8R8G8B8:
      std::memcpy(out, bgra, static_cast<size_t>(n) * 4);
      // Alpha is forced to opaque, so the frame's own fourth byte has no effect on the texture.
      for (int32_t i = 0; i < n; ++i) out[i * 4 + 3] = 0xFF;
      break;
    case plat::kFormatR8G8B8:
      for (int32_t i = 0; i < n; ++i) {
        out[i * 3] = bgra[i * 4];
        out[i * 3 + 1] = bgra[i * 4 + 1];
        out[i * 3 + 2] = bgra[i * 4 + 2];
      }
      break;
    case plat::kFormatR5G6B5:
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t b = bgra[i * 4], g = bgra[i * 4 + 1], r = bgra[i * 4 + 2];
        // The low bits of each channel are cut off: r 255, g 128, b 64 become 31, 32 and 8, packed
        // as 0xFC08.
        const uint16_t v = static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        std::memcpy(out + i * 2, &v, 2);
      }
      break;
    case plat::kFormatX1R5G5B5:
    case plat::kFormatA1R5G5B5:
      for (int32_t i = 0; i < n; ++i) {
        const uint32_t b = bgra[i * 4], g = bgra[i * 4 + 1], r = bgra[i * 4 + 2];
        // The top bit is the alpha bit of A1R5G5B5 and makes the pixel opaque; r 255, g 128, b 64
        // give 0xFE08.
        const uint16_t v = static_cast<uint16_t>(0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        std::memcpy(out + i * 2, &v, 2);
      }
      break;
    default:
      break;
  }
}

bool ValidRecord(int32_t record) { return record >= 0 && record < kMovieRecordCount; }

// The texture slot a record fills, or null when none holds it any more.
TextureSlot* RecordSlot(int32_t record) {
  MovieRecord& m = gMovieRecords[record];
  auto holds = [record](int32_t slot) {
    const TextureSlot& s = gTextureSlots[slot];
    return s.InUse && s.Type == kSlotMovie && s.Record == record && s.Tiles;
  };
  // The remembered slot is tested again at each fill, since it may have been freed or given to
  // another texture since the last one. Only when it no longer matches is the whole table
  // searched.
  if (m.Slot >= 0 && m.Slot < kTextureSlotCount && holds(m.Slot)) return &gTextureSlots[m.Slot];
  for (int32_t i = 0; i < kTextureSlotCount; ++i) {
    if (holds(i)) {
      m.Slot = i;
      return &gTextureSlots[i];
    }
  }
  m.Slot = -1;
  return nullptr;
}

// The picture into the slot's tiles: each tile takes the part of the frame it covers.
void UploadFrame(TextureSlot* s, const plat::MediaFrame& frame) {
  const int32_t bytes = static_cast<int32_t>(plat::GpuFormatBytes(static_cast<plat::GpuFormat>(s->Format)));
  if (bytes <= 0 || s->TileWidth <= 0 || s->TileHeight <= 0) return;
  for (int32_t r = 0; r < s->TileRows; ++r) {
    const int32_t y0 = r * s->TileHeight;
    // Tiles wholly outside the frame are left as they are.
    if (y0 >= frame.height) break;
    const int32_t rows = std::min<int32_t>(s->TileHeight, frame.height - y0);
    for (int32_t c = 0; c < s->TileColumns; ++c) {
      const int32_t x0 = c * s->TileWidth;
      if (x0 >= frame.width) break;
      plat::GpuTexture* tile = s->Tiles[r * s->TileColumns + c];
      if (!tile) continue;
      // The last tile may be only partly covered: a 640 pixel wide frame on 256 pixel tiles fills
      // 256, 256 and then 128 columns.
      const int32_t cols = std::min<int32_t>(s->TileWidth, frame.width - x0);
      const plat::Rect part{0, 0, cols, rows};
      plat::GpuLockedRect locked{};
      if (plat::GpuFailed(plat::GpuLockTexture(tile, 0, &part, 0, &locked))) continue;
      for (int32_t y = 0; y < rows; ++y) {
        // The source is one packed picture, so a tile row starts x0 pixels into picture row y0 +
        // y. For y0 256, y 1, x0 512 and width 640 that is pixel 164992, byte 659968.
        const uint8_t* src = frame.bgra + (static_cast<size_t>(y0 + y) * frame.width + x0) * 4;
        ConvertRow(src, cols, s->Format, static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(locked.pitch) * y);
      }
      plat::GpuUnlockTexture(tile, 0);
    }
  }
}

}  // namespace

int32_t GetMovieTextureStateImpl(int32_t record) {
  return ValidRecord(record) ? gMovieRecords[record].State : 0;
}

int32_t GetMovieTextureState(int32_t slot) {
  if (slot < 0 || slot >= kTextureSlotCount) return 0;
  const TextureSlot& s = gTextureSlots[slot];
  // Record means something only in a movie slot, so the type is tested before it is used.
  if (!s.InUse || s.Type != kSlotMovie) return 0;
  return GetMovieTextureStateImpl(s.Record);
}

int32_t OpenMovieSource(const char* fileName, int32_t* width, int32_t* height, uint32_t format) {
  // The search goes by Open and not by State, so a finished movie whose texture still exists keeps
  // its record.
  int32_t record = 0;
  while (record < kMovieRecordCount && gMovieRecords[record].Open) ++record;
  if (record == kMovieRecordCount || !fileName || std::strlen(fileName) >= kMaxMovieName) return kMovieRecordCount;
  const std::string native = plat::ResolvePath(fileName);
  if (native.empty()) return kMovieRecordCount;
  plat::MediaPlayer* source = plat::MediaOpen(native.c_str(), plat::kMediaFrames);
  int32_t w = 0, h = 0;
  if (!source || !plat::MediaFrameSize(source, &w, &h)) {
    plat::MediaClose(source);
    return kMovieRecordCount;
  }
  MovieRecord& m = gMovieRecords[record];
  m = MovieRecord{};
  m.State = 1;
  m.Open = 1;
  m.Format = format;
  m.Width = w;
  m.Height = h;
  m.Slot = -1;
  // The clock is read after the file has been opened, so the time spent opening does not skip
  // frames at the start.
  m.OpenMs = plat::NowMs();
  m.Source = source;
  if (width) *width = w;
  if (height) *height = h;
  return record;
}

int32_t OpenMovieSourceAlt(const char*) { return 0; }

void ClearMovieRecord(int32_t record) {
  if (!ValidRecord(record)) return;
  plat::MediaClose(gMovieRecords[record].Source);
  gMovieRecords[record] = MovieRecord{};
  // Zero is a valid slot number, so "no slot" has to be written separately.
  gMovieRecords[record].Slot = -1;
}

int32_t FillMovieTexture(int32_t record) {
  if (!ValidRecord(record)) return 0;
  MovieRecord& m = gMovieRecords[record];
  if (!m.Open || !m.State || !m.Source) return 0;
  TextureSlot* s = RecordSlot(record);
  if (!s) return 0;
  plat::MediaFrame frame;
  // The position comes from the clock and not from a count of fills, so a low drawing rate does
  // not slow the movie down. Time also passes while no slot holds the record.
  const int64_t t = static_cast<int64_t>(plat::NowMs() - m.OpenMs);
  switch (plat::MediaFrameAt(m.Source, t, &frame)) {
    case plat::kMediaFrameNew:
      if (!frame.bgra) return 0;
      UploadFrame(s, frame);
      return 1;
    case plat::kMediaFrameEnd:
      // The last frame stays in the texture until it is freed; the decoder goes now.
      m.State = 0;
      plat::MediaClose(m.Source);
      m.Source = nullptr;
      return 0;
    default:
      return 0;
  }
}

// This goes round the record and its clock: if the slot's movie is still running, its next new
// frame overwrites the picture. The buffer must hold 4 x width x height bytes.
int32_t UploadMovieFrame(int32_t slot, const uint8_t* bgra, int32_t width, int32_t height) {
  if (slot < 0 || slot >= kTextureSlotCount || !bgra || width <= 0 || height <= 0) return 0;
  TextureSlot* s = &gTextureSlots[slot];
  if (!s->InUse || s->Type != kSlotMovie || !s->Tiles) return 0;
  plat::MediaFrame frame;
  frame.bgra = bgra;
  frame.width = width;
  frame.height = height;
  UploadFrame(s, frame);
  return 1;
}

void FillMovieTextures() {
  for (int32_t r = 0; r < kMovieRecordCount; ++r) {
    if (gMovieRecords[r].Open && gMovieRecords[r].State) FillMovieTexture(r);
  }
}
