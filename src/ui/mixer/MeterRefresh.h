#pragma once
// The one refresh of a window's meters: a timer per period (about 60 Hz for level meters,
// 30 Hz for mixer meters) that asks every shown meter of that window for its reading. Meters
// join when they are shown and leave when they are hidden or destroyed; a timer runs only while
// it has meters, and its ticks do nothing while the window is not exposed. Main thread only.
#include <map>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

namespace velmorant {

class MeterRefresh : public QObject {
public:
    static constexpr int levelMeterPeriodMs = 16;
    static constexpr int mixerMeterPeriodMs = 33;

    class Client {
    public:
        virtual ~Client() = default;
        /// Reads the meter's source and repaints only what changed.
        virtual void refreshTick() = 0;
    };

    /// The refresh of `widget`'s window, made on first use (owned by the window).
    static MeterRefresh* of(QWidget* widget);

    void add(Client* client, int periodMs);
    void remove(Client* client);
    /// Every client of `periodMs` ticks once, exposed or not (tests and benchmarks).
    void tickNow(int periodMs);
    bool running(int periodMs) const;

private:
    explicit MeterRefresh(QWidget* window);
    void tick(int periodMs);

    struct Group {
        QTimer* timer = nullptr;
        std::vector<Client*> clients;
    };
    QPointer<QWidget> window_;
    std::map<int, Group> groups_;
};

/// Joins the refresh of the window the meter is shown in, and leaves it when the meter is
/// hidden, moved or destroyed. Meters own one.
class MeterRefreshMembership {
public:
    MeterRefreshMembership(MeterRefresh::Client& client, int periodMs) : client_(client), periodMs_(periodMs) {}
    ~MeterRefreshMembership() { leave(); }
    MeterRefreshMembership(const MeterRefreshMembership&) = delete;
    MeterRefreshMembership& operator=(const MeterRefreshMembership&) = delete;

    void join(QWidget* meter);
    void leave();
    MeterRefresh* refresh() const { return refresh_; }

private:
    MeterRefresh::Client& client_;
    int periodMs_;
    QPointer<MeterRefresh> refresh_;
};

}  // namespace velmorant
