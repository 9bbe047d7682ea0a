// The "bbm" container: header checks and tile-record lookup.
#include "graphics/image_bbm.h"

// Works out two tile grids from a container's header and then hands out the bytes of single tiles.
// ReadBbmHeader comes first, and BbmTileRecord relies on the BbmInfo it fills. After a failed read
// that struct is all zeros, so each lookup gives an empty span.
ImageReadResult ReadBbmHeader(std::span<const uint8_t> file, int32_t half, BbmInfo* out) {
  *out = BbmInfo{};
  if (file.size() < bbm::kHeaderSize) return kImageDamaged;
  BbmInfo b;
  b.imageWidth = static_cast<int32_t>(ReadLe16(file, bbm::kImageWidth));
  b.imageHeight = static_cast<int32_t>(ReadLe16(file, bbm::kImageHeight));
  b.tileWidth = static_cast<int32_t>(ReadLe16(file, bbm::kTileWidth));
  b.tileHeight = static_cast<int32_t>(ReadLe16(file, bbm::kTileHeight));
  b.storedColumns = static_cast<int32_t>(ReadLe16(file, bbm::kColumns));
  b.storedRows = static_cast<int32_t>(ReadLe16(file, bbm::kRows));
  b.recordSize = ReadLe32(file, bbm::kRecordSize);
  int32_t div = half ? 2 : 1;
  int32_t tw = b.tileWidth / div;
  int32_t th = b.tileHeight / div;
  // With half set, a tile size of 1 becomes 0, which must be refused before the divisions below.
  if (tw <= 0 || th <= 0 || b.recordSize < 18) return kImageDamaged;
  b.columns = (b.imageWidth / div) / tw;
  b.rows = (b.imageHeight / div) / th;
  if (b.columns <= 0 || b.rows <= 0) return kImageDamaged;
  // Halving can raise the count: 96 over 33 gives 2 columns, but 48 over 16 gives 3.
  if (b.columns > b.storedColumns || b.rows > b.storedRows) return kImageDamaged;
  uint64_t records = static_cast<uint64_t>(b.storedColumns) * static_cast<uint64_t>(b.storedRows);
  if (records * b.recordSize > file.size() - bbm::kHeaderSize) return kImageDamaged;
  *out = b;
  return kImageOk;
}

std::span<const uint8_t> BbmTileRecord(std::span<const uint8_t> file, const BbmInfo& info, int32_t column,
                                       int32_t row) {
  if (column < 0 || row < 0 || column >= info.columns || row >= info.rows) return {};
  // Rows step by the stored width, not the loaded one: with 5 stored columns, row 1, column 2 is
  // record 7.
  size_t index = static_cast<size_t>(row) * static_cast<size_t>(info.storedColumns) + static_cast<size_t>(column);
  size_t at = bbm::kHeaderSize + index * info.recordSize;
  if (at > file.size() || info.recordSize > file.size() - at) return {};
  return file.subspan(at, info.recordSize);
}
