/*
 * Draws the Program and input level columns and keeps their controls in step with the model. The
 * toggles write to the model, whose observers then call applyMute(), applyHeadphones(),
 * applyHelp() or applyChannels() to bring the widgets up to date. The mute and headphone steps
 * remember what they last showed and stop early when nothing differs. place() sets all geometry,
 * after a resize or a channel change. In a snapshot run, plain widgets that read the level store
 * once per paint replace the live meters.
 */
#include "ui/mixer/AudioMetersPanel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "app/DelayEditsModel.h"
#include "app/MediaModel.h"
#include "app/MediaState.h"
#include "app/RecordingState.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "audio/ListenOnMenuItems.h"
#include "audio/MeterLevelStore.h"
#include "audio/Meters.h"
#include "audio/qt/ListenOnMenu.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "settings/RunMode.h"
#include "settings/SettingsReaders.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/KeepsFocusAcrossRestyle.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/model/LevelMeterLayout.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/mixer/AudioMixerView.h"
#include "ui/mixer/LevelMeterView.h"
#include "ui/mixer/MeterPainting.h"
#include "ui/mixer/ModelMonitorOutputChooser.h"
#include "ui/mixer/SoloButton.h"

namespace velmorant {

using Rules = AudioMetersPanelRules;

namespace {

QColor whiteAt(double alpha) {
    QColor colour(Qt::white);
    colour.setAlphaF(float(alpha));
    return colour;
}

/// The secondary white of labels and numbers: brighter with increased contrast.
QColor labelWhite() { return whiteAt(AccessibilitySettings::current().increaseContrast() ? 1.0 : 0.7); }

/// The second caption style, with tabular digits.
QFont captionFont(QFont::Weight weight = QFont::Normal) { return Fonts::text(10, weight); }

/// The meters of a snapshot run: drawn from one reading of the store, input columns with a clip
/// light above each bar, Program's two bars without.
class SnapshotMeters : public QWidget {
public:
    SnapshotMeters(std::shared_ptr<MeterLevelStore> store, bool lights, QWidget* parent)
        : QWidget(parent), store_(std::move(store)), lights_(lights) {
        // Qt no longer clears the background before painting, so paintEvent() has to fill the
        // whole rectangle first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setChannels(int channels) {
        // At least one channel, because paintEvent() divides by this count.
        channels_ = std::max(channels, 1);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::well());
        painter.setRenderHint(QPainter::Antialiasing);
        // Read once per paint, so all bars show the same moment. Without a store the list is empty
        // and levelOrSilence() supplies each channel's level.
        const std::vector<ChannelLevel> levels = store_ ? store_->value().levels : std::vector<ChannelLevel>{};
        const double gap = Rules::barGap;
        // The gaps are taken off before the width is shared: were the gap 2, four channels in 100
        // pixels would get (100 - 6) / 4 = 23.5 each. The floor of 1 keeps bars visible in a very
        // narrow widget, where the last ones run past the right edge.
        const double w = std::max((width() - gap * (channels_ - 1)) / channels_, 1.0);
        // The light is a circle no wider than its bar and at most 5 across; over a 23.5 wide bar
        // it starts 9.25 in, which centres it.
        const double light = lights_ ? std::min(w, 5.0) : 0;
        const double top = lights_ ? light + gap : 0;
        const double h = std::max(height() - top, 0.0);
        for (int i = 0; i < channels_; ++i) {
            const ChannelLevel level = levelOrSilence(levels, i);
            const double x = i * (w + gap);
            if (lights_) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(level.clipped ? Theme::destructive() : whiteAt(0.15));
                painter.drawEllipse(QRectF(x + (w - light) / 2, 0, light, light));
            }
            const auto bar = MeterBarGeometry::compute(level, h);
            paintMeterWell(painter, {QRectF(x, top, w, h), bar.peakHeight, bar.rmsHeight, bar.holdBottom, bar.holdRed});
        }
    }

private:
    std::shared_ptr<MeterLevelStore> store_;
    bool lights_;
    int channels_ = 2;
};

}  // namespace

