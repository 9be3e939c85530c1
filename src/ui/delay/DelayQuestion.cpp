/*
 * Asks before a delay raise that would freeze Program, and otherwise passes the change straight
 * on. request() chooses between the two ways, and both end in apply(), which hands the action's
 * note to the applied_ callback. The dialog is window-modal and answers through signals, so
 * request() returns while the question is still open and pendingRaise_ holds the value in the
 * meantime.
 */
#include "ui/delay/DelayQuestion.h"

#include <QAbstractButton>
#include <QPushButton>

#include "app/DelayQueries.h"
#include "control/OperatorActions.h"
#include "ui/kit/QuestionBox.h"

namespace velmorant {

QMessageBox* openQuestion(QWidget* parent, const std::string& title, const std::optional<std::string>& message,
                          const std::string& confirmTitle, std::function<void()> onConfirm) {
    // The box deletes itself on close, so a caller that keeps the returned pointer needs a
    // QPointer, which turns null by itself.
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    setQuestion(*box, QString::fromStdString(title));
    if (message) box->setInformativeText(QString::fromStdString(*message));
    QPushButton* confirm = box->addButton(QString::fromStdString(confirmTitle), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Cancel is both the default and the escape button, so neither Enter nor Escape confirms by
    // accident.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(confirm, &QPushButton::clicked, box, [onConfirm = std::move(onConfirm)] { onConfirm(); });
    box->open();
    return box;
}

// Compares the full text exactly; a null box, such as a question already gone, gives null.
QAbstractButton* questionButton(const QMessageBox* box, const QString& text) {
    if (!box) return nullptr;
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text) return button;
    return nullptr;
}

DelayChange::DelayChange(OperatorActions& actions, const DelayQueries& queries, QWidget* parent,
                         std::function<void(std::optional<std::string>)> applied)
    : actions_(actions), queries_(queries), parent_(parent), applied_(std::move(applied)) {}

DelayChange::~DelayChange() {
    // The question's buttons call back into this object: it goes with it.
    if (question_) {
        // Disconnecting first keeps the finished handler, which writes pendingRaise_, from running
        // during the delete.
        question_->disconnect();
        delete question_.data();
    }
}

void DelayChange::request(double seconds) {
    const auto freeze = queries_.delayRaiseFreezeSeconds(seconds);
    if (!freeze) return apply(seconds);
    // Close the old question before storing the new value, because closing emits finished and that
    // handler clears pendingRaise_. With 20 waiting and 30 asked for, 20 is cleared and then 30
    // stored; in the reverse order the 30 would be wiped.
    if (question_) question_->close();
    pendingRaise_ = seconds;
    question_ = openQuestion(parent_, queries_.delayRaiseConfirmationTitle(*freeze),
                             queries_.delayRaiseConfirmationMessage(*freeze, seconds), "Raise Delay",
                             // The box has closed (and cleared the pending value) before this runs.
                             [this, seconds] {
                                 pendingRaise_.reset();
                                 apply(seconds);
                             });
    // Cancel, Escape or closing the window: nothing changes.
    QObject::connect(question_, &QMessageBox::finished, question_, [this] { pendingRaise_.reset(); });
}

void DelayChange::apply(double seconds) { applied_(actions_.setProgramDelayKeepingBuffer(seconds)); }

}  // namespace velmorant
