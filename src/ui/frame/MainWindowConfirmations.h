#pragma once
// The deck window's questions before actions that cannot be taken back: killing the last seconds
// of the delayed program, putting an edit back on air, ending the stream, and stopping the
// recording on air. The model raises each by setting a value; this shows a window-modal message
// box for it, with a destructive and a cancelling button, runs the answer and clears the value
// when the box closes. A question never waits behind a sheet: its box opens over it. A box that
// closes because its window goes off screen writes nothing back: the question stays pending in
// the model and is asked again when the window comes back.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "ui/frame/model/RootView.h"

class QWidget;

namespace velmorant {

class DelayEditsModel;
class OperatorActions;
class ProgramStatusQueries;
class StreamsModel;
struct ProgramState;
struct StreamingState;
struct WindowState;

/// What the questions follow and answer with: the model's commands, the message of stopping the
/// recording on air, the pending kill and undo, the end-stream and stop-recording questions,
/// Program and the stream (what the open boxes say), and the model's putting an edit back on air.
struct MainWindowConfirmationsSources {
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    DelayEditsModel& delayEdits;
    StreamsModel& streams;
    WindowState& windows;
    ProgramState& program;
    StreamingState& streaming;
    std::function<void()> confirmUndoEdit;

    template <class Model>
    static MainWindowConfirmationsSources of(Model& model) {
        return {model, model, model.delayEditsModel, model.streamsModel, model, model, model,
                [&model] { model.confirmUndoEdit(); }};
    }
};

class MainWindowConfirmations : public QObject {
public:
    enum class Question { kill, undo, endStream, stopRecording };

    /// `window` is the deck window the boxes are modal to; it and `root` outlive this.
    MainWindowConfirmations(const MainWindowConfirmationsSources& sources, RootView& root, QWidget* window);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, MainWindowConfirmationsSources>
    MainWindowConfirmations(Model& model, RootView& root, QWidget* window)
        : MainWindowConfirmations(MainWindowConfirmationsSources::of(model), root, window) {}
    ~MainWindowConfirmations() override;

    /// The box of `question` while it is up.
    QMessageBox* box(Question question) const { return boxes_[index(question)]; }

    /// Opens, closes and rewords the boxes after the model changed.
    void evaluate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Texts {
        std::string title, message, destructive, cancel;
    };
    static size_t index(Question question) { return static_cast<size_t>(question); }
    bool isRaised(Question question) const;
    Texts texts(Question question) const;
    void open(Question question);
    /// Takes the box away without an answer.
    void withdraw(Question question);
    void answered(Question question, QMessageBox* box);

    MainWindowConfirmationsSources sources_;
    RootView& root_;
    QWidget* window_;
    std::array<QPointer<QMessageBox>, 4> boxes_;
    /// An answer is being carried out: its own writes to the model ask nothing.
    bool answering_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
