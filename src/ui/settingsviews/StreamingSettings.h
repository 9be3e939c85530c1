#pragma once
// The Streaming page: which preset the main stream uses and whether its secret is stored (the
// destination and the secret are edited in the deck's stream inspector, which the page opens),
// what the stream carries, and the stream's behaviour switches. A test run adds the switch to
// simulate streaming. What the Destination section shows is StreamingSettingsRules.
#include <vector>

#include <QString>
#include <QWidget>

#include "app/StreamStatus.h"
#include "base/Connection.h"
#include "program/TransitionStyle.h"
#include "ui/settingsviews/model/StreamingSettingsRules.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace velmorant {

class AppSettings;
struct DeckSectionState;
struct StreamingState;
class SettingsForm;
template <class T>
class SettingsPicker;

class StreamingSettings : public QWidget {
public:

    /// `development` adds the section that simulates streaming (the process runs under test).
    StreamingSettings(AppSettings& settings, StreamingState& streaming, DeckSectionState& sections, bool development,
                      QWidget* parent = nullptr);
    StreamingSettings(AppSettings& settings, StreamingState& streaming, DeckSectionState& sections,
                      QWidget* parent = nullptr);
    ~StreamingSettings() override;

    SettingsForm* form() const { return form_; }
    QLabel* presetValue() const { return preset_; }
    QLabel* secretTitle() const { return secretTitle_; }
    QLabel* secretValue() const { return secretValue_; }
    QPushButton* inspectorButton() const { return inspector_; }
    QCheckBox* toggle(const QString& title) const;
    SettingsPicker<TransitionStyle>* transitionPicker() const { return transition_; }

private:
    void refresh();

    AppSettings& settings_;
    StreamingState& streaming_;
    DeckSectionState& sections_;
    SettingsForm* form_;
    QLabel *preset_, *secretTitle_ = nullptr, *secretValue_;
    QPushButton* inspector_;
    QCheckBox *confirm_, *postShow_, *stopRecording_, *mock_ = nullptr;
    SettingsPicker<TransitionStyle>* transition_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
