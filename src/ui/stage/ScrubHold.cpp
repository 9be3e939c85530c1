#include "ui/stage/ScrubHold.h"

#include <QTimer>

namespace velmorant {

namespace {

class QtOneShot final : public OneShotTimer {
public:
    QtOneShot() {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto fire = std::move(fire_)) fire();
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        fire_ = std::move(fire);
        timer_.start(delay);
    }
    void stop() override {
        timer_.stop();
        fire_ = nullptr;
    }
    bool isActive() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

}  // namespace

std::unique_ptr<OneShotTimer> OneShotTimer::qt() { return std::make_unique<QtOneShot>(); }

ScrubHold::ScrubHold(std::unique_ptr<OneShotTimer> timer) : timer_(std::move(timer)) {}

void ScrubHold::set(double seconds) { assign(seconds); }

void ScrubHold::clear() { assign(std::nullopt); }

void ScrubHold::editingChanged(bool editing) {
    timer_->stop();
    if (editing) return;
    timer_->start(holdTime, [this] { clear(); });
}

void ScrubHold::assign(std::optional<double> value) {
    // NaN never equals itself; compare presence and bits so a repeated NaN is no change.
    const bool same = value.has_value() == value_.has_value() &&
                      (!value || *value == *value_ || (*value != *value && *value_ != *value_));
    if (same) return;
    value_ = value;
    changed_.emit();
}

}  // namespace velmorant