// ---- PanelToggle

PanelToggle::PanelToggle(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    // Fixed at 26 by 20, which lets place() use one toggle's size for all three controls.
    setFixedSize(sizeHint());
}

// The tint is used only while prominent; the plain face is drawn in translucent white whatever
// tint is passed.
void PanelToggle::setLook(std::string symbol, QColor symbolColour, bool prominent, QColor tint) {
    symbol_ = std::move(symbol);
    symbolColour_ = std::move(symbolColour);
    prominent_ = prominent;
    tint_ = std::move(tint);
    update();
}

void PanelToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the one-pixel border on whole pixels, so it stays sharp and
    // inside the widget.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (prominent_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(isDown() ? tint_.darker(120) : tint_);
    } else {
        painter.setPen(whiteAt(0.25));
        painter.setBrush(whiteAt(isDown() ? 0.2 : 0.1));
    }
    painter.drawRoundedRect(face, 5, 5);
    // Drawn after the face and inside its edge, so the focus ring also shows on a filled button.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(face.adjusted(0.75, 0.75, -0.75, -0.75), 4, 4);
    }
    // The insets leave a square for the icon: 26 - 12 by 20 - 6 is 14 by 14.
    SymbolIcon::paint(painter, QRectF(rect()).adjusted(6, 3, -6, -3), symbol_, symbolColour_);
}

// ---- The input column's bars, scale and channel numbers

class AudioMetersPanel::InputBars : public QWidget {
public:
    // Takes the meter over as a child, so that place() can position it from this widget's own top
    // left corner. The numbers and the scale are painted in the area the meter does not cover.
    InputBars(QWidget* meter, QWidget* parent) : QWidget(parent), meter_(meter) {
        meter_->setParent(this);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void place(int bars, const Rules::InputLayout& layout) {
        bars_ = bars;
        layout_ = layout;
        // toAlignedRect() rounds outwards: a row 40.3 wide gives a meter 41 wide, so no part of a
        // bar is cut off.
        meter_->setGeometry(QRectF(0, 0, layout.rowWidth, layout.barHeight).toAlignedRect());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::well());
        painter.setPen(labelWhite());
        painter.setFont(captionFont());
        const double w = layout_.barWidth;
        if (layout_.numbersShown) {
            // Each number is centred in a cell as wide as its bar and spaced by the same gap,
            // which keeps it under that bar. Counting starts at 1 on screen, at 0 in the loop.
            const double y = layout_.barHeight + Rules::barGap;
            for (int i = 0; i < bars_; ++i)
                painter.drawText(QRectF(i * (w + Rules::barGap), y, w, Rules::numbersHeight), Qt::AlignCenter,
                                 QString::number(i + 1));
        }
        if (layout_.scaleShown) {
            const double x = layout_.rowWidth + Rules::barGap;
            // The marks are spread over the height left between the layout's top and bottom
            // reserves, never less than zero. Each label's box is 12 high and starts 6 above its
            // mark: with a top reserve of 10, a mark at 40 gets a box from 44 to 56, centred on
            // 50.
            const double scaleHeight = std::max(height() - layout_.scaleTop - layout_.scaleBottom, 0.0);
            for (const auto& mark : MeterScale::visibleMarks(scaleHeight))
                painter.drawText(QRectF(x + 2, layout_.scaleTop + mark.y - 6, Rules::scaleWidth - 2, 12),
                                 Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(MeterScale::label(mark.db)));
        }
    }

private:
    QWidget* meter_;
    int bars_ = 2;
    Rules::InputLayout layout_;
};

// ---- AudioMetersPanel

int AudioMetersPanel::visibleChannelCount(const Meters& meters, const AppSettings& settings, bool showAll) {
    return Rules::visibleChannelCount(meters.signalChannelCount(), settings.meterChannelCount(), showAll);
}

