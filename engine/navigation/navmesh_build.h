#pragma once
// Building the navigation mesh: the walkable and obstacle triangles gathered from a scene, the
// tiled Recast build on worker threads, and the kept file beside the saved game.
#include <recastnavigation/DetourNavMesh.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/navigation.h"

namespace dv {

class Scene;

namespace nav {

// Metres and degrees, except where said.
struct BuildSettings {
  float cell_size = 0.3f;
  float cell_height = 0.2f;
  float agent_height = 1.8f;
  float agent_radius = 0.3f;
  float agent_climb = 0.4f;  // a kerb is a step; a bench is not
  float max_slope = 45;
  int tile_size = 128;           // cells
  float region_min_size = 8;     // cells, on a side
  float region_merge_size = 20;  // cells, on a side: merging keeps polygons few and large
  float edge_max_length = 12;    // metres
  float edge_max_error = 1.3f;   // cells
  int verts_per_poly = 6;
  float detail_sample_distance = 6;  // cells
  float detail_max_error = 1;        // cells
};

// Recast keeps area 0 for "not walkable": navigation area n is Recast area n + 1.
inline unsigned char recast_area(int nav_area) { return static_cast<unsigned char>(nav_area + 1); }

// The inside of a solid box. Rasterised, a box is only its faces: the floor inside a building
// would be open under its roof. Every floor within the volume is taken off the mesh.
struct Volume {
  std::vector<float> outline;  // x, y, z of its footprint's convex outline (y unused)
  float ymin = 0, ymax = 0;
  bool keep_top = false;  // a walkable box's top is floor; an obstacle's roof is not
};

struct Geometry {
  std::vector<float> verts;          // x, y, z
  std::vector<int> tris;             // three a triangle
  std::vector<unsigned char> areas;  // one a triangle: a Recast area, 0 for an obstacle
  std::vector<Volume> volumes;
  float bmin[3] = {0, 0, 0}, bmax[3] = {0, 0, 0};
  bool empty() const { return tris.empty(); }
};

// The walkable sources of the scene and the obstacles over them; empty when nothing is walkable.
Geometry gather(Scene& scene);
// A key of the geometry and the settings: a kept mesh is only used under the same key.
std::uint64_t key_of(const Geometry& g, const BuildSettings& s);

// The mesh as tiles of Detour data (dtAlloc'ed, owned here until handed to a dtNavMesh).
struct Tiles {
  dtNavMeshParams params{};
  struct Tile {
    int x = 0, y = 0;
    unsigned char* data = nullptr;
    int size = 0;
  };
  std::vector<Tile> tiles;
  Tiles() = default;
  Tiles(const Tiles&) = delete;
  Tiles& operator=(const Tiles&) = delete;
  ~Tiles();
};

// A tiled build, run all at once on threads or a slice at a time on the calling thread (where
// there are no threads: between a page's frames).
class TiledBuild {
 public:
  TiledBuild(Geometry g, const BuildSettings& s);
  ~TiledBuild();
  TiledBuild(const TiledBuild&) = delete;
  TiledBuild& operator=(const TiledBuild&) = delete;
  // Builds the tiles left on `threads` threads; false when cancelled.
  bool run(int threads, const std::atomic<bool>* cancel = nullptr);
  // Builds tiles on this thread for about `seconds` (at least one); true when all are built.
  bool slice(double seconds);
  bool done() const;
  // The mesh once done (a tile that failed is left out and counted in *failed).
  std::unique_ptr<Tiles> take(int* failed = nullptr);

 private:
  struct State;
  std::unique_ptr<State> st_;
};

// Builds every tile on `threads` threads. Returns null when cancelled; a tile that fails to build
// is left out (and counted in *failed).
std::unique_ptr<Tiles> build(const Geometry& g, const BuildSettings& s, int threads,
                             const std::atomic<bool>* cancel = nullptr, int* failed = nullptr);

// The kept file: false (and the reason) when it cannot be written.
bool write_kept(const std::filesystem::path& file, std::uint64_t key, const Tiles& t,
                std::string* error);
// Null when the file is missing, damaged or built from something else (the reason in *why).
std::unique_ptr<Tiles> read_kept(const std::filesystem::path& file, std::uint64_t key,
                                 std::string* why);

// A mesh of the tiles, which it takes over; null when Detour refuses them.
std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> make_mesh(Tiles& t);

}  // namespace nav
}  // namespace dv
