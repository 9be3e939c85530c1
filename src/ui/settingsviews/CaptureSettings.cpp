/*
 * Builds the page's controls in the constructor, then keeps them in step with the stored settings
 * and the engine state. A user's choice goes straight into a setting; the setting's change signal
 * leads to refresh(), so a change made elsewhere reaches the controls by the same path. The
 * read-only texts come from derive(), which gathers them into a ViewState that refresh() compares
 * with the last one shown. The sample file has a second path: chooseSampleFile() and
 * sourceChanged() also hand it, with the test format, to the environment. The controls must exist
 * before the first refresh(), which ends the constructor.
 */
#include "ui/settingsviews/CaptureSettings.h"

#include <cmath>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/RecordingState.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "app/WindowState.h"
#include "app/YouTubeModel.h"
#include "capture/CaptureDeviceManager.h"
#include "control/OperatorActions.h"
#include "devices/decklink/DLDiscoveryHub.h"
#include "settings/AppSettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/SettingsRows.h"
#include "ui/settingsviews/SettingsControls.h"
#include "ui/settingsviews/YouTubeSupportSection.h"
#include "ui/settingsviews/model/CaptureSettingsRules.h"

namespace velmorant {

namespace {

// Plain text matters because these labels show names from outside, such as a device's: with Qt's
// automatic format, a name containing tags could be drawn as rich text. Selection by mouse lets
// the user copy a value.
QLabel* valueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A label whose text is the same is left alone, along with a selection the user has made in it,
// when another row's change causes the redraw.
void showText(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

// A length of 0 becomes "Cut" and the rest get their label from the rules, so {0, 0.5} gives "Cut"
// and the label for half a second. The exact comparison with 0 works because the lists hold a
// literal 0, not a computed value.
std::vector<SettingsPicker<double>::Entry> lengthEntries(const std::vector<double>& lengths) {
    std::vector<SettingsPicker<double>::Entry> entries;
    for (double seconds : lengths)
        entries.push_back({seconds == 0 ? QStringLiteral("Cut")
                                        : QString::fromStdString(CaptureSettingsRules::secondsLabel(seconds)),
                           seconds});
    return entries;
}

// Feeds both the output format and the test pattern format pickers, so the two offer the same
// formats in the same order.
std::vector<SettingsPicker<CaptureFormat>::Entry> formatEntries() {
    std::vector<SettingsPicker<CaptureFormat>::Entry> entries;
    for (const CaptureFormat& format : CaptureFormat::commonFormats())
        entries.push_back({QString::fromStdString(format.description()), format});
    return entries;
}

}  // namespace

// Comes from a static of the discovery class, not from driver_, which supplies the text of the
// driver row.
std::string CaptureSettings::sdkText() { return DLDeviceDiscovery::compiledSDKVersion; }

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. With no 0 in it, this picker has no "Cut" entry.
const std::vector<double>& CaptureSettings::transitionLengths() {
    static const std::vector<double> lengths{0.25, 0.5, 1, 1.5, 2, 3};
    return lengths;
}

// Starts with 0, which lengthEntries() labels "Cut", so black can come at once; the other two
// lists start at 0.25.
const std::vector<double>& CaptureSettings::fadeToBlackLengths() {
    static const std::vector<double> lengths{0, 0.5, 1, 1.5, 2, 3};
    return lengths;
}

// Ends at 2 seconds where the other lists go on to 3. There is no 0 because cutting is set on the
// overlay itself, which then ignores this length.
const std::vector<double>& CaptureSettings::overlayFadeLengths() {
    static const std::vector<double> lengths{0.25, 0.5, 1, 1.5, 2};
    return lengths;
}

// The setting is stored before the restart, so a monitor that reads it while starting finds the
// new choice. In the other order it could start with the previous one.
void CaptureSettings::setInputsStartInPreview(AppSettings& settings, OperatorActions& actions, bool on) {
    settings.inputsStartInPreview.set(on);
    actions.restartMonitor();
}

// sources_ keeps references into the model, so the model must outlive the page. The environment is
// completed with the test provider before the body runs, since the body already uses it for the
// driver and the YouTube section.
CaptureSettings::CaptureSettings(const CaptureSettingsSources& sources, SettingsPageEnvironment environment,
                                 QWidget* parent)
    : QWidget(parent),
      sources_(sources),
      environment_(SettingsPageEnvironment::completed(std::move(environment), sources.mockProvider)) {
    // Read once per page: the driver row keeps what was found at construction, while the other
    // values in derive() are read again at each refresh.
    driver_ = environment_.deckLinkDriver();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    AppSettings& s = sources_.settings;

    SettingsGroup* input = form->addSection(QStringLiteral("Input"));
    device_ = valueLabel(input);
    connection_ = valueLabel(input);
    format_ = valueLabel(input);
    detection_ = valueLabel(input);
    input->addRow(QStringLiteral("Device"), device_);
    input->addRow(QStringLiteral("Connection"), connection_);
    input->addRow(QStringLiteral("Format"), format_);
    input->addRow(QStringLiteral("Format detection"), detection_);
    selectInput_ = new QPushButton(QStringLiteral("Select Input\u2026"));
    selectInput_->setToolTip(
        QStringLiteral("Select Input (Ctrl+I). Choose the device and connection your camera or switcher feeds."));
    // The click raises a flag in the window state and opens nothing itself. If the sheet is
    // already up, the flag is not set again.
    connect(selectInput_, &QPushButton::clicked, this, [this] {
        if (!sources_.windows.isDeviceSheetPresented()) sources_.windows.isDeviceSheetPresented.set(true);
    });
    // The stretch after the button takes the spare width, so the button keeps its own size instead
    // of filling the row.
    auto* selectRow = new QWidget;
    auto* selectLine = new QHBoxLayout(selectRow);
    selectLine->setContentsMargins(0, 0, 0, 0);
    selectLine->addWidget(selectInput_);
    selectLine->addStretch(1);
    input->addRow(selectRow);

    SettingsGroup* switcher = form->addSection(
        QStringLiteral("Switcher"),
        QStringLiteral("Add inputs with the + tile under the monitors. With Inputs start in Preview, nothing reaches "
                       "Program until you take it. With two or more, the switched show is what records and goes "
                       "through the delay, and inputs in other formats are scaled to fit. The output format applies "
                       "from the next recording. Overlays (beside the inputs, under Program) go over Program after the "
                       "delay; an overlay set to cut ignores the fade."));
    inputs_ = valueLabel(switcher);
    switcher->addRow(QStringLiteral("Inputs"), inputs_);
    // An empty optional stands for "follow input 1" and comes first. The formats have to be
    // wrapped one by one, because the entry type here holds an optional format and formatEntries()
    // returns plain ones.
    std::vector<SettingsPicker<std::optional<CaptureFormat>>::Entry> outputEntries{
        {QStringLiteral("Same as input 1"), std::nullopt}};
    for (const auto& entry : formatEntries()) outputEntries.push_back({entry.label, entry.value});
    // The captured s refers to the AppSettings object, not to the constructor's local name, so the
    // callback still works after the constructor returns. The same holds for the other pickers
    // below.
    outputFormat_ = new SettingsPicker<std::optional<CaptureFormat>>(
        QStringLiteral("Output format"), std::move(outputEntries),
        [&s](const std::optional<CaptureFormat>& format) { s.switcherOutputFormat.set(format); });
    switcher->addRow(QStringLiteral("Output format"), outputFormat_);
    transition_ = new SettingsPicker<SwitcherTransitionKind>(
        QStringLiteral("Transition"),
        {{QStringLiteral("Fade"), SwitcherTransitionKind::fade},
         {QStringLiteral("Dip"), SwitcherTransitionKind::dip},
         {QStringLiteral("Wipe"), SwitcherTransitionKind::wipe},
         {QStringLiteral("Slide"), SwitcherTransitionKind::slide},
         {QStringLiteral("Zoom"), SwitcherTransitionKind::zoom}},
        [&s](const SwitcherTransitionKind& kind) { s.switcherTransitionKind.set(kind); });
    switcher->addRow(QStringLiteral("Transition"), transition_);
    // The page keeps a single length, in switcherFadeSeconds, whichever of the five transition
    // kinds is chosen.
    transitionLength_ = new SettingsPicker<double>(QStringLiteral("Transition length"), lengthEntries(transitionLengths()),
                                                   [&s](const double& v) { s.switcherFadeSeconds.set(v); });
    switcher->addRow(QStringLiteral("Transition length"), transitionLength_);
    // Unlike the pickers, this control goes through a method, because storing the value is not
    // enough: the input monitor has to restart as well.
    preview_ = addToggle(switcher, QStringLiteral("Inputs start in Preview"), {},
                         [this](bool on) { setInputsStartInPreview(sources_.settings, sources_.actions, on); });
    preview_->setToolTip(QStringLiteral(
        "Inputs start in Preview: when on, an input you add, or open in a project, waits in Preview and Program stays "
        "black until you cut, fade or take it to Program; when off, input 1 goes to Program as soon as you choose it."));
    fadeToBlack_ = new SettingsPicker<double>(QStringLiteral("Fade to Black"), lengthEntries(fadeToBlackLengths()),
                                              [&s](const double& v) { s.fadeToBlackSeconds.set(v); });
    switcher->addRow(QStringLiteral("Fade to Black"), fadeToBlack_);
    overlayFade_ = new SettingsPicker<double>(QStringLiteral("Overlay fade"), lengthEntries(overlayFadeLengths()),
                                              [&s](const double& v) { s.overlayFadeSeconds.set(v); });
    switcher->addRow(QStringLiteral("Overlay fade"), overlayFade_);

    // Uses the member environment_, since the constructor's parameter was handed over with
    // std::move in the initialiser list.
    youTube_ = new YouTubeSupportSection(sources_.actions, sources_.youTubeSupport, environment_.after);
    form->addSection(youTube_);

    SettingsGroup* test = form->addSection(QStringLiteral("Test Source"),
                                           QStringLiteral("Used by the Test Sources input, so you can practise without a camera."));
    // The callback just stores the choice. Handing the sample file over, or withdrawing it,
    // happens in the mockSource connection below, so a source changed elsewhere is handled too.
    source_ = new SettingsPicker<MockSource>(QStringLiteral("Source"),
                                             {{QStringLiteral("Test pattern"), MockSource::testPattern},
                                              {QStringLiteral("Sample video file"), MockSource::sampleFile}},
                                             [&s](const MockSource& source) { s.mockSource.set(source); });
    test->addRow(QStringLiteral("Source"), source_);
    auto* sample = new QWidget;
    auto* sampleRow = new QHBoxLayout(sample);
    sampleRow->setContentsMargins(0, 0, 0, 0);
    sampleRow->setSpacing(8);
    // Eliding in the middle keeps the start of a long file name and its extension in view.
    sampleFile_ = new ElidingLabel(sample);
    sampleFile_->setElideMode(Qt::ElideMiddle);
    sampleFile_->setMinimumWidth(60);
    useSecondaryText(sampleFile_);
    choose_ = new QPushButton(QStringLiteral("Choose\u2026"), sample);
    choose_->setToolTip(QStringLiteral("Choose a video file for the test source to loop."));
    connect(choose_, &QPushButton::clicked, this, [this] { chooseSampleFile(); });
    sampleRow->addWidget(sampleFile_, 1, Qt::AlignVCenter);
    sampleRow->addWidget(choose_, 0, Qt::AlignVCenter);
    test->addRow(QStringLiteral("Sample video"), sample);
    testFormat_ = new SettingsPicker<CaptureFormat>(QStringLiteral("Test pattern format"), formatEntries(),
                                                    [&s](const CaptureFormat& format) { s.mockFormat.set(format); });
    test->addRow(QStringLiteral("Test pattern format"), testFormat_);

    SettingsGroup* hardware = form->addSection(QStringLiteral("Hardware"));
    blackmagic_ = valueLabel(hardware);
    sdk_ = valueLabel(hardware);
    aja_ = valueLabel(hardware);
    aja_->setWordWrap(true);
    // A reason is a sentence or two: wide enough to read, right-aligned like the other values.
    aja_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    aja_->setMinimumWidth(360);
    hardware->addRow(QStringLiteral("Blackmagic Desktop Video"), blackmagic_);
    hardware->addRow(QStringLiteral("DeckLink SDK"), sdk_);
    hardware->addRow(QStringLiteral("AJA"), aja_);

    // The new value is ignored because refresh() reads the current state itself, which lets one
    // generic callback serve signals of different types. The connections come after the controls
    // are made, as refresh() uses their pointers without a check.
    auto any = [this](const auto&) { refresh(); };
    connections_.push_back(s.captureConfiguration.connect(any));
    connections_.push_back(s.switcherOutputFormat.connect(any));
    connections_.push_back(s.switcherTransitionKind.connect(any));
    connections_.push_back(s.switcherFadeSeconds.connect(any));
    connections_.push_back(s.inputsStartInPreview.connect(any));
    connections_.push_back(s.fadeToBlackSeconds.connect(any));
    connections_.push_back(s.overlayFadeSeconds.connect(any));
    connections_.push_back(s.mockSampleFileURL.connect(any));
    connections_.push_back(s.mockFormat.connect(any));
    // The source needs its own handler: the provider must get or lose the sample file before the
    // rows are refreshed.
    connections_.push_back(s.mockSource.connect([this](const MockSource& source) {
        sourceChanged(source);
        refresh();
    }));
    // derive() takes the device name from the engine state and the input count from the switcher,
    // and neither is a setting, so these two need connections of their own.
    connections_.push_back(sources_.recording.engine.connect(any));
    connections_.push_back(sources_.switching.switcher.connect(any));
    // A refresh of the registry may bring another availability (the AJA row).
    if (sources_.deviceManager)
        connections_.push_back(sources_.deviceManager->connectDevicesChanged([this](const auto&) { refresh(); }));
    refresh();
}

// connections_ is declared last and so is the first member destroyed, ahead of the state that
// refresh() reads. The child widgets go later, in QWidget's destructor.
CaptureSettings::~CaptureSettings() = default;

// With the test pattern the provider is given no file, but the stored path stays. If clip.mov is
// stored, switching to the test pattern passes nothing, and switching back passes clip.mov again
// without a new choice.
void CaptureSettings::sourceChanged(MockSource source) {
    const AppSettings& s = sources_.settings;
    const AppSettings::File file = source == MockSource::sampleFile ? s.mockSampleFileURL() : std::nullopt;
    environment_.setSampleFile(file, s.mockFormat());
}

void CaptureSettings::chooseSampleFile() {
    // A cancelled panel or an empty path ends here, with the stored file and the source unchanged.
    const std::optional<std::filesystem::path> file = environment_.chooseMovie(this);
    if (!file || file->empty()) return;
    AppSettings& s = sources_.settings;
    // The file is stored before the source, because a change of source runs sourceChanged(), which
    // reads the stored file. The other way round, the provider would first be given the previous
    // file.
    s.mockSampleFileURL.set(*file);
    // From the test pattern, this change hands the provider the file too; it ignores a repeat.
    s.mockSource.set(MockSource::sampleFile);
    // Needed when the sample file was the source already: going from one clip to another leaves
    // mockSource as it was, so sourceChanged() cannot be counted on to deliver the new clip.
    environment_.setSampleFile(*file, s.mockFormat());
}

// Reads the state without touching a widget, so refresh() can compare the result before it redraws
// anything.
CaptureSettings::ViewState CaptureSettings::derive() const {
    const AppSettings& s = sources_.settings;
    const CaptureConfiguration& configuration = s.captureConfiguration();
    ViewState view;
    // The name is the engine's, while connection, format and detection below come from the stored
    // configuration.
    view.device = QString::fromStdString(sources_.recording.engine().deviceName);
    view.connection = QString::fromUtf8(label(configuration.connection));
    view.format = QString::fromStdString(configuration.format.description());
    view.detection = configuration.autoDetectFormat ? QStringLiteral("Follows the signal") : QStringLiteral("Fixed");
    view.inputs = QString::fromStdString(CaptureSettingsRules::inputsText(sources_.switcher.switcherInputCount()));
    // Shows just the last part of the path: /videos/clip.mov reads "clip.mov".
    const AppSettings::File& file = s.mockSampleFileURL();
    view.sampleFile = file ? QString::fromStdString(file->filename().string()) : QStringLiteral("No file chosen");
    view.blackmagic = QString::fromStdString(CaptureSettingsRules::blackmagicText(driver_));
    view.sdk = QString::fromStdString(sdkText());
    // The device manager may be absent, so it is tested at each call; without one, the rules get
    // an empty availability.
    view.aja = QString::fromStdString(sources_.deviceManager
                                          ? CaptureSettingsRules::ajaText(sources_.deviceManager->availability())
                                          : CaptureSettingsRules::ajaText({}));
    return view;
}

// The pickers and the toggle are set on each call, as their values are not part of ViewState. A
// new transition length, for example, updates its picker and then returns at the comparison, with
// applied_ unchanged.
void CaptureSettings::refresh() {
    const AppSettings& s = sources_.settings;
    outputFormat_->showValue(s.switcherOutputFormat());
    transition_->showValue(s.switcherTransitionKind());
    transitionLength_->showValue(s.switcherFadeSeconds());
    showToggle(preview_, s.inputsStartInPreview());
    fadeToBlack_->showValue(s.fadeToBlackSeconds());
    overlayFade_->showValue(s.overlayFadeSeconds());
    source_->showValue(s.mockSource());
    testFormat_->showValue(s.mockFormat());

    const ViewState view = derive();
    // The test of applied_ lets the first pass through even if the derived texts equal the
    // default, empty shown_. After that, equal texts end the refresh here.
    if (applied_ > 0 && view == shown_) return;
    ++applied_;
    showText(device_, view.device);
    showText(connection_, view.connection);
    showText(format_, view.format);
    showText(detection_, view.detection);
    showText(inputs_, view.inputs);
    showText(sampleFile_, view.sampleFile);
    showText(blackmagic_, view.blackmagic);
    showText(sdk_, view.sdk);
    showText(aja_, view.aja);
    shown_ = view;
}

}  // namespace velmorant
