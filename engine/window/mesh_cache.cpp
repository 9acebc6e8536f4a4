/*
 * Builds OpenGL vertex and index buffers from mesh data on first request and hands out the same
 * ones while the mesh lives. A request looks the mesh up by address, checks that the entry's owner
 * is still alive, and otherwise cleans the triangles, interleaves the vertices, uploads both and
 * measures a bounding sphere. Entries hold weak references, so the cache does not keep meshes
 * alive. Dropping entries raises the generation number, which tells holders of raw pointers to ask
 * again.
 */
#include "engine/window/mesh_cache.h"

#include <algorithm>
#include <vector>

namespace dv {

namespace {
// A triangle narrower than this share of its longest edge has, for drawing, no area.
constexpr float kFlatShare = 1e-6f;
}  // namespace

std::vector<std::uint32_t> oriented_indices(const MeshData& mesh) {
  std::vector<std::uint32_t> out;
  auto n = static_cast<std::uint32_t>(mesh.positions.size());
  bool has_normals = mesh.normals.size() == mesh.positions.size();
  out.reserve(mesh.indices.size());
  // Testing i + 2 leaves out one or two leftover indices at the end and avoids unsigned wraparound
  // on an empty list.
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (a >= n || b >= n || c >= n) continue;  // a broken triangle is dropped, not drawn wild
    const Vec3 ab = mesh.positions[b] - mesh.positions[a];
    const Vec3 ac = mesh.positions[c] - mesh.positions[a];
    const Vec3 face = cross(ab, ac);
    // A triangle with no area (a sphere's ring at a pole) covers no pixel, yet a software
    // rasterizer shades and sets it up like any other.
    const float edge = std::max({dot(ab, ab), dot(ac, ac), dot(ac - ab, ac - ab)});
    // The cross product's length is longest edge times height, and `edge` is already a squared
    // length, so this tests height <= kFlatShare * longest edge whatever the mesh's scale. With a
    // longest edge of 2, heights up to 0.000002 are dropped. Equality counts, so a triangle with
    // all corners in one point goes too.
    if (dot(face, face) <= kFlatShare * kFlatShare * edge * edge) continue;
    if (has_normals) {
      Vec3 vn = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
      // Swapping two corners reverses the winding. Without a normal for each vertex the authored
      // order stands.
      if (dot(face, vn) < 0) std::swap(b, c);
    }
    out.insert(out.end(), {a, b, c});
  }
  return out;
}

void bounding_sphere(const MeshData& mesh, Vec3* center, float* radius) {
  if (mesh.positions.empty()) {
    *center = {};
    *radius = 0;
    return;
  }
  // Starts from a real vertex, since starting at zero would stretch the box to the origin.
  Vec3 lo = mesh.positions[0], hi = lo;
  for (Vec3 p : mesh.positions) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  Vec3 c = (lo + hi) * 0.5f;
  float r = 0;
  // Measuring from the box centre covers each vertex but need not give the smallest sphere.
  // Vertices no triangle uses count as well.
  for (Vec3 p : mesh.positions) r = std::max(r, distance(p, c));
  *center = c;
  *radius = r;
}

const GpuMesh* MeshCache::get(const std::shared_ptr<const MeshData>& mesh) {
  if (!mesh) return nullptr;
  auto it = entries_.find(mesh.get());
  if (it != entries_.end()) {
    // A hit returns the buffers as first built, without looking at the mesh's contents again.
    if (it->second.owner.lock() == mesh) return it->second.gpu.get();
    entries_.erase(it);  // the old mesh died and a new one took its address
    ++generation_;
  }
  auto indices = oriented_indices(*mesh);
  Entry e;
  e.owner = mesh;
  // A mesh with no usable triangles still gets an entry, with a null gpu, so later calls return
  // null without going through its indices again.
  if (!indices.empty()) {
    auto g = std::make_unique<GpuMesh>();
    const bool colored = mesh->colors.size() == mesh->positions.size();
    const bool windows = mesh->windows.size() == mesh->positions.size();
    const bool skinned = mesh->skin.size() == mesh->positions.size();
    // Floats per vertex, in the order position, normal, colour, windows, skin. The pushes and
    // attribute offsets below must keep that order. A plain mesh takes 6 floats (24 bytes), one
    // with everything 10 + 4 + 2 = 16 (64 bytes).
    const int floats = (colored ? 10 : 6) + (windows ? 4 : 0) + (skinned ? 2 : 0);
    const auto stride = static_cast<GLsizei>(floats * sizeof(float));
    std::vector<float> interleaved;
    interleaved.reserve(mesh->positions.size() * static_cast<std::size_t>(floats));
    for (std::size_t i = 0; i < mesh->positions.size(); ++i) {
      Vec3 p = mesh->positions[i];
      Vec3 nn = i < mesh->normals.size() ? mesh->normals[i] : Vec3{0, 1, 0};
      interleaved.insert(interleaved.end(), {p.x, p.y, p.z, nn.x, nn.y, nn.z});
      if (colored) {
        const Color& c = mesh->colors[i];
        interleaved.insert(interleaved.end(), {c.r, c.g, c.b, c.a});
      }
      if (windows) {
        const WindowCell& w = mesh->windows[i];
        interleaved.insert(interleaved.end(), {w.cell, w.lit.x, w.lit.y, w.lit.z});
      }
      if (skinned)
        interleaved.insert(interleaved.end(), {static_cast<float>(mesh->skin[i].bone),
                                               static_cast<float>(mesh->skin[i].slot)});
    }
    g->vao = gl::make_vertex_array();
    g->vertices = gl::make_buffer();
    g->indices = gl::make_buffer();
    // The vertex array must be bound first, because it records the attribute setup that follows.
    // Each attribute pointer also captures the buffer bound to GL_ARRAY_BUFFER at that moment.
    glBindVertexArray(g->vao.id());
    glBindBuffer(GL_ARRAY_BUFFER, g->vertices.id());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(kPosition);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(kNormal);
    glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    if (colored) {
      glEnableVertexAttribArray(kColor);
      glVertexAttribPointer(kColor, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(6 * sizeof(float)));
    }
    if (windows) {
      glEnableVertexAttribArray(kWindows);
      glVertexAttribPointer(kWindows, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>((colored ? 10 : 6) * sizeof(float)));
      g->windows = true;
    }
    if (skinned) {
      glEnableVertexAttribArray(kSkin);
      // Skin comes last, so its offset depends on both optional blocks: with windows but no
      // colours it is (6 + 4) * 4 = 40 bytes.
      glVertexAttribPointer(
          kSkin, 2, GL_FLOAT, GL_FALSE, stride,
          reinterpret_cast<const void*>(((colored ? 10 : 6) + (windows ? 4 : 0)) * sizeof(float)));
      g->skinned = true;
    }
    // The index buffer binding belongs to the vertex array, so it is made while that is still
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g->indices.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    g->index_count = static_cast<GLsizei>(indices.size());
    bounding_sphere(*mesh, &g->center, &g->radius);
    e.gpu = std::move(g);
  }
  // The returned pointer survives rehashing of the map, since the GpuMesh sits in its own heap
  // allocation.
  return entries_.emplace(mesh.get(), std::move(e)).first->second.gpu.get();
}

// The generation rises once per call that removes something, however many entries go.
void MeshCache::collect() {
  if (std::erase_if(entries_, [](auto& kv) { return kv.second.owner.expired(); })) ++generation_;
}

}  // namespace dv
