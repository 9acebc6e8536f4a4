#pragma once
// 4x4 matrices for the renderer, column-major as OpenGL reads them. The world is y up with the
// camera looking along its +z (forward), so view space keeps that: x right, y up, z forward.
#include <array>
#include <cmath>

#include "platform/math.h"

namespace dv {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Vec3 column(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2]}; }

  Mat4 operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
        r.at(row, c) = s;
      }
    return r;
  }
  Vec3 transform_point(Vec3 p) const {
    return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
            at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
            at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
  }
  // Determinant of the upper 3x3: negative for a mirroring transform.
  float det3() const {
    return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
           at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
           at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
  }
  // Inverse transpose of the upper 3x3 (for normals), column-major 3x3.
  std::array<float, 9> normal_matrix() const {
    float d = det3();
    float inv = std::abs(d) > 1e-20f ? 1.0f / d : 0.0f;
    auto cof = [&](int r, int c) {
      int r0 = (r + 1) % 3, r1 = (r + 2) % 3, c0 = (c + 1) % 3, c1 = (c + 2) % 3;
      return at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0);
    };
    // The inverse transpose is the cofactor matrix over the determinant.
    std::array<float, 9> n{};
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) n[c * 3 + r] = cof(r, c) * inv;
    return n;
  }

  static Mat4 trs(Vec3 t, Quat q, Vec3 s) {
    Vec3 x = q * Vec3{s.x, 0, 0}, y = q * Vec3{0, s.y, 0}, z = q * Vec3{0, 0, s.z};
    Mat4 r;
    r.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, t.x, t.y, t.z, 1};
    return r;
  }
  // World to view space for a camera at `p` turned by `q`.
  static Mat4 view(Vec3 p, Quat q) {
    Vec3 r = q * Vec3{1, 0, 0}, u = q * Vec3{0, 1, 0}, f = q * Vec3{0, 0, 1};
    Mat4 v;
    v.m = {r.x, u.x, f.x, 0, r.y,        u.y,        f.y,        0,
           r.z, u.z, f.z, 0, -dot(r, p), -dot(u, p), -dot(f, p), 1};
    return v;
  }
  // View space (z forward) to clip space; depth -1 at near, 1 at far.
  static Mat4 perspective(float fov_y_deg, float aspect, float n, float f) {
    float t = 1.0f / std::tan(0.5f * fov_y_deg * kDegToRad);
    Mat4 p;
    p.m = {t / aspect,           0, 0, 0, 0, t, 0, 0, 0, 0, (f + n) / (f - n), 1, 0, 0,
           -2 * f * n / (f - n), 0};
    return p;
  }
  static Mat4 orthographic(float half_h, float aspect, float n, float f) {
    Mat4 p;
    float half_w = half_h * aspect;
    p.m = {1 / half_w, 0,           0, 0, 0, 1 / half_h,         0, 0, 0,
           0,          2 / (f - n), 0, 0, 0, -(f + n) / (f - n), 1};
    return p;
  }
};

// A plane n·p + d >= 0 inside.
struct Plane {
  Vec3 n;
  float d;
};

// The six planes of a view-projection matrix, pointing inwards and normalised.
inline std::array<Plane, 6> frustum_planes(const Mat4& vp) {
  std::array<Plane, 6> out{};
  auto row = [&](int r) {
    return std::array<float, 4>{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)};
  };
  auto r3 = row(3);
  int i = 0;
  for (int r = 0; r < 3; ++r) {
    auto rr = row(r);
    for (float sign : {1.0f, -1.0f}) {
      float a = r3[0] + sign * rr[0], b = r3[1] + sign * rr[1], c = r3[2] + sign * rr[2],
            d = r3[3] + sign * rr[3];
      float len = std::sqrt(a * a + b * b + c * c);
      if (len < 1e-20f) len = 1;
      out[i++] = {{a / len, b / len, c / len}, d / len};
    }
  }
  return out;
}

inline bool sphere_in_frustum(const std::array<Plane, 6>& planes, Vec3 c, float r) {
  for (auto& p : planes)
    if (dot(p.n, c) + p.d < -r) return false;
  return true;
}

}  // namespace dv
