/*
 * Builds the Program and the replay section once, shows one of them, and moves a single custom row
 * into whichever shows. Model changes all end in `refresh`, which picks the section and copies the
 * model's values into its controls. Input goes the other way: Program Delay presets and typed
 * values pass through `DelayChange`, while the replay delay and Minimum Delay go straight to the
 * operator's actions. One label under the custom row serves both the warning and the note, with
 * the warning first.
 */
#include "ui/delay/DelayPopover.h"

#include <algorithm>
#include <cmath>

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>

#include "app/Clocks.h"
#include "app/DelayDiskEstimate.h"
#include "app/DelayQueries.h"
#include "app/DelaySwitchRules.h"
#include "app/EngineModelCalls.h"
#include "app/FootageQueries.h"
#include "app/MediaModel.h"
#include "app/MediaQueries.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayState.h"
#include "control/OperatorActions.h"
#include "delay/DelayFigures.h"
#include "delay/SafetyBuffer.h"
#include "format/NumberText.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/delay/DelayPopoverNotes.h"
#include "ui/delay/model/DelayPopoverRules.h"
#include "ui/delay/model/DelayPopoverStatusLineRules.h"
#include "ui/delay/model/ReplayHeading.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/PresetGrid.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/playlists/HoldingSlide.h"
#include "ui/stage/ClockLeaf.h"

