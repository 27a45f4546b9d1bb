#include "controls/ThumbnailRequests.h"
#include "platform/Queues.h"
#include <algorithm>
#include <atomic>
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

struct ThumbnailRequests::Guard {
    Guard(const std::shared_ptr<State>& s, std::uint64_t g) : state(s), generation(g) {}
    ~Guard() {
        if (finished) return;
        // Possibly on a pipeline thread: the count belongs to the main thread.
        postToMain([state = state, generation = generation] {
            auto s = state.lock();
            if (!s || generation != s->generation) return;
            --s->inFlight;
            pump(s);
        });
    }
    std::weak_ptr<State> state;
    std::uint64_t generation;
    std::atomic<bool> finished{false};
};

ThumbnailRequests::ThumbnailRequests(Submit submit, int maxInFlight)
    : state_(std::make_shared<State>()) {
    state_->submit = std::move(submit);
    state_->maxInFlight = std::max(1, maxInFlight);
}

ThumbnailRequests::Ticket ThumbnailRequests::request(const PhotoRef& photo, int priority, Done done) {
    const Ticket ticket = state_->next++;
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
    state_->inFlight = 0;
    ++state_->generation;  // completions of the old generation no longer count
}

void ThumbnailRequests::setMaxInFlight(int maxInFlight) {
    state_->maxInFlight = std::max(1, maxInFlight);
    pump(state_);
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
        // The pipeline may answer at once (a memory-cache hit), later on the main thread,
        // or never when it drops its waiting requests: then the guard notices that the
        // completion was thrown away uncalled and frees its place.
        auto guard = std::make_shared<Guard>(state, state->generation);
        state->submit(entry.photo, entry.priority,
                      [guard, done = std::move(entry.done)](const QImage& image) {
                          if (guard->finished) return;
                          guard->finished = true;
                          auto state = guard->state.lock();
                          if (!state || guard->generation != state->generation) return;
                          --state->inFlight;
                          if (done) done(image);
                          pump(state);
                      });
    }
    state->pumping = false;
}
