#pragma once
#include "library/PhotoItem.h"
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>

// Hands thumbnail requests to the image pipeline a few at a time, those of cells on screen
// first. A request still waiting here when its cell scrolls away (or its prefetch is no
// longer wanted) is dropped before anything decodes it, so a fast scroll through thousands
// of photos never leaves a backlog of decodes for cells long gone.
class ThumbnailRequests {
public:
    using Done = std::function<void(const QImage&)>;
    // Passes one request to the pipeline, which calls `done` on the main thread, or drops
    // it uncalled.
    using Submit = std::function<void(const PhotoRef&, int priority, Done done)>;
    using Ticket = std::uint64_t;

    ThumbnailRequests(Submit submit, int maxInFlight);

    // Queues a request; a higher priority is handed over first. Returns its ticket.
    Ticket request(const PhotoRef& photo, int priority, Done done);
    // Drops a request that has not been handed over yet; one already handed over runs on.
    void drop(Ticket ticket);
    // Forgets every request, after the pipeline dropped its own waiting ones.
    void reset();

    // A new limit on requests handed over and not yet answered; a higher one hands more
    // over at once.
    void setMaxInFlight(int maxInFlight);

    int waiting() const;
    int inFlight() const;

private:
    struct State;
    struct Guard;
    static void pump(const std::shared_ptr<State>& state);
    // Shared with the completions, which may outlive this object.
    std::shared_ptr<State> state_;
};
