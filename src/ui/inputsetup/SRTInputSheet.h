#pragma once
// Adding or editing an SRT input: its name, whether it listens on a port or calls a sender, the
// latency, stream ID and passphrase. The form's rules are a plain value (`SRTInputForm`, in the
// model library). The sheet is a thin widget over one form; it saves through the operator
// actions, which keep the passphrase in the secret store, and stays open with the store's answer
// (an alert) when that fails.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/SheetRequests.h"
#include "ui/inputsetup/model/SRTInputForm.h"
#include "ui/kit/Sheet.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QWidget;

namespace velmorant {

class AlertsModel;
class AppSettings;
class OperatorActions;
class SettingsGroup;
class SwitcherQueries;

class SRTInputSheet : public Sheet {
public:
    /// `queries` reads the stored passphrase and the next free port; `alerts` carries the secret
    /// store's refusal of a save.
    SRTInputSheet(OperatorActions& actions, SwitcherQueries& queries, const AppSettings& settings,
                  const AlertsModel& alerts, SRTInputSheetRequest request, QWidget* parent);
    const SRTInputSheetRequest& request() const { return request_; }
    const SRTInputForm& form() const { return form_; }

    /// The shown problem: a check that fails, or the secret store's refusal of the last save.
    std::optional<std::string> problem() const;
    /// Checks, saves through the model and closes; with a problem, does nothing.
    void save();

    QLabel* titleLabel() const { return title_; }
    QLineEdit* nameField() const { return name_; }
    QRadioButton* listenButton() const { return listen_; }
    QRadioButton* callButton() const { return call_; }
    QLineEdit* portField() const { return port_; }
    QLabel* callLineLabel() const { return callLine_; }
    QLineEdit* addressField() const { return address_; }
    QComboBox* latencyBox() const { return latency_; }
    QLineEdit* streamIDField() const { return streamID_; }
    QLineEdit* passphraseField() const { return passphrase_; }
    QToolButton* showPassphraseButton() const { return showPassphrase_; }
    QWidget* problemRow() const { return problemRow_; }
    QLabel* problemLabel() const { return problemText_; }
    QLabel* unreadableNote() const { return unreadable_; }
    QPushButton* confirmButton() const { return confirm_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void edited();
    void refresh();
    void addressEdited(const QString& text);

    OperatorActions& actions_;
    const AppSettings& settings_;
    const AlertsModel& alerts_;
    SRTInputSheetRequest request_;
    SRTInputForm form_;
    bool passphraseUnreadable_ = false;
    bool passphraseEdited_ = false;
    bool showsPassphrase_ = false;
    std::optional<std::string> storeFailure_;
    std::optional<int64_t> callLinePort_;

    SettingsGroup* rows_ = nullptr;
    QLabel* title_ = nullptr;
    QLineEdit* name_ = nullptr;
    QButtonGroup* way_ = nullptr;
    QRadioButton* listen_ = nullptr;
    QRadioButton* call_ = nullptr;
    QWidget* portRow_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLabel* callLine_ = nullptr;
    QWidget* addressRow_ = nullptr;
    QLineEdit* address_ = nullptr;
    QComboBox* latency_ = nullptr;
    QLineEdit* streamID_ = nullptr;
    QLineEdit* passphrase_ = nullptr;
    QToolButton* showPassphrase_ = nullptr;
    QWidget* problemRow_ = nullptr;
    QLabel* problemText_ = nullptr;
    QLabel* unreadable_ = nullptr;
    QPushButton* confirm_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace velmorant
