#include "ui/mixer/MixerBusStrip.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "audio/AudioDevices.h"
#include "audio/AudioMixerSettings.h"
#include "audio/ListenOnMenuItems.h"
#include "audio/MonitorOutputChooser.h"
#include "ui/mixer/ModelMonitorOutputChooser.h"
#include "audio/qt/ListenOnMenu.h"
#include "settings/AppSettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/MixerControls.h"
#include "ui/mixer/MixerInputStrip.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/mixer/model/MixerBusReading.h"
#include "ui/mixer/SoloButton.h"

namespace velmorant {

namespace {

/// Centred text of `size` points in the secondary colour.
QLabel* secondary(QLabel* label, double size) {
    label->setFont(Fonts::text(size));
    label->setAlignment(Qt::AlignCenter);
    // The role, not its colour now: the window's appearance may arrive after the label is made.
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* secondaryLabel(const QString& text, double size, QWidget* parent) {
    return secondary(new QLabel(text, parent), size);
}

}  // namespace

// ---- MixerBusStrip

MixerBusStrip::MixerBusStrip(AppState& state, AudioBus bus, bool compact, std::shared_ptr<const AudioDevices> devices,
                             std::function<void()> onCollapse, std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent), state_(state), bus_(bus), compact_(compact), devices_(std::move(devices)),
      onCollapse_(std::move(onCollapse)), openSettings_(std::move(openSettings)) {
    installMixerAccessibility();
    const std::string name(displayName(bus));
    setAccessibleName(QString::fromStdString(name));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(5);

    title_ = new MixerStripTitle([this] { if (onCollapse_) onCollapse_(); }, this);
    title_->set(std::nullopt, name, std::nullopt);
    column->addWidget(title_);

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
    if (bus == AudioBus::master) {
        // Never lit: a link to the settings drawn as a square.
        settingsLink_ = new MixerSquareButton({{}, "slider.horizontal.3"}, Theme::program(), "", "",
                                              [this] { if (openSettings_) openSettings_(); }, this);
        outputControl_ = settingsLink_;
    } else {
        output_ = new MixerMenuButton({{}, "hifispeaker"}, Theme::program(), this);
        connect(output_->menu(), &QMenu::aboutToShow, this, [this] { fillOutputMenu(); });
        outputControl_ = output_;
    }
    toggles->addWidget(outputControl_, 0, Qt::AlignHCenter);
    mute_ = new MixerSquareButton({{}, "speaker.wave.2.fill"}, Theme::onAir(), "", "",
                                  [this] {
                                      if (bus_ == AudioBus::master) {
                                          auto& muted = state_.delayEditsModel.programMuted;
                                          muted.set(!muted());
                                      } else {
                                          AudioBusOutput now = output();
                                          now.muted = !now.muted;
                                          state_.setBusOutput(bus_, now);
                                      }
                                  },
                                  this);
    toggles->addWidget(mute_, 0, Qt::AlignHCenter);
    toggles->addStretch();
    controls->addLayout(toggles);
    fader_ = new MixerFaderView([this] { return level(); }, [this](double db) { setLevel(db); }, name, {-60, 10}, 12,
                                this);
    controls->addWidget(fader_);
    meter_ = new MixerMeterView([this] { return MixerBusReading::reading(bus_, state_); }, true, name + " level", this);
    meter_->setFixedWidth(10);
    controls->addWidget(meter_);
    column->addLayout(controls, 1);

    level_ = new MixerLevelLabel(this);
    column->addWidget(level_);
    // Lines the fader up with the input strips', whose bus routing row takes this place.
    spacer_ = new QWidget(this);
    spacer_->setFixedHeight(int(MixerBusStripRules::spacerHeight));
    column->addWidget(spacer_);

    connections_.push_back(state_.settings().audioMixer.connect([this](const AudioMixerSettings&) { refresh(); }));
    connections_.push_back(state_.delayEditsModel.programMuted.connect([this](bool) { refresh(); }));
    if (devices_) connections_.push_back(devices_->observeChanges([this] { refresh(); }));
    refresh();
}

MixerBusStrip::~MixerBusStrip() = default;

AudioBusOutput MixerBusStrip::output() const {
    const AudioMixerSettings mixer = state_.settings().audioMixer();
    return bus_ == AudioBus::b ? mixer.busB : mixer.busA;
}

double MixerBusStrip::level() const {
    return bus_ == AudioBus::master ? state_.settings().audioMixer().masterDB : output().gainDB;
}

void MixerBusStrip::setLevel(double dB) {
    if (bus_ == AudioBus::master) {
        state_.setMasterLevel(dB);
        return;
    }
    AudioBusOutput now = output();
    now.gainDB = dB;
    state_.setBusOutput(bus_, now);
}

void MixerBusStrip::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    refresh();
}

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
        inputs.muted = state_.delayEditsModel.programMuted();
    } else {
        const AudioBusOutput now = output();
        inputs.muted = now.muted;
        inputs.deviceUID = now.deviceUID;
        inputs.deviceName = deviceName(now.deviceUID);
    }
    fader_->refresh();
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
    fader_->setMinimumHeight(int(view_.controlsMinimumHeight));
    mute_->setOn(inputs.muted);
    mute_->setContent({{}, view_.muteSymbol});
    mute_->setToolTip(QString::fromStdString(view_.muteHelp));
    mute_->setAccessibleName(QString::fromStdString(view_.muteAccessibilityLabel));
    meter_->setHeard(view_.heard);
    level_->set(view_.levelText, view_.levelMuted);
    update();
}

