#pragma once
// The sheet "From Media…" opens: a searchable list of the present assets of Media (images first,
// then by name as the file manager orders them), the current holding slide preselected and
// marked "Current". "Choose", Return or a double click makes the asset the holding slide and
// closes the sheet; "Cancel" and Escape close it with no change. The selection is the asset id
// the sheet keeps, so it survives the list being rebuilt or the search hiding its row.
#include <optional>
#include <vector>

#include <QDialog>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "media/MediaAsset.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace velmorant {

class EmptyStateView;
class HoldingPickerModel;
class MediaModel;
class MediaQueries;
class OperatorActions;

class HoldingMediaPickerSheet : public QDialog {
public:
    static constexpr int width = 420, height = 460;

    /// Lists the assets of `media`'s document, marks the holding slide `queries` names, and
    /// chooses through `actions`.
    HoldingMediaPickerSheet(OperatorActions& actions, MediaQueries& queries, MediaModel& media,
                            QWidget* parent = nullptr);
    ~HoldingMediaPickerSheet() override;

    const std::optional<Uuid>& selection() const { return selection_; }
    /// The listed assets, in order.
    const std::vector<MediaAsset>& listed() const;
    QLineEdit* searchField() const { return search_; }
    QListView* list() const { return list_; }
    EmptyStateView* emptyState() const { return empty_; }
    /// The list or the empty state, whichever shows.
    bool showsEmptyState() const;
    QPushButton* chooseButton() const { return choose_; }
    QPushButton* cancelButton() const { return cancel_; }
    /// How often the list was rebuilt.
    int rebuilds() const { return rebuilds_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void select(const std::optional<Uuid>& id);
    void showSelection();
    void choose(const Uuid& id);

    OperatorActions& actions_;
    MediaQueries& queries_;
    MediaModel& media_;
    QLineEdit* search_;
    QStackedWidget* stack_;
    EmptyStateView* empty_;
    QListView* list_;
    HoldingPickerModel* model_;
    QPushButton *cancel_, *choose_;
    std::optional<Uuid> selection_;
    bool appeared_ = false;
    int rebuilds_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
