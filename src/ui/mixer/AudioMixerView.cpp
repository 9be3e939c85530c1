/*
 * Builds the audio mixer widget in both its forms, the expanded strips and the narrow column, and
 * shows one or the other from the stored keys. Buttons and menus never rearrange anything
 * themselves: they write a key through store, the observers made in the constructor call
 * applyKeys, and that refreshes the header and the strips. rebuildStrips is the single way into
 * the strip rows; it compares the wanted state with the built… members and remakes a row just when
 * they differ. Tally, heard flags and content size are refreshed on each pass, so changes of state
 * and of size can share that path.
 */
#include "ui/mixer/AudioMixerView.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

#include "app/DelayEditsModel.h"
#include "app/EnginePresence.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/SwitcherMeters.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "app/Workspace.h"
#include "audio/AudioMixerSettings.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"
#include "settings/RunMode.h"
#include "settings/DefaultsKeyChanges.h"
#include "settings/SettingsReaders.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/mixer/AudioInputSettingsView.h"
#include "ui/mixer/model/AudioMixerRules.h"
#include "ui/mixer/CollapsedMixerStrip.h"
#include "ui/mixer/MixerBusStrip.h"
#include "ui/mixer/MixerControls.h"
#include "ui/mixer/MixerInputStrip.h"
#include "ui/mixer/MixerMeterView.h"
#include "ui/mixer/model/MixerBusReading.h"
#include "ui/mixer/model/MixerStripRules.h"
#include "ui/mixer/model/StripTallyColour.h"

