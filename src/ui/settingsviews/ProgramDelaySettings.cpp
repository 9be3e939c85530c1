/*
 * Builds the Program Delay settings page and keeps its widgets in step with the settings and the
 * delay model. Controls write to AppSettings or to the operator actions; change notifications then
 * call update, which gathers Inputs, has ProgramDelaySettingsRules derive a ViewState and hands it
 * to apply when it differs from the last one drawn. Typed delays and the Delay picker meet in
 * applyDelay, which passes the request to DelayChange. Answers come back through setNote and share
 * one line with the invalid-entry message. The widgets must exist before the constructor's closing
 * update, because apply touches them.
 */
#include "ui/settingsviews/ProgramDelaySettings.h"

#include <memory>
#include <string>
#include <utility>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "app/DelayDiskEstimate.h"
#include "app/DelayQueries.h"
#include "app/DelaySwitchRules.h"
#include "app/EngineModelCalls.h"
#include "app/MediaModel.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/delay/DelayQuestion.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/settingsviews/DelayDriveRows.h"
#include "ui/settingsviews/HoldingSettingsSection.h"
#include "ui/settingsviews/SettingsControls.h"

namespace velmorant {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// ---- The picker

ProgramDelaySettings::ChoicePicker::ChoicePicker(const QString& title, std::function<void(const QVariant&)> onPick,
                                                 QWidget* parent)
    : QComboBox(parent), onPick_(std::move(onPick)) {
    // The title is not drawn here: the form row carries the visible label, and this gives screen
    // readers the same name.
    setAccessibleName(title);
    // setChoices casts the model back to this type, as it needs items it can style and disable one
    // by one.
    setModel(new QStandardItemModel(this));
    // activated fires for the user's picks and not for setCurrentIndex, so drawing a value cannot
    // write it back. The two handlers run in the order they are connected: the pick is reported
    // first, and if that led to a redraw, shownValue_ already holds the new value when the
    // snap-back runs.
    connect(this, &QComboBox::activated, this, [this](int index) {
        // Rows and choices_ positions match one to one, headings included, so the index needs no
        // translation.
        if (index < 0 || index >= int(choices_.size()) || choices_[size_t(index)].isHeading()) return;
        if (onPick_) onPick_(choices_[size_t(index)].value);
    });
    // What a pick changes shows through the model; a pick that changed nothing (a pending
    // raise, a tag that names nothing) snaps back to the stored value.
    connect(this, &QComboBox::activated, this, [this] { showValue(shownValue_); });
}

// Rebuilds the list and keeps the shown value selected if the new list still holds it. An equal
// list returns early, so a model change that leaves the choices alone does not disturb the picker.
void ProgramDelaySettings::ChoicePicker::setChoices(const std::vector<Choice>& choices) {
    if (choices == choices_) return;
    const QSignalBlocker quiet(this);
    // Taken before choices_ is replaced, since the current index refers to the old list. With the
    // index at -1 the variant stays invalid, nothing is restored and shownValue_ keeps the value
    // last asked for.
    const QVariant shown = currentIndex() >= 0 ? choices_[size_t(currentIndex())].value : QVariant();
    auto* items = static_cast<QStandardItemModel*>(model());
    items->clear();
    for (const Choice& choice : choices) {
        auto* item = new QStandardItem(choice.label);
        if (choice.isHeading()) {
            // Without flags the row can be neither selected nor enabled; the activated handler
            // checks for headings as well.
            item->setFlags(Qt::NoItemFlags);
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
        items->appendRow(item);
    }
    choices_ = choices;
    // A combo box selects a row by itself when rows go into an empty model, and that row may be a
    // heading. Clearing the index leaves the choice to showValue, and leaves the box blank if the
    // old value is gone.
    setCurrentIndex(-1);
    if (shown.isValid()) showValue(shown);
}

// Headings are skipped even when their value would match, and the first of several equal values
// wins. -1 is also the combo box's own index for no selection, so showValue can pass the result
// straight on.
int ProgramDelaySettings::ChoicePicker::indexOf(const QVariant& value) const {
    for (size_t i = 0; i < choices_.size(); ++i)
        if (!choices_[i].isHeading() && choices_[i].value == value) return int(i);
    return -1;
}

// The value is remembered even when no choice holds it, so a later snap-back still aims at the
// stored value. With the choices 5, 10 and 30 and no headings, 10 selects row 1, while 12 gives -1
// and an empty box.
void ProgramDelaySettings::ChoicePicker::showValue(const QVariant& value) {
    shownValue_ = value;
    const int index = indexOf(value);
    if (index == currentIndex()) return;
    const QSignalBlocker quiet(this);
    setCurrentIndex(index);
}

// ---- The page

ProgramDelaySettings::ProgramDelaySettings(const ProgramDelaySettingsSources& sources, QWidget* parent)
    : QWidget(parent), sources_(sources) {
    setObjectName(QStringLiteral("ProgramDelaySettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    layout->addWidget(form);
    // The lambdas below capture s by reference, which refers to the settings object itself and not
    // to this local name, so the settings must outlive the page's controls.
    AppSettings& s = sources_.settings;
    // Handles the delay lengths that applyDelay asks for and reports through setNote, so its
    // answers and those of the switch replace one another in note_.
    change_ = std::make_unique<DelayChange>(sources_.actions, sources_.delay, this, [this](std::optional<std::string> note) { setNote(note); });

    // The delay itself.
    SettingsGroup* delay = form->addSection(
        {}, QStringLiteral("Viewers see Program this far behind the live input, so you can remove mistakes before "
                           "they air. Raising the delay holds Program until the extra time has recorded, so set a long "
                           "delay before you start recording."));
    delay->header()->hide();
    switch_ = addToggle(delay, QStringLiteral("Program Delay"), {}, [this](bool on) { flip(on); });
    // Caution rows start hidden; apply shows one when the view has a text or a flag for it.
    switchCaution_ = new CautionText({});
    delay->addRow(switchCaution_);
    switchCaution_->hide();
    // Created without choices: the first apply fills the list and selects the stored delay.
    delay_ = new ChoicePicker(QStringLiteral("Delay"), [this](const QVariant& value) { applyDelay(value.toDouble()); });
    delay_->setToolTip(QStringLiteral("Delay. How far Program runs behind the live input."));
    delay->addRow(QStringLiteral("Delay"), delay_);
    minimumGoverns_ = new CautionText({});
    delay->addRow(minimumGoverns_);
    minimumGoverns_->hide();
    custom_ = new QLineEdit;
    custom_->setAccessibleName(QStringLiteral("Custom delay"));
    custom_->setPlaceholderText(QStringLiteral("e.g. 15:00"));
    custom_->setAlignment(Qt::AlignRight);
    custom_->setFont(Fonts::text(custom_->font().pointSizeF()));
    custom_->setFixedWidth(140);
    custom_->setToolTip(
        QStringLiteral("Type seconds or minutes, such as 45, 2:30, 15:00 or 1:00:00, then press Return."));
    delay->addRow(QStringLiteral("Custom delay"), custom_);
    connect(custom_, &QLineEdit::returnPressed, this, [this] { applyCustom(); });
    // textEdited comes from typing and not from clear(), so emptying the field after an accepted
    // entry does not pass through here. The first edit after a refused entry takes the error away,
    // and an earlier note, if there is one, shows again.
    connect(custom_, &QLineEdit::textEdited, this, [this] {
        if (!customInvalid_) return;
        customInvalid_ = false;
        showCustomLine();
    });
    // One row serves both the invalid-entry message and the note; showCustomLine chooses between
    // them.
    customLine_ = new QWidget;
    auto* line = new QHBoxLayout(customLine_);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    customLineIcon_ = new QLabel(customLine_);
    customLineText_ = new QLabel(customLine_);
    customLineText_->setWordWrap(true);
    // Notes arrive as ordinary strings; this keeps a character such as < from being read as
    // markup.
    customLineText_->setTextFormat(Qt::PlainText);
    line->addWidget(customLineIcon_, 0, Qt::AlignTop);
    line->addWidget(customLineText_, 1);
    delay->addRow(customLine_);
    customLine_->hide();
    // The drive rows get functions rather than numbers, so the estimate and the set delay are read
    // when they are asked for and not frozen at construction.
    delay->addRow(new DelayDriveRows(
        s, sources_.recording, sources_.watch, [this](double seconds) { return sources_.delay.delayDiskEstimate(seconds); },
        [this] { return sources_.settings.programDelaySeconds(); }));

    start_ = form->addSection(QStringLiteral("Going to Program"));
    // The handler writes the setting and nothing else. The redraw comes back through the
    // connection to programStartsWhenBuilt made near the end of this constructor.
    startsWhenBuilt_ = addToggle(start_, QStringLiteral("Start Program by itself when the delay is built"), {},
                                 [&s](bool on) { s.programStartsWhenBuilt.set(on); });
    startsWhenBuilt_->setToolTip(QStringLiteral("Start Program by itself. Off: the delay builds, then waits as Ready "
                                                "until you choose Go To Program (Ctrl+Return)."));

    holding_ = new HoldingSettingsSection(sources_.holding);
    form->addSection(holding_);

    media_ = form->addSection(QStringLiteral("Media"));
    waitsForMedia_ = addToggle(media_, QStringLiteral("Wait while Media is on Program"), {},
                               [&s](bool on) { s.delayWaitsForMedia.set(on); });
    waitsForMedia_->setToolTip(QStringLiteral("Wait while Media is on Program. The delay pauses where viewers last saw "
                                              "it, so nothing said during a video is skipped."));
    changesBySpeed_ = addToggle(media_, QStringLiteral("Change the delay by speed"), {},
                                [&s](bool on) { s.delayChangesBySpeed.set(on); });
    changesBySpeed_->setToolTip(QStringLiteral("Change the delay by speed. Program plays a little faster or slower, its "
                                               "sound at the same pitch, until the delay is where you set it."));
    // Title and picker sit in one widget so that apply can hide both at once when the delay does
    // not change by speed.
    speedRow_ = new QWidget;
    auto* speedLine = new QHBoxLayout(speedRow_);
    speedLine->setContentsMargins(0, 0, 0, 0);
    auto* speedTitle = new QLabel(QStringLiteral("Speed change"), speedRow_);
    speed_ = new SettingsPicker<double>(
        QStringLiteral("Speed change"),
        {{QStringLiteral("3 %"), 3.0}, {QStringLiteral("5 %"), 5.0}, {QStringLiteral("8 %"), 8.0}},
        [&s](const double& percent) { s.delaySpeedPercent.set(percent); }, speedRow_);
    speed_->setToolTip(QStringLiteral("Speed change. How much faster or slower Program plays while the delay changes; "
                                      "5 % is hard to notice."));
    speedTitle->setBuddy(speed_);
    speedLine->addWidget(speedTitle);
    speedLine->addStretch(1);
    speedLine->addWidget(speed_);
    media_->addRow(speedRow_);
    catchUp_ = addToggle(media_, QStringLiteral("Catch up at pauses"), {}, [&s](bool on) { s.catchUpAtPauses.set(on); });
    catchUp_->setToolTip(QStringLiteral("Catch up at pauses. When the delay has grown past the one set, pauses ahead "
                                        "of Program are shortened until it is back. Only silence is taken."));

    SettingsGroup* safety = form->addSection(
        QStringLiteral("Safety"),
        QStringLiteral("Program holds its last clean frame rather than get closer than Minimum Delay to the live input "
                       "(Critical). Under Warn below the delay shows Warning. Removing content shrinks the delay; "
                       "holding grows it."));
    minimum_ = new ChoicePicker(QStringLiteral("Minimum Delay"), [this](const QVariant& value) {
        sources_.actions.setMinimumSafetyKeepingHold(value.toDouble());
    });
    safety->addRow(QStringLiteral("Minimum Delay"), minimum_);
    warning_ = new ChoicePicker(QStringLiteral("Warn below"), [this](const QVariant& value) {
        // The order matters: the call below sends the minimum unchanged, so it can carry the new
        // threshold to the delay only once that is stored.
        sources_.settings.delayWarningSeconds.set(value.toDouble());
        // A running delay takes up the new threshold with its minimum.
        sources_.actions.setMinimumSafetyKeepingHold(sources_.settings.minimumSafetySeconds());
    });
    warning_->setToolTip(QStringLiteral("Warn below. The delay figure turns orange (Warning) when viewers are less than "
                                        "this behind the live input."));
    safety->addRow(QStringLiteral("Warn below"), warning_);
    warningCaution_ = new CautionText(QStringLiteral("At or under Minimum Delay, so there is no Warning step: the delay "
                                                     "goes straight from Safe to Critical."));
    safety->addRow(warningCaution_);
    warningCaution_->hide();

    SettingsGroup* editing = form->addSection(
        QStringLiteral("Editing"),
        QStringLiteral("Removals change only Program; the full recording keeps them for as long as the recording buffer "
                       "holds. Settings \u203a Recording also records Program as it aired (Program.mov)."));
    snap_ = addToggle(editing, QStringLiteral("Snap In, Out and blade cuts to pauses in the audio"), {},
                      [&s](bool on) { s.snapCutsToPauses.set(on); });
    // The store keeps the fade within its bounds; the row shows what it kept.
    fade_ = new NumberRow(
        QStringLiteral("Audio fade at cuts"), [&s] { return s.editAudioFadeMs(); },
        [&s](double ms) { s.editAudioFadeMs.set(ms); }, QStringLiteral("ms"), 70);
    editing->addRow(QStringLiteral("Audio fade at cuts"), fade_);

    SettingsGroup* kill = form->addSection(QStringLiteral("Kill and Emergency"));
    emergency_ = new ChoicePicker(QStringLiteral("Emergency Cut shows"), [this](const QVariant& value) {
        // A tag that stands for no fallback gives an empty result and leaves the setting alone;
        // the picker then returns to the stored entry.
        if (const auto fallback = ProgramDelaySettingsRules::emergencyFallback(value.toString())) sources_.settings.emergencyFallback.set(*fallback);
    });
    // Media names are the operator's and may be long: the picker keeps a fixed width and the
    // open list shows them whole.
    emergency_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    emergency_->setMinimumContentsLength(28);
    kill->addRow(QStringLiteral("Emergency Cut shows"), emergency_);
    emergencyCaution_ = new CautionText(
        QStringLiteral("The emergency media was removed. Emergency Cut freezes the frame instead."));
    kill->addRow(emergencyCaution_);
    emergencyCaution_->hide();
    killAsks_ = addToggle(kill, QStringLiteral("Ask before Kill"), {},
                          [&s](bool on) { s.killRequiresConfirmation.set(on); });

    SettingsGroup* operatorSection = form->addSection(
        QStringLiteral("Operator"),
        QStringLiteral("Operator mode hides the inspector, the status bar and the bracket detail so only the show "
                       "controls remain. Ctrl+Shift+O turns it on and off."));
    operator_ = addToggle(operatorSection, QStringLiteral("Operator mode"), {}, [&s](bool on) { s.operatorMode.set(on); });

    // The assignment replaces the whole vector, so it has to come before the connections appended
    // below.
    connections_ = sources_.watch([this] { update(); });
    // The settings below carry different types, hence the generic parameter. The value passed in
    // is ignored because update reads the state afresh.
    auto any = [this](const auto&) { update(); };
    connections_.push_back(s.programStartsWhenBuilt.connect(any));
    connections_.push_back(s.delayWaitsForMedia.connect(any));
    connections_.push_back(s.delayWarningSeconds.connect(any));
    connections_.push_back(s.snapCutsToPauses.connect(any));
    connections_.push_back(s.editAudioFadeMs.connect(any));
    connections_.push_back(s.emergencyFallback.connect(any));
    connections_.push_back(s.killRequiresConfirmation.connect(any));
    connections_.push_back(s.operatorMode.connect(any));
    connections_.push_back(sources_.media.mediaDocument.connect(any));
    // shown_ is still empty, so this call applies the view whatever it holds, and fills the
    // pickers that were created without choices.
    update();
}

ProgramDelaySettings::~ProgramDelaySettings() {
    // The questions call back into the page: they go with it.
    for (QMessageBox* box : {offQuestion_.data(), onQuestion_.data()})
        if (box) {
            // The handlers capture the page. Cutting the signals first keeps the deletion from
            // running an answer or a finished handler while the page is going away. A box that is
            // already deleted reads as null through its QPointer and is skipped.
            box->disconnect();
            delete box;
        }
}

// Searches the whole widget tree below the page, not just its direct children, and compares the
// visible text exactly. If two boxes share a title the first one found is returned; an unknown
// title gives null.
QCheckBox* ProgramDelaySettings::toggle(const QString& title) const {
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (box->text() == title) return box;
    return nullptr;
}

FooterText* ProgramDelaySettings::startFooter() const { return start_->footer(); }
FooterText* ProgramDelaySettings::mediaFooter() const { return media_->footer(); }
QMessageBox* ProgramDelaySettings::raiseQuestion() const { return change_->question(); }
std::optional<double> ProgramDelaySettings::pendingRaise() const { return change_->pendingRaise(); }

// Copies the state into one plain struct, so derive works without access to the model. One change
// may set off several notifications; the later calls derive an equal view and stop at the
// comparison, which leaves the widgets and applied_ untouched.
void ProgramDelaySettings::update() {
    const AppSettings& s = sources_.settings;
    ProgramDelaySettingsRules::Inputs in;
    in.enabled = s.programDelayEnabled();
    in.delaySeconds = s.programDelaySeconds();
    in.lockedByStream = sources_.delay.delaySwitchLockedByStream();
    in.onAir = sources_.engine.programIsOnAir();
    in.programOnDelay = sources_.program.program().source == ProgramSource::editedDelay;
    in.onRewindsViewers = sources_.delay.delayOnRewindsViewers();
    in.startsWhenBuilt = s.programStartsWhenBuilt();
    in.waitsForMedia = s.delayWaitsForMedia();
    in.changesBySpeed = s.delayChangesBySpeed();
    in.speedPercent = s.delaySpeedPercent();
    in.catchUpAtPauses = s.catchUpAtPauses();
    in.minimumSafety = s.minimumSafetySeconds();
    in.warning = s.delayWarningSeconds();
    in.snapCuts = s.snapCutsToPauses();
    in.audioFadeMs = s.editAudioFadeMs();
    in.emergency = s.emergencyFallback();
    in.emergencyMissing = sources_.status.emergencyFallbackMediaIsMissing();
    for (const MediaAsset& asset : sources_.media.mediaDocument().assets) in.assets.emplace_back(asset.id, asset.name);
    in.killAsks = s.killRequiresConfirmation();
    in.operatorMode = s.operatorMode();
    const ProgramDelaySettingsRules::ViewState view = ProgramDelaySettingsRules::derive(in);
    if (shown_ && *shown_ == view) return;
    apply(view);
    shown_ = view;
}

// Sets the widgets from the view, without going back to the model, apart from the fade row, which
// reads its own setting. For a ChoicePicker the choices go in before the value, because showValue
// looks the value up in the current list. The other way round, a value found only in the new list
// would leave the box blank.
void ProgramDelaySettings::apply(const ProgramDelaySettingsRules::ViewState& view) {
    ++applied_;
    showToggle(switch_, view.switchOn);
    if (switch_->isEnabled() != view.switchEnabled) switch_->setEnabled(view.switchEnabled);
    if (switch_->toolTip() != view.switchHelp) switch_->setToolTip(view.switchHelp);
    switchCaution_->setText(view.switchCaution);
    switchCaution_->setVisible(!view.switchCaution.isEmpty());
    delay_->setChoices(view.delayChoices);
    delay_->showValue(QVariant(view.delaySeconds));
    minimumGoverns_->setText(view.minimumGovernsCaution);
    minimumGoverns_->setVisible(!view.minimumGovernsCaution.isEmpty());
    showToggle(startsWhenBuilt_, view.startsWhenBuilt);
    start_->setFooter(view.startFooter);
    showToggle(waitsForMedia_, view.waitsForMedia);
    showToggle(changesBySpeed_, view.changesBySpeed);
    showToggle(catchUp_, view.catchUpAtPauses);
    speedRow_->setVisible(view.changesBySpeed);
    speed_->showValue(view.speedPercent);
    media_->setFooter(view.mediaFooter);
    minimum_->setChoices(view.minimumChoices);
    minimum_->showValue(QVariant(view.minimumSafety));
    warning_->setChoices(view.warningChoices);
    warning_->showValue(QVariant(view.warning));
    warningCaution_->setVisible(view.warningCaution);
    showToggle(snap_, view.snapCuts);
    // A refresh would overwrite a figure being typed, so a field with focus is left as it is.
    if (!fade_->field()->hasFocus()) fade_->refresh();
    emergency_->setChoices(view.emergencyChoices);
    emergency_->showValue(QVariant(view.emergencyTag));
    emergencyCaution_->setVisible(view.emergencyCaution);
    showToggle(killAsks_, view.killAsks);
    showToggle(operator_, view.operatorMode);
}

// Puts the switch back first, then decides whether to ask, act or do nothing. The switch therefore
// moves for good once the setting has changed and update redraws it, and a dismissed question
// needs no undoing.
void ProgramDelaySettings::flip(bool on) {
    // The toggle shows the setting: a refused or pending change snaps back.
    showToggle(switch_, sources_.settings.programDelayEnabled());
    if (offQuestion_ || onQuestion_) return;  // one question at a time
    if (on) {
        // When turning on would take viewers back, the action waits for the answer to a question.
        // Otherwise it runs at once, and its result, empty or not, becomes the note.
        if (sources_.delay.delayOnRewindsViewers()) {
            onQuestion_ = openQuestion(this, "Turn on the delay while on air?", sources_.delay.delayOnMessage(),
                                       "Turn On Delay",
                                       [this] { setNote(sources_.actions.setProgramDelayEnabledKeepingBuffer(true)); });
            // Cleared as soon as the box finishes, without depending on when it is deleted. While
            // the pointer is set, flip turns down further clicks.
            connect(onQuestion_, &QMessageBox::finished, this, [this] { onQuestion_ = nullptr; });
            return;
        }
        return setNote(sources_.actions.setProgramDelayEnabledKeepingBuffer(true));
    }
    // The lock is checked for turning off; the on branch has returned by now. It comes before the
    // confirmation test so that a locked switch does not bring up a question that could lead
    // nowhere.
    if (sources_.delay.delaySwitchLockedByStream()) return;
    if (!sources_.delay.delayOffNeedsConfirmation()) return setNote(sources_.actions.setProgramDelayEnabledKeepingBuffer(false));
    offQuestion_ = openQuestion(this, ProgramDelaySettingsRules::turnOffTitle(sources_.engine.programIsOnAir()).toStdString(), sources_.delay.delayOffMessage(),
                                "Turn Off Delay",
                                [this] { setNote(sources_.actions.setProgramDelayEnabledKeepingBuffer(false)); });
    // Closed in any way: the page may ask again.
    connect(offQuestion_, &QMessageBox::finished, this, [this] { offQuestion_ = nullptr; });
}

// Shared by the picker and the typed field. A usable delay ends an earlier invalid-entry message
// even if the request then waits for an answer. The previous note stays in note_ until setNote
// replaces it.
void ProgramDelaySettings::applyDelay(double seconds) {
    customInvalid_ = false;
    showCustomLine();
    change_->request(seconds);
}

// An entry of 2:30, read as m:ss, asks for 150 seconds, and the field is then emptied. Text that
// cannot be parsed stays in the field to be corrected, with the error line under it.
void ProgramDelaySettings::applyCustom() {
    const QString typed = custom_->text();
    if (const auto seconds = DelaySwitchRules::parseSeconds(typed.toStdString())) {
        applyDelay(*seconds);
        custom_->clear();
        return;
    }
    // Return in a blank field is no error: the line below keeps whatever it shows.
    if (typed.trimmed().isEmpty()) return;
    customInvalid_ = true;
    showCustomLine();
}

// An empty optional takes the note away. A note that arrives while the invalid-entry message shows
// is kept and appears once that message ends.
void ProgramDelaySettings::setNote(std::optional<std::string> note) {
    note_ = std::move(note);
    showCustomLine();
}

// The invalid-entry message wins over the note. With neither, or with a note of no text, line
// stays empty and the whole row is hidden, icon included.
void ProgramDelaySettings::showCustomLine() {
    QString line;
    if (customInvalid_) {
        line = QString::fromUtf8(invalidCustomText);
        customLineIcon_->setPixmap(SymbolIcon::pixmap("exclamationmark.triangle.fill", 14,
                                                      RoleInk{Theme::Role::destructive}.resolve(this)));
        RoleInk{Theme::Role::destructive}.apply(customLineText_);
    } else if (note_) {
        line = text(*note_);
        customLineIcon_->setPixmap(SymbolIcon::pixmap("info.circle", 14, Theme::secondary(colorSchemeOf(this))));
        useSecondaryText(customLineText_);
    }
    customLineText_->setText(line);
    customLine_->setVisible(!line.isEmpty());
}

}  // namespace velmorant