namespace velmorant {

namespace {

constexpr const char* programCustomHelp = "Set a custom Program Delay, such as 45, 2:30 or 15:00.";
constexpr const char* replayCustomHelp = "Set a custom Vazaro Delay, such as 45 or 1:30.";

QLabel* heading(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setFont(Fonts::headline());
    label->setAccessibleName(label->text());
    markAsHeading(label);
    return label;
}

QLabel* explanation(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setFont(Fonts::caption());
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// With a null `on` the layout has no owner yet, so the caller must add it to another layout, as
// the section builders do.
QVBoxLayout* column(QWidget* on, int spacing) {
    auto* layout = new QVBoxLayout(on);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Gives the settings' preset lists the one type that the rows, the grids and `presetIndex` take.
std::vector<double> asVector(const auto& presets) { return {presets.begin(), presets.end()}; }

// The clock positions that the delay figures of a preview read.
const ClocksSnapshot::FieldSet previewFields{ClocksSnapshot::Field::liveFrame, ClocksSnapshot::Field::oldestFrame,
                                             ClocksSnapshot::Field::programFrame,
                                             ClocksSnapshot::Field::programLiveFrame,
                                             ClocksSnapshot::Field::delayFrames};

}  // namespace

DelayPopover::DelayPopover(const DelayPopoverSources& sources, bool forcesProgram, std::function<void()> openSettings,
                           QWidget* parent)
    : QWidget(parent), sources_(sources), forcesProgram_(forcesProgram), openSettings_(std::move(openSettings)) {
    // `width` is the class's own constant, 320, which hides `QWidget::width()` here. The height
    // stays free, so wrapped texts can grow the popover downwards.
    setFixedWidth(width);
    auto* body = column(this, 12);
    body->setContentsMargins(16, 16, 16, 16);
    // An empty note is passed on too, and clears the note of an earlier change.
    change_ = std::make_unique<DelayChange>(sources_.actions, sources_.queries, this,
                                            [this](std::optional<std::string> note) { setNote(std::move(note)); });
    // Built before the sections because the hint in the Program section reads `field_`. The row
    // belongs to no section's layout until `showSection` places it.
    customRow_ = buildCustomRow();
    programSection_ = buildProgramSection();
    replaySection_ = buildReplaySection();
    body->addWidget(programSection_);
    body->addWidget(replaySection_);
    // Connected only after both sections exist, since `refresh` uses their controls without
    // checking for null. The connections are moved into the member because they are what keeps the
    // watch going.
    for (Connection& connection : watchDelayModel(sources_.watch, [this] { refresh(); }))
        connections_.push_back(std::move(connection));
    connections_.push_back(minimumGrid_->connectSelect([this](double v) { sources_.actions.setMinimumSafetyKeepingHold(v); }));
    connections_.push_back(replayGrid_->connectSelect([this](double v) { sources_.actions.setDelay(v); }));
    connections_.push_back(sources_.replay.replay.connect([this](const ReplayStatus&) { refresh(); }));
    connections_.push_back(sources_.watch.settings.bufferDurationSeconds.connect([this](double) { refresh(); }));
    // The holding row's help names the Holding playlist's first item, which follows the library.
    connections_.push_back(sources_.mediaModel.mediaDocument.connect([this](const auto&) { refresh(); }));
    // The first call chooses the section, places the custom row and fills the controls, which the
    // builders leave without values.
    refresh();
}

// ---- Building.

QWidget* DelayPopover::buildCustomRow() {
    auto* row = new QWidget(this);
    auto* layout = column(row, 4);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    field_ = new QLineEdit(row);
    field_->setPlaceholderText(QStringLiteral("Custom, e.g. 15:00"));
    field_->setFont(Fonts::text(12));
    field_->setFixedWidth(140);
    field_->setAccessibleName(QStringLiteral("Custom delay"));
    setButton_ = new QPushButton(QStringLiteral("Set"), row);
    setButton_->setAccessibleName(QStringLiteral("Set custom delay"));
    line->addWidget(field_);
    line->addWidget(setButton_);
    line->addStretch(1);
    layout->addLayout(line);
    message_ = new QLabel(row);
    message_->setFont(Fonts::caption());
    message_->setWordWrap(true);
    message_->hide();
    layout->addWidget(message_);
    connect(field_, &QLineEdit::returnPressed, this, [this] { submitCustom(); });
    connect(setButton_, &QPushButton::clicked, this, [this] { submitCustom(); });
    // `textEdited` comes only from the user's typing, not from `clear()`, so `submitCustom` has to
    // refresh the hint itself. The first edit after a rejected value takes the warning away, and a
    // note still kept from an earlier change shows again.
    connect(field_, &QLineEdit::textEdited, this, [this] {
        if (invalid_) {
            invalid_ = false;
            showMessage();
        }
        // The custom row is built before the hint, so the pointer is null until the Program
        // section exists.
        if (hint_) hint_->binding().refresh();
    });
    return row;
}

SegmentedControl* DelayPopover::presetRow(QWidget* parent, QLayout* into, const char* title,
                                          const std::vector<double>& presets, double divisor, const char* spoken,
                                          const char* help) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* label = new QLabel(QString::fromUtf8(title), parent);
    label->setFont(Fonts::callout());
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setFixedWidth(56);
    QStringList texts, spokenTexts;
    for (double preset : presets) {
        // Presets are stored in seconds and the divisor turns them into labels: 300 with a divisor
        // of 60 shows "5" and is spoken as "5 minutes". The fraction is cut off, so presets should
        // be whole multiples of the divisor.
        const auto whole = std::to_string(static_cast<long long>(preset / divisor));
        texts << QString::fromStdString(whole);
        spokenTexts << QString::fromStdString(whole + spoken);
    }
    auto* picker = new SegmentedControl(texts, parent);
    picker->setFont(Fonts::text(12));
    picker->setAccessibleName(QString::fromUtf8(title));
    picker->setSpokenLabels(spokenTexts);
    picker->setToolTip(QString::fromUtf8(help));
    // Captures its own copy of the presets, as the callers pass temporaries. The value sent is the
    // preset in seconds, not the number on the label.
    connections_.push_back(picker->connectChange([this, presets](int index) {
        // Guards the lookup below against an index that names no preset, such as one for a cleared
        // selection.
        if (index < 0 || size_t(index) >= presets.size()) return;
        if (invalid_) {
            invalid_ = false;
            showMessage();
        }
        applyProgramDelay(presets[size_t(index)]);
    }));
    line->addWidget(label);
    line->addWidget(picker, 1);
    // The cast is unchecked, so `into` must be a box layout; both callers pass one from `column`.
    static_cast<QBoxLayout*>(into)->addLayout(line);
    return picker;
}

QWidget* DelayPopover::buildHoldingRow() {
    auto* row = new QWidget(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("While building:"), row);
    label->setFont(Fonts::callout());
    label->setForegroundRole(QPalette::PlaceholderText);
    holdingThumbnail_ = new HoldingThumbnail(sources_.media, sources_.mediaModel, sources_.engines, QSize(48, 27), row);
    holdingChooser_ = new HoldingChooserMenu(sources_.actions, sources_.media, sources_.mediaModel,
                                             QStringLiteral("Holding slide"), row);
    // Together with the stretch at the end this centres the row.
    line->addStretch(1);
    line->addWidget(label);
    line->addWidget(holdingThumbnail_);
    line->addWidget(holdingChooser_);
    line->addStretch(1);
    row->setAccessibleName(QStringLiteral("While building"));
    return row;
}

QWidget* DelayPopover::buildProgramSection() {
    auto* section = new QWidget(this);
    auto* layout = column(section, 12);

    auto* head = column(nullptr, 4);
    head->addWidget(heading("Program Delay", section));
    head->addWidget(explanation("Program plays this far behind the camera, so you have that long to remove a mistake "
                                "before it airs. 30 s suits most events.",
                                section));
    layout->addLayout(head);

    auto* rows = column(nullptr, 8);
    seconds_ = presetRow(section, rows, "Seconds", asVector(AppSettings::delaySecondPresets), 1, " seconds",
                         "Program Delay in seconds.");
    minutes_ = presetRow(section, rows, "Minutes", asVector(AppSettings::programDelayMinutePresets), 60, " minutes",
                         "Program Delay in minutes, every 5 minutes from 5 to 30. Longer delays need more recording "
                         "space.");
    layout->addLayout(rows);

    programCustomGroup_ = column(nullptr, 4);
    // The hint follows only the clock positions in `previewFields`. The typed text and the
    // settings are not among them, so typing, submitting and `refresh` each refresh its binding by
    // hand.
    hint_ = new ClockLeafText(sources_.clocks,
                              ClockLeafFunction{previewFields,
                                                [this](const Clocks&) -> std::string {
                                                    // A field that parses gives the preview of exactly
                                                    // that change; an empty or unreadable one falls back
                                                    // to the general hint.
                                                    const auto value = DelaySwitchRules::parseSeconds(
                                                        field_->text().toStdString());
                                                    if (value && !invalid_) return sources_.queries.delayChangePreview(*value);
                                                    return changeHintWithoutValue(sources_);
                                                }},
                              section);
    hint_->setFont(Fonts::caption());
    hint_->setWordWrap(true);
    hint_->setForegroundRole(QPalette::PlaceholderText);
    programCustomGroup_->addWidget(hint_);
    layout->addLayout(programCustomGroup_);

    diskNote_ = new DelayDiskEstimateNote(
        delayDiskEstimateWatch(sources_.watch, sources_.clocks, sources_.diagnostics), sources_.watch.settings,
        sources_.watch.recording,
        [this](double seconds) { return sources_.queries.delayDiskEstimate(seconds); }, openSettings_, section);
    layout->addWidget(diskNote_);
    // The inputs are gathered afresh on each call. Capturing `this` holds because the line is a
    // descendant of the popover and is destroyed with it.
    layout->addWidget(new DelayPopoverStatusLine(
        delayModelWatch(sources_.watch), sources_.clocks,
        [this] {
            return DelayPopoverStatusLineRules::inputs(sources_.watch.settings, sources_.watch.program,
                                                       sources_.watch.recording, sources_.clocks,
                                                       sources_.status.delayFigures());
        },
        section));
    holdingRow_ = buildHoldingRow();
    holdingRow_->setParent(section);
    layout->addWidget(holdingRow_);

    auto* divider = new QFrame(section);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    layout->addWidget(divider);

    auto* minimum = column(nullptr, 8);
    minimum->addWidget(heading("Minimum Delay", section));
    // Starts without presets; `refresh` sets them along with the selected value, and the
    // constructor connects the choice.
    minimumGrid_ = new PresetGridView(section);
    minimumGrid_->setAccessibleName(QStringLiteral("Minimum Delay presets"));
    minimumGrid_->setToolTip(QStringLiteral("Minimum Delay. Program never plays closer to live than this."));
    minimum->addWidget(minimumGrid_);
    minimum->addWidget(explanation("Program never plays closer to live than this. If removals shrink the delay below "
                                   "it, Program holds until the delay builds back up.",
                                   section));
    layout->addLayout(minimum);
    return section;
}

QWidget* DelayPopover::buildReplaySection() {
    auto* section = new QWidget(this);
    // Kept in a member so that `showSection` can append the custom row below the grid.
    replayColumn_ = column(section, 12);
    auto* head = column(nullptr, 4);
    head->addWidget(heading("Vazaro Delay", section));
    replayDuration_ = new QLabel(section);
    QFont title = Fonts::text(17, QFont::DemiBold);
    replayDuration_->setFont(title);
    head->addWidget(replayDuration_);
    replayFrames_ = new QLabel(section);
    replayFrames_->setFont(Fonts::caption());
    replayFrames_->setForegroundRole(QPalette::PlaceholderText);
    head->addWidget(replayFrames_);
    replayColumn_->addLayout(head);
    replayGrid_ = new PresetGridView(section);
    replayGrid_->setAccessibleName(QStringLiteral("Vazaro Delay presets"));
    replayGrid_->setToolTip(QStringLiteral("Vazaro Delay. How far behind live the replay deck starts."));
    replayColumn_->addWidget(replayGrid_);
    return section;
}

// ---- Following the model.

void DelayPopover::refresh() {
    // Only the section that shows is updated. The other may hold old values, which is harmless
    // because a switch runs through here and fills the newly shown section in the same call.
    const bool program = sources_.queries.delayPopoverIsProgramMode(forcesProgram_);
    // `showsProgram_` starts out false, so without `sectionChosen_` a popover that opens on the
    // replay would see no difference and never place its custom row.
    if (!sectionChosen_ || program != showsProgram_) showSection(program);
    const AppSettings& s = sources_.watch.settings;
    if (program) {
        // Both rows read the same setting, so choosing in one clears the other unless its list
        // holds the same value. A typed delay found in neither list leaves both without a
        // selection.
        seconds_->setCurrentIndex(presetIndex(asVector(AppSettings::delaySecondPresets), s.programDelaySeconds()));
        minutes_->setCurrentIndex(presetIndex(asVector(AppSettings::programDelayMinutePresets), s.programDelaySeconds()));
        minimumGrid_->setGrid(PresetGrid{asVector(SafetyBuffer::presets), s.minimumSafetySeconds(), 3, Theme::program(),
                                         [](double v) { return UIFormat::delay(v); }});
        const QString help = QString::fromStdString(DelayPopoverRules::holdingHelp(sources_.media.holdingFirstAsset()));
        // Compared first because this runs on every model change, while the help rarely differs.
        if (holdingRow_->toolTip() != help) holdingRow_->setToolTip(help);
        // The preview also depends on settings and on the capture, which can change without a
        // clock moving.
        hint_->binding().refresh();
    } else {
        // The heading is worked out from the delay in frames and the footage's rate, while the
        // grid below marks its preset by the delay in seconds.
        const ReplayHeading h = replayHeading(sources_.replay.replay().delayFrames, sources_.footage.footage().frameRate);
        replayDuration_->setText(QString::fromStdString(h.duration));
        replayDuration_->setAccessibleName(QString::fromStdString("Vazaro delay " + h.spoken));
        replayFrames_->setText(QString::fromStdString(h.frames));
        replayGrid_->setGrid(PresetGrid{asVector(AppSettings::delayPresets), sources_.replay.replay().delaySeconds, 4,
                                        Theme::replay(), [](double v) { return UIFormat::delay(v); }});
    }
}

void DelayPopover::showSection(bool program) {
    sectionChosen_ = true;
    showsProgram_ = program;
    // Adding the row to one layout takes it out of the other. In the Program section it goes in at
    // index 0, above the hint. Typed text, warning and note move along with it.
    if (program)
        programCustomGroup_->insertWidget(0, customRow_);
    else
        replayColumn_->addWidget(customRow_);
    const QString help = QString::fromUtf8(program ? programCustomHelp : replayCustomHelp);
    field_->setToolTip(help);
    setButton_->setToolTip(help);
    programSection_->setVisible(program);
    replaySection_->setVisible(!program);
    // Qt hides a widget when it gets a new parent, so the row has to be shown again after the
    // move.
    customRow_->show();
}

// ---- Changes.

void DelayPopover::submitCustom() {
    const auto value = DelaySwitchRules::parseSeconds(field_->text().toStdString());
    // A rejected value stays in the field for correction, and nothing is sent to the model.
    if (!value) {
        invalid_ = true;
        showMessage();
        return;
    }
    // Cleared before the value is applied, because applying may set a new note that a later reset
    // would wipe out.
    note_.reset();
    if (showsProgram_)
        applyProgramDelay(*value);
    else
        applyReplayDelay(*value);
    field_->clear();
    invalid_ = false;
    showMessage();
    // Clearing the field in code sends no `textEdited`, so without this the hint would go on
    // describing the value just submitted.
    hint_->binding().refresh();
}

// Returns no result: the change may first ask the operator, and its note arrives through the
// callback given to `change_` in the constructor.
void DelayPopover::applyProgramDelay(double seconds) { change_->request(seconds); }

void DelayPopover::applyReplayDelay(double seconds) {
    // A typed value is kept within what the recording buffer holds, before the replay turns it
    // into frames: no further back than that can be played.
    const double buffer = sources_.watch.settings.bufferDurationSeconds();
    double used = seconds;
    // With a buffer of 600, a typed 900 becomes 600 and 300 stays as it is. A buffer that is zero,
    // negative or not finite sets no limit.
    if (buffer > 0 && std::isfinite(buffer) && used > buffer) used = buffer;
    sources_.actions.setDelay(used);
    // The exact comparison is sound because `used` is either `seconds` itself or the buffer's
    // length. A value that was not cut leaves no note.
    if (used != seconds)
        setNote("Vazaro Delay set to " + UIFormat::delay(used) + ", the length of the recording buffer.");
}

// Leaves `invalid_` alone, so a note that arrives while the warning shows is kept and appears once
// the warning goes.
void DelayPopover::setNote(std::optional<std::string> note) {
    note_ = std::move(note);
    showMessage();
}

void DelayPopover::showMessage() {
    if (invalid_) {
        message_->setText(SymbolIcon::text("exclamationmark.triangle.fill") + QStringLiteral(" ") +
                          QString::fromUtf8(invalidText));
        message_->setTextFormat(Qt::PlainText);
        RoleInk{Theme::Role::destructive}.apply(message_);
        message_->setForegroundRole(QPalette::WindowText);
        message_->show();
    } else if (note_) {
        message_->setText(QString::fromStdString(*note_));
        // Drops the label's own palette, so the note takes the inherited colours and not any left
        // over from the warning.
        message_->setPalette(QPalette());
        message_->setForegroundRole(QPalette::PlaceholderText);
        message_->show();
    } else {
        message_->clear();
        // A hidden label takes no room in the column, so the row closes up when there is nothing
        // to say.
        message_->hide();
    }
}

void DelayPopover::paintEvent(QPaintEvent* event) {
    ++paints_;
    QWidget::paintEvent(event);
}

// ---- Pure parts.

int DelayPopover::presetIndex(const std::vector<double>& presets, double seconds) {
    // With presets 10, 30 and 60, a delay of 30 gives 1, while 30.5 gives no selection and not the
    // nearest preset.
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i] == seconds) return int(i);
    return SegmentedControl::noSelection;
}

