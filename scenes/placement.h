#pragma once
// Where things stand, as data. A placement list is an array of tables in a config file:
//
//   [[cafe.places]]
//   name = "Int_arrival_cafe"      # the object's name
//   kind = "point"                 # what the scene builds there (the caller's table of kinds)
//   position = [1128.5, 62.6, 885] # metres; local to `parent` when given, world otherwise
//   rotation = [0, 270, 0]         # Euler degrees, optional
//   scale = [1, 1, 1]              # optional
//   parent = "Interior_cafe"       # optional: an object built before, by name or path
//   size = [1.8, 2.4, 1.0]         # anything else is the kind's own, read through the entry
//
// An entry may give `positions = [[x, y, z], ...]` instead of `position`: it then stands for one
// object at each point, named by its `name` with the run of '#' replaced by the number from 1,
// padded to the run's length ("coin_###" gives "coin_001", "coin_002", ...; `first` = 0 starts
// the numbers at 0).
// Entries are built in list order, which is the order of their creation calls.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "scenes/config.h"

namespace dv {

class Placement {
 public:
  Placement(const Config& config, std::string file, std::string key);

  std::string name;
  std::string kind;
  std::string parent;  // empty: a root object
  Vec3 position{};
  Vec3 rotation{};
  Vec3 scale{1, 1, 1};
  // Whether the entry gives them; a kind may turn or size what it makes itself otherwise (a
  // camera that looks at a point).
  bool has_rotation = false, has_scale = false;

  // The entry's own values, by field name; they throw ConfigError like Config's getters.
  float number(std::string_view field, Range range) const;
  int whole(std::string_view field, Range range) const;
  Vec3 vec3(std::string_view field, Range3 range) const;
  Vec2 vec2(std::string_view field, Range range) const;
  Color color(std::string_view field) const;
  std::string text(std::string_view field) const;
  bool flag(std::string_view field) const;
  bool has(std::string_view field) const;
  // The full key of a field, "cafe.places[3].size", for messages.
  std::string key(std::string_view field) const;
  const std::string& file() const { return file_; }

 private:
  const Config* config_;
  std::string file_;
  std::string key_;  // of the entry
};

// Reads a placement list. Root positions are checked against `positions`, positions under a
// parent against ranges::kLocal; the list's length (after expanding `positions`) against
// `count`. Names must be unique within the list.
std::vector<Placement> read_placements(const Config& config, std::string_view file,
                                       std::string_view list, Range3 positions, Count count);

// Makes the object of a placement under `parent`; the builder then gives it the placement's
// transform. Most kinds create a bare object and add components; a kind that builds a model
// makes the model's root.
using PlaceKind = std::function<Object&(Scene&, const Placement&, Object* parent)>;
using PlaceKinds = std::map<std::string, PlaceKind, std::less<>>;

// A bare object with the placement's name (the kind "point").
Object& make_point(Scene& s, const Placement& p, Object* parent);

// Builds one placement: finds its parent, makes it by its kind, gives it its position and the
// rotation and scale the entry gives.
// An unknown kind or parent stops the build naming the file, the key and the value.
Object& build_placement(Scene& s, const Placement& p, const PlaceKinds& kinds);

// Reads and builds a whole list, in order. Returns the objects by name.
std::map<std::string, Object*, std::less<>> build_placements(Scene& s, const Config& config,
                                                             std::string_view file,
                                                             std::string_view list,
                                                             Range3 positions, Count count,
                                                             const PlaceKinds& kinds);

// The placement of a given name in a list read before; throws naming the list when absent.
const Placement& placement_named(const std::vector<Placement>& list, std::string_view name,
                                 std::string_view file, std::string_view key);

}  // namespace dv
