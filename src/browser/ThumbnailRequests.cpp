/*
 * Hands photo requests to the submit function in order of priority, keeping the number counted as
 * unanswered at or below maxInFlight. A request is queued and pump submits as many as there is
 * room for; an answer frees a place, runs the caller's callback and pumps again. drop can take
 * back a request only while it still waits, and reset starts a new generation that ignores answers
 * to earlier submissions.
 */
#include "browser/ThumbnailRequests.h"
#include <map>

struct ThumbnailRequests::State {
    struct Entry {
        PhotoRef photo;
        int priority;
        Done done;
    };
    Submit submit;
    int maxInFlight;
    int inFlight = 0;
    std::uint64_t generation = 0;
    Ticket next = 1;
    bool pumping = false;  // answers given at once continue the running loop
    // Ordered by priority (highest first), then by arrival.
    std::map<std::pair<int, Ticket>, Entry> queue;
    std::map<Ticket, int> keyOf;
};

ThumbnailRequests::ThumbnailRequests(Submit submit, int maxInFlight)
    : state_(std::make_shared<State>()) {
    state_->submit = std::move(submit);
    state_->maxInFlight = std::max(1, maxInFlight);
}

ThumbnailRequests::Ticket ThumbnailRequests::request(const PhotoRef& photo, int priority, Done done) {
    const Ticket ticket = state_->next++;
    // The map sorts ascending, so the priority is negated: priority 5 with ticket 9 has key (-5,
    // 9) and goes before priority 1 with ticket 3, key (-1, 3).
    state_->queue.emplace(std::make_pair(-priority, ticket),
                          State::Entry{photo, priority, std::move(done)});
    state_->keyOf[ticket] = -priority;
    pump(state_);
    return ticket;
}

void ThumbnailRequests::drop(Ticket ticket) {
    auto key = state_->keyOf.find(ticket);
    if (key == state_->keyOf.end()) return;
    state_->queue.erase(std::make_pair(key->second, ticket));
    state_->keyOf.erase(key);
}

void ThumbnailRequests::reset() {
    state_->queue.clear();
    state_->keyOf.clear();
    // Zeroed at once, so new requests need not wait for earlier submissions that have yet to
    // answer.
    state_->inFlight = 0;
    ++state_->generation;  // completions of the old generation no longer count
}

int ThumbnailRequests::waiting() const { return int(state_->queue.size()); }
int ThumbnailRequests::inFlight() const { return state_->inFlight; }

void ThumbnailRequests::pump(const std::shared_ptr<State>& state) {
    if (state->pumping) return;
    state->pumping = true;
    while (state->inFlight < state->maxInFlight && !state->queue.empty()) {
        auto node = state->queue.extract(state->queue.begin());
        state->keyOf.erase(node.key().second);
        State::Entry entry = std::move(node.mapped());
        ++state->inFlight;
        std::weak_ptr<State> weak = state;
        const std::uint64_t generation = state->generation;
        auto finished = std::make_shared<bool>(false);
        // The pipeline may answer at once (a memory-cache hit) or later on the main thread.
        state->submit(entry.photo, entry.priority,
                      [weak, generation, finished, done = std::move(entry.done)](const QImage& image) {
                          if (*finished) return;
                          *finished = true;
                          auto state = weak.lock();
                          if (!state || generation != state->generation) return;
                          // The place is freed before the callback runs, so a request made inside
                          // it can use that place.
                          --state->inFlight;
                          if (done) done(image);
                          pump(state);
                      });
    }
    state->pumping = false;
}
