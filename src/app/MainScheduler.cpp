#include "app/MainScheduler.h"

#include <algorithm>
#include <cmath>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace velmorant {

namespace {

class QtScheduledWork final : public ScheduledWork {
public:
    explicit QtScheduledWork(QTimer* timer) : timer_(timer) {}
    ~QtScheduledWork() override { cancel(); }
    void cancel() override {
        if (timer_) timer_->stop();
        delete timer_.data();
    }

private:
    QPointer<QTimer> timer_;
};

}  // namespace

std::unique_ptr<ScheduledWork> QtMainScheduler::after(double seconds, std::function<void()> work) {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, work = std::move(work)] {
        timer->deleteLater();
        work();
    });
    timer->start(static_cast<int>(std::lround(std::max(0.0, seconds) * 1000.0)));
    return std::make_unique<QtScheduledWork>(timer);
}

std::unique_ptr<ScheduledWork> QtMainScheduler::every(double seconds, std::function<void()> work) {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setTimerType(Qt::CoarseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, std::move(work));
    timer->start(static_cast<int>(std::lround(std::max(0.001, seconds) * 1000.0)));
    return std::make_unique<QtScheduledWork>(timer);
}

QtMainScheduler& QtMainScheduler::shared() {
    static QtMainScheduler scheduler;
    return scheduler;
}

}  // namespace velmorant
