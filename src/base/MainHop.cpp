#include "base/MainHop.h"

#include "base/Connection.h"
#include "base/MainExecutor.h"

namespace velmorant::detail {

// The slot of a connection without a listener: each task enters it as a call would, and ending
// the hop closes it, with the same waiting (and the same leave for a task ending its own hop).
class MainHopGate final : public ConnectionSlot {
public:
    void run(const std::function<void()>& task) {
        RunningCall running;
        if (!enter(running)) return;
        struct Leave {
            MainHopGate* gate;
            const RunningCall& running;
            ~Leave() { gate->leave(running); }
        } leave{this, running};
        task();
    }

private:
    void dropListener() override {}
};

}  // namespace velmorant::detail

namespace velmorant {

namespace {

void postThrough(MainExecutor& main, const std::shared_ptr<detail::MainHopGate>& gate, std::function<void()> task) {
    main.post([gate, task = std::move(task)] { gate->run(task); });
}

}  // namespace

MainHop::Handle::Handle(MainExecutor* main, std::shared_ptr<detail::MainHopGate> gate)
    : main_(main), gate_(std::move(gate)) {}

void MainHop::Handle::post(std::function<void()> task) const { postThrough(*main_, gate_, std::move(task)); }

MainHop::MainHop(MainExecutor& main) : main_(&main), gate_(std::make_shared<detail::MainHopGate>()) {}

MainHop::~MainHop() { end(); }

void MainHop::post(std::function<void()> task) const { postThrough(*main_, gate_, std::move(task)); }

MainHop::Handle MainHop::handle() const { return Handle(main_, gate_); }

void MainHop::end() { gate_->close(); }

bool MainHop::ended() const { return !gate_->isOpen(); }

}  // namespace velmorant
