#pragma once
// The transport strips of a switcher media input: `SwitcherMediaCueBar` over the Preview monitor
// while such an input is on Preview (play privately, back to start, scrub, Loop, Auto Play,
// Solo), `LiveMediaBar` over the Program and Live monitors while one is Live (its controls act
// on what goes to Program). `CueToggle` is their square on/off button. Main thread only.
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include "base/WholeModelFor.h"
#include "ui/mixer/ModelMonitorOutputChooser.h"
#include "base/Connection.h"
#include "program/SwitcherState.h"
#include "ui/stage/model/PreviewControlRules.h"
#include "ui/stage/PreviewControls.h"
#include "ui/stage/ScrubHold.h"

class QSlider;
class QToolButton;

namespace velmorant {

class AppSettings;
class Clocks;
class EngineModelCalls;
class MediaModel;
class OperatorActions;
class SoloButton;
class SwitcherQueries;
struct OutputsState;
struct StreamingState;
struct SwitchingState;

/// One line that, when too narrow, cuts the name in the middle of the whole text: the start of
/// the name and the suffix after it (the times) stay visible.
class MediaTitleLabel : public QLabel {
public:
    explicit MediaTitleLabel(QWidget* parent = nullptr);
    /// The label's text is `name` followed by `suffix`.
    void setParts(const QString& name, const QString& suffix);
    /// The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_, suffix_;
};

/// A symbol in a 22 × 18 rounded square, filled with the accent colour when on, dark with a
/// faint border when off; the whole square is the hit area.
class CueToggle : public QAbstractButton {
public:
    CueToggle(bool isOn, std::string symbol, std::string title, std::string help, std::function<void()> action,
              QWidget* parent = nullptr);
    /// Redraws only on a change.
    void setOn(bool isOn);
    void setHelp(const std::string& help);
    bool isOn() const { return isOn_; }
    QSize sizeHint() const override { return {22, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    bool isOn_;
    std::string symbol_;
    std::function<void()> action_;
};

class SwitcherMediaCueBar : public QWidget {
public:
    /// Acts through `actions`; reads the input's options of `switcher` and `settings`, the
    /// switcher's state, the solo inputs of `media` and the cue's position in `clocks`.
    SwitcherMediaCueBar(OperatorActions& actions, SwitcherQueries& switcher, SwitchingState& switching,
                        MediaModel& media, Clocks& clocks, AppSettings& settings, SwitcherMediaCue cue, bool compact,
                        QWidget* parent = nullptr);
    /// Another cue; a different input drops the held drag position at once.
    void setCue(SwitcherMediaCue cue);
    const SwitcherMediaCue& cue() const { return cue_; }
    ScrubHold& scrub() { return scrub_; }
    const PreviewControlRules::MediaCueBarState& shown() const { return shown_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* backButton() const { return back_; }
    QSlider* slider() const { return slider_; }
    QLabel* timeText() const { return time_; }
    CueToggle* loopToggle() const { return loop_; }
    CueToggle* autoPlayToggle() const { return autoPlay_; }
    SoloButton* soloButton() const { return solo_; }
    void refresh();

private:
    /// The slider and time text alone: what a clock tick or a drag changes.
    void refreshPosition();
    void applySlider(const PreviewControlRules::MediaSlider& next);

    OperatorActions& actions_;
    SwitcherQueries& switcher_;
    MediaModel& media_;
    Clocks& clocks_;
    SwitcherMediaCue cue_;
    ScrubHold scrub_;
    QToolButton* play_;
    QToolButton* back_;
    MediaScrubSlider* slider_;
    QLabel* time_;
    CueToggle* loop_;
    CueToggle* autoPlay_;
    SoloButton* solo_;
    std::unique_ptr<ModelMonitorOutputChooser> listenOn_;
    PreviewControlRules::MediaCueBarState shown_;
    bool applied_ = false;
    std::vector<Connection> connections_;
};

/// What the live media bar reads: the media input's options and loop (`switcher`, `settings`),
/// whether Program is on air (`engine`, redrawn on a change of the switcher, the stream or an
/// output), the Live media position (`clocks`); it acts through `actions`.
struct LiveMediaBarSources {
    OperatorActions& actions;
    const SwitcherQueries& switcher;
    const EngineModelCalls& engine;
    SwitchingState& switching;
    StreamingState& streaming;
    OutputsState& outputs;
    Clocks& clocks;
    AppSettings& settings;

    template <class Model>
    static LiveMediaBarSources of(Model& model) {
        return {model, model, model, model, model, model, model.clocks, model.settings()};
    }
};

class LiveMediaBar : public QWidget {
public:
    /// Shows nothing while `cue` is absent (the placing monitor hides it then).
    LiveMediaBar(const LiveMediaBarSources& sources, std::optional<SwitcherMediaCue> cue, bool compact,
                 QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, LiveMediaBarSources>
    LiveMediaBar(Model& model, std::optional<SwitcherMediaCue> cue, bool compact, QWidget* parent = nullptr)
        : LiveMediaBar(LiveMediaBarSources::of(model), std::move(cue), compact, parent) {}
    void setCue(std::optional<SwitcherMediaCue> cue);
    const std::optional<SwitcherMediaCue>& cue() const { return cue_; }
    const PreviewControlRules::MediaCueBarState& shown() const { return shown_; }
    QLabel* status() const { return status_; }
    QToolButton* playButton() const { return play_; }
    QToolButton* backButton() const { return back_; }
    MediaTitleLabel* title() const { return title_; }
    CueToggle* loopToggle() const { return loop_; }
    CueToggle* autoPlayToggle() const { return autoPlay_; }
    void refresh();

private:
    /// The title's times alone: what a clock tick changes.
    void refreshPosition();

    LiveMediaBarSources sources_;
    std::optional<SwitcherMediaCue> cue_;
    QLabel* status_;
    QToolButton* play_;
    QToolButton* back_;
    MediaTitleLabel* title_;
    CueToggle* loop_;
    CueToggle* autoPlay_;
    PreviewControlRules::MediaCueBarState shown_;
    bool applied_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
