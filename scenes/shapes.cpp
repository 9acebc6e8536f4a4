/*
 * Builds solids as triangles appended to a MeshData, with positions, normals and colours growing
 * in step. Flat shapes come down to add_face, which gives each polygon its own corners and one
 * normal turned away from an inside point, so callers need not mind the winding. Round shapes go
 * through add_loft, which shares points between quads to shade smoothly and closes its ends with
 * add_face; rounded_ring and panel_ring only make rings for it. Indices are offset by the vertex
 * count found on entry, so shapes can be mixed in one mesh. rim_mesh combines these builders,
 * while tyre_mesh colours a revolved profile.
 */
#include "scenes/shapes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace dv::shapes {

namespace {

constexpr float kPi = 3.14159265f;

// Sums a term for each edge, the closing one included. The result points along the polygon's
// normal, by its winding, and is twice its area long: a unit square in x and y gives z = 2 or -2.
// Unlike a cross product at one corner, it still works when three corners lie in a line.
Vec3 newell(const std::vector<Vec3>& p) {
  Vec3 n{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vec3 a = p[i], b = p[(i + 1) % p.size()];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  return n;
}

// The plain mean of the corners, so a point given twice weighs double. An empty list gives the
// origin instead of a division by zero.
Vec3 centroid(const std::vector<Vec3>& p) {
  Vec3 c{};
  for (Vec3 v : p) c += v;
  return p.empty() ? c : c / static_cast<float>(p.size());
}

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

// The corners are copied for this face alone, so neighbouring faces share no normals and the edges
// between them stay sharp. The triangles fan out from the first corner, which is why the polygon
// must be convex.
void add_face(MeshData& m, const std::vector<Vec3>& corners, Vec3 inside, Color color) {
  if (corners.size() < 3) return;
  Vec3 n = newell(corners);
  // Corners that coincide or lie in a line have no normal to give, so the face is dropped. Callers
  // lean on this for shapes that collapse to nothing.
  if (n.length() <= 1e-12f) return;
  n = n.normalized();
  // The corners' order doesn't decide the side; `inside` does. It must lie off the face's plane,
  // or the dot product is zero and the winding decides after all.
  if (dot(n, centroid(corners) - inside) < 0) n = -n;
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (Vec3 p : corners) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.colors.push_back(color);
  }
  // The renderer turns each triangle to agree with its normals, so a fan in any order will do.
  for (std::uint32_t i = 1; i + 1 < corners.size(); ++i)
    m.indices.insert(m.indices.end(), {base, base + i, base + i + 1});
}

void add_bevel_box(MeshData& m, Vec3 centre, Vec3 size, float bevel, Color color, Quat rotation) {
  const float h[3] = {std::fabs(size.x) / 2, std::fabs(size.y) / 2, std::fabs(size.z) / 2};
  // At most 0.9 of the smallest half-size, so every face keeps some area. A box of 1 by 2 by 4 has
  // a smallest half of 0.5 and takes a bevel of up to 0.45.
  const float b = std::clamp(bevel, 0.0f, 0.45f * std::min({h[0], h[1], h[2]}) * 2);
  auto at = [&](float x, float y, float z) { return centre + rotation * Vec3{x, y, z}; };
  // Builds a corner from three pairs of axis and value, so one loop body serves all axes. The
  // three axes must differ, or a coordinate is left unset.
  auto axes = [&](int a, float va, int c, float vc, int d, float vd) {
    float v[3];
    v[a] = va;
    v[c] = vc;
    v[d] = vd;
    return at(v[0], v[1], v[2]);
  };
  // The six faces, each inset by the bevel on its four sides.
  for (int a = 0; a < 3; ++a)
    for (float s : {-1.0f, 1.0f}) {
      // The other two axes, in cyclic order: for a = 1 they are 2 and 0.
      const int u = (a + 1) % 3, w = (a + 2) % 3;
      const float hu = h[u] - b, hw = h[w] - b, ha = s * h[a];
      add_face(m,
               {axes(a, ha, u, hu, w, hw), axes(a, ha, u, -hu, w, hw), axes(a, ha, u, -hu, w, -hw),
                axes(a, ha, u, hu, w, -hw)},
               centre, color);
    }
  // Without a bevel the six faces already meet, and the cuts would have no area.
  if (b <= 0) return;
  // The twelve cut edges between two faces.
  for (int a = 0; a < 3; ++a)
    for (int c = a + 1; c < 3; ++c) {
      // The axis the edge runs along. The three indices add up to 3, so a = 0 and c = 2 leave 1.
      const int d = 3 - a - c;
      for (float sa : {-1.0f, 1.0f})
        for (float sc : {-1.0f, 1.0f}) {
          const float hd = h[d] - b;
          // The first two corners lie on the border of face a, the last two on that of face c, so
          // the strip fills the gap between them exactly.
          add_face(m,
                   {axes(a, sa * h[a], c, sc * (h[c] - b), d, hd),
                    axes(a, sa * h[a], c, sc * (h[c] - b), d, -hd),
                    axes(a, sa * (h[a] - b), c, sc * h[c], d, -hd),
                    axes(a, sa * (h[a] - b), c, sc * h[c], d, hd)},
                   centre, color);
        }
    }
  // The eight cut corners.
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f})
      for (float sz : {-1.0f, 1.0f})
        add_face(m,
                 {at(sx * h[0], sy * (h[1] - b), sz * (h[2] - b)),
                  at(sx * (h[0] - b), sy * h[1], sz * (h[2] - b)),
                  at(sx * (h[0] - b), sy * (h[1] - b), sz * h[2])},
                 centre, color);
}

