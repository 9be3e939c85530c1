#pragma once
// The edit history panel: the next removal's points and reason, undo and redo, and the most
// recent decisions of the delayed Program's edit list with a Restore for what has not aired of
// a removal. It changes nothing itself: every button calls an operator action. The deck's
// Remove popup and the edit history sheet both place `EditHistoryPopover`. What the list and the
// count show is EditHistoryRules. Main thread.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/FrameRange.h"
#include "base/Uuid.h"
#include "ui/timeline/model/EditHistoryRules.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmorant {

class Clocks;
class DelayEditsModel;
class EnginePresence;
class OperatorActions;
class ProgramTimeline;
struct ProgramState;
struct RecordingState;

/// The removed total and the newest decisions, newest first. It reads the delay's status, the
/// recording's rate and Program's frame; the edit list comes from `timeline`, which the parent
/// answers from the running engines (the parent calls `refresh` when they change). A Restore
/// button calls `restore`.
class EditHistoryList : public QWidget {
public:
    EditHistoryList(ProgramState& program, RecordingState& recording, Clocks& clocks,
                    std::function<const ProgramTimeline*()> timeline,
                    std::function<void(HalfOpenFrameRange)> restore, QWidget* parent = nullptr);

    const EditHistoryRules::ViewState& viewState() const { return shown_; }
    /// The Restore button of the row of `id`, if it has one.
    QPushButton* restoreButton(const Uuid& id) const;
    /// Reads the model again; the rows are rebuilt only when they change.
    void refresh();

private:
    void rebuild();

    ProgramState& program_;
    RecordingState& recording_;
    Clocks& clocks_;
    std::function<const ProgramTimeline*()> timeline_;
    std::function<void(HalfOpenFrameRange)> restore_;
    EditHistoryRules::ViewState shown_;
    bool built_ = false;
    QLabel* removed_;
    QLabel* empty_;
    QWidget* grid_;
    QGridLayout* gridLayout_;
    std::vector<std::pair<Uuid, QPushButton*>> restoreButtons_;
    ConnectionBag connections_;
};

class EditHistoryPopover : public QWidget {
public:
    static constexpr int panelWidth = 360;

    /// The buttons call `actions`; the reason and the points are `edits`'; the list reads the
    /// delay, the recording, the clocks and the edit list `timeline` answers, again whenever
    /// `engines` come or go. Return in the reason field calls `dismiss`.
    EditHistoryPopover(OperatorActions& actions, DelayEditsModel& edits, ProgramState& program,
                       RecordingState& recording, Clocks& clocks, EnginePresence& engines,
                       std::function<const ProgramTimeline*()> timeline, std::function<void()> dismiss,
                       QWidget* parent = nullptr);
    /// The same for a parent that holds the whole model (each part is one of the model's, the
    /// edit list its Program status's).
    template <class Model>
    EditHistoryPopover(Model& model, std::function<void()> dismiss, QWidget* parent = nullptr)
        : EditHistoryPopover(model, model.delayEditsModel, model, model, model.clocks, model,
                             [&model] { return model.programTimeline(); }, std::move(dismiss), parent) {}

    QLineEdit* reasonField() const { return reason_; }
    QToolButton* undoButton() const { return undo_; }
    QToolButton* redoButton() const { return redo_; }
    QPushButton* clearPointsButton() const { return clear_; }
    QLabel* countLabel() const { return count_; }
    EditHistoryList* list() const { return list_; }

private:
    void refresh();

    OperatorActions& actions_;
    DelayEditsModel& edits_;
    ProgramState& program_;
    QLineEdit* reason_;
    QToolButton* undo_;
    QToolButton* redo_;
    QPushButton* clear_;
    QLabel* count_;
    EditHistoryList* list_;
    ConnectionBag connections_;
};

}  // namespace velmorant
