#pragma once
// The Keyboard page: whether Space always plays and pauses, then the deck's key reference as
// read-only rows, one section per area. The sections (KeyboardSettingsModel) are computed once
// when the page is made.
#include <string>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "control/DeckKeyMap.h"
#include "ui/settingsviews/model/KeyboardSettingsModel.h"

class QCheckBox;
class QLabel;

namespace velmorant {

class AppSettings;
class SettingsForm;

/// One reference row: the action (and its note on a second line when there is one) leading,
/// the keys trailing at full size. Read as one accessible element: "action, keys", the note as
/// its description.
class KeyRowView : public QWidget {
public:
    explicit KeyRowView(const KeyRow& row, QWidget* parent = nullptr);
    QLabel* actionLabel() const { return action_; }
    /// Null when the row has no note.
    QLabel* contextLabel() const { return context_; }
    QLabel* keysLabel() const { return keys_; }

private:
    QLabel* action_;
    QLabel* context_ = nullptr;
    QLabel* keys_;
};

class KeyboardSettings : public QWidget {
public:
    /// The interface flag of the page and its default.
    static constexpr const char* spaceAlwaysPlaysKey = "spaceAlwaysPlays";
    static constexpr bool spaceAlwaysPlaysDefault = false;
    static bool spaceAlwaysPlays(const AppSettings& settings);

    KeyboardSettings(AppSettings& settings, std::vector<KeyboardSettingsModel::Group> sections,
                     QWidget* parent = nullptr);
    ~KeyboardSettings() override;

    SettingsForm* form() const { return form_; }
    QCheckBox* spaceToggle() const { return space_; }
    const std::vector<KeyboardSettingsModel::Group>& sections() const { return sections_; }
    const std::vector<KeyRowView*>& rowViews() const { return rows_; }

private:
    void refresh();

    AppSettings& settings_;
    const std::vector<KeyboardSettingsModel::Group> sections_;
    SettingsForm* form_;
    QCheckBox* space_;
    std::vector<KeyRowView*> rows_;
    Connection connection_;
};

}  // namespace velmorant
