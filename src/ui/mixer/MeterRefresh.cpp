/*
 * Drives the meters of one window from shared timers, one per period. A membership finds or
 * creates the window's object through of(), then add puts its client in the group for its period
 * and starts the timer; remove stops a timer whose group has become empty. A timeout goes through
 * tick, which checks exposure, to tickNow, which calls the clients.
 */
#include "ui/mixer/MeterRefresh.h"

#include <algorithm>

#include <QWidget>
#include <QWindow>

namespace velmorant {

namespace {
constexpr const char* refreshName = "velmorant.meterRefresh";
}

MeterRefresh::MeterRefresh(QWidget* window) : QObject(window), window_(window) { setObjectName(refreshName); }

MeterRefresh* MeterRefresh::of(QWidget* widget) {
    QWidget* window = widget->window();
    // Direct children only, so that the refresh of a dialog nested under this window is not taken
    // for its own.
    if (auto* existing = window->findChild<MeterRefresh*>(refreshName, Qt::FindDirectChildrenOnly)) return existing;
    return new MeterRefresh(window);
}

void MeterRefresh::add(Client* client, int periodMs) {
    Group& group = groups_[periodMs];
    if (std::find(group.clients.begin(), group.clients.end(), client) != group.clients.end()) return;
    group.clients.push_back(client);
    if (!group.timer) {
        group.timer = new QTimer(this);
        group.timer->setTimerType(Qt::PreciseTimer);
        group.timer->setInterval(periodMs);
        connect(group.timer, &QTimer::timeout, this, [this, periodMs] { tick(periodMs); });
    }
    if (!group.timer->isActive()) group.timer->start();
}

void MeterRefresh::remove(Client* client) {
    for (auto& [period, group] : groups_) {
        std::erase(group.clients, client);
        // The timer object is kept, and add restarts it for the next client.
        if (group.clients.empty() && group.timer) group.timer->stop();
    }
}

void MeterRefresh::tickNow(int periodMs) {
    auto found = groups_.find(periodMs);
    if (found == groups_.end()) return;
    // A client may leave while it ticks; tick a copy.
    const std::vector<Client*> clients = found->second.clients;
    for (Client* client : clients) client->refreshTick();
}

bool MeterRefresh::running(int periodMs) const {
    auto found = groups_.find(periodMs);
    return found != groups_.end() && found->second.timer && found->second.timer->isActive();
}

void MeterRefresh::tick(int periodMs) {
    const QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    if (!handle || !handle->isExposed()) return;
    tickNow(periodMs);
}

void MeterRefreshMembership::join(QWidget* meter) {
    MeterRefresh* refresh = MeterRefresh::of(meter);
    if (refresh == refresh_) return;
    // Shown in another window than before: leave the old refresh first, or both would go on
    // ticking the client.
    leave();
    refresh_ = refresh;
    refresh_->add(&client_, periodMs_);
}

void MeterRefreshMembership::leave() {
    // A QPointer, so it is null once the window has taken its refresh down with it.
    if (refresh_) refresh_->remove(&client_);
    refresh_ = nullptr;
}

}  // namespace velmorant
