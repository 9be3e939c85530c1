#pragma once
// The sheet of one playlist item: its media's name, where a video starts, how long the item
// plays (or an image holds) and whether it loops. Nothing is written while the operator types;
// Apply writes the play time, then the loop and start, then the name, and closes.
#include <QLabel>

#include "base/Uuid.h"
#include "media/PlaylistItem.h"
#include "ui/kit/Sheet.h"
#include "ui/playlists/model/PlaylistRules.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace velmorant {

class MediaModel;
class OperatorActions;

class PlaylistItemSheet : public Sheet {
public:
    /// Loads its fields from `item` and the library's asset in `media` as they are now; Apply
    /// writes through `actions`.
    PlaylistItemSheet(OperatorActions& actions, MediaModel& media, const Uuid& playlistID, PlaylistItem item,
                      QWidget* window);

    const Uuid& playlistID() const { return playlistID_; }
    const PlaylistItem& item() const { return item_; }
    QLabel* titleLabel() const { return title_; }
    QLineEdit* nameField() const { return name_; }
    /// None for an image.
    QLineEdit* startField() const { return start_; }
    QLineEdit* durationField() const { return duration_; }
    QLabel* durationLabel() const { return durationLabel_; }
    QCheckBox* loopToggle() const { return loop_; }
    QLabel* footerLabel() const { return footer_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* cancelButton() const { return cancel_; }
    /// The fields as typed.
    PlaylistItemSheetRules::Fields fields() const;

private:
    void write();

    OperatorActions& actions_;
    const Uuid playlistID_;
    const PlaylistItem item_;
    const std::optional<MediaAsset> asset_;
    QLabel* title_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* duration_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    QCheckBox* loop_ = nullptr;
    QLabel* footer_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace velmorant
