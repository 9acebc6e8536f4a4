#include "engine/navigation/recast_navigation.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"
#include "platform/log.h"
#include "platform/physics.h"

namespace dv {

namespace {

constexpr float kPlaceExtents[3] = {2, 4, 2};  // how far off the mesh an agent or target may be
constexpr float kArrived = 0.1f;               // closer than this to the target is there
constexpr int kQueryNodes = 16384;             // enough to search across the whole city
constexpr int kMaxPath = 4096;                 // polygons of one path
// dtCrowd gives each agent's corridor room for 256 polygons and copies a longer one past its end.
constexpr int kCorridorPolys = 255;
constexpr float kFollowJump = 1.0f;  // a body this far from its agent was moved, not walked
// An obstacle going faster than this leaves the crowd until it slows: the crowd's collision
// would shove an agent out of a fast car's way, and a car at speed is for hitting, not steering
// round.
constexpr float kObstacleFastest = 2.0f;
// A body of its own stands on the real ground, which the mesh's voxels put up to a cell higher:
// within this of the mesh its own height holds.
constexpr float kOwnHeightWithin = 1.0f;
// An agent that has gone far comes near again this much closer, so one walking along the line
// does not change rate every step.
constexpr float kNearAgainWithin = 5.0f;

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
Vec3 vec(const float* f) { return {f[0], f[1], f[2]}; }

struct CrowdDeleter {
  void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};
struct QueryDeleter {
  void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

struct Agent {
  Ref<NavAgent> ref;
  std::uint64_t id = 0;
  int idx = -1;         // in the crowd
  bool queued = false;  // a path request waits for its turn
  std::uint64_t searching = 0;  // the ticket of its search on the worker, 0 for none
  bool has_target = false;
  bool failed = false;  // the last target lies off the mesh
  Vec3 target{};
  float speed = -1, acceleration = -1, radius = -1;
  bool stopped = false;
  int tier = 0;  // 0 near, 1 far, 2 farther: the rate it is stepped at, this step
  bool far_params = false;  // its crowd parameters are those of a far agent
};

// An obstacle stands in the crowd as a row of circles along its length, each covering its share
// of the footprint, that walk nowhere themselves: the agents' avoidance and collision see them.
struct Obstacle {
  Ref<NavObstacle> ref;
  std::vector<int> idx;  // in the crowd, -1 where off the mesh
  float radius = 0;
};

// A path as the crowd's corridor takes it: the search's first stretch when it is longer than the
// corridor holds, and where it ends.
struct Found {
  std::vector<dtPolyRef> path;
  dtPolyRef target = 0;
  float goal[3] = {}, end[3] = {};
  bool cut = false;
};

bool search(const dtNavMeshQuery& q, const dtQueryFilter& filter, dtPolyRef start,
            const float* from, dtPolyRef target, const float* goal, Found& out) {
  out.path.resize(kMaxPath);
  out.target = target;
  dtVcopy(out.goal, goal);
  int n = 0;
  const dtStatus st =
      q.findPath(start, target, from, goal, &filter, out.path.data(), &n, kMaxPath);
  if (dtStatusFailed(st) || n <= 0) return false;
  // Longer than the corridor holds: its first stretch, and the crowd searches on from near
  // its end (it does when fewer than ten polygons are left and the target is not the last).
  out.cut = n > kCorridorPolys;
  n = std::min(n, kCorridorPolys);
  out.path.resize(static_cast<std::size_t>(n));
  dtVcopy(out.end, goal);
  // Out of nodes or cut off: walk as far as the search came.
  return out.path.back() == target ||
         dtStatusSucceed(q.closestPointOnPoly(out.path.back(), goal, out.end, nullptr));
}

// The agents' path searches on a thread of their own: handed out at a physics step and taken
// in at the next frame's service step, where the frame waits for any still running, so the
// frames of the fixed clock do not depend on how fast the machine searches.
class Searcher {
 public:
  struct Job {
    NavAgent* key = nullptr;
    std::uint64_t id = 0, ticket = 0;
    int idx = -1;
    dtPolyRef start = 0, target = 0;
    float from[3] = {}, goal[3] = {};
  };
  struct Result {
    Job job;
    Found found;
    bool ok = false;
  };

  Searcher(std::unique_ptr<dtNavMeshQuery, QueryDeleter> q, const dtQueryFilter& f)
      : query_(std::move(q)), filter_(f), thread_([this] { run(); }) {}
  ~Searcher() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    work_.notify_one();
    thread_.join();
  }
  Searcher(const Searcher&) = delete;
  Searcher& operator=(const Searcher&) = delete;

  void hand(const Job& j) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(j);
    }
    work_.notify_one();
  }
  // Every result of the jobs handed so far, in the order they were handed.
  std::vector<Result> take_all() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return jobs_.empty() && !busy_; });
    return std::exchange(results_, {});
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      Result r;
      r.job = jobs_.front();
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      r.ok = search(*query_, filter_, r.job.start, r.job.from, r.job.target, r.job.goal, r.found);
      lock.lock();
      busy_ = false;
      results_.push_back(std::move(r));
      if (jobs_.empty()) done_.notify_all();
    }
  }

  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
  const dtQueryFilter filter_;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<Job> jobs_;
  std::vector<Result> results_;
  bool busy_ = false, stop_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace

