#pragma once
// The main thread as engines see it: somewhere to post closures. The application posts into
// the Qt event loop; tests use ManualExecutor and drain it themselves.
#include <deque>
#include <functional>
#include <mutex>

namespace velmorant {

class MainExecutor {
public:
    virtual ~MainExecutor() = default;
    virtual void post(std::function<void()> work) = 0;
};

/// Collects posted work until `drain()` runs it on the calling thread.
class ManualExecutor final : public MainExecutor {
public:
    ~ManualExecutor() override;
    void post(std::function<void()> work) override;
    /// Runs everything posted so far, including work posted while draining. Returns the count.
    size_t drain();
    size_t pending() const;

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> work_;
};

}  // namespace velmorant