std::string AudioMetersPanel::help(const AppSettings& settings) {
    return Rules::help(settings.programDelayEnabled(), settings.programDelaySeconds());
}

AudioMetersPanel::AudioMetersPanel(const AudioMetersPanelSources& sources, bool compact, QWidget* parent)
    : QWidget(parent), sources_(sources), compact_(compact), snapshot_(RunMode::current().snapshotRun) {
    installMixerAccessibility();
    setAccessibleName("Input audio level");
    // Always the dark scheme: white ink on the well.
    QPalette dark = palette();
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Window, Theme::well());
    setPalette(dark);

    programLabel_ = new QLabel("PGM", this);
    programLabel_->setFont(captionFont(QFont::DemiBold));
    programLabel_->setAlignment(Qt::AlignCenter);
    hideFromAccessibility(programLabel_);
    inputLabel_ = new QLabel("Input", this);
    inputLabel_->setFont(captionFont(QFont::DemiBold));
    inputLabel_->setAlignment(Qt::AlignCenter);
    hideFromAccessibility(inputLabel_);
    {
        QPalette p = inputLabel_->palette();
        p.setColor(QPalette::WindowText, whiteAt(0.7));
        inputLabel_->setPalette(p);
    }

    if (snapshot_) {
        auto* program = new SnapshotMeters(sources_.meters.programStore(), false, this);
        program->setChannels(2);
        programMeter_ = program;
        inputMeter_ = new SnapshotMeters(sources_.meters.store(), true, this);
    } else {
        auto* program = new LevelMeterView(sources_.meters.programStore(), this);
        program->configure(2, Rules::barGap, true);
        program->setAccessibleAsOneElement(true);
        programMeter_ = program;
        // Left without a channel count here; applyChannels() configures it at the end of
        // construction, in both kinds of run.
        inputMeter_ = new LevelMeterView(sources_.meters.store(), this);
    }
    programMeter_->setAccessibleName("Program audio level");
    programMeter_->setToolTip(programMeterHelp);
    inputBars_ = new InputBars(inputMeter_, this);

    muteToggle_ = new PanelToggle(this);
    // Flips the model's value and not the button's own checked state, which Qt has already changed
    // by the time of the click. applyMute() then sets the button from the model.
    connect(muteToggle_, &QAbstractButton::clicked, this,
            [this] { sources_.edits.programMuted.set(!sources_.edits.programMuted()); });
    muteFocus_ = new KeepsFocusAcrossRestyle(muteToggle_, sources_.edits.programMuted());

    listenToggle_ = new PanelToggle(this);
    listenToggle_->setAccessibleName("Listen to Program");
    connect(listenToggle_, &QAbstractButton::clicked, this,
            [this] { sources_.settings.monitorLive.set(!sources_.settings.monitorLive()); });
    listenFocus_ = new KeepsFocusAcrossRestyle(listenToggle_, sources_.settings.monitorLive());
    // With this policy a right-click on the toggle raises the signal below and does not go on to
    // the panel, whose own handler would open the channel menu.
    listenToggle_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(listenToggle_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The menu is empty when the device list or the chooser is missing, and then nothing
        // opens.
        if (auto menu = makeListenMenu(); !menu->isEmpty()) menu->exec(listenToggle_->mapToGlobal(at));
    });

    auto* solo = new PanelToggle(this);
    // Not checkable, since a click only clears the solo. Its look never changes, so it is set once
    // here; applyHeadphones() updates just its texts and visibility.
    solo->setCheckable(false);
    solo->setLook("headphones", Qt::black, true, SoloButton::colour());
    connect(solo, &QAbstractButton::clicked, this, [this] { sources_.actions.clearSolo(); });
    soloButton_ = solo;

    connections_.push_back(sources_.edits.programMuted.connect([this](bool) { applyMute(); }));
    connections_.push_back(sources_.settings.monitorLive.connect([this](bool) { applyHeadphones(); }));
    connections_.push_back(sources_.settings.monitorOutputDeviceUID.connect([this](const auto&) { applyHeadphones(); }));
    connections_.push_back(sources_.settings.meterChannelCount.connect([this](int64_t) { applyChannels(); }));
    connections_.push_back(sources_.settings.programDelayEnabled.connect([this](bool) { applyHelp(); }));
    connections_.push_back(sources_.settings.programDelaySeconds.connect([this](double) { applyHelp(); }));
    connections_.push_back(sources_.meters.connectSignalChannelCount([this](int) { applyChannels(); }));
    // This and the next three can start, end or rename a solo. They may fire without any visible
    // effect, which the comparison in applyHeadphones() absorbs.
    connections_.push_back(sources_.mediaModel.soloInputs.connect([this](const auto&) { applyHeadphones(); }));
    connections_.push_back(sources_.mediaModel.soloPreview.connect([this](bool) { applyHeadphones(); }));
    connections_.push_back(sources_.switching.switcher.connect([this](const auto&) { applyHeadphones(); }));
    connections_.push_back(sources_.media.mediaPreviewCue.connect([this](const auto&) { applyHeadphones(); }));

    // The first display. applyHeadphones() is not called here because setHeadphoneOutputs() below
    // ends with it, once the device list that names the output is in place.
    applyMute();
    applyHelp();
    applyChannels();
    // Owned by the panel, because setHeadphoneOutputs() stores only a plain pointer.
    modelChooser_ = std::make_unique<ModelMonitorOutputChooser>(sources_.actions, sources_.settings);
    setHeadphoneOutputs(AudioMixerView::systemOutputDevices(), modelChooser_.get());
}

