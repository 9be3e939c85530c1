/*
 * Builds the Recording settings page and redraws it from the settings, the engine status and the
 * delay the footage must cover. The controls created here write to AppSettings, except the buffer,
 * which goes through the operator actions; notifications lead back to update. That polls two
 * probes, has RecordingSettingsRules derive a view and applies it when it differs from the last.
 * Codec labels, toggles and pickers are refreshed outside that view. The footage probe is polled
 * before the shortage probe, whose estimate uses the delay the first one keeps.
 */
#include "ui/settingsviews/RecordingSettings.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/DelayDiskEstimate.h"
#include "app/DelayQueries.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "control/OperatorActions.h"
#include "delay/DelayFigures.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/kit/SettingsRows.h"
#include "ui/recordingsetup/RecordingSetupSection.h"
#include "ui/settingsviews/SettingsControls.h"

namespace velmorant {

namespace {

/// The delay the footage must cover: the longer of the running delay and the setting, rounded up.
double footageDelaySeconds(const ProgramStatusQueries& status, const AppSettings& settings) {
    // Without a running delay this is 0 and the setting decides. With 12.4 seconds running and 10
    // set the result is 13; with none running it is 10. Rounding up avoids counting the footage
    // short, and a figure that drifts from 12.4 to 12.6 still gives 13.
    const double running = status.delayFigures().runningDelaySeconds().value_or(0);
    return std::ceil(std::max(running, settings.programDelaySeconds()));
}

}  // namespace

// Both probes take three functions: one works out the figure, one reads the kept value and one
// stores a new one. The kept values live in footageDelay_ and shortageWarning_, where coveredDelay
// and update read them.
RecordingSettings::RecordingSettings(const RecordingSettingsSources& sources, QWidget* parent)
    : QWidget(parent),
      sources_(sources),
      footageProbe_([this] { return std::optional<double>(footageDelaySeconds(sources_.status, sources_.settings)); },
                    [this] { return footageDelay_; }, [this](std::optional<double> v) { footageDelay_ = v; }),
      shortageProbe_([this] { return sources_.delay.delayDiskEstimate(coveredDelay()).warning; },
                     [this] { return shortageWarning_; },
                     [this](std::optional<std::string> v) { shortageWarning_ = std::move(v); }) {
    setObjectName(QStringLiteral("RecordingSettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    AppSettings& s = sources_.settings;

    // The sources supply a function that makes this section, so the page does not need to know
    // what the section is built from.
    setup_ = sources_.makeSetup();
    form->addSection(setup_);

    SettingsGroup* angles = form->addSection(
        QStringLiteral("Camera Angles"),
        QStringLiteral("Vazaro records the inputs you pick (Record for Vazaro in each input's menu; cameras, NDI and "
                       "network inputs, not Media clips), each in the session's Inputs folder, frame for frame. Vazaro "
                       "shows any moment from any of them (Meta+1\u2013Meta+8) with its own sound, and saves clips from "
                       "them. Each input adds its codec's rate above; the time left counts it."));
    recordInputs_ = addToggle(angles, QStringLiteral("Record each input on its own"), {},
                              [&s](bool on) { s.recordInputs.set(on); });
    replayProgram_ = addToggle(angles, QStringLiteral("Vazaro can also play Program"), {},
                               [&s](bool on) { s.replayIncludesProgram.set(on); });
    replayProgram_->setToolTip(QStringLiteral("Vazaro plays the inputs picked for it (Record for Vazaro in each input's "
                                              "menu). On: Program can be replayed too (Meta+0)."));
    std::vector<SettingsPicker<RecordingCodec>::Entry> codecs;
    // The entries start without labels, since those depend on the video format; update fills them
    // in by position. allCases and codecLabels must therefore give the codecs in the same order.
    for (RecordingCodec codec : RecordingCodecs::allCases) codecs.push_back({QString(), codec});
    codec_ = new SettingsPicker<RecordingCodec>(QStringLiteral("Codec for inputs"), std::move(codecs),
                                                [&s](const RecordingCodec& codec) { s.inputRecordingCodec.set(codec); });
    angles->addRow(QStringLiteral("Codec for inputs"), codec_);

    bufferGroup_ = form->addSection(QStringLiteral("Recording Buffer"));
    // The row reads drawnBuffer_ and not the setting, so update has to set that member before it
    // refreshes the row.
    buffer_ = new NumberRow(
        QStringLiteral("Custom buffer"), [this] { return drawnBuffer_; },
        [this](double typed) {
            // The delays are read at the moment of entry, while the capture state and the old
            // buffer are those last drawn, so the typed number is judged against what the page
            // showed. storedBuffer works out the value to store from them.
            RecordingSettingsRules::BufferInputs in;
            in.programDelaySeconds = sources_.settings.programDelaySeconds();
            in.runningDelaySeconds = sources_.status.delayFigures().runningDelaySeconds();
            in.captureActive = drawnCaptureActive_;
            in.buffer = drawnBuffer_;
            sources_.actions.setBufferDuration(RecordingSettingsRules::storedBuffer(in, typed));
            // The row shows the stored value, also when the store kept the old one.
            drawnBuffer_ = sources_.settings.bufferDurationSeconds();
        },
        QStringLiteral("s"), 100);
    bufferGroup_->addRow(QStringLiteral("Custom buffer"), buffer_);
    shortage_ = new CautionText({});
    shortBuffer_ = new CautionText({});
    bufferGroup_->addRow(shortage_);
    bufferGroup_->addRow(shortBuffer_);
    shortage_->hide();
    shortBuffer_->hide();

    SettingsGroup* segments = form->addSection(
        QStringLiteral("Segments"),
        QStringLiteral("The segment length applies at the next recording; the memory budget applies at once."));
    std::vector<SettingsPicker<double>::Entry> lengths;
    for (double seconds : AppSettings::segmentPresets)
        lengths.push_back({QString::fromStdString(UIFormat::seconds(seconds)), seconds});
    segment_ = new SettingsPicker<double>(QStringLiteral("Segment length"), std::move(lengths),
                                          [&s](const double& seconds) { s.segmentDurationSeconds.set(seconds); });
    segments->addRow(QStringLiteral("Segment length"), segment_);
    ramBudget_ = new IntNumberRow(
        QStringLiteral("Memory ring budget"), [&s] { return s.ramRingBudgetMB(); },
        // Stored as typed: the recording engine keeps what it cannot use within its own range.
        [&s](int64_t typed) { s.ramRingBudgetMB.set(typed); }, QStringLiteral("MB"), 100);
    segments->addRow(QStringLiteral("Memory ring budget"), ramBudget_);

    // Assigned before the connections below are appended, as the assignment replaces the whole
    // vector.
    connections_ = sources_.watch([this] { update(); });
    auto any = [this](const auto&) { update(); };
    connections_.push_back(s.bufferDurationSeconds.connect(any));
    connections_.push_back(s.recordInputs.connect(any));
    connections_.push_back(s.replayIncludesProgram.connect(any));
    connections_.push_back(s.inputRecordingCodec.connect(any));
    connections_.push_back(s.segmentDurationSeconds.connect(any));
    connections_.push_back(s.ramRingBudgetMB.connect(any));
    // The codec labels fall back on this format while the engine reports none, so a change to it
    // has to redraw them.
    connections_.push_back(s.mockFormat.connect(any));
    connections_.push_back(sources_.recording.recordingEstimate.connect(any));
    update();
}

RecordingSettings::~RecordingSettings() = default;

FooterText* RecordingSettings::bufferFooter() const { return bufferGroup_->footer(); }

// Falls back on the setting, rounded up, while no footage delay is kept, so 7.2 becomes 8. The
// shortage estimate and the view both use this figure, so the warning and the texts speak of the
// same delay.
double RecordingSettings::coveredDelay() const {
    return footageDelay_ ? *footageDelay_ : std::ceil(sources_.settings.programDelaySeconds());
}

void RecordingSettings::update() {
    // In the other order the warning would be estimated for the delay kept from the previous
    // update.
    footageProbe_.poll();
    shortageProbe_.poll();
    const AppSettings& s = sources_.settings;
    const EngineStatus& engine = sources_.recording.engine();
    drawnBuffer_ = s.bufferDurationSeconds();
    drawnCaptureActive_ = engine.captureState.isActive();

    RecordingSettingsRules::Inputs in;
    in.buffer = drawnBuffer_;
    in.captureActive = drawnCaptureActive_;
    in.delayOn = s.programDelayEnabled();
    in.coveredDelay = coveredDelay();
    in.shortageWarning = shortageWarning_;
    in.recordInputs = s.recordInputs();
    const RecordingSettingsRules::ViewState view = RecordingSettingsRules::derive(in);
    if (!shown_ || *shown_ != view) {
        apply(view);
        shown_ = view;
    }

    // The labels are not part of the view state, so they are compared on their own, and a change
    // in them counts as a redraw in applied_.
    std::vector<QString> labels = RecordingSettingsRules::codecLabels(engine.format.value_or(s.mockFormat()));
    if (labels != codecLabels_) {
        ++applied_;
        // Changing the text in place keeps the entries and the current selection.
        for (size_t i = 0; i < labels.size(); ++i) codec_->setItemText(int(i), labels[i]);
        codecLabels_ = std::move(labels);
    }
    // From here on the widgets are refreshed at every update, whether or not the view changed, and
    // without adding to applied_.
    showToggle(recordInputs_, s.recordInputs());
    showToggle(replayProgram_, s.replayIncludesProgram());
    codec_->showValue(s.inputRecordingCodec());
    segment_->showValue(s.segmentDurationSeconds());
    // The list names the common base type because the two rows are of different classes. A row
    // with focus is passed over so that a half-typed number is not replaced.
    for (NumberEntryRow* row : std::initializer_list<NumberEntryRow*>{buffer_, ramBudget_})
        if (!row->field()->hasFocus()) row->refresh();
}

void RecordingSettings::apply(const RecordingSettingsRules::ViewState& view) {
    ++applied_;
    // The row's tooltip stands for both in this comparison, so row and field have to be set
    // together.
    if (buffer_->toolTip() != view.bufferHelp) {
        buffer_->setToolTip(view.bufferHelp);
        buffer_->field()->setToolTip(view.bufferHelp);
    }
    // An empty text means there is nothing to warn about, and the row is hidden; the same goes for
    // the short-buffer caution.
    shortage_->setText(view.shortage);
    shortage_->setVisible(!view.shortage.isEmpty());
    shortBuffer_->setText(view.shortBuffer);
    shortBuffer_->setVisible(!view.shortBuffer.isEmpty());
    bufferGroup_->setFooter(view.bufferFooter);
    if (codec_->isEnabled() != view.codecEnabled) codec_->setEnabled(view.codecEnabled);
}

}  // namespace velmorant
