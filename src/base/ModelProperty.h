#pragma once
// An observable field of the application model. Assigning a value equal to the held one
// notifies no one, so views redraw only for fields that really changed; `forceSet` (for the
// fields that announce every assignment) and `mutate` (a change in place, such as appending to a
// list) always notify. Listeners connect with `connect` and are called on the main thread, after
// the value is held.
//
// The equality gate is ObservableProperty's: the held value carries a revision that only
// `forceSet` and `mutate` advance, so they count as a change even when the value compares equal
// (or has no equality at all).
#include <concepts>
#include <cstdint>
#include <functional>
#include <utility>

#include "base/Connection.h"
#include "base/ObservableProperty.h"

namespace velmorant {

template <class T>
class ModelProperty {
public:
    ModelProperty() { bridge(); }
    explicit ModelProperty(T value) : held_(Held{std::move(value), 0}) { bridge(); }
    ModelProperty(const ModelProperty&) = delete;
    ModelProperty& operator=(const ModelProperty&) = delete;

    const T& get() const { return held_.get().value; }
    const T& operator()() const { return get(); }

    /// Holds `value`; notifies only when it differs from the held value.
    void set(T value)
        requires std::equality_comparable<T>
    {
        if (value == get()) return;
        held_.set(Held{std::move(value), held_.get().revision});
    }
    /// Holds `value` and notifies, equal or not.
    void forceSet(T value) { held_.set(Held{std::move(value), held_.get().revision + 1}); }
    /// Changes the held value in place and notifies, whatever the change.
    template <class Change>
    void mutate(Change&& change) {
        Held next = held_.get();
        change(next.value);
        ++next.revision;
        held_.set(std::move(next));
    }

    /// `listener` hears every announced value until the connection ends.
    [[nodiscard]] Connection connect(std::function<void(const T&)> listener) { return changed_.connect(std::move(listener)); }

private:
    struct Held {
        T value{};
        uint64_t revision = 0;
        bool operator==(const Held& other) const {
            if (revision != other.revision) return false;
            if constexpr (std::equality_comparable<T>) return value == other.value;
            else return true;
        }
    };

    void bridge() {
        held_.observe([this](const Held& held) { changed_.emit(held.value); });
    }

    ObservableProperty<Held> held_;
    Signal<const T&> changed_;
};

}  // namespace velmorant