// Defined here, where ModelMonitorOutputChooser is a complete type; the unique_ptr member could
// not destroy it from the header's forward declaration.
AudioMetersPanel::~AudioMetersPanel() = default;

// Shares ownership of the device list but only borrows the chooser, which must outlive its use by
// the listen menu. Either may be null.
void AudioMetersPanel::setHeadphoneOutputs(std::shared_ptr<const AudioDevices> devices,
                                           MonitorOutputChooser* chooser) {
    devices_ = std::move(devices);
    chooser_ = chooser;
    devicesWatch_ = devices_ ? devices_->observeChanges([this] { applyHeadphones(); }) : Connection();
    // Forgetting the last shown value forces the following call to restyle, even if the new list
    // gives the same output name.
    shownHeadphones_.reset();
    applyHeadphones();
}

// Read from the stored settings on every call, so there is no copy to keep in step. A flag that
// yields no value counts as off.
bool AudioMetersPanel::showAll() const {
    return SettingsReaders::flag(sources_.settings.defaults()->object(showAllKey)).value_or(false);
}

// Stored first, because applyChannels() reads the flag back through showAll().
void AudioMetersPanel::setShowAll(bool on) {
    sources_.settings.defaults()->set(showAllKey, on);
    applyChannels();
}

std::unique_ptr<QMenu> AudioMetersPanel::makeMenu() {
    auto menu = std::make_unique<QMenu>();
    QAction* all = menu->addAction("Show All Channels");
    all->setCheckable(true);
    all->setChecked(showAll());
    // Connected after setChecked(), so showing the current state in a new menu does not write the
    // setting again.
    connect(all, &QAction::toggled, this, [this](bool on) { setShowAll(on); });
    return menu;
}

std::unique_ptr<QMenu> AudioMetersPanel::makeListenMenu() {
    auto menu = std::make_unique<QMenu>();
    if (devices_ && chooser_) addListenOnMenuItems(*menu, *chooser_, *devices_);
    return menu;
}

std::string AudioMetersPanel::monitorOutputName() const {
    if (!devices_) return std::string(ListenOnMenuItems::computerOutput);
    return ListenOnMenuItems::monitorOutputName(sources_.settings.monitorOutputDeviceUID(), *devices_);
}

// Computed from the engine status at each request, which is why the constructor does not subscribe
// to that status.
QString AudioMetersPanel::accessibleValueText() const {
    return QString::fromStdString(Rules::accessibilityValue(sources_.recording.engine().audioFormat));
}