// The mean of the eight corners serves as the inside point for all six faces, so it has to lie
// within the solid; a convex block ensures that.
void add_block(MeshData& m, const std::array<Vec3, 8>& c, Color color) {
  Vec3 inside{};
  for (Vec3 p : c) inside += p;
  inside = inside / 8;
  add_face(m, {c[0], c[1], c[2], c[3]}, inside, color);
  add_face(m, {c[4], c[5], c[6], c[7]}, inside, color);
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    // Side i joins two neighbouring bottom corners to the two above them. The last one wraps
    // round: i = 3 uses corners 3, 0, 4 and 7.
    add_face(m, {c[i], c[j], c[j + 4], c[i + 4]}, inside, color);
  }
}

void add_prism_x(MeshData& m, const std::vector<Vec2>& zy, float x0, float x1, Color color) {
  std::vector<Vec3> a, b;
  for (Vec2 p : zy) {
    // The pair's first value becomes z and its second y.
    a.push_back({x0, p.y, p.x});
    b.push_back({x1, p.y, p.x});
  }
  const Vec3 inside = (centroid(a) + centroid(b)) * 0.5f;
  add_face(m, a, inside, color);
  add_face(m, b, inside, color);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t j = (i + 1) % a.size();
    add_face(m, {a[i], a[j], b[j], b[i]}, inside, color);
  }
}

void add_beam(MeshData& m, Vec3 a, Vec3 b, Vec3 side, float width, float depth, Color color) {
  const Vec3 along = b - a;
  if (along.length() <= 1e-6f) return;
  const Vec3 t = along.normalized();
  // Takes away the part of `side` that runs along the beam, leaving the part square to it.
  Vec3 s = side - t * dot(side, t);
  // A side parallel to the beam leaves nothing, so the vertical helps out: a beam along x with its
  // side along x too gets its width along z.
  if (s.length() <= 1e-6f) s = cross(t, Vec3{0, 1, 0});
  s = s.normalized() * (width / 2);
  // s is already scaled to half the width, so the cross product has to be normalized before it
  // takes the depth.
  const Vec3 d = cross(t, s).normalized() * (depth / 2);
  add_block(
      m, {a - s - d, a + s - d, a + s + d, a - s + d, b - s - d, b + s - d, b + s + d, b - s + d},
      color);
}

