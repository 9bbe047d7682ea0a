// Number helpers: parsing, packed bits, folds, start-up tables, formatting, clamps and small maths.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/util.h"
#include "platform/clock.h"

// Mostly independent helpers that keep integer edge cases defined by working in unsigned or 64-bit
// arithmetic. The two tables hold zeros until InitMathTables has run. Text functions that return a
// pointer hand out a static buffer, which the next call of the same function overwrites;
// IntToFullWidth shares the one in DigitsToFullWidth.
int32_t gSquareTable[2048];
uint16_t gSqrtTable[65536];

// Decimal with one optional leading '-'; stops at the first other character. Accumulated unsigned
// so that an over-long number wraps as a 32-bit value instead of overflowing.
int32_t ParseInt(const char* text) {
  if (!text || *text == 0) return 0;
  bool negative = false;
  if (*text == '-') {
    negative = true;
    ++text;
  }
  uint32_t value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + static_cast<uint32_t>(*text - '0');
  if (negative) value = 0u - value;
  return static_cast<int32_t>(value);
}

uint32_t CountBits(uint32_t value) {
  uint32_t count = 0;
  while (value) {
    // Clears the lowest set bit, so the loop runs once per set bit: 12 goes to 8, then 0, and
    // counts 2.
    value &= value - 1;
    ++count;
  }
  return count;
}

// Triangle fold of value over 0..n; n <= 0 (reachable from scripts) gives 0.
int32_t PingPong(int32_t value, int32_t n) {
  if (n <= 0) return 0;
  const int64_t period = 2 * static_cast<int64_t>(n);
  int64_t r = static_cast<int64_t>(value) % period;
  // The second half of the period runs back down: with n = 4, 5 gives 3 and 8 gives 0.
  if (r >= n) r = period - r;
  return static_cast<int32_t>(r);
}

// With bits = 2 and index = 5 the field starts at bit 10, so byte 1 is shifted right by 4. A zero
// mask means the full field width; another mask is applied as given. The caller guarantees that
// the row is long enough.
uint32_t GetPackedPixel(const uint8_t* row, int32_t bits, int32_t index, uint32_t mask) {
  if ((bits != 1 && bits != 2 && bits != 4) || index < 0) return 0;
  const int64_t bit = static_cast<int64_t>(index) * bits;
  const int shift = 8 - static_cast<int>(bit % 8) - bits;
  const uint32_t width = (1u << bits) - 1u;
  return (static_cast<uint32_t>(row[bit / 8]) >> shift) & (mask ? mask : width);
}

// Returns 1 after storing, or 0 with the row untouched for an unsupported width or a negative
// index. Value is cut to the field width so that neighbouring fields keep their bits.
int32_t SetPackedPixel(uint8_t* row, int32_t bits, int32_t index, uint32_t value) {
  if ((bits != 1 && bits != 2 && bits != 4) || index < 0) return 0;
  const int64_t bit = static_cast<int64_t>(index) * bits;
  const int shift = 8 - static_cast<int>(bit % 8) - bits;
  const uint32_t width = (1u << bits) - 1u;
  uint8_t& byte = row[bit / 8];
  byte = static_cast<uint8_t>((byte & ~(width << shift)) | ((value & width) << shift));
  return 1;
}

void InitMathTables() {
  for (int32_t k = 0; k < 2048; ++k) gSquareTable[k] = (k - 1024) * (k - 1024);
  // floor(sqrt(i) * 256) == floor(sqrt(i * 65536)), computed exactly in integers.
  uint32_t r = 0;
  // The root never falls as i grows, so r carries over between entries instead of restarting. For
  // i = 2 the target is 131072 and r stops at 362. The last entry is 65535, which still fits 16
  // bits.
  for (uint32_t i = 0; i < 65536; ++i) {
    const uint64_t target = static_cast<uint64_t>(i) << 16;
    while (static_cast<uint64_t>(r + 1) * (r + 1) <= target) ++r;
    gSqrtTable[i] = static_cast<uint16_t>(r);
  }
}

// Any character other than a letter or digit makes the whole result 0, while letters beyond F are
// skipped. "0x1F" therefore gives 31. Beyond eight hex digits, only the last eight count. Text
// must not be null.
int32_t HexToInt(const char* text) {
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return 0;
  }
  uint32_t value = 0;
  for (const char* p = text; *p; ++p) {
    const char c = *p;
    if (c >= '0' && c <= '9') value = value * 16u + static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') value = value * 16u + static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') value = value * 16u + static_cast<uint32_t>(c - 'A' + 10);
  }
  return static_cast<int32_t>(value);
}