// shownMute_ starts empty and an empty optional equals no value, so the first call always styles
// the toggle and the caption.
void AudioMetersPanel::applyMute() {
    const Rules::Mute mute = Rules::mute(sources_.edits.programMuted());
    if (shownMute_ == mute) return;
    shownMute_ = mute;
    QPalette p = programLabel_->palette();
    p.setColor(QPalette::WindowText, mute.muted ? Theme::destructive() : whiteAt(0.7));
    programLabel_->setPalette(p);
    // The same widget restyled, so keyboard focus stays on it.
    muteToggle_->setChecked(mute.muted);
    // PanelToggle never paints its text, so the button stays icon-only on screen.
    muteToggle_->setText(QString::fromStdString(mute.title));
    muteToggle_->setLook(mute.symbol, mute.muted ? QColor(Qt::white) : whiteAt(0.6), mute.muted, Theme::destructive());
    muteToggle_->setToolTip(QString::fromStdString(mute.help));
    muteToggle_->setAccessibleName(QString::fromStdString(mute.accessibilityLabel));
    muteFocus_->setProminent(mute.muted);
}

// Gathers solo, listen and output name into one value and compares it with the last shown one, so
// the many observers calling this cost little when nothing visible changes.
void AudioMetersPanel::applyHeadphones() {
    const Rules::Headphones shown =
        Rules::headphones(sources_.switcher.soloActive(), sources_.switcher.soloDescription(),
                          sources_.settings.monitorLive(), monitorOutputName());
    if (shownHeadphones_ == shown) return;
    shownHeadphones_ = shown;
    // Only the control about to be shown is updated. If listening is switched while a solo is on,
    // the hidden toggle stays stale until the solo ends; the value then differs in its solo flag,
    // and this branch is passed over in favour of the one that restyles the toggle.
    if (shown.solo) {
        soloButton_->setAccessibleName(QString::fromStdString(shown.accessibilityLabel));
        soloButton_->setAccessibleDescription(QString::fromStdString(shown.hint));
        soloButton_->setToolTip(QString::fromStdString(shown.help));
    } else {
        listenToggle_->setChecked(shown.listenOn);
        listenToggle_->setText("Listen to Program");
        listenToggle_->setLook("headphones", shown.listenOn ? QColor(Qt::white) : whiteAt(0.6), shown.listenOn,
                               palette().color(QPalette::Highlight));
        listenToggle_->setToolTip(QString::fromStdString(shown.help));
        listenFocus_->setProminent(shown.listenOn);
    }
    // Both controls sit at the same spot, so exactly one of them may be visible.
    soloButton_->setVisible(shown.solo);
    listenToggle_->setVisible(!shown.solo);
}

void AudioMetersPanel::applyHelp() { setToolTip(QString::fromStdString(help(sources_.settings))); }

// Runs when the signal count, the configured count or the show-all flag changes, since all three
// feed the number of bars.
void AudioMetersPanel::applyChannels() {
    const int channels = visibleChannelCount(sources_.meters, sources_.settings, showAll());
    // The property marks the first pass. channels_ starts at 2, so a first count of 2 would look
    // unchanged and the meter would never be configured.
    if (channels == channels_ && inputMeter_->property("configured").toBool()) return;
    channels_ = channels;
    inputMeter_->setProperty("configured", true);
    // The constructor makes only these two meter types, so whatever is not a LevelMeterView can be
    // cast to SnapshotMeters.
    if (auto* meter = dynamic_cast<LevelMeterView*>(inputMeter_)) meter->configure(channels, Rules::barGap, true);
    else static_cast<SnapshotMeters*>(inputMeter_)->setChannels(channels);
    // A new count changes the bar widths even when the panel keeps its size, so no resize would
    // trigger this. updateGeometry() then tells the parent layout that sizeHint() has changed.
    place();
    updateGeometry();
}

