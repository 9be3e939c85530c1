#pragma once
// Copies a value computed from the model into a view's own state only when that value changes.
// A view calls `poll()` each time it redraws (its model signal fired); the first poll compares
// and writes at once, later polls act only when `read()` gives something other than it gave the
// poll before, and then write only when the result differs from the state. So the owner's state
// (and whatever redraws from it) changes with the value, not with every other change of the
// model object `read()` looks at.
#include <functional>
#include <optional>
#include <utility>

namespace velmorant {

template <class T>
class SlowValueProbe {
public:
    SlowValueProbe(std::function<T()> read, std::function<T()> value, std::function<void(T)> write)
        : read_(std::move(read)), value_(std::move(value)), write_(std::move(write)) {}

    /// Reads the model; true when it wrote the state.
    bool poll() {
        T now = read_();
        if (last_ && *last_ == now) return false;
        last_ = now;
        if (value_() == now) return false;
        write_(std::move(now));
        return true;
    }

private:
    std::function<T()> read_;
    std::function<T()> value_;
    std::function<void(T)> write_;
    std::optional<T> last_;
};

}  // namespace velmorant
