#pragma once
// The delay controls' questions and the one way they change the Program Delay.
//
// `openQuestion` opens a confirmation with one destructive button and "Cancel" without blocking
// (`QMessageBox::open`), so tests answer it by clicking its buttons. `DelayChange` sets the
// Program Delay at once, or first asks when viewers would see Program freeze for the raise; the
// nudges and the delay popover both change the delay through it. Main thread only.
#include <functional>
#include <optional>
#include <string>

#include <QMessageBox>
#include <QPointer>

namespace velmorant {

class DelayQueries;
class OperatorActions;

/// A question titled `title` with `message` (none: no message), a destructive `confirmTitle`
/// button that runs `onConfirm`, and "Cancel". Deletes itself when closed in any way.
QMessageBox* openQuestion(QWidget* parent, const std::string& title, const std::optional<std::string>& message,
                          const std::string& confirmTitle, std::function<void()> onConfirm);
/// The button of `box` with the given text, or none.
QAbstractButton* questionButton(const QMessageBox* box, const QString& text);

class DelayChange {
public:
    /// `applied` hears the note of every change made (none: no note).
    DelayChange(OperatorActions& actions, const DelayQueries& queries, QWidget* parent,
                std::function<void(std::optional<std::string>)> applied);
    ~DelayChange();
    DelayChange(const DelayChange&) = delete;
    DelayChange& operator=(const DelayChange&) = delete;

    /// Sets the Program Delay to `seconds`, or asks first when the raise would freeze Program
    /// for viewers; nothing changes until the operator answers.
    void request(double seconds);
    /// The value waiting for the answer.
    std::optional<double> pendingRaise() const { return pendingRaise_; }
    /// The open question, or none.
    QMessageBox* question() const { return question_; }

private:
    void apply(double seconds);

    OperatorActions& actions_;
    const DelayQueries& queries_;
    QWidget* parent_;
    std::function<void(std::optional<std::string>)> applied_;
    std::optional<double> pendingRaise_;
    QPointer<QMessageBox> question_;
};

}  // namespace velmorant