// Adds one vertex for each ring point, ring after ring, and only then the end caps; rim_mesh
// relies on that order to cut the caps off. Fewer than two rings, or rings of unequal length, add
// nothing.
void add_loft(MeshData& m, const std::vector<std::vector<Vec3>>& rings, Color color,
              const std::vector<Color>* ring_colors) {
  const std::size_t nr = rings.size();
  if (nr < 2) return;
  const std::size_t np = rings[0].size();
  for (const auto& r : rings)
    if (r.size() != np) return;
  auto corner = [&](std::size_t i, std::size_t j) { return rings[i][j % np]; };
  // Which way round the quads face: the way most of their area faces away from the loft's
  // middle line (the rings' centres).
  std::vector<Vec3> centres(nr);
  for (std::size_t i = 0; i < nr; ++i) centres[i] = centroid(rings[i]);
  float outward = 0;
  for (std::size_t i = 0; i + 1 < nr; ++i)
    for (std::size_t j = 0; j < np; ++j) {
      // The cross product of a quad's diagonals is twice its area long, so large quads count for
      // more in the vote on the facing. One sign is then used for the whole loft.
      const Vec3 n =
          cross(corner(i + 1, j + 1) - corner(i, j), corner(i, j + 1) - corner(i + 1, j));
      const Vec3 mid = (corner(i, j) + corner(i + 1, j + 1)) * 0.5f;
      outward += dot(n, mid - (centres[i] + centres[i + 1]) * 0.5f);
    }
  const float sign = outward < 0 ? -1.0f : 1.0f;
  // Area-weighted normals of the quads round each point: a quad of no area (a point or ring
  // given twice) adds nothing, which is what makes the crease.
  std::vector<Vec3> normals(nr * np, Vec3{});
  for (std::size_t i = 0; i + 1 < nr; ++i)
    for (std::size_t j = 0; j < np; ++j) {
      const Vec3 n =
          cross(corner(i + 1, j + 1) - corner(i, j), corner(i, j + 1) - corner(i + 1, j)) * sign;
      // Sums are kept by index, not by position, so the two copies of a repeated point each gather
      // only their own side's quads. j + 1 reaches np on the last quad and wraps to 0.
      for (auto [a, b] :
           {std::pair{i, j}, std::pair{i, j + 1}, std::pair{i + 1, j}, std::pair{i + 1, j + 1}})
        normals[a * np + b % np] += n;
    }
  const auto base = static_cast<std::uint32_t>(m.positions.size());
  for (std::size_t i = 0; i < nr; ++i)
    for (std::size_t j = 0; j < np; ++j) {
      const Vec3 p = rings[i][j];
      Vec3 n = normals[i * np + j];
      // A point with no quad area round it, such as the middle one of three copies, takes the
      // direction from its ring's centre, or straight up if it is the centre.
      if (n.length() <= 1e-12f) n = p - centres[i];
      if (n.length() <= 1e-12f) n = {0, 1, 0};
      m.positions.push_back(p);
      m.normals.push_back(n.normalized());
      // `ring_colors` is indexed by ring, so it needs an entry for each one.
      m.colors.push_back(ring_colors ? mul(color, (*ring_colors)[i]) : color);
    }
  const auto stride = static_cast<std::uint32_t>(np);
  for (std::uint32_t i = 0; i + 1 < nr; ++i)
    for (std::uint32_t j = 0; j < stride; ++j) {
      const std::uint32_t jn = (j + 1) % stride;
      // a and b are neighbours on ring i, c and d the same points on the next ring. With 4 points,
      // i = 1 and j = 3 give base + 7, 4, 11 and 8.
      const std::uint32_t a = base + i * stride + j, b = base + i * stride + jn;
      const std::uint32_t c = a + stride, d = b + stride;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
    }
  // The ends, flat, facing away from the ring next to them.
  for (const auto& [end, next] : {std::pair<std::size_t, std::size_t>{0, 1},
                                  std::pair<std::size_t, std::size_t>{nr - 1, nr - 2}}) {
    // Repeated points are left out, as they would only add empty triangles to the fan. A ring
    // shrunk to a point keeps a single corner, and add_face then draws no cap.
    std::vector<Vec3> ring;
    for (Vec3 p : rings[end])
      if (ring.empty() || distance(p, ring.back()) > 1e-6f) ring.push_back(p);
    if (ring.size() > 1 && distance(ring.front(), ring.back()) <= 1e-6f) ring.pop_back();
    const Color c = ring_colors ? mul(color, (*ring_colors)[end]) : color;
    // The cap has vertices of its own, so its edge stays sharp. The next ring's centre tells which
    // side is inside, so an end ring shouldn't be given twice.
    add_face(m, ring, centres[next], c);
  }
}