struct RecastNavigation::Impl {
  Runtime& rt;
  std::filesystem::path keep_dir;
  NavigationSettings s;
  std::shared_ptr<Impl*> alive = std::make_shared<Impl*>(this);

  MeshState state = MeshState::none;
  Origin origin = Origin::none;
  bool scheduled = false;
  std::uint64_t generation = 0;  // one a scene: results of an older scene's build are dropped
  std::uint64_t key = 0;

  // The background build.
  std::thread worker;
  std::atomic<bool> cancel{false};
  std::mutex done_mutex;
  std::unique_ptr<nav::Tiles> done;
  std::string done_note;
  // Without threads, the build made a slice a frame on the main thread.
  std::unique_ptr<nav::TiledBuild> sliced;
  std::filesystem::path sliced_file;

  std::unique_ptr<dtNavMesh, void (*)(dtNavMesh*)> mesh{nullptr, dtFreeNavMesh};
  std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
  std::unique_ptr<dtCrowd, CrowdDeleter> crowd;
  std::unique_ptr<Searcher> searcher;  // after the mesh, so it stops before the mesh goes
  std::uint64_t next_ticket = 1;
  bool searches_posted = false;  // a service step takes this step's searches in
  dtQueryFilter filter;
  NavTriangulation tri;
  float extent = 0;  // the mesh's diagonal: no sample needs to look farther

  std::unordered_map<NavAgent*, Agent> agents;
  std::unordered_map<NavObstacle*, Obstacle> obstacles;
  std::deque<std::pair<NavAgent*, std::uint64_t>> requests;
  std::vector<Ref<AudioListener>> listeners;
  std::vector<Vec3> near_points;  // this step's listeners
  std::uint64_t steps = 0;
  Found found;  // the search's scratch
  std::uint64_t next_id = 1;

  Impl(Runtime& r, std::filesystem::path dir, NavigationSettings set)
      : rt(r), keep_dir(std::move(dir)), s(set) {}
  ~Impl() {
    searcher.reset();
    stop_worker();
  }

  void stop_worker() {
    sliced.reset();
    cancel = true;
    if (worker.joinable()) worker.join();
    cancel = false;
  }

  std::filesystem::path file() const {
    if (keep_dir.empty()) return {};
    return keep_dir / ("navmesh_" + std::to_string(rt.scene().index()) + ".bin");
  }

