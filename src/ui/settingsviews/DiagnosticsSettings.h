#pragma once
// The Diagnostics page: opens the deck's diagnostics inspector (leaving Operator mode) and
// exports the log as a text file. It keeps no settings.
#include <QWidget>

class QPushButton;

namespace velmorant {

class AppState;
class SettingsForm;

class DiagnosticsSettings : public QWidget {
public:
    explicit DiagnosticsSettings(AppState& state, QWidget* parent = nullptr);

    SettingsForm* form() const { return form_; }
    QPushButton* inspectorButton() const { return inspector_; }
    QPushButton* exportButton() const { return export_; }

private:
    AppState& state_;
    SettingsForm* form_;
    QPushButton *inspector_, *export_;
};

}  // namespace velmorant