// Gives 2n + 8 points for n steps, or 2n + 10 with a bulge: 16 or 18 for 4 steps. Rings meant for
// one loft must therefore agree on the steps and on having a bulge, or add_loft draws nothing.
std::vector<Vec3> rounded_ring(float z, float y0, float y1, float half_bottom, float half_top,
                               float r_top, float r_bottom, int steps, float bulge) {
  // Neither radius may pass half the height, so the top and bottom corners can't overlap: a height
  // of 1 cuts a radius of 0.7 down to 0.5.
  r_top = std::clamp(r_top, 0.0f, std::min(half_top, (y1 - y0) / 2));
  r_bottom = std::clamp(r_bottom, 0.0f, std::min(half_bottom, (y1 - y0) / 2));
  std::vector<Vec3> half;  // bottom middle to top middle, on the +x side
  half.push_back({0, y0, z});
  half.push_back({half_bottom - r_bottom, y0, z});
  half.push_back({half_bottom, y0 + r_bottom, z});
  if (bulge > 0) {
    const float side = y1 - r_top - (y0 + r_bottom);
    // Placed 35% up the straight part of the side. From 0 to 1 with radii of 0.3 at the top and
    // 0.1 at the bottom, that part is 0.6 high and the point sits at 0.31.
    half.push_back({half_bottom + bulge, y0 + r_bottom + 0.35f * side, z});
  }
  const int n = std::max(1, steps);
  for (int k = 0; k <= n; ++k) {
    // A quarter turn, from the side wall at k = 0 to the flat top at k = n.
    const float a = 0.5f * kPi * static_cast<float>(k) / static_cast<float>(n);
    half.push_back({half_top - r_top + r_top * std::cos(a), y1 - r_top + r_top * std::sin(a), z});
  }
  half.push_back({0, y1, z});
  std::vector<Vec3> ring(half.begin(), half.end() - 1);
  // Mirrors the half back down from the top middle. The copy above stops short of that point and
  // this loop stops short of the bottom middle, so each of the two is in the ring once.
  for (std::size_t k = half.size() - 1; k > 0; --k) ring.push_back({-half[k].x, half[k].y, z});
  return ring;
}

std::vector<Vec3> panel_ring(float z, float y_top, float half_width, float crown, float thickness,
                             int steps) {
  std::vector<Vec3> ring;
  // One step would give only the two sides, where the crown is zero.
  const int n = std::max(2, steps);
  for (int k = 0; k <= n; ++k) {
    const float u = -1 + 2 * static_cast<float>(k) / static_cast<float>(n);
    // A parabola: a crown of 0.1 rises by 0.1 at the middle and by 0.075 halfway to either side.
    ring.push_back({u * half_width, y_top + crown * (1 - u * u), z});
  }
  // The edge: a crease at each top corner and each bottom corner.
  ring.insert(ring.begin() + 1, ring.front());
  ring.insert(ring.end() - 1, ring.back());
  ring.push_back({half_width, y_top - thickness, z});
  ring.push_back({half_width, y_top - thickness, z});
  ring.push_back({-half_width, y_top - thickness, z});
  ring.push_back({-half_width, y_top - thickness, z});
  return ring;
}

