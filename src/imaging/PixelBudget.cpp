/*
 * Counts bytes under one mutex: a caller that does not fit queues and sleeps until mayGo lets it
 * through, and its ticket's destructor subtracts the same amount and wakes the sleepers.
 */
#include "imaging/PixelBudget.h"
#include <algorithm>

PixelBudget::PixelBudget(qint64 bytes) : limit_(std::max<qint64>(1, bytes)) {}

PixelBudget& PixelBudget::shared() {
    static PixelBudget budget(sharedBytes);
    return budget;
}

PixelBudget::Ticket::~Ticket() {
    if (budget_) budget_->give(bytes_);
}

namespace {
thread_local bool urgentThread = false;
}

PixelBudget::Urgent::Urgent() : was_(urgentThread) { urgentThread = true; }
PixelBudget::Urgent::~Urgent() { urgentThread = was_; }

const PixelBudget::Waiter* PixelBudget::first() const {
    const Waiter* best = nullptr;
    for (const Waiter& w : waiting_)  // in arrival order
        if (!best || (w.urgent && !best->urgent)) best = &w;
    return best;
}

bool PixelBudget::mayGo(uint64_t id, qint64 bytes) const {
    if (used_ + bytes > limit_) return false;
    const Waiter* line = first();
    // With a limit of 100, 40 used and a first in line wanting 50 but not yet awake, 10 may pass
    // (100 in all) and 11 may not.
    if (!line || line->id == id) return true;
    // Passing the first in line is fine only where it leaves that one its room.
    return used_ + bytes + line->bytes <= limit_;
}

PixelBudget::Ticket PixelBudget::take(qint64 bytes) {
    // Without the upper clamp, a request above the limit would never satisfy mayGo; the ticket
    // carries the clamped n, so give() subtracts exactly what was added.
    const qint64 n = std::clamp<qint64>(bytes, 0, limit_);
    std::unique_lock guard(lock_);
    const uint64_t id = nextId_++;
    if (!mayGo(id, n)) {
        waiting_.push_back({id, n, urgentThread});
        changed_.wait(guard, [&] { return mayGo(id, n); });
        // Looked up again by id, since other threads may have changed the queue during the wait.
        waiting_.erase(std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiter& w) { return w.id == id; }));
        changed_.notify_all();  // the next in line may go now
    }
    used_ += n;
    peak_ = std::max(peak_, used_);
    return Ticket(this, n);
}

void PixelBudget::give(qint64 bytes) {
    {
        std::lock_guard guard(lock_);
        used_ -= bytes;
    }
    changed_.notify_all();
}

qint64 PixelBudget::inUse() const {
    std::lock_guard guard(lock_);
    return used_;
}

qint64 PixelBudget::peak() const {
    std::lock_guard guard(lock_);
    return peak_;
}
