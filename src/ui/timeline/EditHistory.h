#pragma once
// The edit history panel: the next removal's points and reason, undo and redo, and the most
// recent decisions of the delayed Program's edit list with a Restore for what has not aired of
// a removal. It changes nothing itself: every button calls an operation of the model. The deck's
// Remove popup and the edit history sheet both place `EditHistoryPopover`. Main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/FrameRange.h"
#include "base/Uuid.h"
#include "capture/FrameRate.h"
#include "delay/EditDecision.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace velmorant {

class AppState;

/// The removed total and the newest decisions, newest first.
class EditHistoryList : public QWidget {
public:
    static constexpr int maxRows = 6;

    /// What the list reads. `removedIn` answers the program timeline's removed frames in a
    /// closed range; empty without a timeline.
    struct Inputs {
        int64_t removedFrames = 0;
        FrameRate frameRate{1001, 60000};
        std::vector<EditDecision> edits;
        std::optional<int64_t> programFrame;
        std::function<int64_t(FrameRange)> removedIn;

        static Inputs of(const AppState& state);
    };
    struct Row {
        Uuid id;
        std::string time, action, reason;
        /// The whole row for assistive technology: action, time and the reason when there is one.
        std::string accessibleName;
        /// What Restore puts back (the model narrows it to what has not aired); none: no button.
        std::optional<HalfOpenFrameRange> restore;
        std::string restoreAccessibleName;
        bool operator==(const Row&) const = default;
    };
    struct ViewState {
        /// "4.0 s removed".
        std::string removedText;
        std::vector<Row> rows;
        bool operator==(const ViewState&) const = default;
    };

    static ViewState derive(const Inputs& in);
    /// "Blade"; otherwise "Remove", "Restore" or "Replace", a blank and the range's duration.
    static std::string actionText(const EditDecision& edit, const FrameRate& rate);
    /// The reason as shown: a blade's default reason is left out, a ripple delete reads "Removed".
    static std::string displayReason(const EditDecision& edit);
    /// Removed frames in seconds at `rate`, dividing by 1 below one frame per second.
    static double removedSeconds(int64_t removedFrames, const FrameRate& rate);
    /// Whether a removal still has frames after Program that the edit list keeps removed.
    static bool showsRestore(const EditDecision& edit, std::optional<int64_t> programFrame,
                             const std::function<int64_t(FrameRange)>& removedIn);

    explicit EditHistoryList(AppState& state, QWidget* parent = nullptr);

    const ViewState& viewState() const { return shown_; }
    /// The Restore button of the row of `id`, if it has one.
    QPushButton* restoreButton(const Uuid& id) const;
    /// Reads the model again; the rows are rebuilt only when they change.
    void refresh();

private:
    void rebuild();

    AppState& state_;
    ViewState shown_;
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

    /// "0 edits", "1 edit", "2 edits".
    static std::string countText(int64_t count);

    /// Return in the reason field calls `dismiss`.
    EditHistoryPopover(AppState& state, std::function<void()> dismiss, QWidget* parent = nullptr);

    QLineEdit* reasonField() const { return reason_; }
    QToolButton* undoButton() const { return undo_; }
    QToolButton* redoButton() const { return redo_; }
    QPushButton* clearPointsButton() const { return clear_; }
    QLabel* countLabel() const { return count_; }
    EditHistoryList* list() const { return list_; }

private:
    void refresh();

    AppState& state_;
    QLineEdit* reason_;
    QToolButton* undo_;
    QToolButton* redo_;
    QPushButton* clear_;
    QLabel* count_;
    EditHistoryList* list_;
    ConnectionBag connections_;
};

}  // namespace velmorant