// The sign is not counted, and 0 has one digit. Widening first lets the most negative value be
// negated.
int32_t CountDigits(int32_t value) {
  int64_t v = value < 0 ? -static_cast<int64_t>(value) : value;
  int32_t digits = 1;
  while (v >= 10) {
    v /= 10;
    ++digits;
  }
  return digits;
}

const char* FormatInt16(int32_t value, int32_t zeroPad, int32_t fixed) {
  static char out[24];
  std::snprintf(out, sizeof out, !fixed ? "%d" : (!zeroPad ? "%16d" : "%016d"), value);
  return out;
}

// Two is a minimum width, so 123 still prints in full. zeroPad matters only when fixed is set.
const char* FormatInt2(int32_t value, int32_t zeroPad, int32_t fixed) {
  static char out[16];
  std::snprintf(out, sizeof out, !fixed ? "%d" : (!zeroPad ? "%2d" : "%02d"), value);
  return out;
}

// Writes Shift-JIS full-width digits, 0x82 0x4F being zero. Ten digits and two terminators need 22
// bytes. A negative value gives an empty text.
void ToFullWidthNumber(int32_t value, char* out) {
  size_t n = 0;
  if (value >= 0) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    for (const char* p = digits; *p; ++p) {
      out[n++] = static_cast<char>(0x82);
      out[n++] = static_cast<char>(0x4F + (*p - '0'));
    }
  }
  out[n] = 0;
  out[n + 1] = 0;
}

const char* DigitsToFullWidth(const char* text) {
  static char out[21];
  size_t n = 0;
  for (int i = 0; i < 10 && text[i] >= '0' && text[i] <= '9'; ++i) {
    out[n++] = static_cast<char>(0x82);
    out[n++] = static_cast<char>(0x4F + (text[i] - '0'));
  }
  out[n] = 0;
  return out;
}

// A negative value gives an empty text, because the conversion stops at the minus sign.
const char* IntToFullWidth(int32_t value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", value);
  return DigitsToFullWidth(digits);
}

const char* FullWidthToAscii(const char* text) {
  static char out[11];
  size_t n = 0;
  for (int i = 0; i < 10 && static_cast<uint8_t>(text[2 * i]) == 0x82 && text[2 * i + 1] != 0; ++i) {
    // The second byte of a full-width digit lies 0x1F above its ASCII code: 0x4F becomes 0x30,
    // '0'.
    out[n++] = static_cast<char>(static_cast<uint8_t>(text[2 * i + 1]) - 0x1F);
  }
  out[n] = 0;
  return out;
}

// A deadline of 0 counts as already reached. The unsigned difference stays right when the clock
// wraps; a distance of half the range or more means the deadline has passed.
int32_t TimeUntil(uint32_t deadline) {
  if (deadline == 0) return 0;
  const uint32_t distance = deadline - plat::TimeGetTime();
  return distance >= 0x80000000u ? 0 : static_cast<int32_t>(distance);
}

// The share of the duration still left, or the share elapsed when inverted: 250 of 1000 left gives
// 0.25 or 0.75. More time left than duration gives a value above 1.
float TimeFraction(uint32_t deadline, int32_t duration, int32_t invert) {
  const float f = duration == 0 ? 0.0f : static_cast<float>(TimeUntil(deadline)) / static_cast<float>(duration);
  return invert ? 1.0f - f : f;
}

int32_t ClampToLimit(int32_t limit, int32_t value) { return value < 0 ? 0 : (value < limit ? value : limit); }
float ClampToLimitF(float limit, float value) { return value < 0.0f ? 0.0f : (value < limit ? value : limit); }

// The bounds may come in either order.
int32_t ClampBetween(int32_t value, int32_t a, int32_t b) {
  const int32_t lo = a < b ? a : b, hi = a < b ? b : a;
  return value < lo ? lo : (value > hi ? hi : value);
}

float Max3f(float a, float b, float c) { return std::fmax(std::fmax(a, b), c); }
float Min3f(float a, float b, float c) { return std::fmin(std::fmin(a, b), c); }

// a mod b in [0, b) for b > 0 and in (b, 0] for b < 0; 0 for b == 0.
int32_t PositiveModulo(int32_t a, int32_t b) {
  if (b == 0) return 0;
  // Widened because the most negative value modulo -1 overflows in 32 bits. For -7 and 5 the
  // remainder -2 becomes 3.
  int64_t r = static_cast<int64_t>(a) % b;
  if (b > 0 && r < 0) r += b;
  if (b < 0 && r > 0) r += b;
  return static_cast<int32_t>(r);
}

