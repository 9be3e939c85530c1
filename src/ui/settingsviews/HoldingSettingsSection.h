#pragma once
// The Program Delay page's section "While the delay builds": the holding slide (item 1 of the
// Holding playlist) with the ways to change it and a warning when its file is missing, and the
// two switches of the holding automation. It reads the model and writes only the two settings.
#include <optional>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "media/MediaAsset.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace velmorant {

class AppState;
class CautionText;
class ElidingLabel;
class HoldingChooserMenu;
class HoldingThumbnail;
class SettingsGroup;

class HoldingSettingsSection : public QWidget {
public:
    /// What the holding row shows, from the model.
    struct RowInputs {
        std::optional<MediaAsset> asset;
        int count = 0;
        bool loops = false;
        bool nothingPlayable = true;
        bool operator==(const RowInputs&) const = default;
    };

    explicit HoldingSettingsSection(AppState& state, QWidget* parent = nullptr);
    ~HoldingSettingsSection() override;

    SettingsGroup* group() const { return group_; }
    HoldingThumbnail* thumbnail() const { return thumbnail_; }
    HoldingChooserMenu* chooser() const { return chooser_; }
    QPushButton* editButton() const { return edit_; }
    ElidingLabel* nameLabel() const { return name_; }
    QLabel* detailLabel() const { return detail_; }
    CautionText* warning() const { return warning_; }
    QCheckBox* holdToggle() const { return hold_; }
    QCheckBox* showAfterToggle() const { return show_; }
    QLabel* showDescription() const { return showDescription_; }
    /// How often the row redrew for a model change.
    int applied() const { return applied_; }

    /// The second switch's second line for `holdWhileBuilding`.
    static QString showDescription(bool holdWhileBuilding);

private:
    void refresh();

    AppState& state_;
    SettingsGroup* group_;
    HoldingThumbnail* thumbnail_;
    ElidingLabel* name_;
    QLabel* detail_;
    HoldingChooserMenu* chooser_;
    QPushButton* edit_;
    CautionText* warning_;
    QCheckBox *hold_, *show_;
    QLabel* showDescription_;
    std::optional<RowInputs> shown_;
    int applied_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
