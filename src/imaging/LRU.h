#pragma once
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <unordered_map>

// A small least-recently-used map: `get` and `set` make an entry the most recent, and
// `set` drops the oldest entries beyond `capacity`, and, where a cost limit is given, beyond
// that total cost (the newest entry always stays). Not thread-safe: callers lock.
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LRU {
public:
    using Cost = std::function<int64_t(const Value&)>;
    explicit LRU(int capacity, int64_t maxCost = 0, Cost cost = {})
        : capacity_(capacity), maxCost_(maxCost), cost_(std::move(cost)) {}

    std::optional<Value> get(const Key& key) {
        const auto it = map_.find(key);
        if (it == map_.end()) return std::nullopt;
        order_.splice(order_.end(), order_, it->second.at);
        return it->second.value;
    }

    void set(const Key& key, Value value) {
        const int64_t cost = cost_ ? cost_(value) : 0;
        const auto it = map_.find(key);
        if (it != map_.end()) {
            total_ += cost - it->second.cost;
            it->second.value = std::move(value);
            it->second.cost = cost;
            order_.splice(order_.end(), order_, it->second.at);
        } else {
            order_.push_back(key);
            map_.emplace(key, Entry{std::move(value), cost, std::prev(order_.end())});
            total_ += cost;
        }
        while (int(order_.size()) > capacity_ || (maxCost_ > 0 && total_ > maxCost_ && order_.size() > 1)) {
            const auto oldest = map_.find(order_.front());
            total_ -= oldest->second.cost;
            map_.erase(oldest);
            order_.pop_front();
        }
    }

    bool contains(const Key& key) const { return map_.count(key) != 0; }
    int size() const { return int(order_.size()); }
    int capacity() const { return capacity_; }
    int64_t totalCost() const { return total_; }

private:
    struct Entry {
        Value value;
        int64_t cost;
        typename std::list<Key>::iterator at;
    };
    int capacity_;
    int64_t maxCost_;
    Cost cost_;
    int64_t total_ = 0;
    std::list<Key> order_;  // least recently used first
    std::unordered_map<Key, Entry, Hash> map_;
};
