#pragma once
// The Program Delay page: the switch and the delay length (presets or typed), Going to Program,
// the delay around Media, the safety margins, editing, Emergency Cut and Kill, and Operator
// mode. Changes that touch a running delay go through the model's delay operations (which may
// ask first or raise the buffer); the answer they give shows under the typed delay. The page
// redraws from a plain view state and touches only the widgets whose part of it changed; the
// choices, texts and that state are ProgramDelaySettingsRules.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QMessageBox>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "ui/delay/model/DelayModelWatch.h"
#include "ui/settingsviews/HoldingSettingsSection.h"
#include "ui/settingsviews/model/ProgramDelaySettingsRules.h"

class QCheckBox;
class QLabel;
class QLineEdit;


namespace velmorant {

class AppSettings;
class CautionText;
class DelayChange;
class DelayQueries;
class EngineModelCalls;
class FooterText;
class MediaModel;
class NumberRow;
class OperatorActions;
class ProgramStatusQueries;
class SettingsGroup;
template <class T>
class SettingsPicker;
struct ProgramState;
struct RecordingState;

/// What the page reads and asks: the model's delay operations, the delay questions, whether
/// Program is on air, the emergency media's presence, Program's source, the recording the drive
/// rows follow, the media library, the settings, the delay model's changes and the holding
/// section's own sources.
struct ProgramDelaySettingsSources {
    OperatorActions& actions;
    const DelayQueries& delay;
    const EngineModelCalls& engine;
    const ProgramStatusQueries& status;
    ProgramState& program;
    RecordingState& recording;
    MediaModel& media;
    AppSettings& settings;
    DelayModelWatch watch;
    HoldingSettingsSectionSources holding;

    template <class Model>
    static ProgramDelaySettingsSources of(Model& model) {
        return {model,
                model,
                model,
                model,
                model,
                model,
                model.mediaModel,
                model.settings(),
                delayModelWatch(model),
                HoldingSettingsSectionSources::of(model)};
    }
};

class ProgramDelaySettings : public QWidget {
public:
    using Choice = ProgramDelaySettingsRules::Choice;

    /// A pop-up picker whose entries may be grouped under headings that cannot be picked. It
    /// rebuilds its list only when the choices differ, shows no entry for a value it does not
    /// hold, and hears only the operator's picks.
    class ChoicePicker : public QComboBox {
    public:
        ChoicePicker(const QString& title, std::function<void(const QVariant&)> onPick, QWidget* parent = nullptr);
        void setChoices(const std::vector<Choice>& choices);
        void showValue(const QVariant& value);
        const std::vector<Choice>& choices() const { return choices_; }
        /// The index of the choice holding `value`, -1 when none does.
        int indexOf(const QVariant& value) const;

    private:
        std::vector<Choice> choices_;
        QVariant shownValue_;
        std::function<void(const QVariant&)> onPick_;
    };

    /// The line under the typed delay.
    static constexpr const char* invalidCustomText = "Enter seconds or m:ss, such as 45, 2:30 or 15:00.";

    explicit ProgramDelaySettings(const ProgramDelaySettingsSources& sources, QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, ProgramDelaySettingsSources>
    explicit ProgramDelaySettings(Model& model, QWidget* parent = nullptr)
        : ProgramDelaySettings(ProgramDelaySettingsSources::of(model), parent) {}
    ~ProgramDelaySettings() override;

    QCheckBox* delaySwitch() const { return switch_; }
    CautionText* switchCaution() const { return switchCaution_; }
    /// Under the Delay picker: Minimum Delay decides how far behind Program runs.
    CautionText* minimumGovernsCaution() const { return minimumGoverns_; }
    ChoicePicker* delayPicker() const { return delay_; }
    QLineEdit* customField() const { return custom_; }
    /// The invalid entry line or the note; hidden when neither shows.
    QWidget* customLine() const { return customLine_; }
    QLabel* customLineText() const { return customLineText_; }
    QCheckBox* toggle(const QString& title) const;
    SettingsPicker<double>* speedPicker() const { return speed_; }
    FooterText* startFooter() const;
    FooterText* mediaFooter() const;
    HoldingSettingsSection* holdingSection() const { return holding_; }
    ChoicePicker* minimumPicker() const { return minimum_; }
    ChoicePicker* warningPicker() const { return warning_; }
    CautionText* warningCaution() const { return warningCaution_; }
    NumberRow* audioFadeRow() const { return fade_; }
    ChoicePicker* emergencyPicker() const { return emergency_; }
    CautionText* emergencyCaution() const { return emergencyCaution_; }

    /// The open confirmations, or none.
    QMessageBox* offQuestion() const { return offQuestion_; }
    QMessageBox* onQuestion() const { return onQuestion_; }
    QMessageBox* raiseQuestion() const;
    std::optional<double> pendingRaise() const;
    const std::optional<std::string>& note() const { return note_; }
    bool customInvalid() const { return customInvalid_; }

    /// How often the page redrew its widgets (a model publish that changes nothing shown must not add to it).
    int applied() const { return applied_; }

private:
    void update();
    void apply(const ProgramDelaySettingsRules::ViewState& view);
    void flip(bool on);
    void applyDelay(double seconds);
    void applyCustom();
    void setNote(std::optional<std::string> note);
    void showCustomLine();

    ProgramDelaySettingsSources sources_;
    QCheckBox* switch_;
    CautionText* switchCaution_;
    CautionText* minimumGoverns_;
    ChoicePicker* delay_;
    QLineEdit* custom_;
    QWidget* customLine_;
    QLabel* customLineIcon_;
    QLabel* customLineText_;
    SettingsGroup *start_, *media_;
    HoldingSettingsSection* holding_;
    QCheckBox *startsWhenBuilt_, *waitsForMedia_, *changesBySpeed_, *catchUp_, *snap_, *killAsks_, *operator_;
    QWidget* speedRow_;
    SettingsPicker<double>* speed_;
    ChoicePicker *minimum_, *warning_, *emergency_;
    CautionText *warningCaution_, *emergencyCaution_;
    NumberRow* fade_;

    std::optional<std::string> note_;
    bool customInvalid_ = false;
    QPointer<QMessageBox> offQuestion_, onQuestion_;
    std::unique_ptr<DelayChange> change_;
    std::optional<ProgramDelaySettingsRules::ViewState> shown_;
    int applied_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
