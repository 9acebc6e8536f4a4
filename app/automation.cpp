/*
 * Turns lines of text into actions on the running game and prints answers and errors as one JSON
 * object a line. A line goes from run_line through split_words to run_words, which finds its row
 * in kCommands, checks the word count and calls the row's handler with a Call. Handlers look up
 * objects with match_path or resolve_path, and move the game on through the hooks. The runtime is
 * asked for again through the hook at each use, because a restart replaces it. A failure is
 * printed where it is found, so callers pass the false upward without printing again.
 */
#include "app/automation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <unordered_map>

#include "engine/ads/simulated_ads.h"
#include "engine/core/utf8.h"
#include "platform/animation.h"
#include "platform/audio.h"
#include "platform/fields.h"
#include "platform/log.h"
#include "platform/navigation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/ui.h"

namespace dv {

using Json = nlohmann::ordered_json;

namespace {

// Floats print as their shortest form (20.8, not 20.799999237).
double tidy(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  // to_chars writes no terminating zero, so the string is cut at r.ptr before strtod reads it.
  // Going through the digits matters: a plain cast to double would keep the float's rounding error
  // and print it.
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

Json vec_json(Vec3 v) { return Json::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }

bool parse_int(const std::string& s, int* out) {
  // from_chars stops at the first character it cannot use, so "12x" yields 12 with r.ptr at the x;
  // comparing with the end of the word rejects it. A value too large for an int comes back as an
  // error code.
  auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parse_double(const std::string& s, double* out) {
  char* end = nullptr;
  *out = std::strtod(s.c_str(), &end);
  // For an empty string strtod leaves end at the start, which is also the end of the text, so
  // emptiness needs its own test. isfinite turns away "inf", "nan" and overflows such as 1e999,
  // which would otherwise pass as numbers.
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(*out);
}

bool parse_float(const std::string& s, float* out) {
  char* end = nullptr;
  *out = std::strtof(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(*out);
}

// The order of the tests fixes the type a method receives: "3" becomes an int, "3.0" a float, and
// 3000000000, too large for a 32-bit int, falls through to float. When nothing fits, *out keeps
// what it held.
bool parse_arg(const std::string& s, Arg* out) {
  int i;
  float f;
  if (s == "true" || s == "false") {
    *out = s == "true";
  } else if (parse_int(s, &i)) {
    *out = i;
  } else if (parse_float(s, &f)) {
    *out = f;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// A quote opens a quoted word only at the word's start: a"b is one word with the quote in it,
// while "a"b gives the two words a and b. A pair of quotes with nothing between gives an empty
// word. On failure, the words read before the unclosed quote stay in *words.
bool split_words(const std::string& line, std::vector<std::string>* words, std::string* error) {
  words->clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    // The line ended in blanks; going on would push an empty word.
    if (i >= line.size()) break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
        // A backslash takes the next byte as it stands, so \n gives the letter n and no line
        // break. As the last byte of the line it is an ordinary character, and the quote is then
        // reported as unclosed.
        if (c == '\\' && i < line.size()) {
          w += line[i++];
        } else if (c == '"') {
          closed = true;
          break;
        } else {
          w += c;
        }
      }
      if (!closed) {
        *error = "unclosed quote";
        return false;
      }
    } else {
      // Outside quotes a backslash has no special meaning.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
        w += line[i++];
    }
    words->push_back(std::move(w));
  }
  return true;
}

namespace {

// "NAME#K" as NAME and K (from 1); false for a word that does not end in '#' and a count.
bool split_ordinal(std::string_view word, std::string_view* name, std::size_t* k) {
  // The last '#' counts: "A#2#3" is the third object named "A#2", and "#3" has an empty name. On
  // false *name is untouched, which match_path relies on, but *k may have been written.
  const auto hash = word.rfind('#');
  if (hash == std::string_view::npos || hash + 1 == word.size()) return false;
  const char* end = word.data() + word.size();
  auto r = std::from_chars(word.data() + hash + 1, end, *k);
  // A count of 0 is refused because places start at 1, so "Box#0" is taken as a plain name.
  if (r.ec != std::errc() || r.ptr != end || *k == 0) return false;
  *name = word.substr(0, hash);
  return true;
}

// What one word picks of `among`: every object of that name, or the K-th of NAME#K.
template <class Has>
void pick(const std::vector<Object*>& among, std::string_view word, Has has,
          std::vector<Object*>* out) {
  std::string_view name;
  std::size_t k = 0;
  // A plain word takes all matches, leaving it to the caller to decide whether several are
  // acceptable.
  if (!split_ordinal(word, &name, &k)) {
    for (auto* o : among)
      if (has(*o, word)) out->push_back(o);
    return;
  }
  // k goes down only on a match, since the && skips the decrement otherwise. For "Box#2" the first
  // Box leaves 1 and the second reaches 0 and is taken. An empty name counts each object, and
  // nothing is added when there are fewer than K.
  for (auto* o : among)
    if ((name.empty() || has(*o, name)) && --k == 0) {
      out->push_back(o);
      return;
    }
}

bool named(const Object& o, std::string_view name) { return o.name() == name; }
bool carries(const Object& o, std::string_view cls) { return o.get_by_type_name(cls) != nullptr; }

// Narrows a set of candidates one word at a time: the first word searches the whole scene, and
// each later word the direct children of what was found so far. The result may hold none, one or
// several objects.
std::vector<Object*> match_path(const Scene& scene, std::string_view path) {
  std::vector<Object*> found, next;
  bool first = true;
  while (true) {
    const auto slash = path.find('/');
    const std::string_view word = path.substr(0, slash);
    // An empty path, a leading or trailing '/' and a doubled one all give an empty word, which
    // matches nothing.
    if (word.empty()) return {};
    if (first) {
      pick(scene.objects(), word, named, &found);
      // A behaviour class stands for its carriers when no object bears the word as a name.
      std::string_view name = word;
      std::size_t k;
      // The result is not needed: when the word is no ordinal, name keeps the whole word.
      split_ordinal(word, &name, &k);
      // The test is on the bare name, so "Door#5" in a scene with three Doors finds nothing
      // instead of turning to a class called Door. "#9" has an empty name and no class to look
      // for.
      if (found.empty() && !name.empty() &&
          std::none_of(scene.objects().begin(), scene.objects().end(),
                       [&](Object* o) { return named(*o, name); }))
        pick(scene.objects(), word, carries, &found);
      first = false;
    } else {
      next.clear();
      // The ordinal is counted anew under each parent, so "Shelf/Box#2" with two Shelves can find
      // two objects, the second Box of each.
      for (auto* o : found) pick(o->children(), word, named, &next);
      found.swap(next);
    }
    if (slash == std::string_view::npos || found.empty()) return found;
    path.remove_prefix(slash + 1);
  }
}

}  // namespace

Object* resolve_path(Scene& scene, std::string_view path, std::string* error) {
  auto found = match_path(scene, path);
  if (found.size() == 1) return found[0];
  const std::string quoted = "\"" + std::string(path) + "\"";
  if (found.empty()) {
    *error = "no object " + quoted;
    return nullptr;
  }
  // Name a few of them by their own paths, so the script can say which it means.
  constexpr std::size_t kNamed = 4;
  // Paths are worked out for at most four matches, while the message gives the full count: six
  // matches print four paths, then ", ...".
  const auto paths = unique_paths(scene, std::span(found).first(std::min(found.size(), kNamed)));
  std::string list;
  for (const auto& p : paths) list += (list.empty() ? "" : ", ") + p;
  if (found.size() > kNamed) list += ", ...";
  *error = quoted + " matches " + std::to_string(found.size()) + " objects (" + list +
           "); give the path of one";
  return nullptr;
}

// The result is in the order of the objects given, so callers may pair the two by index. The paths
// are single words that hold for the whole scene, even when the objects are one parent's children.
// The objects must be among scene.objects(), or their places stay 0, which no ordinal can address.
std::vector<std::string> unique_paths(const Scene& scene, std::span<Object* const> objects) {
  // One walk of the scene counts the names asked about and finds each object's place among
  // its namesakes and in the whole scene.
  std::unordered_map<std::string_view, std::size_t> bearing;
  std::unordered_map<const Object*, std::pair<std::size_t, std::size_t>> place;  // name, scene
  for (auto* o : objects) {
    bearing.emplace(o->name(), 0);
    place.emplace(o, std::pair<std::size_t, std::size_t>{0, 0});
  }
  const auto& all = scene.objects();
  for (std::size_t i = 0; i < all.size(); ++i) {
    auto it = bearing.find(all[i]->name());
    // Names nobody asked about are passed over, so the map stays as small as the request.
    if (it == bearing.end()) continue;
    ++it->second;
    // The running count at this moment is the object's place among its namesakes, and i + 1 its
    // place in the scene. A second Box standing fourth in the scene gets {2, 4}.
    if (auto p = place.find(all[i]); p != place.end()) p->second = {it->second, i + 1};
  }
  std::vector<std::string> out;
  out.reserve(objects.size());
  for (auto* o : objects) {
    const std::string& name = o->name();
    const auto [nth, in_scene] = place.at(o);
    std::string_view base;
    std::size_t k;
    // A name with a '/', or one that reads as NAME#K itself, is spelled by its place instead.
    const bool spellable =
        !name.empty() && name.find('/') == std::string::npos && !split_ordinal(name, &base, &k);
    // bearing counts the whole scene, so a name that is unique in the given list but repeated
    // elsewhere still gets its ordinal.
    if (spellable && bearing.at(name) == 1) {
      out.push_back(name);
      continue;
    }
    std::string path = spellable ? name : std::string();
    path += '#';
    // These numbers follow the same scene order in which pick counts, so they lead back to the
    // same object: "Box#2" for the second Box, or "#5" for an object named "a/b" that stands
    // fifth.
    path += std::to_string(spellable ? nth : in_scene);
    out.push_back(std::move(path));
  }
  return out;
}

namespace {

// Every answer goes out through here: text from the scene, the store or the log may hold bytes
// that are not UTF-8, and the writer must replace them rather than throw.
std::string to_line(const Json& j) {
  // The indent of -1 keeps the object on one line, and line breaks inside strings are escaped, so
  // one answer is one line for the reader.
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

// Holds references to the words and the table row, so it is good only while run_words is running
// the command.
struct Automation::Call {
  Automation& a;
  const Command& command;
  const std::vector<std::string>& w;
  int line;

  Runtime& rt() { return a.rt(); }
  const std::string& cmd() const { return w[0]; }
  // Returns false so that a handler can print and leave in one statement, as in return
  // c.fail(...).
  bool fail(const std::string& text) {
    a.error(text, line);
    return false;
  }
  // Prints the reason itself when the path does not lead to exactly one object; a handler that
  // gets null just returns false, or the error would appear twice.
  Object* object_at(const std::string& path) {
    std::string e;
    Object* o = resolve_path(rt().scene(), path, &e);
    if (!o) fail(e);
    return o;
  }
  // Json keeps the order of insertion, so cmd, arg and value come first, and keys a handler adds
  // later, such as color or type, follow them.
  Json reply(const std::string& arg, Json value) const {
    Json j;
    j["cmd"] = cmd();
    j["arg"] = arg;
    j["value"] = std::move(value);
    return j;
  }
  bool print(const Json& j) {
    // endl flushes, so a program waiting on the other end of a pipe gets the answer at once.
    a.out_ << to_line(j) << std::endl;
    return true;
  }
  void frame() { a.hooks_.frame(); }
  void restart() { a.hooks_.restart(); }
  void quit() { a.quit_ = true; }
  // Frames until `done` holds, the game asks to quit, or the run is interrupted.
  template <class Done>
  void run_frames(Done done) {
    while (!done() && !rt().quit_requested() && !a.interrupted()) a.hooks_.frame();
  }
};

namespace {

using Call = Automation::Call;

Json color_json(Color c) { return Json::array({tidy(c.r), tidy(c.g), tidy(c.b), tidy(c.a)}); }

// What a component is doing, beside the fields it was set up with: the colour a renderer draws
// in, whether an effect or a sound plays, the parameters an animator was given.
std::optional<Json> reading(const Component& comp, std::string_view field) {
  if (auto* r = dynamic_cast<const MeshRenderer*>(&comp)) {
    if (field == "color") return r->material ? color_json(r->material->color) : Json(nullptr);
    if (field == "material") return r->material ? Json(r->material->name) : Json(nullptr);
  } else if (auto* f = dynamic_cast<const SkinnedMeshRenderer*>(&comp)) {
    if (field == "colors") {
      // Materials are keyed by name: empty slots are left out, and of two with the same name the
      // later one's colour stands.
      Json j = Json::object();
      for (const auto& m : f->materials)
        if (m) j[m->name] = color_json(m->color);
      return j;
    }
  } else if (auto* p = dynamic_cast<const ParticleSystem*>(&comp)) {
    if (field == "playing") return Json(p->is_playing());
  } else if (auto* s = dynamic_cast<const AudioSource*>(&comp)) {
    if (field == "clip") return s->clip ? Json(s->clip->name) : Json(nullptr);
    if (field == "playing") return Json(s->is_playing());
  } else if (auto* a = dynamic_cast<const Animator*>(&comp)) {
    if (field == "parameters") {
      Json j = Json::object();
      for (const auto& [name, on] : a->params()) j[name] = on;
      return j;
    }
    if (field == "floats") {
      Json j = Json::object();
      for (const auto& [name, v] : a->floats()) j[name] = tidy(v);
      return j;
    }
  }
  return std::nullopt;
}

// The handlers may read w[1] and the words after it up to the row's required_args without a test,
// since run_words has checked the count.
bool cmd_load(Call& c) {
  int index;
  if (!parse_int(c.w[1], &index) || index < 0) return c.fail("load: not a scene index: " + c.w[1]);
  if (!c.rt().has_scene(index)) return c.fail("load: there is no scene " + c.w[1]);
  c.rt().load_scene(index);
  c.frame();  // the scene is replaced at the end of this frame
  return true;
}

bool cmd_wait(Call& c) {
  double s;
  if (!parse_double(c.w[1], &s) || s < 0) return c.fail("wait: not a number of seconds: " + c.w[1]);
  if (s > Automation::kMaxWaitSeconds)
    return c.fail("wait: at most 86400 seconds (one day of game time): " + c.w[1]);
  // Clock time, so a wait ends while an ad holds the game's time still.
  Ticks end = c.rt().clock_now() + ticks_from_seconds(s);
  // The condition is tested before each frame, so no frame runs once the end is reached. A quit or
  // an interruption cuts the wait short, and the command still counts as done.
  c.run_frames([&] { return c.rt().clock_now() >= end; });
  return true;
}

bool cmd_frames(Call& c) {
  const std::string& v = c.w[1];
  long long n = 0;
  auto r = std::from_chars(v.data(), v.data() + v.size(), n);
  // Too many digits for a long long is reported as too large and not as a malformed count. The
  // limit is checked before the rest of the word, so 20000000x gets this message too.
  if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && n > Automation::kMaxFrames))
    return c.fail("frames: at most 10000000 frames: " + v);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 0)
    return c.fail("frames: not a count: " + v);
  long long i = 0;
  // The counter goes up at each test, once per frame: for n = 2 the tests see 0 and 1, running a
  // frame after each, and stop at 2. With n = 0 no frame runs.
  c.run_frames([&] { return i++ >= n; });
  return true;
}

// Serves click, press and release, told apart by the command's name. All three demand a button
// that is shown and interactable, so a held button that has since been hidden or disabled cannot
// be released this way.
bool cmd_button(Call& c) {
  Object* o = c.object_at(c.w[1]);
  if (!o) return false;
  auto* b = o->get<Button>();
  if (!b) return c.fail(c.w[1] + " is not a button");
  if (!o->active_in_hierarchy()) return c.fail(c.w[1] + " is not shown");
  if (!b->interactable) return c.fail(c.w[1] + " cannot be pressed now");
  if (c.cmd() == "click")
    b->click();
  else if (c.cmd() == "press")
    b->press();
  else
    b->release();
  return true;
}

bool cmd_type(Call& c) {
  Object* o = c.object_at(c.w[1]);
  if (!o) return false;
  auto* f = o->get<TextField>();
  if (!f) return c.fail(c.w[1] + " is not a text field");
  f->set_text(valid_utf8(c.w[2]));  // already valid from a script line; kept for any other caller
  return true;
}

bool cmd_slide(Call& c) {
  Object* o = c.object_at(c.w[1]);
  if (!o) return false;
  auto* s = o->get<Slider>();
  if (!s) return c.fail(c.w[1] + " is not a slider");
  float v;
  if (!parse_float(c.w[2], &v)) return c.fail("slide: not a number: " + c.w[2]);
  s->set_value(v);
  return true;
}

bool cmd_call(Call& c) {
  Object* o = c.object_at(c.w[1]);
  if (!o) return false;
  Arg arg;
  // The argument is checked before the method is looked for. When the word is absent, arg is
  // passed on as it was default-constructed.
  if (c.w.size() > 3 && !parse_arg(c.w[3], &arg))
    return c.fail("call: the argument must be an int, a float or true/false: " + c.w[3]);
  // The first behaviour in component order that binds the method gets the call; later ones with
  // the same method are not called.
  for (auto& comp : o->components()) {
    auto* b = dynamic_cast<Behaviour*>(comp.get());
    if (b && c.rt().bindings(*b).find_method(c.w[2])) {
      c.rt().call(*b, c.w[2], arg);
      return true;
    }
  }
  return c.fail("no behaviour on " + c.w[1] + " has a method \"" + c.w[2] + "\"");
}

bool cmd_place(Call& c) {
  Object* o = c.object_at(c.w[1]);
  if (!o) return false;
  const auto& w = c.w;
  float x, y, z, h = 0;
  // All numbers are read before anything is changed, so a bad coordinate or heading leaves the
  // object where it was.
  if (!parse_float(w[2], &x) || !parse_float(w[3], &y) || !parse_float(w[4], &z) ||
      (w.size() > 5 && !parse_float(w[5], &h)))
    return c.fail("place: coordinates must be numbers");
  o->set_position({x, y, z});
  // A heading replaces the whole rotation with a turn about the y axis, dropping any tilt. Without
  // one the rotation is kept.
  if (w.size() > 5) o->set_rotation(Quat::euler(0, h, 0));
  // A walker's agent would carry it back to where it walked from.
  if (auto* agent = o->get<NavAgent>()) agent->warp({x, y, z});
  // Otherwise the body would go on from the new place with the speed and spin it had at the old
  // one.
  if (auto* rb = o->get<Rigidbody>()) {
    rb->set_velocity({});
    rb->set_angular_velocity({});
  }
  return true;
}

bool cmd_text(Call& c) {
  Object* o = c.object_at(c.w[1]);
  if (!o) return false;
  Text* t = o->get<Text>();
  // A button's caption usually sits on a child, so children are searched when the object has no
  // Text of its own. A text field is left out of that search because its own text is the answer
  // wanted.
  if (!t && !o->get<TextField>()) t = o->get_in_children<Text>(true);
  if (!t) {
    auto* f = o->get<TextField>();
    if (!f) return c.fail(c.w[1] + " has no text");
    Json j = c.reply(c.w[1], f->text);
    j["color"] = color_json(f->color);
    j["active"] = o->active_in_hierarchy();
    return c.print(j);
  }
  Json j = c.reply(c.w[1], t->text);
  j["color"] = color_json(t->color);
  // This is the state of the object that holds the Text, which may be a child of the one named in
  // the command.
  j["active"] = t->object().active_in_hierarchy();
  return c.print(j);
}

bool cmd_active(Call& c) {
  // Nothing there is an answer; several there is a question the script must put better.
  const auto found = match_path(c.rt().scene(), c.w[1]);
  // Called for its message: with several matches object_at prints their paths and returns null, so
  // the result is false.
  if (found.size() > 1) return c.object_at(c.w[1]) != nullptr;
  Object* o = found.empty() ? nullptr : found[0];
  // value is false both for a missing object and for an inactive one; exists tells the two apart.
  Json j = c.reply(c.w[1], o ? o->active_in_hierarchy() : false);
  j["exists"] = o != nullptr;
  return c.print(j);
}

bool cmd_position(Call& c) {
  Object* o = c.object_at(c.w[1]);
  if (!o) return false;
  Json j = c.reply(c.w[1], vec_json(o->position()));
  j["euler"] = vec_json(o->euler_angles());
  return c.print(j);
}

bool cmd_objects(Call& c) {
  const std::vector<Object*>* list = &c.rt().scene().roots();
  std::string arg;
  if (c.w.size() > 1) {
    arg = c.w[1];
    Object* o = c.object_at(arg);
    if (!o) return false;
    list = &o->children();
  }
  Json names = Json::array();
  const auto paths = unique_paths(c.rt().scene(), *list);
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Object* o = (*list)[i];
    Json e;
    e["name"] = o->name();
    e["path"] = paths[i];
    e["children"] = o->children().size();
    // This is the object's own switch, while active and text report the state in the hierarchy.
    e["active"] = o->active_self();
    names.push_back(std::move(e));
  }
  return c.print(c.reply(arg, std::move(names)));
}

// PATH.CLASS: the component of that class on the object, when the object carries one.
Component* component_at(Scene& scene, std::string_view path) {
  // Splitting at the last dot lets object names contain dots: "Box.001.Light" is the class Light
  // on "Box.001".
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  const auto found = match_path(scene, path.substr(0, dot));
  // Several matches give null just as a missing component does; cmd_get then works out which it
  // was and prints the error.
  return found.size() == 1 ? found[0]->get_by_type_name(path.substr(dot + 1)) : nullptr;
}

// Tries three readings in turn: a class-wide value, then PATH.CLASS.FIELD, then PATH.FIELD over
// all components of the object. "Car.Engine.speed" splits into where "Car.Engine" and field
// "speed"; if Car carries an Engine, that component alone is asked.
bool cmd_get(Call& c) {
  const std::string& arg = c.w[1];
  auto v = c.rt().class_values().json(arg);
  if (!v) {
    // Not a class-wide value: a field of a component on an object, split at the last '.'.
    const auto dot = arg.rfind('.');
    if (dot == std::string::npos) return c.fail("no class-wide value " + arg);
    const std::string where = arg.substr(0, dot), field = arg.substr(dot + 1);
    std::vector<Component*> comps;
    if (Component* one = component_at(c.rt().scene(), where)) {
      comps.push_back(one);
    } else {
      const auto found = match_path(c.rt().scene(), where);
      const auto cls_dot = where.rfind('.');
      // An object whose own name contains the dot is found above and skips this branch. Otherwise
      // "Car.Engine" is read as Car and Engine, and the message blames whichever of the two is
      // missing.
      if (found.empty() && cls_dot != std::string::npos) {
        // Read as PATH.CLASS: say what is wrong with the path, or that it has no such component.
        const std::string path = where.substr(0, cls_dot);
        if (!c.object_at(path)) return false;
        return c.fail(path + " has no component " + where.substr(cls_dot + 1));
      }
      Object* o = c.object_at(where);
      if (!o) return false;
      for (auto& comp : o->components()) comps.push_back(comp.get());
    }
    // The first component that lists the field, or that has a reading of that name.
    for (Component* comp : comps) {
      // The listed fields go before the live readings, so a field that is listed under a name such
      // as "color" wins over the reading of that name on the same component.
      v = c.rt().fields(*comp).json(*comp, field);
      if (v) break;
      if (auto r = reading(*comp, field)) return c.print(c.reply(arg, std::move(*r)));
    }
    if (!v) return c.fail("no field \"" + field + "\" on " + where);
  }
  // A stored string may hold any bytes; read it as text rather than let the parser throw.
  Json value = Json::parse(valid_utf8(*v), nullptr, false);
  if (value.is_discarded()) return c.fail("get: " + arg + " cannot be read");
  return c.print(c.reply(arg, std::move(value)));
}

bool cmd_pref(Call& c) {
  auto& s = c.rt().store();
  const std::string& key = c.w[1];
  // The null stays for a key that is not stored. The cases below overwrite value in place, so its
  // position in the line does not change.
  Json j = c.reply(key, nullptr);
  switch (s.type_of(key)) {
    case PrefType::none:
      j["type"] = nullptr;
      break;
    case PrefType::int32:
      j["value"] = s.get_int(key);
      j["type"] = "int";
      break;
    case PrefType::float32:
      j["value"] = tidy(s.get_float(key));
      j["type"] = "float";
      break;
    case PrefType::text:
      j["value"] = s.get_string(key);
      j["type"] = "string";
      break;
  }
  return c.print(j);
}

bool cmd_setpref(Call& c) {
  auto& s = c.rt().store();
  const auto& w = c.w;
  int i;
  float f;
  // A value that does not fit its type fails the whole condition and ends in the error below:
  // "setpref k int 1.5" stores nothing, and is not tried as a float.
  if (w[2] == "int" && parse_int(w[3], &i)) {
    s.set_int(w[1], i);
  } else if (w[2] == "float" && parse_float(w[3], &f)) {
    s.set_float(w[1], f);
  } else if (w[2] == "string") {
    s.set_string(w[1], w[3]);
  } else {
    return c.fail("setpref: expected int, float or string and a value of that type");
  }
  s.commit();
  return true;
}

bool cmd_log(Call& c) {
  Json lines = Json::array();
  for (auto& l : c.rt().log().take_new()) {
    Json e;
    // Levels other than error are printed as info.
    e["level"] = l.level == LogLevel::error ? "error" : "info";
    e["text"] = l.text;
    lines.push_back(e);
  }
  return c.print(c.reply("", lines));
}

bool cmd_scene(Call& c) { return c.print(c.reply("", c.rt().scene().index())); }

bool cmd_screenshot(Call& c) {
  if (!c.rt().renderer().screenshot(c.w[1]))
    return c.fail("screenshot: nothing is drawn here (run with a window)");
  return true;
}

bool cmd_ads(Call& c) {
  // Outcomes can be set on the simulated networks alone, so any other ads implementation ends the
  // command here.
  auto* sim = dynamic_cast<SimulatedAds*>(&c.rt().ads());
  if (!sim) return c.fail("ads: the simulated networks are off (run the script with --ads)");
  static const std::pair<const char*, AdsNetworkId> networks[] = {
      {"video", AdsNetworkId::video},
      {"international", AdsNetworkId::international},
      {"russian_market", AdsNetworkId::russian_market}};
  static const std::pair<const char*, AdsCall> calls[] = {
      {"initialize", AdsCall::initialize}, {"load", AdsCall::load}, {"show", AdsCall::show}};
  // n and k point into the tables, or at their ends when the word is unknown; both must be checked
  // before they are used below.
  const auto* n = std::find_if(std::begin(networks), std::end(networks),
                               [&](auto& p) { return c.w[1] == p.first; });
  const auto* k =
      std::find_if(std::begin(calls), std::end(calls), [&](auto& p) { return c.w[2] == p.first; });
  if (n == std::end(networks))
    return c.fail("ads: no network " + c.w[1] + " (video, international or russian_market)");
  if (k == std::end(calls)) return c.fail("ads: no call " + c.w[2] + " (initialize, load or show)");
  // Without this test a misspelt outcome would count as a failure, since the call below compares
  // with "succeed" alone.
  if (c.w[3] != "succeed" && c.w[3] != "fail")
    return c.fail("ads: expected succeed or fail, not " + c.w[3]);
  sim->script(n->second, k->second, c.w[3] == "succeed");
  return true;
}

bool cmd_restart(Call& c) {
  c.restart();
  return true;
}

bool cmd_quit(Call& c) {
  // This sets a flag that run_script reads before its next line. run_line does not look at it, so
  // a caller feeding single lines must ask quit_requested itself.
  c.quit();
  return true;
}

// The number in each row must cover all the words its handler reads without a size test. place has
// 4, for the path and X Y Z, and tests for HEADING itself; optional words are shown in brackets
// and not counted.
constexpr Automation::Command kCommands[] = {
    {"load", "N", 1, "load scene N (0 logo, 1 start menu, 2 city) as the game would", cmd_load},
    {"wait", "SECONDS", 1, "run frames for SECONDS of game time (at most 86400)", cmd_wait},
    {"frames", "N", 1, "run N frames (at most 10000000)", cmd_frames},
    {"click", "PATH", 1, "press and release a UI button as a player would", cmd_button},
    {"press", "PATH", 1, "press a UI button and hold it", cmd_button},
    {"release", "PATH", 1, "release a held UI button (a click when it can be pressed)", cmd_button},
    {"type", "PATH \"TEXT\"", 2, "set a text field's text, firing what the scene binds", cmd_type},
    {"slide", "PATH VALUE", 2, "set a slider's value, firing what the scene binds", cmd_slide},
    {"call", "PATH METHOD [ARG]", 2, "call a bound method (ARG: an int, a float or true/false)",
     cmd_call},
    {"place", "PATH X Y Z [HEADING]", 4, "move an object in the world, heading in degrees",
     cmd_place},
    {"text", "PATH", 1, "print a widget's text, colour and whether it is shown", cmd_text},
    {"active", "PATH", 1, "print whether an object exists and is active", cmd_active},
    {"position", "PATH", 1, "print an object's world position and Euler angles", cmd_position},
    {"objects", "[PATH]", 0, "print the objects under PATH (the roots when none)", cmd_objects},
    {"get", "CLASS.NAME|PATH[.CLASS].FIELD", 1, "print a class-wide value, or a component's field",
     cmd_get},
    {"pref", "KEY", 1, "print a stored entry's type and value", cmd_pref},
    {"setpref", "KEY int|float|string VALUE", 3, "set a stored entry", cmd_setpref},
    {"log", "", 0, "print the log lines written since the last log", cmd_log},
    {"scene", "", 0, "print the current scene's index", cmd_scene},
    {"screenshot", "FILE", 1, "save the frame as PNG (with a window)", cmd_screenshot},
    {"ads", "NETWORK CALL succeed|fail", 3,
     "the next CALL (initialize, load, show) of the simulated NETWORK (video, international, "
     "russian_market) succeeds or fails",
     cmd_ads},
    {"restart", "", 0, "quit and start again on the same data", cmd_restart},
    {"quit", "", 0, "quit; the rest of the script is not run", cmd_quit},
};

}  // namespace

std::span<const Automation::Command> Automation::commands() { return kCommands; }

void Automation::print_help(std::ostream& out) {
  for (const auto& c : kCommands) {
    std::string usage(c.name);
    if (!c.args.empty()) {
      usage += ' ';
      usage += c.args;
    }
    // Help texts line up at column 36, and a longer usage still gets two blanks before its help.
    // "wait SECONDS" has 12 characters and is padded by 24.
    usage.resize(std::max<std::size_t>(usage.size() + 2, 36), ' ');
    out << usage << c.help << '\n';
  }
}

// The stream is held by reference and must outlive this object.
Automation::Automation(Hooks hooks, std::ostream& out) : hooks_(std::move(hooks)), out_(out) {}

void Automation::error(const std::string& text, int line_number) {
  Json j;
  j["error"] = text;
  j["line"] = line_number;
  out_ << to_line(j) << std::endl;
}

// Blank and comment lines are counted too, so the numbers in errors match the script. A failed
// command does not stop the script.
int Automation::run_script(std::istream& in) {
  int errors = 0, n = 0;
  std::string line;
  while (!quit_ && !interrupted() && std::getline(in, line)) {
    ++n;
    if (!run_line(line, n)) ++errors;
  }
  return errors;
}

bool Automation::run_line(const std::string& raw, int line_number) {
  if (interrupted()) return true;  // nothing more runs once a stop was asked
  std::string line = valid_utf8(raw);
  std::vector<std::string> words;
  std::string err;
  auto hash = line.find_first_not_of(" \t");
  // Comments are dropped before splitting, so a stray quote in one is no error. A '#' further
  // along belongs to the command, as in Box#2.
  if (hash == std::string::npos || line[hash] == '#') return true;
  if (!split_words(line, &words, &err)) {
    error(err, line_number);
    return false;
  }
  // A line holding just a carriage return, as in scripts with Windows line ends, passes the test
  // above but splits into no words.
  if (words.empty()) return true;
  return run_words(words, line_number);
}

// Needs at least one word, the command's name.
bool Automation::run_words(const std::vector<std::string>& w, int ln) {
  for (const auto& command : kCommands) {
    if (command.name != w[0]) continue;
    // "place Car 1 2" has 4 words where 5 are needed, so the usage is printed. Words beyond those
    // a command reads are ignored.
    if (w.size() < command.required_args + 1) {
      std::string usage = "usage: ";
      usage += command.name;
      usage += ' ';
      usage += command.args;
      error(usage, ln);
      return false;
    }
    Call call{*this, command, w, ln};
    return command.run(call);
  }
  error("unknown command \"" + w[0] + "\"", ln);
  return false;
}

}  // namespace dv
