/*
 * Builds the two kinds of output strip and keeps them in step with the stored settings and the
 * model. Each constructor lays out its child widgets, connects refresh() to the values it reads
 * and then runs it once. refresh() gathers those values into an Inputs struct, stops if it equals
 * the last one, and otherwise has the rules derive a ViewState that it copies onto the widgets.
 * Clicks, drags and menu choices go the other way: they write to the model or the settings and
 * leave the strip's own redraw to the connections. Output menus are refilled each time they are
 * about to open.
 */
#include "ui/mixer/MixerBusStrip.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/DelayEditsModel.h"
#include "app/MediaModel.h"
#include "app/MediaState.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "audio/AudioDevices.h"
#include "audio/AudioMixerSettings.h"
#include "audio/ListenOnMenuItems.h"
#include "audio/MonitorOutputChooser.h"
#include "ui/mixer/ModelMonitorOutputChooser.h"
#include "audio/qt/ListenOnMenu.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/FontFit.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/MixerControls.h"
#include "ui/mixer/MixerInputStrip.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/mixer/SoloButton.h"

namespace velmorant {

namespace {

/// Centred text of `size` points in the secondary colour.
QLabel* secondary(QLabel* label, double size) {
    // Styles a label that already exists, so the eliding destination label and the plain labels
    // share one look.
    label->setFont(Fonts::text(size));
    label->setAlignment(Qt::AlignCenter);
    // The role, not its colour now: the window's appearance may arrive after the label is made.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The parent owns the new label, so callers may drop the pointer.
QLabel* secondaryLabel(const QString& text, double size, QWidget* parent) {
    return secondary(new QLabel(text, parent), size);
}

}  // namespace

// ---- MixerBusStrip

MixerBusStrip::MixerBusStrip(OperatorActions& actions, AppSettings& settings, DelayEditsModel& edits,
                             std::function<StereoMeter::Reading()> read, AudioBus bus, bool compact,
                             std::shared_ptr<const AudioDevices> devices, std::function<void()> onCollapse,
                             std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), actions_(actions), settings_(settings), edits_(edits), bus_(bus), compact_(compact),
      devices_(std::move(devices)), onCollapse_(std::move(onCollapse)), openSettings_(std::move(openSettings)) {
    installMixerAccessibility();
    const std::string name(displayName(bus));
    setAccessibleName(QString::fromStdString(name));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(5);

    // The callback may be empty, and calling an empty std::function throws, so it is tested at
    // each use.
    title_ = new MixerStripTitle([this] { if (onCollapse_) onCollapse_(); }, this);
    title_->set(std::nullopt, name, std::nullopt);
    column->addWidget(title_);

    // Kept as an ElidingLabel until the elide mode is set, since destination_ is a plain QLabel
    // pointer. Eliding in the middle keeps both the start and the end of a long name readable.
    auto* destination = new ElidingLabel(this);
    destination->setElideMode(Qt::ElideMiddle);
    destination_ = secondary(destination, 10);
    destination_->setFixedHeight(12);
    destination_->setContentsMargins(6, 0, 6, 0);
    column->addWidget(destination_);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(5);
    auto* toggles = new QVBoxLayout;
    toggles->setSpacing(5);
    // The master has no output device of its own in these settings, so it gets a link where buses
    // A and B get a menu. Just one of settingsLink_ and output_ is set and the other stays null;
    // outputControl_ points at whichever exists, so refresh() can treat both alike.
    if (bus == AudioBus::master) {
        // Never lit: a link to the settings drawn as a square.
        settingsLink_ = new MixerSquareButton({{}, "slider.horizontal.3"}, Theme::program(), "", "",
                                              [this] { if (openSettings_) openSettings_(); }, this);
        outputControl_ = settingsLink_;
    } else {
        output_ = new MixerMenuButton({{}, "hifispeaker"}, Theme::program(), this);
        // Filled on opening rather than here, so the menu shows the devices and the chosen output
        // of that moment.
        connect(output_->menu(), &QMenu::aboutToShow, this, [this] { fillOutputMenu(); });
        outputControl_ = output_;
    }
    toggles->addWidget(outputControl_, 0, Qt::AlignHCenter);
    // The tool tip and accessible name start empty because they depend on the mute state; the
    // refresh() at the end of the constructor fills them in.
    mute_ = new MixerSquareButton({{}, "speaker.wave.2.fill"}, Theme::onAir(), "", "",
                                  [this] {
                                      // The state is read at the click, not when the button was
                                      // made. The master flips the programMuted edit; a bus writes
                                      // its whole output back with only the mute changed, so its
                                      // level and device survive.
                                      if (bus_ == AudioBus::master) {
                                          auto& muted = edits_.programMuted;
                                          muted.set(!muted());
                                      } else {
                                          AudioBusOutput now = output();
                                          now.muted = !now.muted;
                                          actions_.setBusOutput(bus_, now);
                                      }
                                  },
                                  this);
    toggles->addWidget(mute_, 0, Qt::AlignHCenter);
    toggles->addStretch();
    controls->addLayout(toggles);
    // The fader holds no level of its own: it reads through level() and writes through setLevel(),
    // so master and buses share this code. Its range is -60 to 10 dB and its thumb is 12 high.
    fader_ = new MixerFaderView([this] { return level(); }, [this](double db) { setLevel(db); }, name, {-60, 10}, 12,
                                this);
    controls->addWidget(fader_);
    // The reader is moved into the meter here, so `read` must not be used after this line.
    meter_ = new MixerMeterView(std::move(read), true, name + " level", this);
    meter_->setFixedWidth(10);
    controls->addWidget(meter_);
    column->addLayout(controls, 1);

    level_ = new MixerLevelLabel(this);
    column->addWidget(level_);
    // Lines the fader up with the input strips', whose bus routing row takes this place.
    spacer_ = new QWidget(this);
    spacer_->setFixedHeight(int(MixerBusStripRules::spacerHeight));
    column->addWidget(spacer_);

    // These sources, with the compact flag, are all that refresh() reads. A change to bus A also
    // wakes the strips of bus B and the master, whose inputs then compare equal, so they stop
    // early. A new input to refresh() needs a connection here, or the strip goes stale.
    connections_.push_back(settings_.audioMixer.connect([this](const AudioMixerSettings&) { refresh(); }));
    connections_.push_back(edits_.programMuted.connect([this](bool) { refresh(); }));
    if (devices_) connections_.push_back(devices_->observeChanges([this] { refresh(); }));
    // Comes last because refresh() uses nearly every widget made above without testing for null.
    refresh();
}

MixerBusStrip::~MixerBusStrip() = default;

// Anything but bus B yields bus A, the master included, so callers must deal with the master
// before they ask.
AudioBusOutput MixerBusStrip::output() const {
    const AudioMixerSettings mixer = settings_.audioMixer();
    return bus_ == AudioBus::b ? mixer.busB : mixer.busA;
}

double MixerBusStrip::level() const {
    return bus_ == AudioBus::master ? settings_.audioMixer().masterDB : output().gainDB;
}

// A bus is stored as one value, so the current output is read first and only its gain replaced.
// For example, setting 0 dB on a muted bus at -6 dB writes a gain of 0 and leaves it muted on the
// same device.
void MixerBusStrip::setLevel(double dB) {
    if (bus_ == AudioBus::master) {
        actions_.setMasterLevel(dB);
        return;
    }
    AudioBusOutput now = output();
    now.gainDB = dB;
    actions_.setBusOutput(bus_, now);
}

// The compact flag is one of the compared inputs, so refresh() sees the change and applies the new
// layout.
void MixerBusStrip::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    refresh();
}

// Gives no name in three cases: no device is chosen, there is no device list, or the stored
// identifier matches no device now, as after an unplugging. The rules receive the identifier as
// well, so they can tell the first case from the last.
std::optional<std::string> MixerBusStrip::deviceName(const std::optional<std::string>& uid) const {
    if (!uid || !devices_) return std::nullopt;
    const auto device = devices_->deviceID(*uid);
    return device ? devices_->string(*device, AudioDeviceProperty::name) : std::nullopt;
}

void MixerBusStrip::refresh() {
    MixerBusStripRules::Inputs inputs;
    inputs.bus = bus_;
    inputs.compact = compact_;
    inputs.level = level();
    if (bus_ == AudioBus::master) {
        // For the master the device fields keep their defaults, since only a bus has an output to
        // name.
        inputs.muted = edits_.programMuted();
    } else {
        const AudioBusOutput now = output();
        inputs.muted = now.muted;
        inputs.deviceUID = now.deviceUID;
        inputs.deviceName = deviceName(now.deviceUID);
    }
    // Done before the comparison below, because the fader draws from its getter and not from
    // view_.
    fader_->refresh();
    // inputs_ is empty until the first pass, and an empty optional equals no value, so the first
    // call always reaches the widgets. Later calls with the same values end here and spare the
    // layout work.
    if (inputs_ == inputs) return;
    inputs_ = inputs;
    view_ = MixerBusStripRules::derive(inputs);

    setFixedWidth(int(view_.width));
    destination_->setVisible(view_.showsDestination);
    destination_->setText(QString::fromStdString(view_.destination));
    outputControl_->setVisible(view_.showsOutputControl);
    outputControl_->setToolTip(QString::fromStdString(view_.outputHelp));
    outputControl_->setAccessibleName(QString::fromStdString(view_.outputAccessibilityLabel));
    spacer_->setVisible(view_.showsSpacer);
    // The fader's minimum height is what holds the whole row of controls open.
    fader_->setMinimumHeight(int(view_.controlsMinimumHeight));
    // The button is lit while muted, so its lit state comes from the raw input and its symbol and
    // texts from the rules.
    mute_->setOn(inputs.muted);
    mute_->setContent({{}, view_.muteSymbol});
    mute_->setToolTip(QString::fromStdString(view_.muteHelp));
    mute_->setAccessibleName(QString::fromStdString(view_.muteAccessibilityLabel));
    meter_->setHeard(view_.heard);
    level_->set(view_.levelText, view_.levelMuted);
    update();
}

// Runs each time the menu is about to show. The guard covers the master, which has no output menu.
void MixerBusStrip::fillOutputMenu() {
    if (!output_) return;
    QMenu* menu = output_->menu();
    // Without this the entries of the last opening would stay and each opening would add another
    // set.
    menu->clear();
    const AudioBusOutput now = output();
    // With no device list the rules get an empty vector and decide alone what the menu offers.
    const auto outputs = devices_ ? devices_->outputs() : std::vector<AudioDevices::Output>{};
    for (const auto& item : MixerBusStripRules::outputMenu(now.deviceUID, outputs)) {
        if (item.divider) {
            menu->addSeparator();
            continue;
        }
        // The identifier is copied into the callback, as the item is gone once the loop ends. The
        // output is read again when the entry is chosen, so a level or mute changed while the menu
        // was open is not overwritten with old values.
        menu->addAction(QString::fromStdString(item.label), this, [this, uid = item.uid] {
            AudioBusOutput chosen = output();
            chosen.deviceUID = uid;
            actions_.setBusOutput(bus_, chosen);
        });
    }
}

QMenu* MixerBusStrip::contextMenu() {
    // The strip keeps one context menu and builds a new one per call, so a pointer returned
    // earlier is dead after the next call. Deleting null on the first call does nothing.
    delete menu_;
    menu_ = new QMenu(this);
    menu_->addAction("Collapse Strip", this, [this] { if (onCollapse_) onCollapse_(); });
    // Goes through setLevel(), so on a bus the mute and device stay as they are.
    menu_->addAction("Reset Level to 0 dB", this, [this] { setLevel(0); });
    return menu_;
}

// popup() returns at once while the menu is still open, which is why the menu lives in a member
// and not on the stack.
void MixerBusStrip::contextMenuEvent(QContextMenuEvent* event) { contextMenu()->popup(event->globalPos()); }

void MixerBusStrip::paintEvent(QPaintEvent*) { paintStripBackground(*this); }

// ---- MixerMonitorStrip

MixerMonitorStrip::MixerMonitorStrip(OperatorActions& actions, AppSettings& settings, SwitcherQueries& queries,
                                     SwitchingState& switching, MediaState& media, MediaModel& mediaModel,
                                     bool compact, std::shared_ptr<const AudioDevices> devices, QWidget* parent)
    : QWidget(parent), actions_(actions), settings_(settings), queries_(queries), compact_(compact),
      devices_(std::move(devices)), chooser_(std::make_unique<ModelMonitorOutputChooser>(actions, settings)) {
    installMixerAccessibility();
    setAccessibleName("Headphones, monitor only");
    setToolTip("Monitor only: what you hear on this computer. Viewers and the recording never hear it.");
    // Must come before the title is fitted, since the fitting below uses width().
    setFixedWidth(int(MixerMonitorStripRules::width));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(6);

    // The column keeps its fixed width: the title fits it whole, as every strip's name does.
    const FontFit::Wrapped name = fittedStripName("Headphones", width());
    auto* title = new QLabel(name.lines.join('\n'), this);
    // Plain text keeps the fitted line breaks and stops the label from guessing a format. The
    // accessible name is set apart from it, so the name is read whole even when it is shown on
    // several lines.
    title->setTextFormat(Qt::PlainText);
    title->setAccessibleName("Headphones");
    title->setFont(name.font);
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, 3, 0, 3);
    title->setFixedHeight(stripNameHeight());
    column->addWidget(title);
    notOnAir_ = secondaryLabel("not on air", 10, this);
    column->addWidget(notOnAir_);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch();
    listen_ = new MixerSquareButton({{}, "headphones"}, Theme::program(), "Headphones", "",
                                    [this] {
                                        // While a solo is on, the button ends the solo and leaves
                                        // monitorLive as it was; only a further click, with no
                                        // solo on, flips monitorLive.
                                        if (queries_.soloActive()) {
                                            actions_.clearSolo();
                                            return;
                                        }
                                        auto& live = settings_.monitorLive;
                                        live.set(!live());
                                    },
                                    this);
    row->addWidget(listen_);
    output_ = new MixerMenuButton({{}, "hifispeaker"}, Theme::program(), this);
    connect(output_->menu(), &QMenu::aboutToShow, this, [this] { fillOutputMenu(); });
    row->addWidget(output_);
    row->addStretch();
    column->addLayout(row);

