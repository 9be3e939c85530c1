/*
 * Lets the operator choose where and how to record and shows what follows from the choice. Control
 * runs in a circle: a handler writes a setting or calls an action, the connected observables call
 * refresh(), which gathers inputs(), derives a view state and has apply() put it into the widgets.
 * shown_ keeps the last applied state, and handlers use it to turn a picker's row into a value.
 * The drive list comes from a loader that runs while the section is visible. Switching off the
 * whole-show option may first ask a question, whose texts are kept current while it is open.
 */
#include "ui/recordingsetup/RecordingSetupSection.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include "app/Clocks.h"
#include "app/DelayQueries.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingSetupQueries.h"
#include "app/RecordingState.h"
#include "control/OperatorActions.h"
#include "delay/DelayFigures.h"
#include "format/RecordingEstimateText.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/recordings/RecordingCautionText.h"
#include "ui/recordingsetup/RecordingEstimateHeadline.h"

namespace velmorant {

namespace {

using RootItem = RecordingSetupRules::RootItem;
using BufferItem = RecordingSetupRules::BufferItem;

QIcon symbolIcon(const std::string& name, const QWidget* where) {
    return QIcon(SymbolIcon::pixmap(name, 16, Theme::primary(colorSchemeOf(where))));
}

}  // namespace

// The order matters: widgets first, then their handlers, then the observers, and last a refresh()
// that fills the widgets. The loader is just constructed here; showEvent starts it.
RecordingSetupSection::RecordingSetupSection(const RecordingSetupSectionSources& sources, const QString& title,
                                             const std::optional<CaptureFormat>& format, QWidget* parent,
                                             Environment environment)
    : QWidget(parent),
      s_(sources),
      format_(format),
      choose_(std::move(environment.chooseFolder)),
      loader_(
          [this](std::vector<RecordingDrive> drives) {
              // A reload that finds the same drives does not redraw the section.
              if (drives == drives_) return;
              drives_ = std::move(drives);
              refresh();
          },
          std::move(environment.drives)) {
    setObjectName("RecordingSetupSection");
    // Without a chooser from the environment, the one RecordingDestination makes for this widget
    // is used.
    if (!choose_) choose_ = RecordingDestination::folderChooser(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    group_ = new SettingsGroup(title);
    column->addWidget(group_);

    headline_ = new RecordingEstimateHeadlineView;
    group_->addRow(headline_);
    root_ = new QComboBox;
    root_->setObjectName("recordTo");
    group_->addRow(QStringLiteral("Record to"), root_);
    codec_ = new QComboBox;
    codec_->setObjectName("codec");
    group_->addRow(QStringLiteral("Codec"), codec_);
    buffer_ = new QComboBox;
    buffer_->setObjectName("keepTheLast");
    group_->addRow(QStringLiteral("Keep the last"), buffer_);
    whole_ = new QCheckBox(QStringLiteral("Keep the whole show"));
    group_->addRow(whole_);
    program_ = new QCheckBox(QStringLiteral("Also record Program (Program.mov)"));
    group_->addRow(program_);

    auto* footer = new QWidget;
    auto* lines = new QVBoxLayout(footer);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(6);
    folder_ = new ElidingLabel;
    folder_->setElideMode(Qt::ElideMiddle);
    folder_->setObjectName("folder");
    // Shortened to the width it gets, however long the path.
    folder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    folder_->setMinimumWidth(1);
    sizes_ = new QLabel;
    sizes_->setObjectName("sizes");
    sizes_->setWordWrap(true);
    stop_ = new QLabel;
    stop_->setObjectName("stopRecording");
    stop_->setWordWrap(true);
    for (QLabel* label : std::initializer_list<QLabel*>{folder_, sizes_, stop_}) {
        label->setFont(Fonts::callout());
        useSecondaryText(label);
        lines->addWidget(label);
    }
    caution_ = new RecordingCautionText;
    lines->addWidget(caution_);
    column->addWidget(footer);

    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so apply() can
    // move the pickers without writing settings back.
    connect(root_, &QComboBox::activated, this, [this](int index) { chooseRoot(index); });
    connect(codec_, &QComboBox::activated, this, [this](int index) {
        // The row is used directly as an index into allCases, so the codec items have to be listed
        // in that same order.
        if (index >= 0 && size_t(index) < RecordingCodecs::allCases.size())
            s_.settings.codec.set(RecordingCodecs::allCases[size_t(index)]);
    });
    connect(buffer_, &QComboBox::activated, this, [this](int index) {
        if (!shown_ || index < 0 || size_t(index) >= shown_->bufferItems.size()) return;
        const double seconds = shown_->bufferItems[size_t(index)].seconds;
        // activated also comes when the current item is picked again; the comparison keeps that
        // from calling the action.
        if (seconds != s_.settings.bufferDurationSeconds()) s_.actions.setBufferDuration(seconds);
    });
    // clicked is not emitted by setChecked, so apply() can set both boxes without reaching these
    // handlers.
    connect(whole_, &QCheckBox::clicked, this, [this](bool on) { wholeShowClicked(on); });
    connect(program_, &QCheckBox::clicked, this, [this](bool on) { s_.settings.recordProgramOutput.set(on); });

    // The new value is ignored: refresh() reads the whole state again, so one handler serves
    // observables of different types. A new input that affects the view needs its own connection
    // here.
    auto any = [this](const auto&) { refresh(); };
    AppSettings& s = s_.settings;
    connections_.push_back(s_.recording.engine.connect(any));
    connections_.push_back(s_.recording.recordingEstimate.connect(any));
    connections_.push_back(s_.program.programDelay.connect(any));
    connections_.push_back(s.recordingRootURL.connect(any));
    connections_.push_back(s.codec.connect(any));
    connections_.push_back(s.bufferDurationSeconds.connect(any));
    connections_.push_back(s.keepWholeRecording.connect(any));
    connections_.push_back(s.recordProgramOutput.connect(any));
    connections_.push_back(s.programDelaySeconds.connect(any));
    connections_.push_back(s.programDelayEnabled.connect(any));
    connections_.push_back(s.mockFormat.connect(any));
    connections_.push_back(s.switcherOutputFormat.connect(any));
    connections_.push_back(s.switcherInputs.connect(any));
    connections_.push_back(s.inputsStartInPreview.connect(any));
    connections_.push_back(s.minimumFreeSpaceGB.connect(any));
    refresh();
}

// The loader's callback uses drives_ and the widgets, so it is stopped before they are torn down.
RecordingSetupSection::~RecordingSetupSection() { loader_.stop(); }

void RecordingSetupSection::setFormat(const std::optional<CaptureFormat>& format) {
    if (format == format_) return;
    format_ = format;
    refresh();
}

QString RecordingSetupSection::title() const { return group_->header()->text(); }

void RecordingSetupSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A show event can arrive while the loader is already running, so it is not started twice.
    if (!loader_.isRunning()) loader_.start();
}

void RecordingSetupSection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // drives_ keeps the last list while hidden, so refreshes in that time still have drives to
    // work with.
    loader_.stop();
}