std::string DelayPopover::changeHintWithoutValue(const DelayPopoverSources& sources) {
    // Without an active capture the hint is empty.
    if (!sources.watch.recording.engine().captureState.isActive()) return {};
    // Both must hold: Program is on air and plays the edited delay. On air with another source,
    // the hint does not mention a question.
    const bool asksFirst =
        sources.model.programIsOnAir() && sources.watch.program.program().source == ProgramSource::editedDelay;
    const AppSettings& s = sources.watch.settings;
    // Checked before the on-air text, so with changes by speed the question is only a clause about
    // bigger raises.
    if (s.delayChangesBySpeed()) {
        const double p = s.delaySpeedPercent();
        // The percentages are cut to whole numbers: 5 gives 105 and 95, and 7.5 gives 107 and 92.
        return "Lowering the delay plays Program at " + std::to_string(static_cast<long long>(100 + p)) +
               " % and raising it by up to a minute at " + std::to_string(static_cast<long long>(100 - p)) +
               " % until it is there. A bigger raise freezes Program while the extra time records" +
               (asksFirst ? "; on air it asks first" : "") + ".";
    }
    if (asksFirst) return "On air: raising the delay freezes what viewers see until the extra time has recorded. It asks first.";
    return "Raising the delay freezes Program until the extra time has recorded.";
}

}  // namespace velmorant