    // The knob reads and writes the stored volume directly, without the operator actions. The
    // connection to monitorVolume below updates the text under it.
    knob_ = new MixerKnobView([this] { return settings_.monitorVolume(); },
                              [this](double volume) { settings_.monitorVolume.set(volume); },
                              "Headphones level", this);
    column->addWidget(knob_, 0, Qt::AlignHCenter);
    volume_ = secondaryLabel({}, 10, this);
    column->addWidget(volume_);
    column->addStretch();
    clearSolo_ = new QPushButton("Clear Solo", this);
    clearSolo_->setFont(Fonts::text(9));
    clearSolo_->setToolTip("Clear Solo: your headphones hear Program again.");
    connect(clearSolo_, &QPushButton::clicked, this, [this] { actions_.clearSolo(); });
    column->addWidget(clearSolo_, 0, Qt::AlignHCenter);

    connections_.push_back(settings.monitorLive.connect([this](bool) { refresh(); }));
    connections_.push_back(settings.monitorVolume.connect([this](double) { refresh(); }));
    connections_.push_back(settings.monitorOutputDeviceUID.connect([this](const auto&) { refresh(); }));
    // What decides whether a solo is on, and what it names.
    connections_.push_back(mediaModel.soloInputs.connect([this](const auto&) { refresh(); }));
    connections_.push_back(mediaModel.soloPreview.connect([this](bool) { refresh(); }));
    connections_.push_back(switching.switcher.connect([this](const auto&) { refresh(); }));
    connections_.push_back(media.mediaPreviewCue.connect([this](const auto&) { refresh(); }));
    if (devices_) connections_.push_back(devices_->observeChanges([this] { refresh(); }));
    refresh();
}

