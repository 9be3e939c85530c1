#pragma once
// One input's strip of the audio mixer: title with number and tally bar, the square toggles
// (audio settings, Solo, automatic mix, mute), balance, fader beside the post-fader meter, the
// level read-out and the bus routing row. It follows its input in the switcher and writes every
// edit through the operator actions; only the meter redraws for level changes, pulling its own
// readings.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QWidget>

#include "audio/StereoMeter.h"
#include "base/Connection.h"
#include "program/SwitcherState.h"
#include "ui/kit/model/FontFit.h"
#include "ui/mixer/model/MixerStripRules.h"

class QMenu;

namespace velmorant {

class EnginePresence;
class MediaModel;
class MixerBalanceView;
class MixerFaderView;
class MixerMeterView;
class MixerSquareButton;
class OperatorActions;
class SwitcherQueries;
struct RecordingState;
struct SwitchingState;

/// A strip's name in the strip font, on at most two lines of `width`, smaller when it must be.
FontFit::Wrapped fittedStripName(const QString& name, int width);
/// The height of a title row: two lines of the strip font and 3 points above and below.
int stripNameHeight();

/// The title row of a strip: number, name, and the tally bar over it; a double click collapses.
class MixerStripTitle : public QWidget {
public:
    MixerStripTitle(std::function<void()> onCollapse, QWidget* parent = nullptr);
    void set(std::optional<std::string> number, std::string name, std::optional<QColor> tally);
    const std::optional<QColor>& tally() const { return tally_; }
    QSize sizeHint() const override { return {72, stripNameHeight()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::function<void()> onCollapse_;
    std::optional<std::string> number_;
    std::string name_;
    std::optional<QColor> tally_;
};

/// The rounded background of a full strip: the primary colour at 4.5 %.
void paintStripBackground(QWidget& strip);

/// A strip's level read-out: the level in the secondary colour, or "MUTED" in bold on-air red.
class MixerLevelLabel : public QLabel {
public:
    explicit MixerLevelLabel(QWidget* parent = nullptr);
    void set(const std::string& text, bool muted);
    bool muted() const { return muted_; }

private:
    bool muted_ = false;
};

class MixerInputStrip : public QWidget {
public:
    /// What the strip asks its maker: `liveIsOnAir`, whether the switcher's Live input is on air
    /// now; `read`, the input's post-strip level now.
    struct Reads {
        std::function<bool()> liveIsOnAir;
        std::function<StereoMeter::Reading()> read;
    };

    MixerInputStrip(OperatorActions& actions, SwitchingState& switching, RecordingState& recording,
                    EnginePresence& engines, MediaModel& media, SwitcherQueries& queries, Reads reads, Uuid inputID,
                    bool compact, std::function<void()> onSettings, std::function<void()> onCollapse,
                    QWidget* parent = nullptr);

    void setCompact(bool compact);
    const MixerInputStripRules::ViewState& view() const { return view_; }

    MixerStripTitle* title() const { return title_; }
    MixerFaderView* fader() const { return fader_; }
    MixerBalanceView* balance() const { return balance_; }
    MixerMeterView* meter() const { return meter_; }
    MixerLevelLabel* levelLabel() const { return level_; }
    MixerSquareButton* settingsButton() const { return settings_; }
    MixerSquareButton* soloButton() const { return solo_; }
    MixerSquareButton* autoMixButton() const { return autoMix_; }
    MixerSquareButton* muteButton() const { return mute_; }
    MixerSquareButton* busButton(AudioBus bus) const { return buses_[size_t(bus)]; }
    /// The context menu as the strip offers it now.
    QMenu* contextMenu();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void refresh();
    void applyName(const std::string& name);
    void write(const std::function<void(SwitcherAudioSetting&)>& change);
    std::optional<SwitcherInputState> input() const;

    OperatorActions& actions_;
    SwitchingState& switching_;
    RecordingState& recording_;
    MediaModel& media_;
    SwitcherQueries& queries_;
    std::function<bool()> liveIsOnAir_;
    Uuid inputID_;
    bool compact_;
    std::function<void()> onSettings_;
    std::function<void()> onCollapse_;
    MixerInputStripRules::Inputs inputs_;
    MixerInputStripRules::ViewState view_;
    bool drawn_ = false;
    /// The name the input's texts were last written with.
    std::optional<std::string> named_;

    MixerStripTitle* title_ = nullptr;
    MixerBalanceView* balance_ = nullptr;
    MixerSquareButton* settings_ = nullptr;
    MixerSquareButton* solo_ = nullptr;
    MixerSquareButton* autoMix_ = nullptr;
    MixerSquareButton* mute_ = nullptr;
    MixerFaderView* fader_ = nullptr;
    MixerMeterView* meter_ = nullptr;
    MixerLevelLabel* level_ = nullptr;
    QWidget* routing_ = nullptr;
    std::array<MixerSquareButton*, 3> buses_{};
    QMenu* menu_ = nullptr;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
