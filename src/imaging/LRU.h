#pragma once
#include <list>
#include <optional>
#include <unordered_map>

// A small least-recently-used map: `get` and `set` make an entry the most recent, and
// `set` drops the oldest entries beyond `capacity`. Not thread-safe: callers lock.
template <typename Key, typename Value, typename Hash = std::hash<Key>>
class LRU {
public:
    explicit LRU(int capacity) : capacity_(capacity) {}

    std::optional<Value> get(const Key& key) {
        const auto it = map_.find(key);
        if (it == map_.end()) return std::nullopt;
        order_.splice(order_.end(), order_, it->second.second);
        return it->second.first;
    }

    void set(const Key& key, Value value) {
        const auto it = map_.find(key);
        if (it != map_.end()) {
            it->second.first = std::move(value);
            order_.splice(order_.end(), order_, it->second.second);
        } else {
            order_.push_back(key);
            map_.emplace(key, std::make_pair(std::move(value), std::prev(order_.end())));
        }
        while (int(order_.size()) > capacity_) {
            map_.erase(order_.front());
            order_.pop_front();
        }
    }

    bool contains(const Key& key) const { return map_.count(key) != 0; }
    int size() const { return int(order_.size()); }
    int capacity() const { return capacity_; }

private:
    int capacity_;
    std::list<Key> order_;  // least recently used first
    std::unordered_map<Key, std::pair<Value, typename std::list<Key>::iterator>, Hash> map_;
};