  int threads() const {
    if (!s.threads) return 1;
    if (s.build_threads > 0) return s.build_threads;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()) - 1);
  }

  void schedule() {
    if (scheduled || state != MeshState::none) return;
    scheduled = true;
    rt.results().post(Receiver(), [w = std::weak_ptr<Impl*>(alive), gen = generation] {
      if (auto p = w.lock(); p && (*p)->generation == gen) (*p)->make();
    });
  }

  void make() {
    scheduled = false;
    if (state != MeshState::none) return;
    nav::Geometry g = nav::gather(rt.scene());
    if (g.empty()) return;
    key = nav::key_of(g, s.build);
    const std::filesystem::path f = file();
    if (!f.empty()) {
      std::string why;
      if (auto tiles = nav::read_kept(f, key, &why)) {
        if (install(*tiles, Origin::loaded)) return;
        why = "the kept mesh is damaged";
      }
      if (why != "no kept mesh") rt.log().info("navigation: " + why + "; building it again");
    }
    state = MeshState::waiting;
    if (s.build_in_frame) {
      std::string note;
      auto tiles = build_and_keep(g, f, key, s.build, threads(), nullptr, &note);
      if (!note.empty()) rt.log().error(note);
      if (!tiles || !install(*tiles, Origin::built)) fail();
      return;
    }
    if (!s.threads) {
      sliced = std::make_unique<nav::TiledBuild>(std::move(g), s.build);
      sliced_file = f;
      next_slice();
      return;
    }
    worker = std::thread([this, g = std::move(g), f, k = key, set = s.build, n = threads(),
                          gen = generation, w = std::weak_ptr<Impl*>(alive)] {
      std::string note;
      auto tiles = build_and_keep(g, f, k, set, n, &cancel, &note);
      if (!tiles) return;  // cancelled
      {
        std::lock_guard lock(done_mutex);
        done = std::move(tiles);
        done_note = note;
      }
      rt.results().post(Receiver(), [w, gen] {
        if (auto p = w.lock(); p && (*p)->generation == gen) (*p)->take_done();
      });
    });
  }

  // The next slice runs at the next frame's service step.
  void next_slice() {
    rt.results().post(Receiver(), [w = std::weak_ptr<Impl*>(alive), gen = generation] {
      if (auto p = w.lock(); p && (*p)->generation == gen) (*p)->run_slice();
    });
  }

  void run_slice() {
    if (!sliced || state != MeshState::waiting) return;
    if (!sliced->slice(s.slice_seconds)) return next_slice();
    take_sliced();
  }

  void take_sliced() {
    int failed = 0;
    std::unique_ptr<nav::Tiles> tiles = sliced->take(&failed);
    sliced.reset();
    if (failed) rt.log().error("navigation: " + std::to_string(failed) + " tiles failed to build");
    std::string err;
    if (!sliced_file.empty() && !failed && !nav::write_kept(sliced_file, key, *tiles, &err))
      rt.log().error("navigation: the mesh is not kept: " + err);
    if (!install(*tiles, Origin::built)) fail();
  }

  static std::unique_ptr<nav::Tiles> build_and_keep(const nav::Geometry& g,
                                                    const std::filesystem::path& f, std::uint64_t k,
                                                    const nav::BuildSettings& set, int n,
                                                    const std::atomic<bool>* stop,
                                                    std::string* note) {
    int failed = 0;
    auto tiles = nav::build(g, set, n, stop, &failed);
    if (!tiles) return nullptr;
    if (failed) *note = "navigation: " + std::to_string(failed) + " tiles failed to build";
    std::string err;
    if (!f.empty() && !failed && !nav::write_kept(f, k, *tiles, &err))
      *note = "navigation: the mesh is not kept: " + err;
    return tiles;
  }

  void take_done() {
    std::unique_ptr<nav::Tiles> tiles;
    std::string note;
    {
      std::lock_guard lock(done_mutex);
      tiles = std::move(done);
      note = std::move(done_note);
    }
    if (!tiles || state != MeshState::waiting) return;
    if (worker.joinable()) worker.join();
    if (!note.empty()) rt.log().error(note);
    if (!install(*tiles, Origin::built)) fail();
  }

  // Waits for a background build and puts its mesh in.
  void finish() {
    if (state != MeshState::waiting) return;
    if (sliced) {
      sliced->run(1);
      return take_sliced();
    }
    if (worker.joinable()) worker.join();
    take_done();
  }
  // Before a query or a step that needs the mesh.
  void asked() {
    if (s.wait_when_asked) finish();
  }

  void fail() {
    rt.log().error("navigation: the mesh cannot be made");
    state = MeshState::none;
    for (auto& [p, a] : agents)
      if (NavAgent* ag = a.ref.get()) ag->set_state(false, false, 0, {}, {});
  }

  bool install(nav::Tiles& tiles, Origin from) {
    drop_searches();
    auto m = nav::make_mesh(tiles);
    if (!m) return false;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> q(dtAllocNavMeshQuery());
    std::unique_ptr<dtCrowd, CrowdDeleter> c(dtAllocCrowd());
    if (!q || !c || dtStatusFailed(q->init(m.get(), kQueryNodes)) ||
        !c->init(s.max_agents, 1.0f, m.get()))
      return false;
    filter = dtQueryFilter();
    filter.setIncludeFlags(0xFFFF);
    for (int a = 0; a < kNavAreaCount; ++a)
      filter.setAreaCost(nav::recast_area(a), std::max(s.area_costs[a], 1e-3f));
    *c->getEditableFilter(0) = filter;
    dtObstacleAvoidanceParams oa = *c->getObstacleAvoidanceParams(0);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 2;
    c->setObstacleAvoidanceParams(0, &oa);
    mesh = std::move(m);
    query = std::move(q);
    crowd = std::move(c);
    if (s.threads && s.search_on_worker) {
      std::unique_ptr<dtNavMeshQuery, QueryDeleter> wq(dtAllocNavMeshQuery());
      if (wq && dtStatusSucceed(wq->init(mesh.get(), kQueryNodes)))
        searcher = std::make_unique<Searcher>(std::move(wq), filter);
    }
    state = MeshState::ready;
    origin = from;
    triangulate();
    return true;
  }

  void triangulate() {
    tri = {};
    const dtNavMesh& m = *mesh;
    for (int i = 0; i < m.getMaxTiles(); ++i) {
      const dtMeshTile* t = m.getTile(i);
      if (!t || !t->header) continue;
      const int base = static_cast<int>(tri.vertices.size());
      for (int v = 0; v < t->header->vertCount; ++v) tri.vertices.push_back(vec(&t->verts[v * 3]));
      const int detail = static_cast<int>(tri.vertices.size());
      for (int v = 0; v < t->header->detailVertCount; ++v)
        tri.vertices.push_back(vec(&t->detailVerts[v * 3]));
      for (int p = 0; p < t->header->polyCount; ++p) {
        const dtPoly& poly = t->polys[p];
        if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
        const dtPolyDetail& pd = t->detailMeshes[p];
        for (int j = 0; j < pd.triCount; ++j) {
          const unsigned char* dt = &t->detailTris[(pd.triBase + j) * 4];
          for (int k = 0; k < 3; ++k)
            tri.indices.push_back(dt[k] < poly.vertCount ? base + poly.verts[dt[k]]
                                                         : detail + static_cast<int>(pd.vertBase) +
                                                               dt[k] - poly.vertCount);
          tri.areas.push_back(poly.getArea() - 1);
        }
      }
    }
    Vec3 mn{INFINITY, INFINITY, INFINITY}, mx{-INFINITY, -INFINITY, -INFINITY};
    for (Vec3 v : tri.vertices) {
      mn = {std::min(mn.x, v.x), std::min(mn.y, v.y), std::min(mn.z, v.z)};
      mx = {std::max(mx.x, v.x), std::max(mx.y, v.y), std::max(mx.z, v.z)};
    }
    extent = tri.vertices.empty() ? 0 : distance(mn, mx);
  }

  // Searches under way are waited for and forgotten.
  void drop_searches() {
    searcher.reset();
    searches_posted = false;
    for (auto& [p, a] : agents) a.searching = 0;
  }

  void drop_mesh() {
    stop_worker();
    drop_searches();
    crowd.reset();
    query.reset();
    mesh.reset();
    tri = {};
    state = MeshState::none;
    origin = Origin::none;
    for (auto& [p, a] : agents) {
      a.idx = -1;
      a.queued = false;
    }
    for (auto& [p, o] : obstacles) o.idx.clear();
  }

  // ---- Queries ----

  dtPolyRef nearest(Vec3 p, const float* extents, const dtQueryFilter& f, Vec3* at) const {
    dtPolyRef ref = 0;
    float pos[3] = {p.x, p.y, p.z}, out[3];
    if (dtStatusFailed(query->findNearestPoly(pos, extents, &f, &ref, out))) return 0;
    if (ref && at) *at = vec(out);
    return ref;
  }

  bool sample(Vec3 p, float max_distance, std::uint32_t mask, Vec3* out) const {
    if (state != MeshState::ready || !finite(p) || !(max_distance >= 0)) return false;
    if ((mask & 0xFFFF) == 0) return false;
    dtQueryFilter f = filter;
    f.setIncludeFlags(static_cast<unsigned short>(mask & 0xFFFF));
    const float d = std::min(max_distance, extent + 1);
    const float ext[3] = {d, d, d};
    Vec3 at;
    if (!nearest(p, ext, f, &at) || distance(at, p) > max_distance) return false;
    if (out) *out = at;
    return true;
  }

  // ---- Agents ----

  // A far agent is out of sight: no avoidance (the crowd's sampling of velocities) and no
  // looking ahead for shortcuts; the crowd's separation and collisions still hold.
  dtCrowdAgentParams params(const NavAgent& a, bool far) const {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, 0.05f);
    p.height = s.build.agent_height;
    p.maxAcceleration = std::max(a.acceleration, 0.01f);
    // A stopped agent keeps its path and stands; the crowd wants a speed above 0.
    p.maxSpeed = a.is_stopped() ? 1e-3f : std::max(a.speed, 1e-3f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_SEPARATION;
    if (!far) p.updateFlags |= DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.separationWeight = 2;
    p.queryFilterType = 0;
    return p;
  }

  // A crowd agent goes where its object went, along the mesh.
  void move_to(dtCrowdAgent& c, Vec3 p) {
    const float pos[3] = {p.x, p.y, p.z};
    c.corridor.movePosition(pos, query.get(), &filter);
    dtVcopy(c.npos, c.corridor.getPos());
  }

  static constexpr int kTiers = 3, kFar = 1, kFarther = 2;
  // Every how many steps a tier goes through the crowd.
  int every(int tier) const {
    if (tier == 0) return 1;
    const int far = std::max(s.far_every, 1);
    return tier == kFar ? far : std::max(s.farther_every, far);
  }
  bool turn(int tier) const { return steps % static_cast<std::uint64_t>(every(tier)) == 0; }

  // Far from every listener (with some slack for one that was that far already), its body
  // moving on by itself between its steps, and its walk one the crowd need not look after
  // meanwhile: a search's result left unread for a few steps is dropped by the crowd's queue.
  int tier_of(const NavAgent& ag, const Agent& a) const {
    if (s.far_every <= 1 || !(s.far_distance > 0) || near_points.empty()) return 0;
    const Rigidbody* rb = ag.object().get<Rigidbody>();
    if (ag.update_position && !(rb && rb->enabled() && !rb->is_kinematic())) return 0;
    const dtCrowdAgent& c = *crowd->getAgent(a.idx);
    if (c.targetReplan ||
        (c.targetState != DT_CROWDAGENT_TARGET_VALID && c.targetState != DT_CROWDAGENT_TARGET_NONE))
      return 0;
    const Vec3 p = ag.object().position();
    float nearest = std::numeric_limits<float>::max();
    for (Vec3 l : near_points) {
      const float dx = p.x - l.x, dz = p.z - l.z;
      nearest = std::min(nearest, dx * dx + dz * dz);
    }
    auto beyond = [&](float d, int t) {
      if (a.tier >= t) d -= kNearAgainWithin;
      return d > 0 && nearest > d * d;
    };
    if (!beyond(s.far_distance, kFar)) return 0;
    const bool farther = s.farther_every > s.far_every && s.farther_distance > s.far_distance;
    return farther && beyond(s.farther_distance, kFarther) ? kFarther : kFar;
  }

  // The crowd steps the near agents every step and each farther tier together at its own
  // turn, for as long as it has been: the others sit each update out.
  void update_crowd(int tier, float dt) {
    auto sit_out = [&](bool out) {
      for (auto& [p, a] : agents)
        if (a.ref && a.idx >= 0 && a.tier != tier) crowd->getEditableAgent(a.idx)->active = !out;
    };
    sit_out(true);
    crowd->update(dt, nullptr);
    sit_out(false);
  }

  bool tiers_in_use(int tier) const {
    for (const auto& [p, a] : agents)
      if (a.ref && a.idx >= 0 && a.tier == tier) return true;
    return false;
  }

  void queue(NavAgent* key, Agent& a) {
    if (a.queued) return;
    a.queued = true;
    requests.emplace_back(key, a.id);
  }

  bool place(NavAgent& ag, Agent& a) {
    Vec3 at;
    if (!nearest(ag.object().position(), kPlaceExtents, filter, &at)) return false;
    dtCrowdAgentParams p = params(ag, false);
    const float pos[3] = {at.x, at.y, at.z};
    a.idx = crowd->addAgent(pos, &p);
    a.far_params = false;
    if (a.idx < 0) return false;
    a.speed = ag.speed, a.acceleration = ag.acceleration, a.radius = ag.radius;
    a.stopped = ag.is_stopped();
    if (a.has_target) queue(&ag, a);
    return true;
  }

  void unplace(Agent& a) {
    if (a.idx >= 0) crowd->removeAgent(a.idx);
    a.idx = -1;
    a.tier = 0;
    if (NavAgent* ag = a.ref.get()) ag->set_out_of_sight(false);
  }

  void before_step(NavAgent* key, Agent& a) {
    NavAgent& ag = *a.ref;
    if (!ag.active_and_enabled()) {
      unplace(a);
      return;
    }
    if (ag.take_warped()) {
      // A warp ends the walk where the agent lands.
      unplace(a);
      ag.take_destination_changed();
      a.has_target = false;
      a.failed = false;
    }
    if (ag.take_destination_changed()) {
      a.target = ag.destination();
      a.has_target = true;
      a.failed = false;
      if (a.idx >= 0) queue(key, a);
    }
    if (a.idx < 0 && !place(ag, a)) return;

    a.tier = tier_of(ag, a);
    ag.set_out_of_sight(a.tier > 0);
    if (ag.speed != a.speed || ag.acceleration != a.acceleration || ag.radius != a.radius ||
        ag.is_stopped() != a.stopped || (a.tier >= kFar) != a.far_params) {
      dtCrowdAgentParams p = params(ag, a.tier >= kFar);
      crowd->updateAgentParameters(a.idx, &p);
      a.speed = ag.speed, a.acceleration = ag.acceleration, a.radius = ag.radius;
      a.stopped = ag.is_stopped();
      a.far_params = a.tier >= kFar;
    }
    if (!turn(a.tier)) return;  // its body is followed at its own steps
    if (!ag.update_position) {
      // The body moves by other means (a motor): the agent follows it.
      const Vec3 body = ag.object().position();
      dtCrowdAgent* c = crowd->getEditableAgent(a.idx);
      const Vec3 now = vec(c->npos);
      const float dx = body.x - now.x, dz = body.z - now.z;
      if (dx * dx + dz * dz > kFollowJump * kFollowJump) {
        unplace(a);
        place(ag, a);
      } else if (dx * dx + dz * dz > 1e-6f) {
        move_to(*c, body);
      }
    }
  }

  // ---- Obstacles ----

  void unplace(Obstacle& o) {
    for (int i : o.idx)
      if (i >= 0) crowd->removeAgent(i);
    o.idx.clear();
  }

  void before_step(Obstacle& o) {
    NavObstacle& ob = *o.ref;
    const Object& obj = ob.object();
    const Rigidbody* rb = obj.get<Rigidbody>();
    const Vec3 v = rb && rb->enabled() && !rb->is_kinematic() ? rb->velocity() : Vec3{};
    if (!ob.active_and_enabled() || v.x * v.x + v.z * v.z > kObstacleFastest * kObstacleFastest) {
      unplace(o);
      return;
    }
    const float w = std::max(std::fabs(ob.size.x), 0.1f), l = std::max(std::fabs(ob.size.z), 0.1f);
    // Circles along the longer side, as many as it is times the shorter.
    const bool along_z = l >= w;
    const float lng = along_z ? l : w, shrt = along_z ? w : l;
    const int n = std::clamp(static_cast<int>(std::ceil(lng / shrt - 0.05f)), 1, 8);
    const float piece = lng / static_cast<float>(n);
    const float radius = std::sqrt(piece * piece / 4 + shrt * shrt / 4);
    if (static_cast<int>(o.idx.size()) != n || radius != o.radius) unplace(o);
    o.radius = radius;
    o.idx.resize(static_cast<std::size_t>(n), -1);
    const Quat rot = obj.rotation();
    const Vec3 axis = rot * (along_z ? Vec3{0, 0, 1} : Vec3{1, 0, 0});
    const Vec3 mid = obj.position() + rot * ob.center;
    for (int k = 0; k < n; ++k) {
      const float t = (static_cast<float>(k) + 0.5f) * piece - lng / 2;
      const Vec3 p = mid + axis * t;
      int& i = o.idx[static_cast<std::size_t>(k)];
      dtCrowdAgent* c = i >= 0 ? crowd->getEditableAgent(i) : nullptr;
      if (c) {
        const float dx = p.x - c->npos[0], dz = p.z - c->npos[2];
        if (dx * dx + dz * dz > kFollowJump * kFollowJump) {
          crowd->removeAgent(i);
          i = -1;
          c = nullptr;
        } else {
          move_to(*c, p);
        }
      }
      if (!c) {
        Vec3 at;
        if (!nearest(p, kPlaceExtents, filter, &at)) continue;
        dtCrowdAgentParams prm{};
        prm.radius = radius;
        prm.height = s.build.agent_height;
        prm.maxAcceleration = 1000;
        prm.maxSpeed = 100;
        prm.collisionQueryRange = radius;
        prm.pathOptimizationRange = radius;
        prm.updateFlags = 0;  // it only stands where its object is
        const float pos[3] = {at.x, at.y, at.z};
        i = crowd->addAgent(pos, &prm);
        c = i >= 0 ? crowd->getEditableAgent(i) : nullptr;
        if (!c) continue;
      }
      // What the agents' avoidance reads of it.
      const float vel[3] = {v.x, 0, v.z};
      dtVcopy(c->vel, vel);
      dtVcopy(c->dvel, vel);
      dtVcopy(c->nvel, vel);
    }
  }

  void hand_out_requests() {
    std::size_t budget = static_cast<std::size_t>(std::max(1, s.requests_per_step));
    std::deque<std::pair<NavAgent*, std::uint64_t>> later;
    while (budget > 0 && !requests.empty()) {
      auto [key, id] = requests.front();
      requests.pop_front();
      auto it = agents.find(key);
      if (it == agents.end() || it->second.id != id || !it->second.queued) continue;
      Agent& a = it->second;
      if (NavAgent* ag = a.ref.get(); a.idx < 0 || (ag && ag->is_stopped())) {
        // Placed later, or held where it stands: it asks once it can walk, so a stopped agent
        // that is handed destination after destination costs no search.
        later.emplace_back(key, id);
        continue;
      }
      a.queued = false;
      --budget;
      Vec3 at;
      dtPolyRef ref = nearest(a.target, kPlaceExtents, filter, &at);
      if (!ref) {
        crowd->resetMoveTarget(a.idx);
        a.has_target = false;
        a.failed = true;
        continue;
      }
      if (searcher) {
        if (hand_search(key, a, ref, at)) continue;
      } else if (set_path(a.idx, ref, at)) {
        continue;
      }
      const float pos[3] = {at.x, at.y, at.z};
      crowd->requestMoveTarget(a.idx, ref, pos);
    }
    for (auto& r : later) requests.push_back(r);
  }

  bool hand_search(NavAgent* key, Agent& a, dtPolyRef target, Vec3 at) {
    const dtCrowdAgent* c = crowd->getAgent(a.idx);
    if (!c || !c->active || !c->corridor.getFirstPoly()) return false;
    Searcher::Job j;
    j.key = key;
    j.id = a.id;
    j.idx = a.idx;
    j.ticket = next_ticket++;
    j.start = c->corridor.getFirstPoly();
    j.target = target;
    dtVcopy(j.from, c->npos);
    j.goal[0] = at.x, j.goal[1] = at.y, j.goal[2] = at.z;
    a.searching = j.ticket;
    searcher->hand(j);
    if (!searches_posted) {
      searches_posted = true;
      rt.results().post(Receiver(), [w = std::weak_ptr<Impl*>(alive), gen = generation] {
        if (auto p = w.lock(); p && (*p)->generation == gen) (*p)->take_searches();
      });
    }
    return true;
  }

  // The searches' paths go to their agents, unless an agent asked again, left the crowd or
  // went away meanwhile.
  void take_searches() {
    searches_posted = false;
    if (!searcher) return;
    for (Searcher::Result& r : searcher->take_all()) {
      auto it = agents.find(r.job.key);
      if (it == agents.end()) continue;
      Agent& a = it->second;
      if (a.id != r.job.id || a.searching != r.job.ticket) continue;
      a.searching = 0;
      NavAgent* ag = a.ref.get();
      // Asked again since, by the queue or by a new destination or a warp the next step reads.
      if (!ag || a.queued || a.idx != r.job.idx || ag->destination_changed() || ag->warped())
        continue;
      if (r.ok && put_path(a.idx, r.found)) continue;
      // The agent walked off the path's first polygon (or the search found none): again from
      // where it stands, on this thread.
      Vec3 goal = vec(r.job.goal);
      if (!set_path(a.idx, r.job.target, goal))
        crowd->requestMoveTarget(a.idx, r.job.target, r.job.goal);
    }
  }

  // The whole path at once, handed to the agent's corridor as the crowd's own search would:
  // the crowd's queue searches a fixed few nodes a step for all agents together, so in a city
  // of walkers a long path would read pending for a minute while the agent walks a partial one.
  bool set_path(int idx, dtPolyRef target, Vec3 at) {
    const dtCrowdAgent* c = crowd->getAgent(idx);
    if (!c || !c->active) return false;
    const dtPolyRef start = c->corridor.getFirstPoly();
    if (!start) return false;
    const float goal[3] = {at.x, at.y, at.z};
    return search(*query, filter, start, c->npos, target, goal, found) && put_path(idx, found);
  }

  // A path searched from where the agent stood then: it still stands on one of its first
  // polygons, or the path is not taken.
  bool put_path(int idx, Found& f) {
    dtCrowdAgent* c = crowd->getEditableAgent(idx);
    if (!c || !c->active || f.path.empty()) return false;
    const dtPolyRef now = c->corridor.getFirstPoly();
    auto on = std::find(f.path.begin(), f.path.end(), now);
    if (on == f.path.end()) return false;
    f.path.erase(f.path.begin(), on);
    const int n = static_cast<int>(f.path.size());
    c->corridor.setCorridor(f.end, f.path.data(), n);
    c->boundary.reset();
    c->partial = f.path.back() != f.target && !f.cut;
    c->targetRef = f.cut ? f.target : f.path.back();
    if (f.cut)
      dtVcopy(c->targetPos, f.goal);
    else
      dtVcopy(c->targetPos, f.end);
    c->targetPathqRef = DT_PATHQ_INVALID;
    c->targetReplan = false;
    c->targetReplanTime = 0;
    c->targetState = DT_CROWDAGENT_TARGET_VALID;
    return true;
  }

  static float remaining(const dtCrowdAgent& c) {
    float d = 0;
    Vec3 from = vec(c.npos);
    for (int i = 0; i < c.ncorners; ++i) {
      const Vec3 corner = vec(&c.cornerVerts[i * 3]);
      d += distance(from, corner);
      from = corner;
    }
    // Past the corners in view the rest is counted straight.
    if (c.ncorners == 0 || !(c.cornerFlags[c.ncorners - 1] & DT_STRAIGHTPATH_END))
      d += distance(from, vec(c.targetPos));
    return d;
  }

  void after_step(Agent& a, float dt) {
    NavAgent& ag = *a.ref;
    if (a.idx < 0 || !ag.active_and_enabled()) {
      if (ag.active_and_enabled()) ag.set_state(false, false, 0, {}, {});
      return;
    }
    const dtCrowdAgent& c = *crowd->getAgent(a.idx);
    const unsigned char ts = c.targetState;
    const bool searching = ts == DT_CROWDAGENT_TARGET_REQUESTING ||
                           ts == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                           ts == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
    const bool asked = a.queued || a.searching;  // a new path is on its way
    const bool pending = asked || searching;
    bool has_path = !asked && (ts == DT_CROWDAGENT_TARGET_VALID ||
                                  ts == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH);
    float left = has_path ? remaining(c) : 0;
    if (!asked && ts == DT_CROWDAGENT_TARGET_VALID &&
        left <= std::max(ag.stopping_distance, kArrived)) {
      crowd->resetMoveTarget(a.idx);
      a.has_target = false;
      has_path = false;
    }
    const Vec3 vel = vec(c.vel);
    const Vec3 desired = ag.is_stopped() || !has_path ? Vec3{} : vec(c.nvel);
    Object& o = ag.object();
    if (ag.update_position) carry(o, vec(c.npos), vel);
    if (ag.update_rotation && vel.x * vel.x + vel.z * vel.z > 0.01f) {
      const float want = std::atan2(vel.x, vel.z) * 180.0f / 3.14159265f;
      float turn = std::remainder(want - o.heading(), 360.0f);
      const float most = std::max(ag.angular_speed, 0.0f) * dt;
      turn = std::clamp(turn, -most, most);
      o.set_rotation(Quat::euler(0, o.heading() + turn, 0));
    }
    ag.set_state(pending, has_path, left, desired, vel);
  }

  // The agent puts the object where it walked. A body that physics moves (a motor's, say) keeps
  // its own height, held on the ground, and takes the walk's velocity, so what reads it (the
  // feet's cycle, a car's hit) sees how it really goes.
  static void carry(Object& o, Vec3 at, Vec3 vel) {
    Rigidbody* rb = o.get<Rigidbody>();
    if (!rb || rb->is_kinematic() || !rb->enabled()) {
      o.set_position(at);
      return;
    }
    const Vec3 was = o.position();
    if (std::fabs(was.y - at.y) <= kOwnHeightWithin) at.y = was.y;
    o.set_position(at);
    rb->set_velocity({vel.x, rb->velocity().y, vel.z});
  }

  void step(float dt) {
    if (!agents.empty()) asked();
    if (state == MeshState::waiting) {
      for (auto& [p, a] : agents)
        if (NavAgent* ag = a.ref.get(); ag && ag->active_and_enabled())
          ag->set_state(true, false, 0, {}, {});
      return;
    }
    if (state != MeshState::ready) return;
    ++steps;
    std::erase_if(listeners, [](const Ref<AudioListener>& l) { return l.gone(); });
    near_points.clear();
    for (const auto& l : listeners)
      if (l->active_and_enabled()) near_points.push_back(l->object().position());
    for (auto& [p, a] : agents)
      if (a.ref) before_step(p, a);
    for (auto& [p, o] : obstacles)
      if (o.ref) before_step(o);
    hand_out_requests();
    for (int tier = 0; tier < kTiers; ++tier)
      if (turn(tier) && (tier <= kFar || tiers_in_use(tier)))
        update_crowd(tier, dt * static_cast<float>(every(tier)));
    for (auto& [p, a] : agents)
      if (a.ref && turn(a.tier)) after_step(a, dt * static_cast<float>(every(a.tier)));
  }
};

