#pragma once
// A property of an observable model object: observers hear of a new value only when it differs
// from the stored one. Not thread-safe; models use it on the main thread.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace velmorant {

template <class T>
class ObservableProperty {
public:
    using Observer = std::function<void(const T&)>;

    ObservableProperty() = default;
    explicit ObservableProperty(T value) : value_(std::move(value)) {}

    const T& get() const { return value_; }
    /// Stores `value`; notifies the observers, in the order they were added, only when it
    /// differs from the stored value.
    void set(T value) {
        if (value == value_) return;
        value_ = std::move(value);
        // Copied so an observer may add or remove observers while being called.
        auto observers = observers_;
        for (auto& entry : observers) entry.second(value_);
    }

    /// Returns a token for `removeObserver`.
    uint64_t observe(Observer observer) {
        observers_.emplace_back(++lastToken_, std::move(observer));
        return lastToken_;
    }
    void removeObserver(uint64_t token) {
        std::erase_if(observers_, [&](const auto& entry) { return entry.first == token; });
    }

private:
    T value_{};
    std::vector<std::pair<uint64_t, Observer>> observers_;
    uint64_t lastToken_ = 0;
};

}  // namespace velmorant
