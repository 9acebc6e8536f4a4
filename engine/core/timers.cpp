/*
 * Runs delayed work on the frame clock: coroutine waits, method calls by name and object removals.
 * A record in records_ describes the work, while heap_ holds just deadlines and ids, so a record
 * can be dropped at once and its heap entry is skipped when it comes up. A routine is adopted
 * while start() creates it, its waits push new heap entries, and run_due() resumes it when they
 * fall due. Records with an owner are also listed in that owner's routine_ids_, which cancel()
 * walks.
 */
#include "platform/timers.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/frame.h"

namespace dv {

struct Timers::Record {
  enum class Kind { routine, invoke, destroy };
  Kind kind = Kind::routine;
  std::coroutine_handle<Routine::promise_type> handle;
  Behaviour* owner = nullptr;
  std::string method;
  Ref<Object> target;
  bool running = false;
  bool cancelled = false;
};

// ---- Routines -------------------------------------------------------------------------

Routine Routine::promise_type::get_return_object() {
  auto h = std::coroutine_handle<promise_type>::from_promise(*this);
  // This runs before the coroutine body, so a wait in the first step already has an id to push.
  id = owner->scene().engine().timers().adopt_routine(h, *owner);
  return Routine(id);
}

void Routine::promise_type::unhandled_exception() noexcept {
  std::fprintf(stderr, "fatal: exception escaped a timed routine\n");
  std::terminate();
}

void WaitSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  h.promise().owner->scene().engine().timers().resume_after(h.promise().id, duration);
}

// ---- Timers ---------------------------------------------------------------------------

Timers::Timers(Runtime& runtime) : runtime_(runtime) {}

Timers::~Timers() { clear(); }

// next_id_ keeps counting, so ids still listed by owners match no later record.
void Timers::clear() {
  for (auto& [id, rec] : records_)
    if (rec->kind == Record::Kind::routine && rec->handle) rec->handle.destroy();
  records_.clear();
  heap_.clear();
}

std::uint64_t Timers::add(std::unique_ptr<Record> rec) {
  std::uint64_t id = next_id_++;
  if (rec->owner) rec->owner->routine_ids_.push_back(id);
  records_.emplace(id, std::move(rec));
  return id;
}

void Timers::start(Behaviour& owner, const Start& start) {
  Routine r = start(owner);
  auto it = records_.find(r.id());
  if (it == records_.end()) return;
  // Until here a cancel() from the first step only marks the record; the next line then ends it.
  it->second->running = false;
  if (it->second->cancelled || it->second->handle.done()) destroy_record(r.id());
}

std::uint64_t Timers::adopt_routine(std::coroutine_handle<Routine::promise_type> h,
                                    Behaviour& owner) {
  auto rec = std::make_unique<Record>();
  rec->kind = Record::Kind::routine;
  rec->handle = h;
  rec->owner = &owner;
  rec->running = true;  // its first step runs now
  return add(std::move(rec));
}

void Timers::push_due(float seconds, std::uint64_t id) {
  Ticks deadline = runtime_.now() + std::max<Ticks>(0, ticks_from_seconds(seconds));
  heap_.push_back({deadline, next_seq_++, id});
  // std::greater makes this a min-heap, so front() is the earliest deadline.
  std::push_heap(heap_.begin(), heap_.end(), std::greater<>{});
}

void Timers::resume_after(std::uint64_t id, float seconds) { push_due(seconds, id); }

void Timers::invoke_after(Behaviour& owner, std::string method, float seconds) {
  auto rec = std::make_unique<Record>();
  rec->kind = Record::Kind::invoke;
  rec->owner = &owner;
  rec->method = std::move(method);
  push_due(seconds, add(std::move(rec)));
}

void Timers::destroy_after(Object& obj, float seconds) {
  auto rec = std::make_unique<Record>();
  rec->kind = Record::Kind::destroy;
  // No owner is set, so cancel() does not reach a pending removal.
  rec->target = Ref<Object>(obj);
  push_due(seconds, add(std::move(rec)));
}

void Timers::destroy_record(std::uint64_t id) {
  auto it = records_.find(id);
  if (it == records_.end()) return;
  Record& rec = *it->second;
  if (rec.owner) {
    auto& ids = rec.owner->routine_ids_;
    ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
  }
  // The record goes first, so destructors run by the frame's end no longer find this id.
  auto h = rec.handle;
  records_.erase(it);
  if (h) h.destroy();
}

void Timers::cancel(Behaviour& b) {
  // A copy, since destroy_record() erases from the owner's list during the loop.
  auto ids = b.routine_ids_;
  for (auto id : ids) {
    auto it = records_.find(id);
    if (it == records_.end()) continue;
    // Destroying a coroutine that is not suspended is undefined, so a routine cancelling itself is
    // only marked.
    if (it->second->running)
      it->second->cancelled = true;  // it ends when its current step suspends
    else
      destroy_record(id);
  }
}

void Timers::run_due() {
  const Ticks now = runtime_.now();
  const std::uint64_t limit = next_seq_;  // waits started now resume next frame at the earliest
  std::vector<Due> deferred;
  while (!heap_.empty() && heap_.front().deadline <= now) {
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>{});
    Due due = heap_.back();
    heap_.pop_back();
    // With limit 10, a zero wait pushed during this run gets seq 10 or more and is set aside.
    // Otherwise a routine looping on zero waits would keep this loop going forever.
    if (due.seq >= limit) {
      deferred.push_back(due);
      continue;
    }
    auto it = records_.find(due.id);
    if (it == records_.end()) continue;  // cancelled
    // Records are held by pointer, so rec stays put when the resumed step adds others.
    Record* rec = it->second.get();
    switch (rec->kind) {
      case Record::Kind::routine: {
        rec->running = true;
        rec->handle.resume();
        rec->running = false;
        if (rec->cancelled || rec->handle.done()) destroy_record(due.id);
        break;
      }
      case Record::Kind::invoke: {
        Behaviour* owner = rec->owner;
        std::string method = rec->method;
        // Frees rec, hence the copies above. If the owner is inactive the call is dropped, not
        // postponed.
        destroy_record(due.id);
        if (owner->object().active_in_hierarchy()) runtime_.call(*owner, method);
        break;
      }
      case Record::Kind::destroy: {
        Object* target = rec->target.get();
        destroy_record(due.id);
        if (target) runtime_.mark_removal(*target);
        break;
      }
    }
  }
  for (auto& d : deferred) {
    heap_.push_back(d);
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>{});
  }
}

}  // namespace dv