// Takes one snapshot of all that the rules need. It is not const because it also updates
// footageDelay_.
RecordingSetupRules::Inputs RecordingSetupSection::inputs() {
    const AppSettings& s = s_.settings;
    const EngineStatus& engine = s_.recording.engine();
    RecordingSetupRules::Inputs in;
    in.recording = engine.captureState.isActive();
    in.drives = drives_;
    in.recordingRoot = s.recordingRootURL();
    in.standardRoot = AppSettings::defaultRecordingRoot();
    in.missingDrive = missingRecordingDrive(s_.recording, s_.settings);
    in.diskAvailable = engine.disk.isAvailable;
    in.diskVolumeName = engine.disk.volumeName;
    in.diskFreeBytes = engine.disk.freeBytes;
    // Idle: the format the next recording is made in, the switcher's output format when one is set.
    const std::optional<CaptureFormat> next = in.recording ? std::nullopt : format_ ? format_ : nextRecordingOutputFormat(s);
    // During a recording `next` is empty and the engine's own format is used. When idle, the
    // format given to this section comes first, then the one from the settings, then the engine's;
    // mockFormat is the last resort in both cases.
    in.format = next ? *next : engine.format ? *engine.format : s.mockFormat();
    in.codec = s.codec();
    in.buffer = s.bufferDurationSeconds();
    // The delay the buffer must cover: the longer of the running delay and the set one.
    const double running = s_.status.delayFigures().runningDelaySeconds().value_or(0);
    // Rounded up to whole seconds so that the buffer covers the full delay: running 4.2 and set 3
    // gives 5. With no delay running, the set one decides alone.
    const double covered = std::ceil(std::max(running, s.programDelaySeconds()));
    if (footageDelay_ != covered) footageDelay_ = covered;
    in.footageDelay = footageDelay_;
    in.programDelaySeconds = s.programDelaySeconds();
    in.keepWholeShow = s.keepWholeRecording();
    in.recordProgram = s.recordProgramOutput();
    // Given the same `next` as the format above, so the estimate and the format shown describe the
    // same recording.
    in.estimate = recordingSetupEstimate(s_.recording, s_.settings, drives_, next);
    return in;
}

