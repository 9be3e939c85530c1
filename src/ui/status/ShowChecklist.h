#pragma once
// "Get Ready for the Show": a window-modal sheet listing input, picture, recording drive, delay
// with its holding slide, the Output Window (with two or more displays) and the stream, each a
// row with a status mark, a one-line account and one button. Rows are recomputed from the model
// whenever a value they read changes; the delay figure alone lives in a clock leaf. The sheet
// never dismisses itself: its controls call `close`, with what the presenter does next.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "base/Connection.h"
#include "ui/kit/model/Theme.h"
#include "ui/status/model/ChecklistFollowUp.h"
#include "ui/status/model/ShowChecklistItems.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace velmorant {

class AppState;
class ScreenDirectory;

class ShowChecklist : public QDialog {
public:
    using Status = ChecklistStatus;
    using Close = std::function<void(std::optional<ChecklistFollowUp>)>;

    /// `screens`: the displays (none: this computer's screens).
    ShowChecklist(AppState& state, Close close, QWidget* parent, std::function<void()> openSettings = {},
                  ScreenDirectory* screens = nullptr);
    ~ShowChecklist() override;

    /// The status mark's symbol name and colour in `scheme`.
    static const char* symbolName(Status status);
    static QColor symbolColor(Status status, ColorScheme scheme);
    /// "Ready", "Needs attention", "Not ready".
    static QString accessibleValue(Status status);

    /// The rows' buttons by name ("input", "picture", "drive", "delay", "output", "streamTest",
    /// "stream") and "done"; none when the row shows no such button now.
    QPushButton* button(const QString& name) const;
    const std::vector<ChecklistRow>& rows() const { return rows_; }
    /// How often the rows were laid out anew (a delay tick adds none).
    int rebuilds() const { return rebuilds_; }
    /// The delay row's live value; none while the delay is off.
    QLabel* delayValueLabel() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void rebuild();
    void act(ChecklistAction action);
    void fitHeight();

    static constexpr int fixedWidth = 440;

    AppState& state_;
    Close close_;
    std::function<void()> openSettings_;
    std::unique_ptr<ScreenDirectory> ownScreens_;
    ScreenDirectory* screens_;
    std::vector<ChecklistRow> rows_;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    QPushButton* done_ = nullptr;
    int rebuilds_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
