#pragma once
// Stand-ins for the stage's pieces that are built later, each under the name and constructor of
// its real view: the Program and Live monitors (a monitor frame over their pictures), the take
// column and the meter column (named panels), the stage rules and the meter channel count.
#include <optional>

#include <QWidget>

#include "app/AppState.h"
#include "ui/stage/MonitorChannel.h"
#include "ui/stage/MonitorFrame.h"

class QPainter;

namespace velmorant {

class VideoSurfaceHost;

/// A monitor frame titled `title` over one channel's picture, neutral tally.
class StandInMonitor : public QWidget {
public:
    StandInMonitor(AppState& state, const char* title, MonitorChannel channel, bool compact, bool placeholderPictures,
                   QWidget* parent);
    MonitorFrame* frame() const { return frame_; }
    VideoSurfaceHost* surface() const { return surface_; }
    void setCompact(bool compact) { frame_->setCompact(compact); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return frame_->heightForWidth(width); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    VideoSurfaceHost* surface_;
    MonitorFrame* frame_;
};

/// What viewers see.
class ProgramMonitor final : public StandInMonitor {
public:
    ProgramMonitor(AppState& state, bool compact, std::optional<Date> bypassSince, bool placeholderPictures,
                   QWidget* parent = nullptr);
    void setBypassSince(std::optional<Date> since) { bypassSince_ = since; }
    std::optional<Date> bypassSince() const { return bypassSince_; }

private:
    std::optional<Date> bypassSince_;
};

/// What the operator is switching now; shown while the program delay is enabled.
class LiveMonitor final : public StandInMonitor {
public:
    LiveMonitor(AppState& state, bool compact, bool placeholderPictures, QWidget* parent = nullptr);
};

/// A quiet named panel.
/// The dim rounded panel drawn in place of a view that is not built yet.
void paintStandInPanel(QWidget& widget, QPainter& painter);

class StagePanel : public QWidget {
public:
    StagePanel(const char* name, QWidget* parent);
    QSize sizeHint() const override { return {96, 32}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TakeColumn final : public StagePanel {
public:
    explicit TakeColumn(std::optional<Date> bypassSince, QWidget* parent = nullptr)
        : StagePanel("TakeColumn", parent), bypassSince_(bypassSince) {}
    void setBypassSince(std::optional<Date> since) { bypassSince_ = since; }
    std::optional<Date> bypassSince() const { return bypassSince_; }

private:
    std::optional<Date> bypassSince_;
};

class MeterStrip final : public StagePanel {
public:
    explicit MeterStrip(QWidget* parent = nullptr) : StagePanel("MeterStrip", parent) {}
};

/// Laid over the stage's top edge; they show nothing until they are built, so they stay hidden.
class ArmedTakeBar final : public StagePanel {
public:
    explicit ArmedTakeBar(QWidget* parent = nullptr) : StagePanel("ArmedTakeBar", parent) { hide(); }
};

class AlertBanners final : public StagePanel {
public:
    explicit AlertBanners(QWidget* parent = nullptr) : StagePanel("AlertBanners", parent) { hide(); }
};

namespace DeckProgramWatcher {
/// Starts the deck's program watcher once per process; later calls return at once. The watcher
/// comes with the operator controls: until then starting it records only that it was asked.
void start(AppState& state);
/// The watcher was asked to start.
bool started();
}  // namespace DeckProgramWatcher

namespace StageRules {
/// Viewers see Program without the delay: the delay is enabled and not off, no archive is open,
/// and Program shows the live input or a replay.
bool programBypassesDelay(const AppState& state);
}  // namespace StageRules

}  // namespace velmorant
