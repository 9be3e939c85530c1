#pragma once
// The Program Delay page's section "While the delay builds": the holding slide (item 1 of the
// Holding playlist) with the ways to change it and a warning when its file is missing, and the
// two switches of the holding automation. It reads the media library, the engines' presence and
// the settings, and writes only the two settings.
#include <optional>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "media/MediaAsset.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace velmorant {

class AppSettings;
class CautionText;
class ElidingLabel;
class EnginePresence;
class HoldingChooserMenu;
class HoldingThumbnail;
class MediaModel;
class MediaQueries;
class OperatorActions;
class SettingsGroup;

/// What the section reads and asks: the model's actions (opening the Holding playlist in Media,
/// the chooser's picks), the media queries and library, the engines' arrival and the settings.
struct HoldingSettingsSectionSources {
    OperatorActions& actions;
    MediaQueries& media;
    EnginePresence& engines;
    MediaModel& mediaModel;
    AppSettings& settings;

    template <class Model>
    static HoldingSettingsSectionSources of(Model& model) {
        return {model, model, model, model.mediaModel, model.settings()};
    }
};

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

    explicit HoldingSettingsSection(const HoldingSettingsSectionSources& sources, QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's). Sources held
    /// without const (a parent's) still take the constructor above.
    template <class Model>
        requires WholeModelFor<Model, HoldingSettingsSectionSources>
    explicit HoldingSettingsSection(Model& model, QWidget* parent = nullptr)
        : HoldingSettingsSection(HoldingSettingsSectionSources::of(model), parent) {}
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

    HoldingSettingsSectionSources sources_;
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
