// The save line of a slot header, cut from the page text, and the header's other fields.
#include <cstring>

#include "menus/saveslot.h"
#include "platform/text.h"
#include "scene/message_window.h"
#include "script/globals.h"

uint8_t gThumbnailBuffer[kThumbnailBytes];

namespace {
constexpr int32_t kLineCopyBytes = 26;
constexpr int32_t kLastSingleBytePosition = 23;
constexpr int32_t kLastDoubleBytePosition = 22;

bool IsSingleByte(uint8_t c) { return c < 0x80 || (c >= 0xA0 && c <= 0xDF); }
}  // namespace

void MakeSaveLine(const char* pageText, char line[kSaveLineSize]) {
  std::memset(line, 0, kSaveLineSize);
  if (!pageText) return;
  const auto* text = reinterpret_cast<const uint8_t*>(pageText);
  // Only the full-width space is dropped; an opening bracket (also led by 0x81) stays.
  if (text[0] == 0x81 && text[1] == 0x40) text += 2;
  int32_t copied = 0;
  while (copied < kLineCopyBytes && text[copied] != 0) ++copied;
  std::memcpy(line, text, static_cast<size_t>(copied));

  auto* bytes = reinterpret_cast<uint8_t*>(line);
  int32_t depth = 0;
  int32_t at = 0;
  bool cut = false;
  for (;;) {
    const uint8_t c = bytes[at];
    if (c == 0 || c == '\n' || (c == '\\' && bytes[at + 1] == 'n')) break;
    if (IsSingleByte(c)) {
      if (at > kLastSingleBytePosition) {
        cut = true;
        break;
      }
      if (c == '<') ++depth;
      if (c == '>') --depth;
      at += 1;
    } else {
      if (at > kLastDoubleBytePosition) {
        cut = true;
        break;
      }
      at += 2;
    }
  }
  while (depth > 0) {
    bytes[at++] = '>';
    --depth;
  }
  if (cut) {
    bytes[at++] = 0x81;
    bytes[at++] = 0x63;
  }
  // Everything behind the end is cleared, so no byte of a cut character stays in the field.
  std::memset(bytes + at, 0, static_cast<size_t>(kSaveLineSize - at));
}

void FillSaveHeader(SaveSlotHeader* header) {
  std::memset(header, 0, sizeof(*header));
  header->kind = 2;
  const int64_t chapter = GetGlobalInt(SJIS("FLG_章管理サブ"));
  header->progress = static_cast<uint32_t>((chapter * 5 + 30) * 2);
  header->time = plat::LocalSystemTime();
  std::memcpy(header->thumbnail, gThumbnailBuffer, kThumbnailBytes);
  MakeSaveLine(GetMessagePageText(), header->line);
}
