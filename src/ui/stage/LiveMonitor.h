#pragma once
// The Live column of the stage: what is being switched and recorded now, which viewers receive
// once the delay has passed. Its title says whether the recording follows an input chosen in the
// Record menu, its subtitle names the source, a slate stands in while there is nothing to show,
// the recording mark sits at the right of the header, and the live media bar and the timecode
// chip lie over the picture. `LiveMonitorRules` (the model library) words it from plain values.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "ui/stage/model/LiveMonitorRules.h"
#include "ui/stage/model/MonitorChannel.h"

class QMenu;
class QToolButton;

namespace velmorant {

class AppSettings;
class ClockChip;
class Clocks;
class LiveMediaBar;
class MonitorFrame;
class OperatorActions;
class VideoSurfaceHost;
struct RecordingState;
struct SwitchingState;
struct WindowState;

class LiveMonitor final : public QWidget {
public:
    /// Shows input 1 and the recording of `recording`, the switcher's Live input of `switching`,
    /// the settings' recorded input and timecode choice, the live store of `pictures` and the live
    /// clock; its slate's buttons open Select Input (`window`) and start recording (`actions`).
    /// `mediaBar` is the live media bar over the picture, made by the caller in the same compact
    /// form; the monitor takes it over.
    LiveMonitor(OperatorActions& actions, RecordingState& recording, SwitchingState& switching, WindowState& window,
                Clocks& clocks, AppSettings& settings, MonitorPictures pictures, LiveMediaBar* mediaBar, bool compact,
                bool placeholderPictures, QWidget* parent = nullptr);
    ~LiveMonitor() override;

    void setCompact(bool compact);
    /// Adds the context menu's entries (the confidence monitors' menu); none: no menu.
    void setContextMenuEntries(std::function<void(QMenu&)> entries) { contextEntries_ = std::move(entries); }

    const LiveMonitorInputs& inputs() const { return inputs_; }
    MonitorFrame* frame() const { return frame_; }
    VideoSurfaceHost* surface() const { return surface_; }
    /// The recording mark at the right of the header.
    QToolButton* recordingMark() const { return mark_; }
    ClockChip* timecodeChip() const { return timecode_; }
    LiveMediaBar* liveMediaBar() const { return mediaBar_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Overlay;
    void modelChanged();
    /// The recording mark in the ink of the monitor's appearance.
    void applyMark();
    void placeOverlay();

    OperatorActions& actions_;
    RecordingState& recording_;
    SwitchingState& switching_;
    WindowState& window_;
    AppSettings& settings_;
    bool compact_;
    LiveMonitorInputs inputs_;
    bool derived_ = false;
    MonitorFrame* frame_ = nullptr;
    VideoSurfaceHost* surface_ = nullptr;
    QToolButton* mark_ = nullptr;
    Overlay* overlay_ = nullptr;
    ClockChip* timecode_ = nullptr;
    LiveMediaBar* mediaBar_ = nullptr;
    std::function<void(QMenu&)> contextEntries_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
