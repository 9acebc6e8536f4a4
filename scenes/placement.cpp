/*
 * Turns a config list into checked records, then into scene objects. The whole list is read and
 * checked before build_placements makes its first object, so a bad entry found in reading leaves
 * the scene untouched. Building then goes entry by entry, and a parent must already be in the
 * scene when its child's turn comes. Each record remembers the config and its own key, so the
 * function for its kind can read further fields while building.
 */
#include "scenes/placement.h"

#include <cstdio>
#include <set>

namespace dv {

// Only the config's address is kept, so the config must outlive this placement and its copies.
Placement::Placement(const Config& config, std::string file, std::string key)
    : config_(&config), file_(std::move(file)), key_(std::move(key)) {}

std::string Placement::key(std::string_view field) const { return key_ + "." + std::string(field); }

float Placement::number(std::string_view field, Range range) const {
  return config_->get_float(file_, key(field), range);
}
int Placement::whole(std::string_view field, Range range) const {
  return config_->get_int(file_, key(field), range);
}
Vec3 Placement::vec3(std::string_view field, Range3 range) const {
  return config_->get_vec3(file_, key(field), range);
}
Vec2 Placement::vec2(std::string_view field, Range range) const {
  return config_->get_vec2(file_, key(field), range);
}
Color Placement::color(std::string_view field) const {
  return config_->get_color(file_, key(field));
}
std::string Placement::text(std::string_view field) const {
  return config_->get_string(file_, key(field));
}
bool Placement::flag(std::string_view field) const { return config_->get_bool(file_, key(field)); }
bool Placement::has(std::string_view field) const { return config_->has(file_, key(field)); }

namespace {

// "coin_###" and 7 give "coin_007".
std::string numbered(const std::string& pattern, std::size_t n, const Placement& p) {
  // Only the first run of '#' is replaced. The run sets the least width, not a limit: "coin_#"
  // with 12 gives "coin_12".
  const auto at = pattern.find('#');
  if (at == std::string::npos)
    Config::fail(
        p.file(), p.key("name"),
        "\"" + pattern + "\" stands for several objects and needs a run of '#' for the number");
  std::size_t len = 0;
  while (at + len < pattern.size() && pattern[at + len] == '#') ++len;
  char digits[32];
  std::snprintf(digits, sizeof digits, "%0*zu", static_cast<int>(len), n);
  return pattern.substr(0, at) + digits + pattern.substr(at + len);
}

}  // namespace

std::vector<Placement> read_placements(const Config& c, std::string_view file,
                                       std::string_view list, Range3 positions, Count count) {
  const std::size_t n = c.size_of(file, list);
  // A missing list and an empty one both have size 0. Only the missing one fails here; an empty
  // one is left to the count check below.
  if (n == 0 && !c.has(file, list)) Config::fail(file, list, "the placement list is missing");
  std::vector<Placement> out;
  for (std::size_t i = 0; i < n; ++i) {
    Placement p(c, std::string(file), std::string(list) + "[" + std::to_string(i) + "]");
    p.name = p.text("name");
    p.kind = p.text("kind");
    if (p.has("parent")) p.parent = p.text("parent");
    // A child's position is relative to its parent, so the caller's limits for world positions
    // don't apply to it.
    const Range3 where = p.parent.empty() ? positions : Range3(ranges::kLocal);
    p.has_rotation = p.has("rotation");
    p.has_scale = p.has("scale");
    if (p.has_rotation) p.rotation = p.vec3("rotation", ranges::kAngle);
    if (p.has_scale) p.scale = p.vec3("scale", ranges::kSize);
    if (p.has("positions")) {
      // At least one point is required, so an entry can't silently stand for nothing.
      const auto points = c.get_vec3s(file, p.key("positions"), where, {1, count.max});
      const std::string pattern = p.name;
      const auto first =
          static_cast<std::size_t>(p.has("first") ? p.whole("first", {0, 1'000'000}) : 1);
      for (std::size_t k = 0; k < points.size(); ++k) {
        // The copy keeps the kind, parent, rotation, scale and key, so all the objects of one
        // entry read the same extra fields. Three points with `first` = 7 and "coin_###" give
        // coin_007, coin_008 and coin_009.
        Placement one = p;
        one.name = numbered(pattern, first + k, p);
        one.position = points[k];
        out.push_back(std::move(one));
      }
      // A single "position" in the same entry is not read.
      continue;
    }
    if (p.has("position")) p.position = p.vec3("position", where);
    out.push_back(std::move(p));
  }
  // Counted after expansion: two entries of five points each make 10 placements.
  if (out.size() < count.min || out.size() > count.max)
    Config::fail(file, list,
                 std::to_string(out.size()) + " placements: expected " + std::to_string(count.min) +
                     " to " + std::to_string(count.max));
  // Also catches a name written by hand that meets a numbered one, such as "coin_002". The map in
  // build_placements would otherwise keep only the later object, and placement_named would find
  // only the earlier record.
  std::set<std::string, std::less<>> names;
  for (const auto& p : out)
    if (!names.insert(p.name).second)
      Config::fail(file, p.key("name"), "\"" + p.name + "\" is placed twice in the list");
  return out;
}

Object& make_point(Scene& s, const Placement& p, Object* parent) {
  return s.create(p.name, parent);
}

Object& build_placement(Scene& s, const Placement& p, const PlaceKinds& kinds) {
  Object* parent = nullptr;
  if (!p.parent.empty()) {
    // The search covers the scene, not the list, so the parent may come from an earlier entry or
    // from code that ran before.
    parent = s.find(p.parent);
    if (!parent)
      Config::fail(p.file(), p.key("parent"), "no object \"" + p.parent + "\" is built before it");
  }
  auto it = kinds.find(p.kind);
  if (it == kinds.end()) {
    // Lists the known kinds for the message, in the map's sorted order.
    std::string known;
    for (const auto& [name, make] : kinds) known += (known.empty() ? "" : ", ") + name;
    Config::fail(p.file(), p.key("kind"), "\"" + p.kind + "\" is not one of: " + known);
  }
  // The transform is set after the kind's function returns. A position that function set is
  // therefore always replaced, while its rotation and scale stay unless the entry gives its own.
  Object& o = it->second(s, p, parent);
  o.set_local_position(p.position);
  if (p.has_rotation) o.set_local_euler_angles(p.rotation);
  if (p.has_scale) o.set_local_scale(p.scale);
  return o;
}

std::map<std::string, Object*, std::less<>> build_placements(Scene& s, const Config& c,
                                                             std::string_view file,
                                                             std::string_view list,
                                                             Range3 positions, Count count,
                                                             const PlaceKinds& kinds) {
  // Names are unique by now, so each assignment adds a new entry.
  std::map<std::string, Object*, std::less<>> out;
  for (const Placement& p : read_placements(c, file, list, positions, count))
    out[p.name] = &build_placement(s, p, kinds);
  return out;
}

// Returns a reference into `list`, which must stay alive and unchanged while the result is used.
const Placement& placement_named(const std::vector<Placement>& list, std::string_view name,
                                 std::string_view file, std::string_view key) {
  for (const auto& p : list)
    if (p.name == name) return p;
  Config::fail(file, key, "the list places no \"" + std::string(name) + "\"");
}

}  // namespace dv
