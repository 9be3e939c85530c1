#pragma once
// The footer's row for an edit's receipt (`EditReceipts` of the model library makes them).
// Main thread.
#include <optional>

#include <QWidget>

#include "ui/timeline/model/EditReceipts.h"

class QLabel;
class QPushButton;

namespace velmorant {

class OperatorActions;
struct ProgramState;

/// The footer's receipt: symbol, one elided line of coloured parts, and Undo for a removal
/// while undo is possible.
class EditReceiptRow : public QWidget {
public:
    EditReceiptRow(ProgramState& program, OperatorActions& actions, QWidget* parent = nullptr);
    void setReceipt(const std::optional<EditReceipt>& receipt);
    /// The line's parts with their roles, for painting and tests.
    QString plainText() const;
    QPushButton* undoButton() const { return undo_; }
    QWidget* line() const { return line_; }
    /// The receipt's symbol.
    QLabel* symbol() const { return icon_; }
    void refreshUndo();

private:
    ProgramState& program_;
    OperatorActions& actions_;
    std::optional<EditReceipt> receipt_;
    QLabel* icon_;
    QWidget* line_;
    QPushButton* undo_;
};

}  // namespace velmorant
