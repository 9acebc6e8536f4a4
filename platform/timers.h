#pragma once
// Game time, timed routines, and the timers that resume them, call methods after a delay and
// remove objects after a delay.
#include <concepts>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/scene.h"

namespace dv {

class Behaviour;
class Runtime;

// Game time counts in integer ticks, so 1/60 s and 1/50 s steps add up exactly.
using Ticks = std::int64_t;
constexpr Ticks kTicksPerSecond = 6'000'000;
// Durations saturate at thousands of years, so any wait, however long, stays a wait and can still
// be added to the clock; not a number counts as no time.
constexpr Ticks kMaxTicks = INT64_MAX / 4;
constexpr Ticks ticks_from_seconds(double s) {
  const double t = s * static_cast<double>(kTicksPerSecond);
  if (!(t == t)) return 0;
  if (t >= static_cast<double>(kMaxTicks)) return kMaxTicks;
  if (t <= -static_cast<double>(kMaxTicks)) return -kMaxTicks;
  return static_cast<Ticks>(t + (s >= 0 ? 0.5 : -0.5));
}
constexpr double seconds_from_ticks(Ticks t) {
  return static_cast<double>(t) / static_cast<double>(kTicksPerSecond);
}
constexpr Ticks kPhysicsStep = kTicksPerSecond / 50;

// A timed routine: a member coroutine of a behaviour. It runs at once up to its first wait.
class Routine {
 public:
  struct promise_type {
    Behaviour* owner = nullptr;
    std::uint64_t id = 0;
    template <class B, class... A>
      requires std::derived_from<std::remove_cvref_t<B>, Behaviour>
    explicit promise_type(B& self, A&&...) : owner(&self) {}
    Routine get_return_object();
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() noexcept;
  };
  std::uint64_t id() const { return id_; }

 private:
  explicit Routine(std::uint64_t id) : id_(id) {}
  std::uint64_t id_;
};

struct WaitSeconds {
  float duration;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};
// `co_await seconds(2.5f)` resumes on the first frame whose game time reaches the deadline,
// and never in the frame that started the wait.
inline WaitSeconds seconds(float s) { return {s}; }

// Waiting routines, delayed calls and delayed removals, in one min-heap of deadlines, so waiting
// costs nothing per frame: each frame pops only what is due. Cancelled entries are skipped when
// they surface.
class Timers {
 public:
  explicit Timers(Runtime& runtime);
  ~Timers();
  Timers(const Timers&) = delete;
  Timers& operator=(const Timers&) = delete;

  using Start = std::function<Routine(Behaviour&)>;
  // Runs a routine of `owner` up to its first wait.
  void start(Behaviour& owner, const Start& start);
  std::uint64_t adopt_routine(std::coroutine_handle<Routine::promise_type> h, Behaviour& owner);
  void resume_after(std::uint64_t id, float seconds);
  void invoke_after(Behaviour& owner, std::string method, float seconds);
  void destroy_after(Object& obj, float seconds);
  // Ends the routines and delayed calls of `b`; a routine running now ends when it suspends.
  void cancel(Behaviour& b);
  // Resumes, calls and removes what is due by now; what was scheduled during this call waits.
  void run_due();
  // Drops everything (a scene load).
  void clear();
  std::size_t waiting_count() const { return records_.size(); }

 private:
  struct Record;
  struct Due {
    Ticks deadline;
    std::uint64_t seq;
    std::uint64_t id;
    bool operator>(const Due& o) const {
      return deadline != o.deadline ? deadline > o.deadline : seq > o.seq;
    }
  };
  void push_due(float seconds, std::uint64_t id);
  std::uint64_t add(std::unique_ptr<Record> rec);
  void destroy_record(std::uint64_t id);

  Runtime& runtime_;
  std::unordered_map<std::uint64_t, std::unique_ptr<Record>> records_;
  std::vector<Due> heap_;
  std::uint64_t next_id_ = 1;
  std::uint64_t next_seq_ = 1;
};

}  // namespace dv