// One less than a power of two has as many set bits as the exponent: 8 - 1 = 7 has three. Holds
// only when x has exactly one bit set.
int32_t Log2OfPowerOfTwo(uint32_t x) { return static_cast<int32_t>(CountBits(x - 1u)); }

namespace {
// Both curves keep the end points 0 and maximum. With v = 25 of 100, form 1 starts slowly and
// gives 6, form 2 starts fast and gives 44. Maximum must not be 0.
int64_t Shape(int64_t v, int64_t maximum, int form) {
  if (form == 1) return v * v / maximum;
  if (form == 2) return maximum - (maximum - v) * (maximum - v) / maximum;
  return v;
}
}  // namespace

// Rises for length from start, holds at maximum, then falls for length up to end. With start 0,
// end 1000, length 200 and maximum 100 in mode 0, time 50 gives 25, 500 gives 100 and 900 gives
// 50. The fall is looked at only once the rise is complete.
int32_t EnvelopeValue(int32_t now, int32_t start, int32_t end, int32_t length, int32_t maximum, int32_t mode) {
  if (length == 0 || maximum == 0) return 0;
  const int64_t max = maximum;
  const int rising = (mode == 1 || mode == 4) ? 1 : (mode == 2 || mode == 3) ? 2 : 0;
  const int falling = (mode == 1 || mode == 3) ? 1 : (mode == 2 || mode == 4) ? 2 : 0;
  int64_t u = (static_cast<int64_t>(now) - start) * max / length;
  if (u < 0) u = 0;
  if (u < max) return static_cast<int32_t>(Shape(u, max, rising));
  int64_t down = (static_cast<int64_t>(now) - end + length) * max / length;
  if (down < 0) down = 0;
  if (down > max) down = max;
  return static_cast<int32_t>(Shape(max - down, max, falling));
}

void RgbToHsv(float* h, float* s, float* v, float r, float g, float b) {
  const float max = Max3f(r, g, b), min = Min3f(r, g, b), d = max - min;
  *v = max;
  *s = max == 0.0f ? 0.0f : d / max;
  float hue = 0.0f;
  if (d != 0.0f) {
    if (max == r) hue = 60.0f * ((g - b) / d);
    else if (max == g) hue = 60.0f * (2.0f + (b - r) / d);
    else hue = 60.0f * (4.0f + (r - g) / d);
  }
  // Red-dominant colours with more blue than green come out negative: (1, 0, 0.5) gives -30,
  // stored as 330.
  if (hue < 0.0f) hue += 360.0f;
  *h = hue;
}

void HsvToRgb(float* r, float* g, float* b, float h, float s, float v) {
  h = std::fmod(h, 360.0f);
  if (h < 0.0f) h += 360.0f;
  // Adding 360 to a tiny negative hue can round to exactly 360; the remainder brings that back to
  // sector 0.
  const int sector = static_cast<int>(std::floor(h / 60.0f)) % 6;
  float f = h / 60.0f - std::floor(h / 60.0f);
  // One channel climbs in even sectors and drops in odd ones; flipping f lets q serve both. Hue 30
  // at full s and v gives (1, 0.5, 0).
  if (sector % 2 == 0) f = 1.0f - f;
  const float p = v * (1.0f - s), q = v * (1.0f - s * f);
  const float table[6][3] = {{v, q, p}, {q, v, p}, {p, v, q}, {p, q, v}, {q, p, v}, {v, p, q}};
  *r = table[sector][0];
  *g = table[sector][1];
  *b = table[sector][2];
}

// Points holds x, y pairs and n is the last index, so a negative n gives 0. Pairs (0, 1) and (2,
// 5) at x = 1 give 0.5 + 2.5 = 3.
float LagrangeInterpolate(float x, int32_t n, const int32_t* points) {
  double sum = 0.0;
  for (int32_t i = 0; i <= n; ++i) {
    double term = points[2 * i + 1];
    for (int32_t j = 0; j <= n; ++j) {
      if (j == i || points[2 * j] == points[2 * i]) continue;  // a repeated x adds no factor
      term *= (x - points[2 * j]) / static_cast<double>(points[2 * i] - points[2 * j]);
    }
    sum += term;
  }
  return static_cast<float>(sum);
}

// All three inner calls are evaluated before the outer one, so the number of calls grows very
// quickly with the arguments. Tarai(2, 1, 0) is 2.
int32_t Tarai(int32_t x, int32_t y, int32_t z) {
  if (y >= x) return y;
  return Tarai(Tarai(x - 1, y, z), Tarai(y - 1, z, x), Tarai(z - 1, x, y));
}
