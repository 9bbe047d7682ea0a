// Pixel formats of the graphics device: sizes and conversion to and from B, G, R, A bytes.
#include "platform/gpu_internal.h"

namespace plat {

// An unlisted format gives 0. The row converters use this size to step over pixels of formats they
// do not convert.
uint32_t GpuFormatBytes(GpuFormat format) {
  switch (format) {
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
    case kFormatA2B10G10R10:
    case kFormatG16R16:
      return 4;
    case kFormatR8G8B8:
      return 3;
    case kFormatR5G6B5:
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5:
    case kFormatA4R4G4B4:
    case kFormatX4R4G4B4:
    case kFormatA8R3G3B2:
    case kFormatA8P8:
      return 2;
    case kFormatA8:
    case kFormatR3G3B2:
    case kFormatP8:
      return 1;
    default:
      return 0;
  }
}

// This list is narrower than what the row converters handle: they also convert kFormatR8G8B8,
// which is refused here.
bool GpuIsColorFormat(GpuFormat format) {
  switch (format) {
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
    case kFormatR5G6B5:
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5:
    case kFormatA4R4G4B4:
    case kFormatX4R4G4B4:
    case kFormatA8:
      return true;
    default:
      return false;
  }
}

// The X formats count as having no alpha, in line with GpuDecodeRow, which gives them 255.
bool GpuFormatHasAlpha(GpuFormat format) {
  return format == kFormatA8R8G8B8 || format == kFormatA1R5G5B5 || format == kFormatA4R4G4B4 ||
         format == kFormatA8;
}

namespace {

// Widens an n-bit value to 8 bits by repeating its top bits, as the hardware expands them.
inline uint8_t Expand(uint32_t v, int bits) {
  switch (bits) {
    case 1: return v ? 255 : 0;
    // 17 is binary 10001, so the product repeats the four bits: 15 becomes 255 and 8 becomes 136.
    case 4: return static_cast<uint8_t>(v * 17);
    // The top three bits fill the gap below: 16 becomes 128 + 4 = 132, and 31 reaches exactly 255,
    // which a plain shift would miss at 248.
    case 5: return static_cast<uint8_t>((v << 3) | (v >> 2));
    case 6: return static_cast<uint8_t>((v << 2) | (v >> 4));
    default: return static_cast<uint8_t>(v);
  }
}
// Narrows 8 bits to n bits with rounding.
inline uint32_t Narrow(uint8_t v, int bits) {
  uint32_t max = (1u << bits) - 1;
  // Adding 127, about half the divisor, rounds to the nearest step. For 5 bits, 132 gives (132 *
  // 31 + 127) / 255 = 16, the value Expand made it from.
  return (v * max + 127) / 255;
}
// Built from single bytes, low one first, so neither the pointer's alignment nor the host's byte
// order matters.
inline uint16_t Load16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline void Store16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

// Each case must advance `src` by the size of its format, while the output always grows by four
// bytes. `bgra` needs room for count * 4 bytes.
void GpuDecodeRow(GpuFormat format, const uint8_t* src, uint8_t* bgra, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i, bgra += 4) {
    switch (format) {
      case kFormatA8R8G8B8:
        bgra[0] = src[0], bgra[1] = src[1], bgra[2] = src[2], bgra[3] = src[3];
        src += 4;
        break;
      case kFormatX8R8G8B8:
        // The stored fourth byte is ignored, and the pixel counts as opaque.
        bgra[0] = src[0], bgra[1] = src[1], bgra[2] = src[2], bgra[3] = 255;
        src += 4;
        break;
      case kFormatR8G8B8:
        bgra[0] = src[0], bgra[1] = src[1], bgra[2] = src[2], bgra[3] = 255;
        src += 3;
        break;
      case kFormatR5G6B5: {
        uint16_t v = Load16(src);
        // Blue sits in the low bits and red in the high ones: 0xF800 gives red 31, widened to 255,
        // with blue and green 0.
        bgra[0] = Expand(v & 31, 5), bgra[1] = Expand((v >> 5) & 63, 6);
        bgra[2] = Expand(v >> 11, 5), bgra[3] = 255;
        src += 2;
        break;
      }
      case kFormatX1R5G5B5:
      case kFormatA1R5G5B5: {
        uint16_t v = Load16(src);
        bgra[0] = Expand(v & 31, 5), bgra[1] = Expand((v >> 5) & 31, 5);
        bgra[2] = Expand((v >> 10) & 31, 5);
        // The top bit becomes 0 or 255 with the alpha format; for the X format it is ignored.
        bgra[3] = format == kFormatA1R5G5B5 ? Expand(v >> 15, 1) : 255;
        src += 2;
        break;
      }
      case kFormatA4R4G4B4:
      case kFormatX4R4G4B4: {
        uint16_t v = Load16(src);
        bgra[0] = Expand(v & 15, 4), bgra[1] = Expand((v >> 4) & 15, 4);
        bgra[2] = Expand((v >> 8) & 15, 4);
        bgra[3] = format == kFormatA4R4G4B4 ? Expand(v >> 12, 4) : 255;
        src += 2;
        break;
      }
      case kFormatA8:
        // There is no colour to read, so it becomes black and only the alpha carries data.
        bgra[0] = bgra[1] = bgra[2] = 0, bgra[3] = src[0];
        src += 1;
        break;
      default:
        // Formats without a conversion read as opaque black, but the source still moves on by
        // their size.
        bgra[0] = bgra[1] = bgra[2] = 0, bgra[3] = 255;
        src += GpuFormatBytes(format);
        break;
    }
  }
}

// The reverse of GpuDecodeRow, with the same byte order. Narrow channels lose precision, yet a
// value that Expand widened returns to its original bits.
void GpuEncodeRow(GpuFormat format, const uint8_t* bgra, uint8_t* dst, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i, bgra += 4) {
    switch (format) {
      case kFormatA8R8G8B8:
        dst[0] = bgra[0], dst[1] = bgra[1], dst[2] = bgra[2], dst[3] = bgra[3];
        dst += 4;
        break;
      case kFormatX8R8G8B8:
        // The unused byte is written as 255 whatever alpha came in, so stored pixels are the same
        // for the same colour.
        dst[0] = bgra[0], dst[1] = bgra[1], dst[2] = bgra[2], dst[3] = 255;
        dst += 4;
        break;
      case kFormatR8G8B8:
        dst[0] = bgra[0], dst[1] = bgra[1], dst[2] = bgra[2];
        dst += 3;
        break;
      case kFormatR5G6B5:
        // Pure red, bytes 0, 0, 255, narrows to 31 and is stored as 31 << 11 = 0xF800.
        Store16(dst, Narrow(bgra[0], 5) | (Narrow(bgra[1], 6) << 5) | (Narrow(bgra[2], 5) << 11));
        dst += 2;
        break;
      case kFormatX1R5G5B5:
      case kFormatA1R5G5B5: {
        // One bit of alpha is cut at the middle: 127 gives 0 and 128 gives 1. The X format always
        // sets the bit.
        uint32_t a = format == kFormatA1R5G5B5 ? (bgra[3] >= 128 ? 1u : 0u) : 1u;
        Store16(dst, Narrow(bgra[0], 5) | (Narrow(bgra[1], 5) << 5) | (Narrow(bgra[2], 5) << 10) |
                         (a << 15));
        dst += 2;
        break;
      }
      case kFormatA4R4G4B4:
      case kFormatX4R4G4B4: {
        // The X format fills its four spare bits with ones, matching the opaque alpha it decodes
        // to.
        uint32_t a = format == kFormatA4R4G4B4 ? Narrow(bgra[3], 4) : 15u;
        Store16(dst, Narrow(bgra[0], 4) | (Narrow(bgra[1], 4) << 4) | (Narrow(bgra[2], 4) << 8) |
                         (a << 12));
        dst += 2;
        break;
      }
      case kFormatA8:
        // Only the alpha is kept; the colour bytes are dropped.
        dst[0] = bgra[3];
        dst += 1;
        break;
      default:
        // Pixels of other formats are stepped over, leaving the destination's bytes as they were.
        dst += GpuFormatBytes(format);
        break;
    }
  }
}

}  // namespace plat