RecastNavigation::RecastNavigation(Runtime& runtime, std::filesystem::path keep_dir,
                                   NavigationSettings settings)
    : impl_(std::make_unique<Impl>(runtime, std::move(keep_dir), settings)),
      registration_(runtime.add_system(*this, SystemPhase::navigation)) {
  // Sources and agents already in the scene count as added now.
  for (Object* root : runtime.scene().roots()) {
    std::vector<Component*> all;
    root->get_all_in_children<Component>(all);
    for (Component* c : all) component_added(*c);
  }
}

RecastNavigation::~RecastNavigation() = default;

bool RecastNavigation::sample_position(Vec3 p, float max_distance, Vec3* out) const {
  impl_->asked();
  return impl_->sample(p, max_distance, kAllNavAreas, out);
}

bool RecastNavigation::sample_position_in_areas(Vec3 p, float max_distance, std::uint32_t area_mask,
                                                Vec3* out) const {
  impl_->asked();
  return impl_->sample(p, max_distance, area_mask, out);
}

NavTriangulation RecastNavigation::triangulation() const {
  impl_->asked();
  return impl_->tri;
}

bool RecastNavigation::destination_reachable(NavAgent& agent, Vec3 p) {
  Impl& m = *impl_;
  m.asked();
  if (m.state != MeshState::ready || !finite(p)) return false;
  Vec3 from, to;
  const dtPolyRef start = m.nearest(agent.object().position(), kPlaceExtents, m.filter, &from);
  const dtPolyRef end = m.nearest(p, kPlaceExtents, m.filter, &to);
  if (!start || !end) return false;
  constexpr int kMaxLength = 1024;
  dtPolyRef path[kMaxLength];
  int n = 0;
  const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
  const dtStatus st = m.query->findPath(start, end, a, b, &m.filter, path, &n, kMaxLength);
  return dtStatusSucceed(st) && !(st & DT_PARTIAL_RESULT) && n > 0 && path[n - 1] == end;
}

