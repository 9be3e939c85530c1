#pragma once
// The playlist options: Loop playlist, Auto-advance, the transition with its length stepper and
// what Program does after the last item. Every control writes the stored playlist at once and
// the form is drawn again from what the library then holds; it keeps no copy of its own.
#include <functional>

#include <QWidget>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "ui/playlists/model/PlaylistRules.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

namespace velmorant {

class AppSettings;

class MediaModel;
class OperatorActions;
class ProgramStatusQueries;
struct ProgramState;

/// The transition length: "%g s" with a step up and a step down.
class TransitionLengthStepper : public QWidget {
public:
    explicit TransitionLengthStepper(QWidget* parent = nullptr);
    void setLength(double seconds);
    QLabel* label() const { return label_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    /// Told the length a step asks for (its listener holds it to the range).
    [[nodiscard]] Connection connectStep(std::function<void(double)> listener) {
        return stepListeners_.connect(std::move(listener));
    }

private:
    Signal<double> stepListeners_;
    double length_ = 0;
    QLabel* label_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

class PlaylistSettingsForm : public QWidget {
public:
    /// Shows the playlist `playlistID` of `media`'s document and edits it through `actions`; drawn
    /// again with each document and each change of Program (`program`) or of the Program Delay
    /// setting (`settings`), whose normal source `status` gives.
    PlaylistSettingsForm(OperatorActions& actions, MediaModel& media, ProgramState& program,
                         ProgramStatusQueries& status, AppSettings& settings, const Uuid& playlistID,
                         QWidget* parent = nullptr);
    ~PlaylistSettingsForm() override;

    const PlaylistSettingsState& shown() const { return shown_; }
    QLabel* titleLabel() const { return title_; }
    QCheckBox* loopToggle() const { return loop_; }
    QCheckBox* autoAdvanceToggle() const { return autoAdvance_; }
    QComboBox* transitionPicker() const { return transition_; }
    TransitionLengthStepper* stepper() const { return stepper_; }
    QComboBox* endPicker() const { return end_; }
    QLabel* captionLabel() const { return caption_; }

private:
    void refresh();
    std::optional<MediaPlaylist> playlist() const;
    void edit(const std::function<void(MediaPlaylist&)>& change);

    OperatorActions& actions_;
    MediaModel& media_;
    ProgramStatusQueries& status_;
    const Uuid playlistID_;
    PlaylistSettingsState shown_;
    QWidget* content_ = nullptr;
    QLabel* title_ = nullptr;
    QCheckBox* loop_ = nullptr;
    QCheckBox* autoAdvance_ = nullptr;
    QComboBox* transition_ = nullptr;
    TransitionLengthStepper* stepper_ = nullptr;
    QComboBox* end_ = nullptr;
    QLabel* caption_ = nullptr;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
