// The built-in functions of ids 3 to 18: yield, print, conversions, the random generator, the
// trigonometry in degrees, power, square root and the millisecond clock.
#include <cmath>
#include <cstdio>

#include "core/report.h"
#include "core/util.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "script/vm_private.h"

namespace {

// Single-precision factors, applied in double precision.
constexpr float kDegToRad = 0.0174533f;
constexpr float kRadToDeg = 57.29578f;

// CallFunction has already converted the arguments to the definition's types, so the numeric
// built-ins read .f or .i without looking at the type.
const ScriptValue& Arg(const ScriptCallBlock* b, int j) { return b->arg[j]; }

// The angle is rounded to float before the caller widens it again, so the sine of 180 degrees
// comes out near -0.000001, not exactly 0.
float Radians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * kDegToRad); }
float Degrees(double radians) { return static_cast<float>(radians * kRadToDeg); }

// Fills slots 0 to 2, whose ids CallFunction handles itself before it reaches the table.
int32_t Placeholder(ScriptCallBlock*) { return 0; }
// The 1 goes back through CallFunction as its own result, where the other built-ins give 0.
int32_t BuiltinYield(ScriptCallBlock*) { return 1; }
int32_t BuiltinNop(ScriptCallBlock*) { return 0; }

int32_t BuiltinPrint(ScriptCallBlock* b) {
  const ScriptValue& v = Arg(b, 0);
  if (v.type == kTypeString) {
    // Script text is passed as an argument, never as the format, so a percent sign in it prints as
    // itself.
    WarningBox(nullptr, "print[%s]", v.str ? v.str : "");
  } else if (v.type == kTypeFloat) {
    char text[512];
    std::snprintf(text, sizeof(text), "print[%f]", static_cast<double>(v.f));
    WarningBox(nullptr, "%s", text);
  } else {
    WarningBox(nullptr, "print[%d]", v.i);
  }
  return 0;
}

int32_t BuiltinToInt(ScriptCallBlock* b) {
  const ScriptValue& v = Arg(b, 0);
  if (v.type == kTypeFloat) {
    // A string writes nothing: retInt keeps what the call block held.
    b->retInt = TruncToInt(v.f);
  } else if (v.type != kTypeString) {
    b->retInt = v.i;
  }
  return 0;
}

int32_t BuiltinToFloat(ScriptCallBlock* b) {
  const ScriptValue& v = Arg(b, 0);
  if (v.type == kTypeFloat) {
    b->retFloat = v.f;
  } else if (v.type != kTypeString) {
    // Integers beyond 16777216 may be rounded: 16777217 becomes 16777216.
    b->retFloat = static_cast<float>(v.i);
  }
  return 0;
}

int32_t BuiltinRandom(ScriptCallBlock* b) {
  const int32_t n = Arg(b, 0).i;
  // The test on n keeps the remainder from dividing by zero; an n of 1 can only give 0.
  b->retInt = n > 0 ? Random15() % n : 0;
  return 0;
}

int32_t BuiltinSinDeg(ScriptCallBlock* b) {
  b->retFloat = static_cast<float>(std::sin(static_cast<double>(Radians(Arg(b, 0).f))));
  return 0;
}
int32_t BuiltinCosDeg(ScriptCallBlock* b) {
  b->retFloat = static_cast<float>(std::cos(static_cast<double>(Radians(Arg(b, 0).f))));
  return 0;
}
int32_t BuiltinTanDeg(ScriptCallBlock* b) {
  b->retFloat = static_cast<float>(std::tan(static_cast<double>(Radians(Arg(b, 0).f))));
  return 0;
}
int32_t BuiltinAsinDeg(ScriptCallBlock* b) {
  // An input outside -1 to 1 gives NaN, here and in the arc cosine.
  b->retFloat = Degrees(std::asin(static_cast<double>(Arg(b, 0).f)));
  return 0;
}
int32_t BuiltinAcosDeg(ScriptCallBlock* b) {
  b->retFloat = Degrees(std::acos(static_cast<double>(Arg(b, 0).f)));
  return 0;
}
int32_t BuiltinAtanDeg(ScriptCallBlock* b) {
  b->retFloat = Degrees(std::atan(static_cast<double>(Arg(b, 0).f)));
  return 0;
}
int32_t BuiltinAtan2Deg(ScriptCallBlock* b) {
  // The first argument is y and the second x; their signs choose the quadrant, so (1, -1) gives
  // about 135 degrees.
  b->retFloat = Degrees(std::atan2(static_cast<double>(Arg(b, 0).f), static_cast<double>(Arg(b, 1).f)));
  return 0;
}
int32_t BuiltinPow(ScriptCallBlock* b) {
  // A negative base with a fractional exponent gives NaN, as does a negative input to the square
  // root.
  b->retFloat = static_cast<float>(std::pow(static_cast<double>(Arg(b, 0).f), static_cast<double>(Arg(b, 1).f)));
  return 0;
}
int32_t BuiltinSqrt(ScriptCallBlock* b) {
  b->retFloat = static_cast<float>(std::sqrt(static_cast<double>(Arg(b, 0).f)));
  return 0;
}
int32_t BuiltinGetTime(ScriptCallBlock* b) {
  // A count above 2147483647 ms, about 24.8 days, turns negative in the cast.
  b->retInt = static_cast<int32_t>(plat::TimeGetTime());
  return 0;
}

}  // namespace

// The function id is the index, so the order is fixed: BuiltinYield must stay at 3 and
// BuiltinGetTime at 18.
const ScriptFunc gBuiltinFuncs[kScriptBuiltinCount] = {
    Placeholder,    Placeholder,    Placeholder,    BuiltinYield,   BuiltinPrint,
    BuiltinNop,     BuiltinToInt,   BuiltinToFloat, BuiltinRandom,  BuiltinSinDeg,
    BuiltinCosDeg,  BuiltinTanDeg,  BuiltinAsinDeg, BuiltinAcosDeg, BuiltinAtanDeg,
    BuiltinAtan2Deg, BuiltinPow,    BuiltinSqrt,    BuiltinGetTime,
};