// Defined here, where ModelMonitorOutputChooser is complete: the header only declares it, and
// unique_ptr needs the full type to delete it.
MixerMonitorStrip::~MixerMonitorStrip() = default;

// Without a device list the stored choice cannot be looked up, so the name is that of the
// computer's own output.
std::string MixerMonitorStrip::outputName() const {
    if (!devices_) return std::string(ListenOnMenuItems::computerOutput);
    return ListenOnMenuItems::monitorOutputName(settings_.monitorOutputDeviceUID(), *devices_);
}

// The strip keeps the width set in the constructor; the flag only feeds the rules.
void MixerMonitorStrip::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    refresh();
}

void MixerMonitorStrip::refresh() {
    MixerMonitorStripRules::Inputs inputs;
    inputs.soloActive = queries_.soloActive();
    // Asked for only during a solo. Otherwise it stays empty, so the comparison below does not
    // depend on a description that is not in use.
    inputs.soloDescription = inputs.soloActive ? queries_.soloDescription() : std::string();
    inputs.monitorLive = settings_.monitorLive();
    inputs.volume = settings_.monitorVolume();
    inputs.deviceChosen = settings_.monitorOutputDeviceUID().has_value();
    inputs.outputName = outputName();
    inputs.compact = compact_;
    // The knob reads its own value, so it is refreshed even when the strip's inputs are unchanged.
    knob_->refresh();
    if (inputs_ == inputs) return;
    inputs_ = inputs;
    view_ = MixerMonitorStripRules::derive(inputs);

    notOnAir_->setVisible(view_.showsNotOnAir);
    listen_->setOn(view_.listenOn);
    // The colour tells apart the two reasons the button can be lit, a solo or the live monitor, so
    // it is set again with each change.
    listen_->setColour(view_.listenColour == MixerMonitorStripRules::ListenColour::solo ? SoloButton::colour()
                                                                                        : Theme::program());
    listen_->setToolTip(QString::fromStdString(view_.listenHelp));
    output_->setOn(view_.outputLit);
    output_->setToolTip(QString::fromStdString(view_.outputHelp));
    output_->setAccessibleName(QString::fromStdString(view_.outputAccessibilityLabel));
    volume_->setText(QString::fromStdString(view_.volumeText));
    clearSolo_->setVisible(view_.showsClearSolo);
}

void MixerMonitorStrip::fillOutputMenu() {
    QMenu* menu = output_->menu();
    menu->clear();
    // The entries work through chooser_, which the strip owns. With no device list the menu is
    // left cleared.
    if (devices_) addListenOnMenuItems(*menu, *chooser_, *devices_);
}

void MixerMonitorStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read from the palette at each paint, so the outline follows a change of appearance.
    QColor ink = palette().color(QPalette::PlaceholderText);
    ink.setAlphaF(0.35f);
    QPen pen(ink, 1);
    // Dash lengths count in pen widths; with a pen 1 wide this is 3 drawn and 2 left open.
    pen.setDashPattern({3, 2});
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The line is centred on its path, so half its width is taken off each side to keep it inside
    // the widget. In a strip 60 wide the path runs from 0.5 to 59.5 and the ink covers 0 to 60.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

}  // namespace velmorant