namespace velmorant {

namespace {

QToolButton* headerButton(const std::string& symbol, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(22, 20);
    button->setIcon(SymbolIcon::pixmap(symbol, 14, Theme::secondary(colorSchemeOf(parent))));
    return button;
}

// One text serves as tooltip and accessible name, so what a pointer shows and what a screen reader
// says can't drift apart.
void setHelp(QWidget* widget, const QString& help) {
    widget->setToolTip(help);
    widget->setAccessibleName(help);
}

/// A section's title: upper case, caption style, spaced out, and a heading to assistive
/// technology.
class SectionTitle : public QLabel, public AccessibleValueSource {
public:
    SectionTitle(const QString& title, QWidget* parent) : QLabel(parent) {
        // The text is set once this is a section title: a label that announces its text while
        // being made would be taken for plain text by assistive technology.
        installMixerAccessibility();
        setText(title.toUpper());
        // Reads the text back after it was upper-cased, so it has to follow setText: "Outputs" is
        // announced as "OUTPUTS".
        setAccessibleName(text());
        QFont font = Theme::TypeScale::caption();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        setFont(font);
        setContentsMargins(2, 0, 0, 0);
        // The role, not its colour now: the window's appearance may arrive after the heading is made.
        setForegroundRole(QPalette::PlaceholderText);
    }
    QAccessible::Role accessibleRole() const override { return QAccessible::Heading; }
    // The heading has no value besides its name; an empty text keeps it from being given one.
    QString accessibleValueText() const override { return {}; }
};

/// Held weakly: the application owns the list and ends it before the platform goes away.
std::weak_ptr<const AudioDevices>& systemOutputs() {
    // A local static exists from its first use, so a mixer made before anything was set finds an
    // expired pointer, and lock() yields null.
    static std::weak_ptr<const AudioDevices> devices;
    return devices;
}

/// The strip letter of a bus: "M", "A", "B".
std::string busID(AudioBus bus) { return std::string(toString(bus)); }

}  // namespace

// Keeps no ownership: the caller must hold its own reference, because the list expires with the
// last strong one. A mixer already built is not affected, having taken its pointer in its
// constructor.
void AudioMixerView::setSystemOutputs(std::shared_ptr<const AudioDevices> devices) {
    systemOutputs() = std::move(devices);
}

std::shared_ptr<const AudioDevices> AudioMixerView::systemOutputDevices() { return systemOutputs().lock(); }

AudioMixerView::Launch AudioMixerView::currentLaunch() {
    // The sheet delay is left at the struct's default of 8000 ms; a caller that needs another wait
    // passes its own Launch. The arguments come from the application object, which must exist by
    // now.
    Launch launch;
    for (const QString& argument : QCoreApplication::arguments()) launch.arguments.push_back(argument.toStdString());
    launch.snapshotRun = RunMode::current().snapshotRun;
    return launch;
}

// Strip ids are compared as text with the stored collapsed set, so anything that looks up or
// stores an input's strip has to go through this spelling.
std::string AudioMixerView::stripID(const Uuid& id) {
    return QString::fromStdString(id.toString()).toUpper().toStdString();
}

// Makes the widgets first, then the connections whose handlers use them, and last applies the
// current state. devices_ is a strong reference, so the device list lives at least as long as this
// mixer holds it, even if the application lets go earlier.
AudioMixerView::AudioMixerView(const AudioMixerSources& sources, bool inWindow, Hooks hooks, Launch launch,
                               QWidget* parent)
    : QWidget(parent), sources_(sources), inWindow_(inWindow), hooks_(std::move(hooks)), launch_(std::move(launch)),
      devices_(systemOutputs().lock()) {
    installMixerAccessibility();
    setAccessibleName("Audio Mixer");
    // The mixer lays out its own content: changes inside it never ask the host for a new layout.
    root_ = new QWidget(this);
    auto* layout = new QVBoxLayout(root_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // ---- Expanded: header, then the strips.
    expanded_ = new QWidget(this);
    auto* expandedLayout = new QVBoxLayout(expanded_);
    expandedLayout->setContentsMargins(0, 0, 0, 0);
    expandedLayout->setSpacing(0);
    auto* header = new QWidget(expanded_);
    header->setFixedHeight(30);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(10, 0, 10, 0);
    headerRow->setSpacing(8);
    title_ = new QToolButton(header);
    title_->setAutoRaise(true);
    title_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    title_->setText("Audio Mixer");
    title_->setFont(Fonts::text(12, QFont::DemiBold));
    title_->setIcon(SymbolIcon::pixmap("chevron.right", 12, Theme::secondary(colorSchemeOf(this))));
    title_->setToolTip("Collapse the Audio Mixer to a narrow column with Program's meter.");
    title_->setAccessibleName("Collapse the Audio Mixer");
    // The click just writes the key. The switch to the narrow column happens in applyKeys, once
    // the observer hears the write, and so happens in the other host too.
    connect(title_, &QToolButton::clicked, this, [this] { store(WorkspaceLayout::mixerCollapsedKey, true); });
    headerRow->addWidget(title_);
    headerRow->addStretch();
    info_ = new QLabel(header);
    info_->setPixmap(SymbolIcon::pixmap("info.circle", 14, Theme::secondary(colorSchemeOf(this))));
    headerRow->addWidget(info_);
    // The icon is a starting value and the help is still missing: applyHeader sets both from the
    // compact key, first when the constructor ends with applyKeys.
    compactButton_ = headerButton("arrow.down.right.and.arrow.up.left", header);
    connect(compactButton_, &QToolButton::clicked, this,
            [this] { store(WorkspaceLayout::mixerCompactKey, !compactKey()); });
    headerRow->addWidget(compactButton_);
    windowButton_ = headerButton(inWindow_ ? "rectangle.righthalf.inset.filled" : "macwindow.on.rectangle", header);
    setHelp(windowButton_, inWindow_ ? "Dock the Audio Mixer on the right of the deck again."
                                     : "Open the Audio Mixer in its own window (a second display).");
    connect(windowButton_, &QToolButton::clicked, this, [this] {
        // The placement is written before the window is asked to close. Closing leads to
        // windowClosing, which reads the stored placement and turns "window" into "hidden"; with
        // the new value already there, it finds nothing to turn. The hooks are tested because
        // calling an empty std::function throws.
        store(WorkspaceLayout::mixerPlacementKey, AudioMixerPlacementRules::windowButton(inWindow_));
        if (inWindow_) {
            if (hooks_.closeWindow) hooks_.closeWindow();
        } else if (hooks_.openWindow) {
            hooks_.openWindow();
        }
    });
    headerRow->addWidget(windowButton_);
    hideButton_ = headerButton("xmark", header);
    setHelp(hideButton_, "Hide the Audio Mixer (Ctrl+Alt+A). The Audio Mixer button beside the inputs shows it again.");
    connect(hideButton_, &QToolButton::clicked, this,
            [this] { store(WorkspaceLayout::mixerPlacementKey, std::string(AudioMixerPlacement::hidden)); });
    // In its own window the mixer is hidden by closing that window, which windowClosing records,
    // so the button is left to the docked form.
    hideButton_->setVisible(!inWindow_);
    headerRow->addWidget(hideButton_);
    expandedLayout->addWidget(header);
    auto* divider = new QFrame(expanded_);
    divider->setFrameShape(QFrame::HLine);
    expandedLayout->addWidget(divider);

    scroll_ = new QScrollArea(expanded_);
    scroll_->setFrameShape(QFrame::NoFrame);
    // fitContent alone decides the size of the content. A resizable widget would be stretched by
    // the scroll area as well, and the strips would follow the area instead of the height rule.
    scroll_->setWidgetResizable(false);
    // Made without a parent, as setWidget below hands it to the scroll area, which then owns it.
    content_ = new QWidget;
    auto* contentRow = new QHBoxLayout(content_);
    contentRow->setContentsMargins(0, 6, 0, 6);
    contentRow->setSpacing(0);
    // A titled group of strips side by side, padded 8 points left and right.
    const auto section = [&](const QString& title) {
        auto* column = new QVBoxLayout;
        column->setContentsMargins(8, 0, 8, 0);
        column->setSpacing(4);
        auto* heading = new SectionTitle(title, content_);
        titles_.push_back(heading);
        column->addWidget(heading);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->setAlignment(Qt::AlignLeft);
        column->addLayout(row, 1);
        contentRow->addLayout(column);
        return row;
    };
    outputsRow_ = section("Outputs");
    QHBoxLayout* monitorRow = section("Monitor");
    divider_ = new QFrame(content_);
    divider_->setFrameShape(QFrame::VLine);
    // A frame draws its line over its whole height: the padding is the layout's.
    auto* dividerColumn = new QVBoxLayout;
    dividerColumn->setContentsMargins(0, 8, 0, 8);
    dividerColumn->addWidget(divider_);
    contentRow->addLayout(dividerColumn);
    inputsRow_ = section("Inputs");
    contentRow->addStretch();
    // Made in the full form whatever the keys say: builtCompact_ is still empty, so the first
    // rebuildStrips calls setCompact with the real form.
    monitor_ = new MixerMonitorStrip(sources_.actions, sources_.settings, sources_.switcher, sources_.switching,
                                     sources_.media, sources_.mediaModel, false, devices_, content_);
    monitorRow->addWidget(monitor_);
    // Belongs to no row yet. rebuildInputs puts it into the inputs row when there are no inputs
    // and takes it out again before adding strips.
    empty_ = new QLabel("Add inputs with the + tile: each one gets a strip here.", content_);
    empty_->setWordWrap(true);
    empty_->setFont(Fonts::callout());
    empty_->setForegroundRole(QPalette::PlaceholderText);
    // A 180-point text column with 8 points around it.
    empty_->setContentsMargins(8, 8, 8, 8);
    empty_->setFixedWidth(180 + 16);
    // Set after the content has its layout, as QScrollArea requires for the content to show
    // properly.
    scroll_->setWidget(content_);
    // The viewport's height decides between compact and full strips, and it can change without
    // this widget changing size, so its resizes are watched in eventFilter.
    scroll_->viewport()->installEventFilter(this);
    expandedLayout->addWidget(scroll_, 1);
    layout->addWidget(expanded_);

    // ---- Collapsed: the narrow column with Program's meter and mute.
    column_ = new QWidget(this);
    column_->installEventFilter(this);
    auto* columnLayout = new QVBoxLayout(column_);
    columnLayout->setContentsMargins(0, 8, 0, 8);
    columnLayout->setSpacing(8);
    expand_ = new QToolButton(column_);
    expand_->setAutoRaise(true);
    expand_->setFixedSize(24, 22);
    expand_->setIcon(SymbolIcon::pixmap("chevron.left", 12, Theme::secondary(colorSchemeOf(this))));
    setHelp(expand_, "Expand the Audio Mixer");
    connect(expand_, &QToolButton::clicked, this, [this] { store(WorkspaceLayout::mixerCollapsedKey, false); });
    columnLayout->addWidget(expand_, 0, Qt::AlignHCenter);
    auto* symbol = collapsedSymbol_ = new QLabel(column_);
    symbol->setPixmap(SymbolIcon::pixmap("slider.vertical.3", 14, Theme::secondary(colorSchemeOf(this))));
    symbol->setToolTip("Audio Mixer (collapsed): Program's level. Double-click or the chevron expands it.");
    hideFromAccessibility(symbol);
    columnLayout->addWidget(symbol, 0, Qt::AlignHCenter);
    // The meter is given a function and not a level: it fetches Program's reading when it needs
    // one, so no signal of this view carries levels.
    programMeter_ = new MixerMeterView([this] { return MixerBusReading::programReading(sources_.meters); }, true,
                                       "Program level", column_);
    programMeter_->setFixedWidth(10);
    programMeter_->setMinimumHeight(40);
    columnLayout->addWidget(programMeter_, 1, Qt::AlignHCenter);
    programMute_ = new MixerSquareButton({{}, "speaker.wave.2.fill"}, Theme::onAir(), "Mute Program", "",
                                         [this] {
                                             // Flips the shared flag and nothing else. The
                                             // button's look, the meter and the collapsed master
                                             // strip follow through the connection to
                                             // programMuted, as they do when the mute is changed
                                             // elsewhere.
                                             auto& muted = sources_.edits.programMuted;
                                             muted.set(!muted());
                                         },
                                         column_);
    columnLayout->addWidget(programMute_, 0, Qt::AlignHCenter);
    layout->addWidget(column_);

    // Single shot: startSettingsCheck arms it when the view is shown. If there are no inputs when
    // it fires, nothing opens and it does not try again by itself.
    settingsCheck_ = new QTimer(this);
    settingsCheck_->setSingleShot(true);
    connect(settingsCheck_, &QTimer::timeout, this, [this] {
        const auto& inputs = sources_.switching.switcher().inputs;
        if (settingsCheckPage_ && !inputs.empty()) openSettings(inputs.front().id, *settingsCheckPage_);
    });

    // One switcher change can alter the input list, the live and preview inputs, and whether the
    // mix applies. The first two are handled by rebuildStrips, the last by the header's note. With
    // unchanged ids no input strip is remade.
    connections_.push_back(
        sources_.switching.switcher.connect([this](const SwitcherState&) { rebuildStrips(), applyHeader(); }));
    // Bus A or B comes and goes with its device, and its collapsed strip shows its mute.
    connections_.push_back(
        sources_.settings.audioMixer.connect([this](const AudioMixerSettings&) { rebuildStrips(); }));
    // Both hosts follow every write of the mixer's keys, whichever host or menu made it.
    for (const char* key : {WorkspaceLayout::mixerPlacementKey, WorkspaceLayout::mixerCollapsedKey,
                            WorkspaceLayout::mixerCompactKey, WorkspaceLayout::mixerCollapsedStripsKey})
        connections_.push_back(
            DefaultsKeyChanges::observe(*sources_.settings.defaults(), key, [this] { applyKeys(); }));
    // The note also depends on whether a capture is active, so a change of engine status has to
    // refresh the header.
    connections_.push_back(sources_.recording.engine.connect([this](const EngineStatus&) { applyHeader(); }));
    // The engines can arrive with a running switcher, which decides whether the mix applies.
    connections_.push_back(sources_.engines.connectEnginesChanged([this] { applyHeader(); }));
    connections_.push_back(sources_.edits.programMuted.connect([this](bool) { applyProgramMute(); }));
    // Sets the mute button and Program's meter; the collapsed bus strips don't exist yet, so its
    // last step finds none. applyKeys must come after everything above: it chooses the visible
    // form, completes the header and builds the first strips.
    applyProgramMute();
    applyKeys();
}

AudioMixerView::~AudioMixerView() = default;

// ---- The stored keys

std::string AudioMixerView::placement() const {
    // A missing value, or one that is not text, counts as hidden, so a damaged key can't leave the
    // placement undefined.
    const auto stored = sources_.settings.defaults()->object(WorkspaceLayout::mixerPlacementKey);
    return stored && stored->is_string() ? stored->get<std::string>() : std::string(AudioMixerPlacement::hidden);
}

// A key that is absent or can't be read as a flag means expanded.
bool AudioMixerView::collapsed() const {
    return SettingsReaders::flag(sources_.settings.defaults()->object(WorkspaceLayout::mixerCollapsedKey))
        .value_or(false);
}

bool AudioMixerView::compactKey() const {
    return SettingsReaders::flag(sources_.settings.defaults()->object(WorkspaceLayout::mixerCompactKey))
        .value_or(false);
}

std::string AudioMixerView::collapsedStripsRaw() const {
    const auto stored = sources_.settings.defaults()->object(WorkspaceLayout::mixerCollapsedStripsKey);
    return stored && stored->is_string() ? stored->get<std::string>() : std::string();
}

// The height used is the viewport's current one, so the answer can change while the key stays the
// same. That is why each resize leads back to rebuildStrips.
bool AudioMixerView::effectiveCompact() const {
    return AudioMixerLayoutRules::compact(compactKey(), scroll_->viewport()->height());
}

void AudioMixerView::store(const char* key, nlohmann::json value) {
    // The store announces the write; this view hears it with the other host.
    sources_.settings.defaults()->set(key, std::move(value));
}

void AudioMixerView::setOutputDevices(std::shared_ptr<const AudioDevices> devices) {
    devices_ = std::move(devices);
    // Made in the right form at once. rebuildStrips calls setCompact just when the form differs
    // from builtCompact_, so it would leave a strip made in the wrong form as it is.
    auto* monitor = new MixerMonitorStrip(sources_.actions, sources_.settings, sources_.switcher, sources_.switching,
                                          sources_.media, sources_.mediaModel, effectiveCompact(), devices_, content_);
    // The swap needs the old strip still in its layout, so it comes before retire, which takes the
    // strip's parent away. The strip sits in a row nested inside the content's layout;
    // replaceWidget searches nested layouts by default.
    static_cast<QBoxLayout*>(monitor_->parentWidget()->layout())->replaceWidget(monitor_, monitor);
    retire(monitor_);
    monitor_ = monitor;
    // The bus strips were made with the old devices. Clearing the record forces rebuildOutputs to
    // make them anew although the buses are the same; input strips don't take the device list and
    // stay.
    builtBuses_.reset();
    rebuildStrips();
}

void AudioMixerView::reloadKeys() { applyKeys(); }

// The common answer to a write of any of the four keys. The strips are brought up to date even
// while the narrow column is showing, so expanding finds them ready.
void AudioMixerView::applyKeys() {
    const bool folded = collapsed();
    expanded_->setVisible(!folded);
    column_->setVisible(folded);
    applyHeader();
    rebuildStrips();
}

void AudioMixerView::applyHeader() {
    // Reads the key and not effectiveCompact: the button describes what a click will change. In a
    // low area the strips can be compact while the button still offers the compact form.
    const bool compact = compactKey();
    compactButton_->setIcon(SymbolIcon::pixmap(compact ? "arrow.up.left.and.arrow.down.right"
                                                       : "arrow.down.right.and.arrow.up.left",
                                               14, Theme::secondary(colorSchemeOf(this))));
    setHelp(compactButton_, compact ? "Expanded strips: balance, Audio Settings, Automatically Mix Audio and the buses."
                                    : "Compact strips: name, Solo, mute, fader and meter only.");
    const auto note = AudioSettingsTexts::mixNote(sources_.switcher.switcherMixApplies(),
                                                  sources_.recording.engine().captureState.isActive());
    // Without a note the symbol is hidden and its help cleared, so no old explanation stays behind
    // on it.
    info_->setVisible(note.has_value());
    setHelp(info_, QString::fromStdString(note.value_or("")));
}

void AudioMixerView::applyProgramMute() {
    const bool muted = sources_.edits.programMuted();
    programMute_->setOn(muted);
    programMute_->setContent({{}, muted ? "speaker.slash.fill" : "speaker.wave.2.fill"});
    programMute_->setToolTip(muted ? "Program is MUTED on every output. Click to unmute." : "Mute Program on every output.");
    programMeter_->setHeard(!muted);
    // The collapsed master strip shows the same mute, and a change of the mute alone does not run
    // rebuildStrips.
    applyCollapsedContent();
}

// ---- Strips

void AudioMixerView::rebuildStrips() {
    const bool compact = effectiveCompact();
    const std::string raw = collapsedStripsRaw();
    // Whether a strip is full or collapsed is fixed when it is made, so a changed set discards
    // both records and both rows are remade. builtCollapsed_ has to be updated before the two
    // rebuild calls, which read it to choose the kind of strip.
    if (raw != builtCollapsed_) {
        builtCollapsed_ = raw;
        builtBuses_.reset();
        builtFor_.reset();
    }
    // Strips follow their own inputs and buses: only a change of the input list, the buses
    // shown, the collapsed set or the compact form changes the rows.
    rebuildOutputs(compact);
    rebuildInputs(compact);
    // Strips made just now already have this form; the loops are for those that were kept. On the
    // first pass builtCompact_ is empty and differs from either value, which also brings the
    // monitor strip into line.
    if (builtCompact_ != compact) {
        builtCompact_ = compact;
        for (auto& [id, strip] : strips_) strip->setCompact(compact);
        for (auto& [bus, strip] : busStrips_) strip->setCompact(compact);
        monitor_->setCompact(compact);
    }
    applyCollapsedContent();
    fitContent(compact);
}

void AudioMixerView::retire(QWidget* strip) {
    // The strip may be the one whose click or menu asked for this: it goes after the event.
    strip->hide();
    // Without a parent the strip leaves its row at once, so the size hint that fitContent reads
    // next no longer counts it. The caller must drop its own pointer, because the widget is
    // deleted when control is back in the event loop.
    strip->setParent(nullptr);
    strip->deleteLater();
}

StereoMeter::Reading AudioMixerView::busReading(AudioBus bus) const {
    return MixerBusReading::reading(bus, sources_.switcher, sources_.meters);
}

void AudioMixerView::rebuildOutputs(bool compact) {
    const std::vector<AudioBus> buses = sources_.switcher.mixerBusesShown();
    // An empty optional differs from an empty list: the first build goes ahead even with no buses
    // to show, and a second call with none returns here.
    if (builtBuses_ == buses) return;
    builtBuses_ = buses;
    for (auto& [bus, strip] : busStrips_) retire(strip);
    for (auto& [bus, strip] : collapsedBusStrips_) retire(strip);
    busStrips_.clear();
    collapsedBusStrips_.clear();
    const CollapsedMixerStrips folded(builtCollapsed_);
    for (const AudioBus bus : buses) {
        const std::string id = busID(bus);
        if (folded.contains(id)) {
            // The callbacks outlive the loop, so they copy bus and id. The missing colour and the
            // "heard" flag are placeholders, replaced by applyCollapsedContent at the end of the
            // same rebuildStrips.
            auto* strip = new CollapsedMixerStrip({id, std::string(displayName(bus)), std::nullopt, true},
                                                  [this, bus] { return busReading(bus); },
                                                  [this, id] { toggleStrip(id); }, content_);
            collapsedBusStrips_[bus] = strip;
            outputsRow_->addWidget(strip);
        } else {
            auto* strip = new MixerBusStrip(
                sources_.actions, sources_.settings, sources_.edits,
                [this, bus] { return busReading(bus); }, bus, compact, devices_,
                [this, id] { toggleStrip(id); },
                [this] {
                    if (hooks_.openSettingsWindow) hooks_.openSettingsWindow();
                },
                content_);
            busStrips_[bus] = strip;
            outputsRow_->addWidget(strip);
        }
    }
}

void AudioMixerView::rebuildInputs(bool compact) {
    const auto& inputs = sources_.switching.switcher().inputs;
    std::vector<Uuid> ids;
    for (const auto& input : inputs) ids.push_back(input.id);
    // Compares ids in order. Swapping two inputs, [x, y] to [y, x], remakes the row; a new name or
    // number does not, and collapsed strips get those from applyCollapsedContent.
    if (builtFor_ == ids) return;
    builtFor_ = ids;
    for (auto& [id, strip] : strips_) retire(strip);
    for (auto& [id, strip] : collapsedStrips_) retire(strip);
    strips_.clear();
    collapsedStrips_.clear();
    // Takes the hint out of the layout without deleting it. On the first build it is not in the
    // row yet, and removing it then does nothing.
    inputsRow_->removeWidget(empty_);

    const CollapsedMixerStrips folded(builtCollapsed_);
    for (const auto& input : inputs) {
        const std::string id = stripID(input.id);
        // A copy for the callbacks: input refers into the switcher state, which can be replaced
        // while the strip is alive.
        const Uuid inputID = input.id;
        if (folded.contains(id)) {
            auto* strip = new CollapsedMixerStrip(
                {std::to_string(input.number), input.name, std::nullopt, true},
                [this, inputID] { return sources_.switcher.switcherInputReading(inputID, false, meterNow()); },
                [this, id] { toggleStrip(id); }, content_);
            collapsedStrips_[inputID] = strip;
            inputsRow_->addWidget(strip);
        } else {
            MixerInputStrip::Reads reads{
                [this] { return sources_.status.switcherLiveIsOnAir(); },
                [this, inputID] { return sources_.switcher.switcherInputReading(inputID, false, meterNow()); }};
            auto* strip = new MixerInputStrip(
                sources_.actions, sources_.switching, sources_.recording, sources_.engines, sources_.mediaModel,
                sources_.switcher, std::move(reads), inputID, compact,
                [this, inputID] { openSettings(inputID, AudioInputSettingsPage::general); },
                [this, id] { toggleStrip(id); }, content_);
            strips_[inputID] = strip;
            inputsRow_->addWidget(strip);
        }
    }
    empty_->setVisible(inputs.empty());
    if (inputs.empty()) inputsRow_->addWidget(empty_);
}

// Runs at the end of each rebuildStrips and after a change of the Program mute. Full strips are
// not touched here, as they follow the state themselves.
void AudioMixerView::applyCollapsedContent() {
    const SwitcherState& switcher = sources_.switching.switcher();
    const QColor primary = palette().color(QPalette::WindowText);
    for (const auto& input : switcher.inputs) {
        const auto found = collapsedStrips_.find(input.id);
        if (found == collapsedStrips_.end()) continue;
        StripTally tally = StripTally::none;
        // Live is tested before preview, so an input that is both is marked as live.
        if (switcher.liveID == input.id)
            tally = sources_.status.switcherLiveIsOnAir() ? StripTally::liveOnAir : StripTally::live;
        else if (switcher.previewID == input.id) tally = StripTally::preview;
        found->second->setContent({std::to_string(input.number), input.name,
                                   tallyColour(tally, primary), sources_.switcher.switcherInputIsHeard(input)});
    }
    const AudioMixerSettings mixer = sources_.settings.audioMixer();
    for (auto& [bus, strip] : collapsedBusStrips_) {
        // The master's mute lives in the edits model, those of A and B in the audio settings. With
        // Program muted, the master strip reads as not heard whatever the two buses are set to.
        const bool heard = bus == AudioBus::master ? !sources_.edits.programMuted()
                           : bus == AudioBus::a    ? !mixer.busA.muted
                                                   : !mixer.busB.muted;
        strip->setContent({busID(bus), std::string(displayName(bus)), std::nullopt, heard});
    }
}

void AudioMixerView::fitContent(bool compact) {
    // A too-short area scrolls instead of squeezing the strips.
    const int height = int(AudioMixerLayoutRules::contentHeight(compact, scroll_->viewport()->height()));
    // The wider of the two wins: strips needing 900 points in a 600-point viewport make the
    // content 900 wide and it scrolls, while strips needing 400 get 600, so the content fills the
    // area.
    const int width = std::max(content_->layout()->sizeHint().width(), scroll_->viewport()->width());
    // A size that already fits is not set again. Fitting can show or hide a scroll bar, which
    // resizes the viewport and leads back here through eventFilter.
    if (content_->size() != QSize(width, height)) content_->setFixedSize(width, height);
}

// Inputs and buses share one stored set, so the ids existing now are gathered from both, collapsed
// or not. The current text is read from the store, not from builtCollapsed_, so a write by the
// other host is not lost.
void AudioMixerView::toggleStrip(const std::string& id) {
    std::set<std::string> existing;
    for (const auto& input : sources_.switching.switcher().inputs) existing.insert(stripID(input.id));
    for (const AudioBus bus : sources_.switcher.mixerBusesShown()) existing.insert(busID(bus));
    store(WorkspaceLayout::mixerCollapsedStripsKey, CollapsedMixerStrips::toggled(collapsedStripsRaw(), id, existing));
}

// Null when the bus is not shown or is collapsed, since a bus sits in one of the two maps at a
// time. The pointer is good until the row is next remade, so look it up again and don't keep it.
MixerBusStrip* AudioMixerView::busStrip(AudioBus bus) const {
    const auto found = busStrips_.find(bus);
    return found == busStrips_.end() ? nullptr : found->second;
}

CollapsedMixerStrip* AudioMixerView::collapsedBusStrip(AudioBus bus) const {
    const auto found = collapsedBusStrips_.find(bus);
    return found == collapsedBusStrips_.end() ? nullptr : found->second;
}

// Like busStrip: null for an unknown input and for one that is collapsed, which collapsedStrip
// finds instead.
MixerInputStrip* AudioMixerView::inputStrip(const Uuid& id) const {
    const auto found = strips_.find(id);
    return found == strips_.end() ? nullptr : found->second;
}

CollapsedMixerStrip* AudioMixerView::collapsedStrip(const Uuid& id) const {
    const auto found = collapsedStrips_.find(id);
    return found == collapsedStrips_.end() ? nullptr : found->second;
}

QMenu* AudioMixerView::stripsMenu() {
    // The menu is made anew each time so that its entries and check mark match the keys of the
    // moment. A pointer returned by an earlier call is dead after this; the first time, deleting
    // null does nothing.
    delete menu_;
    menu_ = new QMenu(this);
    if (!CollapsedMixerStrips(collapsedStripsRaw()).ids.empty())
        menu_->addAction("Expand All Strips", this, [this] { store(WorkspaceLayout::mixerCollapsedStripsKey, ""); });
    QAction* compact = menu_->addAction("Compact Strips", this,
                                        [this] { store(WorkspaceLayout::mixerCompactKey, !compactKey()); });
    compact->setCheckable(true);
    // The check mark shows the key, so it can be off while a low area makes the strips compact.
    compact->setChecked(compactKey());
    menu_->addAction("Collapse the Audio Mixer", this, [this] { store(WorkspaceLayout::mixerCollapsedKey, true); });
    return menu_;
}

// ---- The settings sheet and the launch argument

void AudioMixerView::openSettings(const Uuid& input, AudioInputSettingsPage page) {
    // One sheet at a time: the previous one is deleted once control returns to the event loop, and
    // sheet_ already points to the new one by then.
    if (sheet_) sheet_->deleteLater();
    sheet_ = new AudioInputSettingsView(sources_.actions, sources_.switching, sources_.recording, sources_.switcher,
                                        sources_.engines, MixerBusReading::inputMeters(sources_.switcher), input,
                                        page, window());
    // Closing deletes the sheet. sheet_ is a QPointer and becomes null by itself, so settingsSheet
    // gives no dangling pointer afterwards.
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->present();
}

bool AudioMixerView::settingsCheckPending() const { return settingsCheck_->isActive(); }

AudioInputSettingsView* AudioMixerView::settingsSheet() const { return sheet_; }

void AudioMixerView::startSettingsCheck() {
    // Just the docked mixer reacts, so with both hosts alive the argument opens one sheet, not
    // two; snapshot runs skip it.
    if (inWindow_ || launch_.snapshotRun) return;
    settingsCheckPage_ = audioSettingsCheckPage(launch_.arguments);
    // The wait belongs to this view on screen: it stops when the view is hidden or destroyed,
    // so no sheet opens for a mixer that has gone.
    if (settingsCheckPage_) settingsCheck_->start(launch_.settingsCheckDelayMs);
}

void AudioMixerView::showEvent(QShowEvent* event) {
    // Showing the view repeatedly is harmless, as Qt does not install the same filter twice on one
    // object. When the mixer is itself the window, closeEvent does this work.
    QWidget::showEvent(event);
    // The window that hosts the mixer closes, not the mixer inside it: watch the window.
    if (inWindow_ && window() != this) window()->installEventFilter(this);
    startSettingsCheck();
}

void AudioMixerView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    settingsCheck_->stop();
}

void AudioMixerView::windowClosing() {
    if (!inWindow_) return;
    const std::string stored = placement();
    const std::string after = AudioMixerPlacementRules::windowClosed(stored);
    // Writes just on a real change, so closing after a placement was already chosen announces
    // nothing to the observers.
    if (after != stored) sources_.settings.defaults()->set(WorkspaceLayout::mixerPlacementKey, after);
}

void AudioMixerView::closeEvent(QCloseEvent* event) {
    windowClosing();
    QWidget::closeEvent(event);
}

// ---- Drawing and events

void AudioMixerView::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Fill and border are the text colour at low opacity, so both stay visible on light and dark
    // backgrounds.
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.035f);
    const double radius = inWindow_ ? 0 : 8;
    painter.setBrush(fill);
    if (inWindow_) {
        painter.setPen(Qt::NoPen);
    } else {
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.12f);
        painter.setPen(QPen(border, 1));
    }
    // Half a point in on each side puts the 1-point border fully inside the widget: a width of 300
    // is drawn from 0.5 to 299.5. In a window the radius is 0, giving plain corners.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void AudioMixerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // root_ is not in a layout of this widget, so its geometry has to be set by hand here. The
    // strips are then fitted; if the viewport takes its new size later, eventFilter fits them
    // again.
    root_->setGeometry(rect());
    rebuildStrips();
}

void AudioMixerView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu belongs to the strips area, not to the header above it.
    if (collapsed() || !scroll_->rect().contains(scroll_->mapFrom(this, event->pos()))) return;
    // popup returns at once, so the menu has to outlive this call; menu_ keeps it until stripsMenu
    // is called again.
    stripsMenu()->popup(event->globalPos());
}

bool AudioMixerView::eventFilter(QObject* watched, QEvent* event) {
    // A filter runs before the window handles the event, so the placement is stored before the
    // close goes on. Excluding this view leaves its own close to closeEvent and avoids handling it
    // twice.
    if (inWindow_ && watched == window() && watched != this && event->type() == QEvent::Close) windowClosing();
    if (watched == column_ && event->type() == QEvent::MouseButtonDblClick) {
        store(WorkspaceLayout::mixerCollapsedKey, false);
        // The double-click is used up here. The other branches let their events pass, because the
        // window must still close and the scroll area must still handle its resize.
        return true;
    }
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) rebuildStrips();
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmorant
