#pragma once
// The Diagnostics page: opens the deck's diagnostics inspector (leaving Operator mode) and
// exports the log as a text file. It keeps no settings.
#include <QWidget>

class QPushButton;

namespace velmorant {

class AppSettings;
class OperatorActions;
struct DeckSectionState;
class SettingsForm;

class DiagnosticsSettings : public QWidget {
public:
    DiagnosticsSettings(AppSettings& settings, DeckSectionState& sections, OperatorActions& actions,
                        QWidget* parent = nullptr);

    SettingsForm* form() const { return form_; }
    QPushButton* inspectorButton() const { return inspector_; }
    QPushButton* exportButton() const { return export_; }

private:
    AppSettings& settings_;
    DeckSectionState& sections_;
    OperatorActions& actions_;
    SettingsForm* form_;
    QPushButton *inspector_, *export_;
};

}  // namespace velmorant