// Each input channel asks for 7 more pixels: beyond the fixed columns and padding, 2 channels need
// 14 + 30 = 44 and 8 need 56 + 30 = 86. The height does not depend on the channels.
QSize AudioMetersPanel::sizeHint() const {
    const double width = 2 * Rules::padding + Rules::programColumnWidth + Rules::columnGap + channels_ * 7.0 + 30;
    return QSize(int(std::ceil(width)), compact_ ? 160 : 200);
}

void AudioMetersPanel::place() {
    const double pad = Rules::padding, gap = Rules::rowGap;
    const double innerHeight = std::max(height() - 2 * pad, 0.0);
    // The Program caption's height serves both columns, so the two meters start on the same line;
    // both captions use the same font.
    const int labelHeight = programLabel_->sizeHint().height();
    const QSize toggle = muteToggle_->sizeHint();
    // The meters get what the caption, the toggle and two gaps leave. In a panel too low for them
    // this is zero, not negative.
    const double meterHeight = std::max(innerHeight - labelHeight - toggle.height() - 2 * gap, 0.0);

    // Program column.
    const double px = pad;
    // The caption is never truncated: wider than its column, it stays centred over it.
    const auto centredOver = [](double left, double columnWidth, int textWidth) {
        // Text 30 wide over a column 20 wide gives a width of 30 starting 5 to the left of the
        // column. Narrower text gets the full column width and is centred by the label's
        // alignment.
        const double width = std::max(columnWidth, double(textWidth));
        return std::pair{left + (columnWidth - width) / 2, width};
    };
    const auto [programLeft, programWidth] = centredOver(px, Rules::programColumnWidth, programLabel_->sizeHint().width());
    programLabel_->setGeometry(QRectF(programLeft, pad, programWidth, labelHeight).toAlignedRect());
    programMeter_->setGeometry(QRectF(px, pad + labelHeight + gap, Rules::programColumnWidth, meterHeight).toAlignedRect());
    muteToggle_->move(int(px + (Rules::programColumnWidth - toggle.width()) / 2),
                      int(pad + labelHeight + gap + meterHeight + gap));

    // Input column.
    const double ix = px + Rules::programColumnWidth + Rules::columnGap;
    const double inputWidth = std::max(width() - ix - pad, 0.0);
    const auto [inputLeft, inputLabelWidth] = centredOver(ix, inputWidth, inputLabel_->sizeHint().width());
    inputLabel_->setGeometry(QRectF(inputLeft, pad, inputLabelWidth, labelHeight).toAlignedRect());
    // Computed before the bars are placed and kept, so inputLayout() returns the same figures that
    // InputBars draws with. InputBars gets the full meter height, out of which the layout takes
    // the room for numbers and scale.
    inputLayout_ = Rules::inputLayout(channels_, inputWidth, meterHeight);
    inputBars_->setGeometry(QRectF(ix, pad + labelHeight + gap, inputWidth, meterHeight).toAlignedRect());
    inputBars_->place(channels_, inputLayout_);
    const QPoint headphones(int(ix + (inputWidth - toggle.width()) / 2), int(pad + labelHeight + gap + meterHeight + gap));
    // Both headphone controls are moved, the hidden one too, so a solo can swap them without
    // another place().
    listenToggle_->move(headphones);
    soloButton_->move(headphones);
}

void AudioMetersPanel::paintEvent(QPaintEvent*) {
    // Counts paints of the panel itself. The captions, meters and buttons are child widgets that
    // draw themselves over this plate.
    ++paintCount_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Theme::well());
    painter.setPen(QPen(whiteAt(0.12), 1));
    painter.drawRoundedRect(shape, Rules::cornerRadius, Rules::cornerRadius);
}

void AudioMetersPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

// Reached by right-clicks that no child handles itself. The temporary owner keeps the menu alive
// until exec() returns, then deletes it.
void AudioMetersPanel::contextMenuEvent(QContextMenuEvent* event) { makeMenu()->exec(event->globalPos()); }

}  // namespace velmorant