void MixerBusStrip::fillOutputMenu() {
    if (!output_) return;
    QMenu* menu = output_->menu();
    menu->clear();
    const AudioBusOutput now = output();
    const auto outputs = devices_ ? devices_->outputs() : std::vector<AudioDevices::Output>{};
    for (const auto& item : MixerBusStripRules::outputMenu(now.deviceUID, outputs)) {
        if (item.divider) {
            menu->addSeparator();
            continue;
        }
        menu->addAction(QString::fromStdString(item.label), this, [this, uid = item.uid] {
            AudioBusOutput chosen = output();
            chosen.deviceUID = uid;
            state_.setBusOutput(bus_, chosen);
        });
    }
}

QMenu* MixerBusStrip::contextMenu() {
    delete menu_;
    menu_ = new QMenu(this);
    menu_->addAction("Collapse Strip", this, [this] { if (onCollapse_) onCollapse_(); });
    menu_->addAction("Reset Level to 0 dB", this, [this] { setLevel(0); });
    return menu_;
}

void MixerBusStrip::contextMenuEvent(QContextMenuEvent* event) { contextMenu()->popup(event->globalPos()); }

void MixerBusStrip::paintEvent(QPaintEvent*) { paintStripBackground(*this); }

// ---- MixerMonitorStrip