// Works from current state and not from what changed, so it may be called at any time after
// construction of the widgets. The headline, the controls and an open question are brought up to
// date together.
void RecordingSetupSection::refresh() {
    const RecordingSetupRules::Inputs in = inputs();
    RecordingEstimateHeadline headline;
    headline.estimate = in.estimate;
    headline.driveName = recordingDriveName(s_.recording, s_.settings, drives_);
    headline.codec = recordingSetupCodec(s_.recording, s_.settings);
    headline.missingDrive = in.missingDrive;
    headline_->setHeadline(headline);
    apply(RecordingSetupRules::derive(in));
    updateWholeShowOff();
}

void RecordingSetupSection::apply(const RecordingSetupRules::ViewState& view) {
    // On the first call the pickers are still empty, so `first` forces them to be filled even
    // where the new state equals a default one.
    const bool first = !shown_;
    const RecordingSetupRules::ViewState old = first ? RecordingSetupRules::ViewState{} : *shown_;
    // Has to match the lists in the pickers, as chooseRoot and the buffer handler look up rows in
    // it.
    shown_ = view;
    if (first || view.rootItems != old.rootItems) {
        const QSignalBlocker quiet(root_);
        root_->clear();
        for (const RootItem& item : view.rootItems) {
            // A separator takes up a row of its own, which keeps picker rows equal to rootItems
            // indexes: drive, divider, other become rows 0, 1 and 2.
            if (item.kind == RootItem::Kind::divider)
                root_->insertSeparator(root_->count());
            else if (item.symbol.empty())
                root_->addItem(item.text);
            else
                root_->addItem(symbolIcon(item.symbol, this), item.text);
        }
    }
    // Rebuilding the list loses the selection, and a user's choice moves the picker without
    // changing the view state; both cases need the index set again.
    if (first || view.rootItems != old.rootItems || view.rootSelection != old.rootSelection ||
        root_->currentIndex() != view.rootSelection) {
        const QSignalBlocker quiet(root_);
        root_->setCurrentIndex(view.rootSelection);
    }
    if (first || view.codecItems != old.codecItems) {
        const QSignalBlocker quiet(codec_);
        codec_->clear();
        for (const QString& text : view.codecItems) codec_->addItem(text);
    }
    {
        const QSignalBlocker quiet(codec_);
        // Set on every call, because the user may have moved the picker while the derived
        // selection stayed the same.
        codec_->setCurrentIndex(view.codecSelection);
    }
    if (first || view.bufferItems != old.bufferItems) {
        const QSignalBlocker quiet(buffer_);
        buffer_->clear();
        // A combo box uses a QStandardItemModel by default, which allows single rows to be
        // disabled: they stay visible but cannot be chosen. With another model the cast gives null
        // and the rows stay enabled.
        auto* model = qobject_cast<QStandardItemModel*>(buffer_->model());
        for (const BufferItem& item : view.bufferItems) {
            buffer_->addItem(item.text);
            if (model) model->item(buffer_->count() - 1)->setEnabled(item.enabled);
        }
    }
    {
        const QSignalBlocker quiet(buffer_);
        buffer_->setCurrentIndex(view.bufferSelection);
    }
    // whole_ is left out, so the whole-show option stays usable while the other controls are
    // locked.
    for (QWidget* control : std::initializer_list<QWidget*>{root_, codec_, buffer_, program_})
        control->setEnabled(view.controlsEnabled);
    root_->setToolTip(view.rootTip);
    codec_->setToolTip(view.codecTip);
    buffer_->setToolTip(view.bufferTip);
    program_->setToolTip(view.programTip);
    whole_->setToolTip(view.wholeShowTip);
    {
        const QSignalBlocker quiet(whole_), quietProgram(program_);
        whole_->setChecked(view.keepWholeShow);
        program_->setChecked(view.recordProgram);
    }
    if (folder_->text() != view.folderPath) {
        folder_->setText(view.folderPath);
        folder_->setToolTip(view.folderPath);
    }
    sizes_->setText(view.sizes);
    stop_->setText(view.stopLine);
    stop_->setVisible(!view.stopLine.isEmpty());
    caution_->setText(view.caution);
    caution_->setVisible(!view.caution.isEmpty());
}

