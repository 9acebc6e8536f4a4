#include "app/automation.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>

#include "platform/log.h"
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
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

Json vec_json(Vec3 v) { return Json::array({tidy(v.x), tidy(v.y), tidy(v.z)}); }

bool parse_int(const std::string& s, int* out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool parse_float(const std::string& s, float* out) {
  char* end = nullptr;
  *out = std::strtof(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && std::isfinite(*out);
}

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

bool split_words(const std::string& line, std::vector<std::string>* words, std::string* error) {
  words->clear();
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string w;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char c = line[i++];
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
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
    }
    words->push_back(std::move(w));
  }
  return true;
}

Object* resolve_path(Scene& scene, const std::string& path, std::string* error) {
  if (path.find('/') == std::string::npos) {
    int n = scene.count_named(path);
    if (n > 1) {
      *error = "\"" + path + "\" names " + std::to_string(n) + " objects; give a path";
      return nullptr;
    }
  }
  if (Object* o = scene.find(path)) return o;
  // A behaviour class carried by exactly one object.
  Object* found = nullptr;
  int count = 0;
  for (auto* o : scene.objects()) {
    if (o->get_by_type_name(path)) {
      found = o;
      ++count;
    }
  }
  if (count == 1) return found;
  *error = count > 1 ? "several objects carry " + path : "no object \"" + path + "\"";
  return nullptr;
}

Automation::Automation(Hooks hooks, std::ostream& out) : hooks_(std::move(hooks)), out_(out) {}

void Automation::error(const std::string& text, int line_number) {
  Json j;
  j["error"] = text;
  j["line"] = line_number;
  out_ << j.dump() << std::endl;
}

int Automation::run_script(std::istream& in) {
  int errors = 0, n = 0;
  std::string line;
  while (!quit_ && std::getline(in, line)) {
    ++n;
    if (!run_line(line, n)) ++errors;
  }
  return errors;
}

bool Automation::run_line(const std::string& line, int line_number) {
  std::vector<std::string> words;
  std::string err;
  auto hash = line.find_first_not_of(" \t");
  if (hash == std::string::npos || line[hash] == '#') return true;
  if (!split_words(line, &words, &err)) {
    error(err, line_number);
    return false;
  }
  if (words.empty()) return true;
  return run_words(words, line_number);
}

