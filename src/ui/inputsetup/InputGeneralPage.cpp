/*
 * Builds one input's settings page from a snapshot of the input and then keeps it in step with the
 * stored state. The constructor picks the rows by kind of input once and leaves the pointers of
 * rows it does not make null. User changes go out through the operator actions, and `refresh`
 * reads the result back from the switcher state, the queries and the settings. The same `refresh`
 * runs when one of the followed properties changes, so it writes to the toggles with their signals
 * blocked.
 */
#include "ui/inputsetup/InputGeneralPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/RecordingState.h"
#include "app/SwitcherQueries.h"
#include "app/SwitchingState.h"
#include "control/OperatorActions.h"
#include "program/MediaInputOptions.h"
#include "settings/AppSettings.h"
#include "ui/inputsetup/InputSourceSection.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/ToggleSwitch.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

QLabel* secondary(QWidget* parent) {
    auto* label = new QLabel(parent);
    useSecondaryText(label);
    return label;
}

ToggleSwitch* toggle(const QString& name, QWidget* parent) {
    auto* toggle = new ToggleSwitch(parent);
    toggle->setCheckable(true);
    toggle->setAccessibleName(name);
    return toggle;
}

// Sets a toggle from stored state without emitting `toggled`. With the signal let through, each
// refresh would send the value back as an operator action, and the loop and Auto Play handlers
// would call `refresh` again from inside it.
void setQuietly(ToggleSwitch* toggle, bool on) {
    const QSignalBlocker quiet(toggle);
    toggle->setChecked(on);
}

}  // namespace