void RecordingSetupSection::chooseRoot(int index) {
    if (!shown_ || index < 0 || size_t(index) >= shown_->rootItems.size()) return;
    // Copied, not referenced: setting the folder below runs refresh(), which replaces shown_ and
    // its items.
    const RootItem item = shown_->rootItems[size_t(index)];
    // The picker shows the folder in use, never the item just chosen: put it back first.
    {
        const QSignalBlocker quiet(root_);
        root_->setCurrentIndex(shown_->rootSelection);
    }
    switch (item.kind) {
        case RootItem::Kind::drive: {
            // The drive may have gone since the list was drawn: then nothing changes.
            const auto drive = std::find_if(drives_.begin(), drives_.end(),
                                            [&](const RecordingDrive& d) { return d.url == item.url; });
            if (drive == drives_.end()) return;
            s_.settings.recordingRootURL.set(
                RecordingDestination::defaultFolder(*drive, AppSettings::defaultRecordingRoot()));
            return;
        }
        // With `this` as the timer's context, the call is dropped if the section is deleted first.
        case RootItem::Kind::other:
            // The chooser opens once the picker has finished its own update.
            QTimer::singleShot(0, this,
                               [this] { RecordingDestination::chooseOtherFolder(s_.settings, choose_); });
            return;
        // These kinds change no setting; the picker is already back on its old row.
        case RootItem::Kind::custom:
        case RootItem::Kind::divider: return;
    }
}

// Switching on takes effect at once. Switching off does too when the query returns nothing; a
// returned number of seconds opens the question, and the setting stays on until that is confirmed.
void RecordingSetupSection::wholeShowClicked(bool on) {
    AppSettings& s = s_.settings;
    if (on) {
        s.keepWholeRecording.set(true);
        return;
    }
    const std::optional<double> deletes = s_.delay.keepWholeShowOffDeletesSeconds();
    if (!deletes) {
        s.keepWholeRecording.set(false);
        return;
    }
    // The switch reads on until the question is answered.
    {
        // By the time clicked arrives the box has already unticked itself, so it is ticked again
        // with its signals blocked.
        const QSignalBlocker quiet(whole_);
        whole_->setChecked(true);
    }
    presentWholeShowOff(*deletes);
}

void RecordingSetupSection::presentWholeShowOff(double deletes) {
    // One question at a time: a further click while it is open changes nothing.
    if (confirmation_) return;
    wholeShowOffDeletes_ = deletes;
    auto* box = new QMessageBox(this);
    box->setObjectName("wholeShowOffConfirmation");
    box->setIcon(QMessageBox::Warning);
    box->setWindowModality(Qt::WindowModal);
    deleteButton_ = box->addButton(RecordingSetupRules::wholeShowOffButton(deletes), QMessageBox::DestructiveRole);
    QPushButton* keep = box->addButton(QStringLiteral("Keep the Whole Show"), QMessageBox::RejectRole);
    // Return and Escape both lead to keeping the show, so deleting takes a deliberate press of the
    // other button.
    box->setDefaultButton(keep);
    box->setEscapeButton(keep);
    // Set before updateWholeShowOff(), which returns at once without it and also writes to
    // deleteButton_.
    confirmation_ = box;
    updateWholeShowOff();
    connect(box, &QMessageBox::buttonClicked, this, [this, box](QAbstractButton* button) {
        // The finished handler clears confirmation_, so this check relies on buttonClicked
        // arriving before finished.
        if (button != deleteButton_ || confirmation_ != box) return;
        s_.settings.keepWholeRecording.set(false);
    });
    // Runs however the dialog closes. It clears the pointers so that a later click can ask again,
    // and lets go of the clock subscription. The box is still emitting a signal here, hence
    // deleteLater and not delete.
    connect(box, &QDialog::finished, this, [this, box](int) {
        if (confirmation_ != box) return;
        confirmation_ = nullptr;
        deleteButton_ = nullptr;
        heldSeconds_ = {};
        box->deleteLater();
    });
    // The footage held keeps growing while the question shows: its texts follow it, so the
    // amount deleted on confirming is the amount the question names.
    heldSeconds_ = s_.clocks.connect(ClocksSnapshot::Field::bufferHeldSeconds, [this] { updateWholeShowOff(); });
    // open() returns immediately; the answer arrives through the two handlers above.
    box->open();
}

// Called by the clock and by refresh(), and does nothing when no question is open.
void RecordingSetupSection::updateWholeShowOff() {
    if (!confirmation_) return;
    // If the query has no amount any more, the last known one stays in the texts.
    if (const auto deletes = s_.delay.keepWholeShowOffDeletesSeconds()) wholeShowOffDeletes_ = *deletes;
    const QString title = RecordingSetupRules::wholeShowOffTitle(wholeShowOffDeletes_);
    // Texts are written when their wording differs, so a clock tick that leaves it the same does
    // not touch the dialog.
    if (confirmation_->text() != title) confirmation_->setText(title);
    const QString message = RecordingSetupRules::wholeShowOffMessage(s_.settings.bufferDurationSeconds());
    if (confirmation_->informativeText() != message) confirmation_->setInformativeText(message);
    const QString button = RecordingSetupRules::wholeShowOffButton(wholeShowOffDeletes_);
    if (deleteButton_->text() != button) deleteButton_->setText(button);
}

}  // namespace velmorant