void add_lathe(MeshData& m, Vec3 base, const std::vector<Vec2>& profile, int sides, Color color) {
  std::vector<std::vector<Vec3>> rings;
  for (Vec2 p : profile) {
    std::vector<Vec3> ring;
    for (int k = 0; k < sides; ++k) {
      // The half step turns flat sides, not corners, to the axes: four sides put their corners at
      // 45, 135, 225 and 315 degrees.
      const float a = 2 * kPi * (static_cast<float>(k) + 0.5f) / static_cast<float>(sides);
      ring.push_back(base + Vec3{p.x * std::sin(a), p.y, p.x * std::cos(a)});
    }
    rings.push_back(std::move(ring));
  }
  add_loft(m, rings, color);
}

void add_bevel_cylinder(MeshData& m, Vec3 base, float radius, float height, float bevel, int sides,
                        Color color) {
  // Stays below both the radius and half the height, so the ends and the wall keep some size:
  // radius 0.5 and height 0.2 allow 0.09. The wall's end points are doubled below to crease it
  // against the cuts.
  const float b = std::clamp(bevel, 0.0f, std::min(radius, height / 2) * 0.9f);
  add_lathe(m, base,
            {{radius - b, 0},
             {radius, b},
             {radius, b},
             {radius, height - b},
             {radius, height - b},
             {radius - b, height}},
            sides, color);
}

// Takes the mesh by value, so a caller that moves it in pays for no copy, and frees the spare
// capacity before the mesh is shared as read-only.
std::shared_ptr<const MeshData> finish(MeshData m, std::string name) {
  m.name = std::move(name);
  m.positions.shrink_to_fit();
  m.normals.shrink_to_fit();
  m.colors.shrink_to_fit();
  m.indices.shrink_to_fit();
  return std::make_shared<const MeshData>(std::move(m));
}

std::shared_ptr<const MeshData> tyre_mesh(const char* name, float radius, float inner, float width,
                                          int segments) {
  // The shoulder is limited by both the width and the sidewall: radius 0.35, inner 0.2 and width
  // 0.2 give the smaller of 0.07 and 0.045.
  const float h = width / 2, r = std::min(0.35f * width, 0.3f * (radius - inner));
  // Round from the inner bead over the sidewall and tread and back; a point twice is a crease.
  std::vector<Vec2> profile{
      {inner, -h}, {radius - r, -h}, {radius, -h + r}, {radius, h - r}, {radius - r, h}};
  profile.push_back({inner, h});
  profile.push_back({inner, h});
  profile.push_back({inner, -h});
  auto m = revolve_mesh(name, profile, segments);
  // One white entry per vertex leaves the material's colour as it is.
  m->colors.assign(m->positions.size(), kWhite);
  return m;
}