// `input` is read only while the page is being built; afterwards the page keeps its id and kind
// and looks the input up again by id. `dismiss` and `handOver` are used only when a source section
// is made.
InputGeneralPage::InputGeneralPage(OperatorActions& actions, SwitchingState& switching, RecordingState& recording,
                                   SwitcherQueries& queries, AppSettings& settings,
                                   const SwitcherInputState& input, const MakeInputSourceSection& makeSource,
                                   std::function<void()> onSelectInputOne, std::function<void()> dismiss,
                                   std::function<void(std::function<void()>)> handOver, QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      switching_(switching),
      recording_(recording),
      queries_(queries),
      settings_(settings),
      inputID_(input.id),
      kind_(InputSettingsRules::kind(input)),
      onSelectInputOne_(std::move(onSelectInputOne)) {
    setObjectName("InputGeneralPage");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* form = new SettingsForm(this);
    column->addWidget(form);

    SettingsGroup* naming = form->addSection(QString());
    name_ = new QLineEdit(q(input.name), naming);
    name_->setAccessibleName("Name");
    naming->addRow("Name", name_);
    number_ = secondary(naming);
    naming->addRow("Number", number_);
    // Return is one of two ways to commit; the other is the enclosing sheet calling `commitName`.
    // Typing alone renames nothing.
    connect(name_, &QLineEdit::returnPressed, this, [this] { commitName(); });

    using Kind = InputSettingsRules::Kind;
    // The kind is fixed for the life of the page. Each case fills only its own pointers, and
    // `refresh` uses those null pointers, not the kind, to decide what to update.
    switch (kind_) {
        case Kind::inputOne: {
            SettingsGroup* source = form->addSection("Source");
            device_ = secondary(source);
            source->addRow("Device", device_);
            auto* row = new QWidget(source);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addStretch();
            selectInputOne_ = new QPushButton(q(InputSettingsRules::selectInputOneTitle()), row);
            selectInputOne_->setObjectName("selectInputOne");
            // Qt makes push buttons in a dialog auto-default, so Return in the name field could
            // otherwise press this button as well as commit the name.
            selectInputOne_->setAutoDefault(false);
            line->addWidget(selectInputOne_);
            source->addRow(row);
            connect(selectInputOne_, &QPushButton::clicked, this, [this] {
                if (onSelectInputOne_) onSelectInputOne_();
            });
            break;
        }
        case Kind::media: {
            SettingsGroup* source = form->addSection(
                "Source", "Loop starts it again when it ends. Auto Play plays it when it goes Live and takes it back to "
                          "its cue point when it leaves; off, only Play and Pause do. Cue it in Preview with Play and "
                          "the scrub bar.");
            source->footer()->setFont(Fonts::callout());
            mediaName_ = secondary(source);
            source->addRow("Media", mediaName_);
            loop_ = toggle("Loop", source);
            source->addRow("Loop", loop_);
            autoPlay_ = toggle("Auto Play", source);
            source->addRow("Auto Play", autoPlay_);
            connect(loop_, &QAbstractButton::toggled, this,
                    [this](bool on) {
                        actions_.setMediaInputLoops(inputID_, on);
                        refresh();  // shows what was stored
                    });
            connect(autoPlay_, &QAbstractButton::toggled, this,
                    [this](bool on) {
                        // The `refresh` that follows reads the stored option back, so a change
                        // that was not taken up flips the toggle back.
                        actions_.setMediaInputAutoPlay(inputID_, on);
                        refresh();
                    });
            break;
        }
        case Kind::replay: {
            SettingsGroup* source = form->addSection(
                "Source", "Put Vazaro on Live to air the replay; the Vazaro mode picks the moment and the angle.");
            source->footer()->setFont(Fonts::callout());
            replay_ = secondary(source);
            replay_->setText("The recording at the replay head");
            source->addRow("Vazaro", replay_);
            break;
        }
        case Kind::other:
            // Without a stored setting no source section is added and `source_` stays null.
            if (std::optional<SwitcherInputSetting> setting = queries_.switcherInputSetting(inputID_)) {
                source_ = makeSource(*setting, std::move(dismiss), std::move(handOver));
                form->addSection(source_);
            }
            break;
    }

    // Decided separately from the kind switch, so this section can follow different source
    // sections.
    if (InputSettingsRules::offersReplayRecording(input)) {
        SettingsGroup* recording = form->addSection(
            QString(), "Recorded on its own while you record, so a replay can show this camera's angle. Live is always "
                       "recorded.");
        recording->footer()->setFont(Fonts::callout());
        record_ = toggle("Record for Vazaro", recording);
        recording->addRow("Record for Vazaro", record_);
        connect(record_, &QAbstractButton::toggled, this,
                [this](bool on) { actions_.setRecordsForReplay(inputID_, on); });
    }

    connections_.add(switching_.switcher.connect([this](const SwitcherState&) { refresh(); }));
    // The engine status matters only to the device row of input 1; on other pages this refresh
    // just rereads the same values.
    connections_.add(recording_.engine.connect([this](const EngineStatus&) { refresh(); }));
    // The toggles show what is stored, also when it is changed elsewhere (the deck, the menus).
    connections_.add(settings_.switcherInputs.connect([this](const auto&) { refresh(); }));
    connections_.add(settings_.switcherPrimaryRecordsForReplay.connect([this](const auto&) { refresh(); }));
    connections_.add(settings_.mediaInputOptions.connect([this](const auto&) { refresh(); }));
    // The number, device and media labels start empty and the toggles start at their default, so
    // this first call gives them their values. It comes last because it needs the rows to exist.
    refresh();
}

// Rereads everything shown except the name field. It can run at any time and any number of times,
// because it only writes to widgets and triggers no action.
void InputGeneralPage::refresh() {
    // The name field is left alone: a rename made elsewhere never overwrites what is typed.
    const std::optional<SwitcherInputState> input = switching_.switcherInput(std::optional(inputID_));
    // The input may have been removed while the page is still up; the rows then keep what they
    // last showed.
    if (!input) return;
    number_->setText(q(InputSettingsRules::numberText(input->number)));
    // The device id, not the name, decides whether a device counts as selected. A name left in the
    // status without an id still shows "None selected".
    if (device_) {
        const EngineStatus& engine = recording_.engine();
        device_->setText(engine.deviceID ? q(engine.deviceName) : QString("None selected"));
    }
    if (mediaName_) mediaName_->setText(q(input->name));
    if (loop_) setQuietly(loop_, queries_.mediaInputLoops(inputID_));
    if (autoPlay_) {
        const std::optional<MediaInputOptions> options = queries_.mediaInputOptions(inputID_);
        // Auto Play counts as on when there are no options for the input: no options shows on,
        // options with `autoPlay` false shows off.
        setQuietly(autoPlay_, options ? options->autoPlay : true);
    }
    if (record_) setQuietly(record_, SwitchingState::recordsForReplay(settings_, inputID_));
}

// Compares with the input's present name, not the one the page opened with. With the input named
// "Cam 2", a field holding " Cam 2 " trims to the same name and sends no rename, so committing on
// Return and again on closing does no harm. If the input is gone, the typed text is dropped.
void InputGeneralPage::commitName() {
    const std::optional<SwitcherInputState> input = switching_.switcherInput(std::optional(inputID_));
    if (!input) return;
    if (std::optional<std::string> name = InputSettingsRules::nameToCommit(name_->text().toStdString(), input->name))
        actions_.renameSwitcherInput(inputID_, *name);
}

}  // namespace velmorant
