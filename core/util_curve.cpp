// Natural cubic splines over at most kSplineMaxPoints knots, and their 2-D and 3-D chord forms.
#include <cmath>

#include "core/util.h"

namespace {
int32_t Knots(int32_t n) { return n < 0 ? 0 : (n > kSplineMaxPoints ? kSplineMaxPoints : n); }
}  // namespace

// z receives one sixth of the second derivative at each knot, 0 at both ends: the tridiagonal
// system h[i-1] z[i-1] + 2 (h[i-1] + h[i]) z[i] + h[i] z[i+1] = d[i] - d[i-1], solved by forward
// elimination and back substitution.
void MakeSplineTable(const float* x, const float* y, float* z, int32_t n) {
  n = Knots(n);
  for (int32_t i = 0; i < n; ++i) z[i] = 0.0f;
  if (n < 3) return;
  float h[kSplineMaxPoints], d[kSplineMaxPoints], diag[kSplineMaxPoints], rhs[kSplineMaxPoints];
  for (int32_t i = 0; i < n - 1; ++i) {
    h[i] = x[i + 1] - x[i];
    if (!(h[i] > 0.0f)) return;  // knots must increase
    d[i] = (y[i + 1] - y[i]) / h[i];
  }
  for (int32_t i = 1; i < n - 1; ++i) {
    diag[i] = 2.0f * (h[i - 1] + h[i]);
    rhs[i] = d[i] - d[i - 1];
    if (i > 1) {
      const float m = h[i - 1] / diag[i - 1];
      diag[i] -= m * h[i - 1];
      rhs[i] -= m * rhs[i - 1];
    }
  }
  for (int32_t i = n - 2; i >= 1; --i) z[i] = (rhs[i] - h[i] * z[i + 1]) / diag[i];
}

float EvalSpline(float t, const float* x, const float* y, const float* z, int32_t n) {
  n = Knots(n);
  if (n == 0) return 0.0f;
  if (n == 1) return y[0];
  int32_t lo = 0, hi = n - 1;
  while (lo < hi) {
    const int32_t mid = (lo + hi) / 2;
    if (x[mid] < t) lo = mid + 1;
    else hi = mid;
  }
  int32_t i = lo > 0 ? lo - 1 : 0;
  if (i > n - 2) i = n - 2;
  const float h = x[i + 1] - x[i], d = t - x[i];
  if (h == 0.0f) return y[i];
  return y[i] + d * ((y[i + 1] - y[i]) / h - (2.0f * z[i] + z[i + 1]) * h +
                     d * (3.0f * z[i] + d * (z[i + 1] - z[i]) / h));
}

namespace {
// Cumulative chord length over the points, scaled so that the last parameter is 1.
void ChordParameters(float* t, const float* x, const float* y, const float* z, int32_t n) {
  if (n == 0) return;
  t[0] = 0.0f;
  for (int32_t i = 1; i < n; ++i) {
    const float dx = x[i] - x[i - 1], dy = y[i] - y[i - 1], dz = z ? z[i] - z[i - 1] : 0.0f;
    t[i] = t[i - 1] + std::sqrt(dx * dx + dy * dy + dz * dz);
  }
  const float total = t[n - 1];
  if (total > 0.0f) {
    for (int32_t i = 1; i < n; ++i) t[i] /= total;
  }
}
}  // namespace

void MakeSpline2D(float* t, const float* x, const float* y, float* zx, float* zy, int32_t n) {
  n = Knots(n);
  ChordParameters(t, x, y, nullptr, n);
  MakeSplineTable(t, x, zx, n);
  MakeSplineTable(t, y, zy, n);
}

void MakeSpline3D(float* t, const float* x, const float* y, const float* z, float* zx, float* zy, float* zz,
                  int32_t n) {
  n = Knots(n);
  ChordParameters(t, x, y, z, n);
  MakeSplineTable(t, x, zx, n);
  MakeSplineTable(t, y, zy, n);
  MakeSplineTable(t, z, zz, n);
}

void EvalSpline2D(float u, const float* t, const float* x, const float* y, const float* zx, const float* zy,
                  int32_t n, float* outX, float* outY) {
  *outX = EvalSpline(u, t, x, zx, n);
  *outY = EvalSpline(u, t, y, zy, n);
}

void EvalSpline3D(float u, const float* t, const float* x, const float* y, const float* z, const float* zx,
                  const float* zy, const float* zz, int32_t n, float* outX, float* outY, float* outZ) {
  *outX = EvalSpline(u, t, x, zx, n);
  *outY = EvalSpline(u, t, y, zy, n);
  *outZ = EvalSpline(u, t, z, zz, n);
}
