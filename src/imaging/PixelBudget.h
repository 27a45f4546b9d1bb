#pragma once
#include <QtGlobal>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

// Bounds the bytes of pixels that decodes hold at once in the whole process, whatever a folder
// holds: a decode takes its estimate before it allocates and gives it back when its large
// intermediate images are gone. Small decodes pass beside each other; a very large one waits
// for room, and one larger than the whole budget runs alone. Waiting decodes are served in
// the order they came, those the user waits for (marked urgent) before the rest: a later one
// may pass the first in line only where that leaves it its room. Thread-safe; taking blocks
// the calling (worker) thread, never fails.
class PixelBudget {
public:
    explicit PixelBudget(qint64 bytes);
    PixelBudget(const PixelBudget&) = delete;
    PixelBudget& operator=(const PixelBudget&) = delete;

    // The process-wide budget of the decoder.
    static PixelBudget& shared();
    static constexpr qint64 sharedBytes = qint64(1) << 30;  // 1 GiB of pixels in flight

    // Bytes taken until the ticket goes away.
    class Ticket {
    public:
        Ticket(Ticket&& other) noexcept : budget_(other.budget_), bytes_(other.bytes_) { other.budget_ = nullptr; }
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket();

    private:
        friend class PixelBudget;
        Ticket(PixelBudget* budget, qint64 bytes) : budget_(budget), bytes_(bytes) {}
        PixelBudget* budget_;
        qint64 bytes_;
    };
    // Waits until `bytes` (at most the whole budget) fit, then takes them.
    Ticket take(qint64 bytes);

    // While one lives, what its thread takes is urgent: the full view's previews and full
    // images go before thumbnails that were queued earlier.
    class Urgent {
    public:
        Urgent();
        ~Urgent();
        Urgent(const Urgent&) = delete;
        Urgent& operator=(const Urgent&) = delete;

    private:
        bool was_;
    };

    qint64 limit() const { return limit_; }
    qint64 inUse() const;
    qint64 peak() const;  // the most ever taken at once

private:
    struct Waiter {
        uint64_t id;
        qint64 bytes;
        bool urgent;
    };
    const Waiter* first() const;                  // under lock_: the first in line
    bool mayGo(uint64_t id, qint64 bytes) const;  // under lock_
    void give(qint64 bytes);

    const qint64 limit_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    qint64 used_ = 0;
    qint64 peak_ = 0;
    uint64_t nextId_ = 0;
    std::deque<Waiter> waiting_;
};
