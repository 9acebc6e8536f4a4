/*
 * Holds callbacks posted under a mutex until deliver() runs them in posting order, dropping those
 * whose receiver is gone.
 */
#include "platform/service_queue.h"

namespace dv {

bool Receiver::present() const {
  if (!anchor_) return true;
  return anchor_->alive && !component_->removing();
}

void ServiceQueue::post(Receiver to, std::function<void()> deliver) {
  std::lock_guard lock(mutex_);
  items_.push_back({std::move(to), std::move(deliver)});
}

std::size_t ServiceQueue::deliver() {
  {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return 0;
    // Swapped out so callbacks run without the mutex held and may post again; such posts wait for
    // the next deliver().
    handing_.swap(items_);
  }
  std::size_t n = 0;
  for (auto& item : handing_) {
    // An earlier result may have removed the receiver of a later one.
    if (!item.to.present()) continue;
    item.deliver();
    ++n;
  }
  handing_.clear();
  return n;
}

std::size_t ServiceQueue::pending() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

}  // namespace dv
