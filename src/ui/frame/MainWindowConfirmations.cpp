/*
 * Shows up to four confirmation questions as window-modal message boxes and carries out the
 * answers. The model's pending values decide which boxes exist: a change to an observed value runs
 * `evaluate`, which opens, rewords or withdraws boxes to match. A click goes through `answered`,
 * which acts on a confirmation, clears the pending value and evaluates again. Hiding the window
 * takes the boxes down but leaves the pending values, so showing it can ask again.
 */
#include "ui/frame/MainWindowConfirmations.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "app/DelayEditsModel.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/StreamingState.h"
#include "app/StreamsModel.h"
#include "app/WindowState.h"
#include "control/OperatorActions.h"
#include "ui/kit/QuestionBox.h"

namespace velmorant {

namespace {

// `evaluate` and the hide handling walk this list, so a question missing here would never be
// opened. When several are pending at once, their boxes open in this order.
constexpr std::array allQuestions{MainWindowConfirmations::Question::kill, MainWindowConfirmations::Question::undo,
                                  MainWindowConfirmations::Question::endStream,
                                  MainWindowConfirmations::Question::stopRecording};

}  // namespace

MainWindowConfirmations::MainWindowConfirmations(const MainWindowConfirmationsSources& sources, RootView& root,
                                                 QWidget* window)
    : QObject(window), sources_(sources), root_(root), window_(window) {
    // The new value is ignored: `evaluate` reads the current state itself, so one handler serves
    // connections of different value types.
    auto follow = [this](const auto&) { evaluate(); };
    connections_.push_back(sources_.delayEdits.killConfirmSeconds.connect(follow));
    connections_.push_back(sources_.delayEdits.undoConfirmation.connect(follow));
    connections_.push_back(sources_.streams.isEndStreamConfirmPresented.connect(follow));
    connections_.push_back(sources_.windows.isStopCaptureConfirmPresented.connect(follow));
    // What the open questions say.
    connections_.push_back(sources_.program.program.connect(follow));  // the kill's bypass note
    connections_.push_back(sources_.streaming.stream.connect(follow));
    window_->installEventFilter(this);
}

// The boxes are the window's children and go with it; the connections to them end with this.
MainWindowConfirmations::~MainWindowConfirmations() = default;

bool MainWindowConfirmations::isRaised(Question question) const {
    switch (question) {
        case Question::kill: return sources_.delayEdits.killConfirmSeconds().has_value();
        case Question::undo: return sources_.delayEdits.undoConfirmation().has_value();
        case Question::endStream: return sources_.streams.isEndStreamConfirmPresented();
        case Question::stopRecording: return sources_.windows.isStopCaptureConfirmPresented();
    }
    return false;
}

MainWindowConfirmations::Texts MainWindowConfirmations::texts(Question question) const {
    switch (question) {
        case Question::kill: return {root_.killTitle(), root_.killMessage(), "Kill", "Cancel"};
        case Question::undo: {
            // The pending edit carries its own wording. The empty strings only guard the
            // dereference, as `evaluate` asks for texts only while the question is raised.
            const auto& pending = sources_.delayEdits.undoConfirmation();
            return {pending ? pending->title : "", pending ? pending->message : "", "Put Back on Air", "Cancel"};
        }
        case Question::endStream:
            return {"End the Live Stream?", root_.endStreamMessage(), "End Stream", "Keep Streaming"};
        case Question::stopRecording:
            return {"Stop recording while on air?", sources_.status.stopRecordingOnAirMessage(), "Stop Recording",
                    "Keep Recording"};
    }
    return {};
}

// Safe to repeat, since a question with an open box is never opened twice. For example, when
// `killConfirmSeconds` goes from empty to 30 a box opens; from 30 to 45 the same box gets new
// text; back to empty withdraws it. A question raised while the window is hidden gets no box until
// the window shows.
void MainWindowConfirmations::evaluate() {
    if (answering_) return;
    for (Question question : allQuestions) {
        QMessageBox* shown = boxes_[index(question)];
        const bool raised = isRaised(question);
        if (!raised && shown) withdraw(question);
        else if (raised && !shown && window_->isVisible()) open(question);
        else if (raised && shown) {
            const Texts now = texts(question);
            setQuestion(*shown, QString::fromStdString(now.title));
            shown->setInformativeText(QString::fromStdString(now.message));
        }
    }
}

void MainWindowConfirmations::open(Question question) {
    const Texts words = texts(question);
    auto* box = new QMessageBox(window_);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    setQuestion(*box, QString::fromStdString(words.title));
    box->setInformativeText(QString::fromStdString(words.message));
    box->addButton(QString::fromStdString(words.destructive), QMessageBox::DestructiveRole);
    QPushButton* cancel = box->addButton(QString::fromStdString(words.cancel), QMessageBox::RejectRole);
    // Nothing that cannot be taken back happens on Return alone.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // The result code is ignored because `answered` reads the clicked button's role. The box is
    // captured so that a signal from a box no longer current can be told apart.
    connect(box, &QMessageBox::finished, this, [this, question, box](int) { answered(question, box); });
    boxes_[index(question)] = box;
    box->open();
}

// Takes the box down without answering: the pending value in the model is untouched. Does nothing
// visible when no box is open.
void MainWindowConfirmations::withdraw(Question question) {
    if (QMessageBox* box = boxes_[index(question)]) {
        // Cut first, so that nothing the box emits while going away counts as an answer.
        disconnect(box, nullptr, this, nullptr);
        box->hide();
        // Deletion is deferred because `answered` calls this from within the box's own `finished`
        // signal.
        box->deleteLater();
    }
    boxes_[index(question)] = nullptr;
}

void MainWindowConfirmations::answered(Question question, QMessageBox* box) {
    if (boxes_[index(question)] != box) return;
    QAbstractButton* clicked = box->clickedButton();
    // Only the destructive button confirms; Escape, the cancel button or no button at all counts
    // as a refusal.
    const bool confirmed = clicked && box->buttonRole(clicked) == QMessageBox::DestructiveRole;
    withdraw(question);
    // Closed because the window went: the question stays pending in the model.
    if (!window_->isVisible()) return;
    // The kill's growth writes a new length before the model takes it: no new box for that.
    answering_ = true;
    switch (question) {
        case Question::kill:
            if (confirmed) root_.confirmKillFromPress();
            // Cleared for either answer, as are the other questions' values; left set, the closing
            // `evaluate` would ask the same question again.
            sources_.delayEdits.killConfirmSeconds.set(std::nullopt);
            break;
        case Question::undo:
            if (confirmed) sources_.confirmUndoEdit();
            sources_.delayEdits.undoConfirmation.set(std::nullopt);
            break;
        case Question::endStream:
            if (confirmed) sources_.actions.confirmEndStream();
            sources_.streams.isEndStreamConfirmPresented.set(false);
            break;
        case Question::stopRecording:
            // The model's stop request is what asked: the confirmation stops at once.
            if (confirmed) sources_.actions.confirmStopCapture();
            sources_.windows.isStopCaptureConfirmPresented.set(false);
            break;
    }
    answering_ = false;
    // Catches up on changes skipped while `answering_` was set, including another question raised
    // by the action itself.
    evaluate();
}

bool MainWindowConfirmations::eventFilter(QObject* watched, QEvent* event) {
    // Spontaneous events come from the window system, as when the window is minimised, and leave
    // the boxes alone.
    if (watched == window_ && !event->spontaneous()) {
        // Off screen the questions go unanswered; back on screen the pending ones are asked again.
        if (event->type() == QEvent::Hide)
            for (Question question : allQuestions) withdraw(question);
        // The filter sees the event before the window does, so evaluation waits for the event loop
        // and boxes open after the window has handled its own showing.
        if (event->type() == QEvent::Show) QTimer::singleShot(0, this, [this] { evaluate(); });
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace velmorant