bool Automation::run_words(const std::vector<std::string>& w, int ln) {
  const std::string& cmd = w[0];
  auto need = [&](std::size_t n, const char* usage) {
    if (w.size() < n + 1) {
      error(std::string("usage: ") + usage, ln);
      return false;
    }
    return true;
  };
  auto object_at = [&](const std::string& path) -> Object* {
    std::string e;
    Object* o = resolve_path(rt().scene(), path, &e);
    if (!o) error(e, ln);
    return o;
  };
  auto reply = [&](const std::string& arg, Json value) {
    Json j;
    j["cmd"] = cmd;
    j["arg"] = arg;
    j["value"] = std::move(value);
    return j;
  };
  auto print = [&](const Json& j) { out_ << j.dump() << std::endl; };

  if (cmd == "load") {
    int index;
    if (!need(1, "load N") ) return false;
    if (!parse_int(w[1], &index) || index < 0) {
      error("load: not a scene index: " + w[1], ln);
      return false;
    }
    rt().load_scene(index);
    hooks_.frame();  // the scene is replaced at the end of this frame
    return true;
  }
  if (cmd == "wait") {
    float s;
    if (!need(1, "wait SECONDS")) return false;
    if (!parse_float(w[1], &s) || s < 0) {
      error("wait: not a number of seconds: " + w[1], ln);
      return false;
    }
    Ticks end = rt().now() + ticks_from_seconds(s);
    while (rt().now() < end && !rt().quit_requested()) hooks_.frame();
    return true;
  }
  if (cmd == "frames") {
    int n;
    if (!need(1, "frames N")) return false;
    if (!parse_int(w[1], &n) || n < 0) {
      error("frames: not a count: " + w[1], ln);
      return false;
    }
    for (int i = 0; i < n && !rt().quit_requested(); ++i) hooks_.frame();
    return true;
  }
  if (cmd == "click" || cmd == "press" || cmd == "release") {
    if (!need(1, "click PATH")) return false;
    Object* o = object_at(w[1]);
    if (!o) return false;
    auto* b = o->get<Button>();
    if (!b) {
      error(w[1] + " is not a button", ln);
      return false;
    }
    if (!o->active_in_hierarchy()) {
      error(w[1] + " is not shown", ln);
      return false;
    }
    if (!b->interactable) {
      error(w[1] + " cannot be pressed now", ln);
      return false;
    }
    if (cmd == "click") b->click();
    else if (cmd == "press") b->press();
    else b->release();
    return true;
  }
  if (cmd == "type") {
    if (!need(2, "type PATH \"TEXT\"")) return false;
    Object* o = object_at(w[1]);
    if (!o) return false;
    auto* f = o->get<TextField>();
    if (!f) {
      error(w[1] + " is not a text field", ln);
      return false;
    }
    f->set_text(w[2]);
    return true;
  }
  if (cmd == "slide") {
    float v;
    if (!need(2, "slide PATH VALUE")) return false;
    Object* o = object_at(w[1]);
    if (!o) return false;
    auto* s = o->get<Slider>();
    if (!s) {
      error(w[1] + " is not a slider", ln);
      return false;
    }
    if (!parse_float(w[2], &v)) {
      error("slide: not a number: " + w[2], ln);
      return false;
    }
    s->set_value(v);
    return true;
  }
  if (cmd == "call") {
    if (!need(2, "call PATH METHOD [ARG]")) return false;
    Object* o = object_at(w[1]);
    if (!o) return false;
    Arg arg;
    if (w.size() > 3 && !parse_arg(w[3], &arg)) {
      error("call: the argument must be an int, a float or true/false: " + w[3], ln);
      return false;
    }
    for (auto& c : o->components()) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (b && rt().bindings(*b).find_method(w[2])) {
        rt().call(*b, w[2], arg);
        return true;
      }
    }
    error("no behaviour on " + w[1] + " has a method \"" + w[2] + "\"", ln);
    return false;
  }
  if (cmd == "place") {
    if (!need(4, "place PATH X Y Z [HEADING]")) return false;
    Object* o = object_at(w[1]);
    if (!o) return false;
    float x, y, z, h = 0;
    if (!parse_float(w[2], &x) || !parse_float(w[3], &y) || !parse_float(w[4], &z) ||
        (w.size() > 5 && !parse_float(w[5], &h))) {
      error("place: coordinates must be numbers", ln);
      return false;
    }
    o->set_position({x, y, z});
    if (w.size() > 5) o->set_rotation(Quat::euler(0, h, 0));
    if (auto* rb = o->get<Rigidbody>()) {
      rb->set_velocity({});
      rb->set_angular_velocity({});
    }
    return true;
  }
  if (cmd == "text") {
    if (!need(1, "text PATH")) return false;
    Object* o = object_at(w[1]);
    if (!o) return false;
    Text* t = o->get<Text>();
    if (!t && !o->get<TextField>()) t = o->get_in_children<Text>(true);
    if (!t) {
      if (auto* f = o->get<TextField>()) {
        Json j = reply(w[1], f->text);
        j["color"] = Json::array({tidy(f->color.r), tidy(f->color.g), tidy(f->color.b), tidy(f->color.a)});
        j["active"] = o->active_in_hierarchy();
        print(j);
        return true;
      }
      error(w[1] + " has no text", ln);
      return false;
    }
    Json j = reply(w[1], t->text);
    j["color"] = Json::array({tidy(t->color.r), tidy(t->color.g), tidy(t->color.b), tidy(t->color.a)});
    j["active"] = t->object().active_in_hierarchy();
    print(j);
    return true;
  }
  if (cmd == "active") {
    if (!need(1, "active PATH")) return false;
    std::string e;
    Object* o = resolve_path(rt().scene(), w[1], &e);
    Json j = reply(w[1], o ? o->active_in_hierarchy() : false);
    j["exists"] = o != nullptr;
    print(j);
    return true;
  }
  if (cmd == "position") {
    if (!need(1, "position PATH")) return false;
    Object* o = object_at(w[1]);
    if (!o) return false;
    Json j = reply(w[1], vec_json(o->position()));
    j["euler"] = vec_json(o->euler_angles());
    print(j);
    return true;
  }
  if (cmd == "get") {
    if (!need(1, "get CLASS.NAME or get PATH.FIELD")) return false;
    auto v = rt().class_values().json(w[1]);
    if (!v) {
      // Not a class-wide value: a field of a component on an object, split at the last '.'.
      auto dot = w[1].rfind('.');
      if (dot == std::string::npos) {
        error("no class-wide value " + w[1], ln);
        return false;
      }
      Object* o = object_at(w[1].substr(0, dot));
      if (!o) return false;
      const std::string field = w[1].substr(dot + 1);
      v = rt().field_json(*o, field);
      if (!v) {
        error("no field \"" + field + "\" on " + w[1].substr(0, dot), ln);
        return false;
      }
    }
    print(reply(w[1], Json::parse(*v)));
    return true;
  }
  if (cmd == "pref") {
    if (!need(1, "pref KEY")) return false;
    auto& s = rt().store();
    Json j = reply(w[1], nullptr);
    switch (s.type_of(w[1])) {
      case PrefType::none: j["type"] = nullptr; break;
      case PrefType::int32: j["value"] = s.get_int(w[1]); j["type"] = "int"; break;
      case PrefType::float32: j["value"] = tidy(s.get_float(w[1])); j["type"] = "float"; break;
      case PrefType::text: j["value"] = s.get_string(w[1]); j["type"] = "string"; break;
    }
    print(j);
    return true;
  }
  if (cmd == "setpref") {
    if (!need(3, "setpref KEY int/float/string VALUE")) return false;
    auto& s = rt().store();
    int i;
    float f;
    if (w[2] == "int" && parse_int(w[3], &i)) {
      s.set_int(w[1], i);
    } else if (w[2] == "float" && parse_float(w[3], &f)) {
      s.set_float(w[1], f);
    } else if (w[2] == "string") {
      s.set_string(w[1], w[3]);
    } else {
      error("setpref: expected int, float or string and a value of that type", ln);
      return false;
    }
    s.commit();
    return true;
  }
  if (cmd == "log") {
    Json lines = Json::array();
    for (auto& l : rt().log().take_new()) {
      Json e;
      e["level"] = l.level == LogLevel::error ? "error" : "info";
      e["text"] = l.text;
      lines.push_back(e);
    }
    print(reply("", lines));
    return true;
  }
  if (cmd == "scene") {
    print(reply("", rt().scene().index()));
    return true;
  }
  if (cmd == "screenshot") {
    if (!need(1, "screenshot FILE")) return false;
    if (!rt().renderer().screenshot(w[1])) {
      error("screenshot: nothing is drawn here (run with a window)", ln);
      return false;
    }
    return true;
  }
  if (cmd == "restart") {
    hooks_.restart();
    return true;
  }
  if (cmd == "quit") {
    quit_ = true;
    return true;
  }
  error("unknown command \"" + cmd + "\"", ln);
  return false;
}

}  // namespace dv