MixerMonitorStrip::MixerMonitorStrip(AppState& state, bool compact, std::shared_ptr<const AudioDevices> devices,
                                     QWidget* parent)
    : QWidget(parent), state_(state), compact_(compact), devices_(std::move(devices)),
      chooser_(std::make_unique<ModelMonitorOutputChooser>(state, state.settings())) {
    installMixerAccessibility();
    setAccessibleName("Headphones, monitor only");
    setToolTip("Monitor only: what you hear on this computer. Viewers and the recording never hear it.");
    setFixedWidth(int(MixerMonitorStripRules::width));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 6);
    column->setSpacing(6);

    // The column keeps its fixed width: a title wider than it is cut in the middle and says
    // itself whole as tool tip and to assistive technology.
    auto* title = new ElidingLabel(this);
    title->setText("Headphones");
    title->setElideMode(Qt::ElideMiddle);
    title->setToolTip("Headphones");
    title->setAccessibleName("Headphones");
    title->setFont(Fonts::text(10.5, QFont::DemiBold));
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, 3, 0, 3);
    column->addWidget(title);
    notOnAir_ = secondaryLabel("not on air", 10, this);
    column->addWidget(notOnAir_);

    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addStretch();
    listen_ = new MixerSquareButton({{}, "headphones"}, Theme::program(), "Headphones", "",
                                    [this] {
                                        if (state_.soloActive()) {
                                            state_.clearSolo();
                                            return;
                                        }
                                        auto& live = state_.settings().monitorLive;
                                        live.set(!live());
                                    },
                                    this);
    row->addWidget(listen_);
    output_ = new MixerMenuButton({{}, "hifispeaker"}, Theme::program(), this);
    connect(output_->menu(), &QMenu::aboutToShow, this, [this] { fillOutputMenu(); });
    row->addWidget(output_);
    row->addStretch();
    column->addLayout(row);

    knob_ = new MixerKnobView([this] { return state_.settings().monitorVolume(); },
                              [this](double volume) { state_.settings().monitorVolume.set(volume); },
                              "Headphones level", this);
    column->addWidget(knob_, 0, Qt::AlignHCenter);
    volume_ = secondaryLabel({}, 10, this);
    column->addWidget(volume_);
    column->addStretch();
    clearSolo_ = new QPushButton("Clear Solo", this);
    clearSolo_->setFont(Fonts::text(9));
    clearSolo_->setToolTip("Clear Solo: your headphones hear Program again.");
    connect(clearSolo_, &QPushButton::clicked, this, [this] { state_.clearSolo(); });
    column->addWidget(clearSolo_, 0, Qt::AlignHCenter);

    AppSettings& settings = state_.settings();
    connections_.push_back(settings.monitorLive.connect([this](bool) { refresh(); }));
    connections_.push_back(settings.monitorVolume.connect([this](double) { refresh(); }));
    connections_.push_back(settings.monitorOutputDeviceUID.connect([this](const auto&) { refresh(); }));
    // What decides whether a solo is on, and what it names.
    connections_.push_back(state_.mediaModel.soloInputs.connect([this](const auto&) { refresh(); }));
    connections_.push_back(state_.mediaModel.soloPreview.connect([this](bool) { refresh(); }));
    connections_.push_back(state_.switcher.connect([this](const auto&) { refresh(); }));
    connections_.push_back(state_.mediaPreviewCue.connect([this](const auto&) { refresh(); }));
    if (devices_) connections_.push_back(devices_->observeChanges([this] { refresh(); }));
    refresh();
}

MixerMonitorStrip::~MixerMonitorStrip() = default;

std::string MixerMonitorStrip::outputName() const {
    if (!devices_) return std::string(ListenOnMenuItems::computerOutput);
    return ListenOnMenuItems::monitorOutputName(state_.settings().monitorOutputDeviceUID(), *devices_);
}

void MixerMonitorStrip::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    refresh();
}

void MixerMonitorStrip::refresh() {
    MixerMonitorStripRules::Inputs inputs;
    inputs.soloActive = state_.soloActive();
    inputs.soloDescription = inputs.soloActive ? state_.soloDescription() : std::string();
    inputs.monitorLive = state_.settings().monitorLive();
    inputs.volume = state_.settings().monitorVolume();
    inputs.deviceChosen = state_.settings().monitorOutputDeviceUID().has_value();
    inputs.outputName = outputName();
    inputs.compact = compact_;
    knob_->refresh();
    if (inputs_ == inputs) return;
    inputs_ = inputs;
    view_ = MixerMonitorStripRules::derive(inputs);

    notOnAir_->setVisible(view_.showsNotOnAir);
    listen_->setOn(view_.listenOn);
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
    if (devices_) addListenOnMenuItems(*menu, *chooser_, *devices_);
}

void MixerMonitorStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ink = palette().color(QPalette::PlaceholderText);
    ink.setAlphaF(0.35f);
    QPen pen(ink, 1);
    pen.setDashPattern({3, 2});
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

}  // namespace velmorant