void RecastNavigation::component_added(Component& c) {
  Impl& m = *impl_;
  if (exactly<NavMeshSource>(c)) {
    m.schedule();
  } else if (auto* ag = exactly<NavAgent>(c)) {
    Agent& a = m.agents[ag];
    a.ref = Ref<NavAgent>(ag);
    a.id = m.next_id++;
    if (m.state == MeshState::waiting || m.scheduled) ag->set_state(true, false, 0, {}, {});
  } else if (auto* ob = exactly<NavObstacle>(c)) {
    m.obstacles[ob].ref = Ref<NavObstacle>(ob);
  } else if (auto* l = exactly<AudioListener>(c)) {
    m.listeners.emplace_back(l);
  }
}

void RecastNavigation::component_removed(Component& c) {
  Impl& m = *impl_;
  if (auto* ob = dynamic_cast<NavObstacle*>(&c)) {
    auto it = m.obstacles.find(ob);
    if (it == m.obstacles.end()) return;
    if (m.crowd) m.unplace(it->second);
    m.obstacles.erase(it);
    return;
  }
  auto* ag = dynamic_cast<NavAgent*>(&c);
  if (!ag) return;
  auto it = m.agents.find(ag);
  if (it == m.agents.end()) return;
  if (m.crowd) m.unplace(it->second);
  m.agents.erase(it);
}

void RecastNavigation::physics_step(float dt) { impl_->step(dt); }

void RecastNavigation::scene_unloading(Scene&) {
  Impl& m = *impl_;
  ++m.generation;
  m.scheduled = false;
  m.drop_mesh();
  m.agents.clear();
  m.obstacles.clear();
  m.requests.clear();
  m.listeners.clear();
}

RecastNavigation::MeshState RecastNavigation::state() const { return impl_->state; }
RecastNavigation::Origin RecastNavigation::origin() const { return impl_->origin; }

void RecastNavigation::make_mesh_now() {
  if (impl_->state == MeshState::none) impl_->make();
}

void RecastNavigation::wait_until_ready() { impl_->finish(); }

std::filesystem::path RecastNavigation::kept_file() const { return impl_->file(); }
std::size_t RecastNavigation::agent_count() const { return impl_->agents.size(); }

}  // namespace dv