std::shared_ptr<const MeshData> rim_mesh(const char* name, const RimStyle& st, float radius,
                                         float width, float out, int segments) {
  MeshData m;
  // Offsets along y are multiplied by `out`, so -1 mirrors the rim. A width of 0.2 and a dish of
  // 0.02 put the face at 0.06 or -0.06.
  const float face = out * (width / 2 - st.dish - 0.02f);  // the spokes' outer face
  const float lip_in = radius * (1 - st.lip);
  auto ring_point = [&](float rr, float y, float a) {
    return Vec3{rr * std::sin(a), y, rr * std::cos(a)};
  };
  // The well: a dark disc behind the spokes, so the gaps between them read as depth.
  {
    std::vector<Vec3> disc;
    for (int k = 0; k < segments; ++k)
      disc.push_back(ring_point(radius, face - out * 0.05f,
                                2 * kPi * static_cast<float>(k) / static_cast<float>(segments)));
    // The inside point lies a whole unit behind the face, which turns the disc outwards.
    add_face(m, disc, {0, face - out, 0}, tone(0.12f));
  }
  // The lip: a polished ring from the face out to the tyre, a bevel on its outer edge.
  {
    const float y_out = out * (width / 2 - 0.005f);
    std::vector<std::vector<Vec3>> rings;
    // Runs to k = segments inclusive, so the last cross-section lands on the first and closes the
    // circle.
    for (int k = 0; k <= segments; ++k) {
      const float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(segments);
      rings.push_back({ring_point(lip_in, face - out * 0.04f, a), ring_point(lip_in, y_out, a),
                       ring_point(radius - 0.012f, y_out, a),
                       ring_point(radius, face - out * 0.04f, a)});
    }
    // Closed round: the loft's ends meet and their caps lie inside the ring, unseen.
    MeshData lip;
    add_loft(lip, rings, kWhite);
    const auto base = static_cast<std::uint32_t>(m.positions.size());
    // The loft's own vertices come first and its caps' after them. Copying only this many, and
    // only the indices below it, leaves the caps out: 24 segments give 25 rings of 4, so 100
    // vertices.
    const std::size_t grid = rings.size() * rings[0].size();
    m.positions.insert(m.positions.end(), lip.positions.begin(), lip.positions.begin() + grid);
    m.normals.insert(m.normals.end(), lip.normals.begin(), lip.normals.begin() + grid);
    m.colors.insert(m.colors.end(), lip.colors.begin(), lip.colors.begin() + grid);
    for (std::uint32_t i : lip.indices)
      if (i < grid) m.indices.push_back(base + i);
  }
  // The spokes, from the hub to the lip, their outer face at `face`, tapering as the style says.
  const float hub_r = radius * st.hub;
  const int parts = st.pairs ? 2 : 1;
  for (int k = 0; k < st.spokes; ++k)
    for (int p = 0; p < parts; ++p) {
      const float step = 2 * kPi / static_cast<float>(st.spokes);
      // Paired spokes sit 14% of a step to either side of the middle: with 5 spokes a step is 72
      // degrees and the shift about 10.
      const float centre =
          step * static_cast<float>(k) + (st.pairs ? (p == 0 ? -0.14f : 0.14f) * step : 0.0f);
      const float half_hub = 0.5f * st.fill_hub * step / static_cast<float>(parts);
      const float half_lip = 0.5f * st.fill_lip * step / static_cast<float>(parts);
      // In pairs, the two meet at the hub and part towards the lip.
      const float hub_centre = st.pairs ? step * static_cast<float>(k) : centre;
      // Both ends overlap their neighbours, starting within the hub and running a little past the
      // lip's inner edge, so no gap opens there.
      const float r0 = hub_r * 0.85f, r1 = lip_in + 0.01f;
      const float back = face - out * 0.035f;
      const float front_hub = face + out * 0.01f;  // the spokes rise towards the hub
      add_block(
          m,
          {ring_point(r0, back, hub_centre - half_hub), ring_point(r0, back, hub_centre + half_hub),
           ring_point(r1, back, centre + half_lip), ring_point(r1, back, centre - half_lip),
           ring_point(r0, front_hub, hub_centre - half_hub),
           ring_point(r0, front_hub, hub_centre + half_hub),
           ring_point(r1, face, centre + half_lip), ring_point(r1, face, centre - half_lip)},
          tone(0.9f));
    }
  // The hub: a low cap over the spokes' roots, the centre cap brightest.
  {
    const int n = 6;
    std::vector<std::vector<Vec3>> rings;
    const float y_hub = face + out * 0.02f;
    for (auto [rr, y] : {std::pair{hub_r, face - out * 0.03f}, std::pair{hub_r, y_hub},
                         std::pair{hub_r * 0.55f, y_hub + out * 0.012f}}) {
      std::vector<Vec3> ring;
      for (int k = 0; k < n; ++k)
        ring.push_back(ring_point(rr, y, 2 * kPi * (static_cast<float>(k) + 0.5f) / n));
      rings.push_back(std::move(ring));
    }
    // Must come after the loop, when rings[1] is the cap's edge; the copy goes in right behind it.
    rings.insert(rings.begin() + 2, rings[1]);  // a crease round the cap's edge
    add_loft(m, rings, tone(0.75f));
  }
  return finish(std::move(m), name);
}

}  // namespace dv::shapes
