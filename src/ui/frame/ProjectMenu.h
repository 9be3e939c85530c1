#pragma once
// The toolbar's first item: the show's name (middle-elided at 200 px, followed by "Edited" while
// the show differs from its file) as a pull-down of the project actions: new, open, save, save
// as, and showing the file in the file manager. It stores nothing; whether the show is edited is
// worked out again, at most once per event-loop turn, when something a project holds changes.
#include <filesystem>
#include <functional>
#include <vector>

#include <QToolButton>

#include "base/Connection.h"
#include "ui/frame/model/ProjectMenu.h"

class QAction;
class QLabel;
class QMenu;

namespace velmorant {

class AppSettings;
class ElidingLabel;
class OperatorActions;
class ProjectModel;

class ProjectMenuView : public QToolButton {
public:
    /// `showIsUnsaved` tells whether the show differs from its file; `reveal` shows a project
    /// file (none: `ProjectMenu::reveal` on the session bus).
    ProjectMenuView(OperatorActions& actions, ProjectModel& project, AppSettings& settings,
                    std::function<bool()> showIsUnsaved, std::function<void(const std::filesystem::path&)> reveal = {},
                    QWidget* parent = nullptr);
    ~ProjectMenuView() override;

    const ProjectMenu::ViewState& shown() const { return shown_; }
    ElidingLabel* nameLabel() const { return name_; }
    QLabel* editedLabel() const { return edited_; }
    /// The item of `title` in the menu, or null.
    QAction* item(const QString& title) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    /// Recomputes now (the view otherwise does so once the event loop turns).
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleRefresh();
    void apply(const ProjectMenu::ViewState& next);

    static constexpr int nameMaximumWidth = 200;

    OperatorActions& actions_;
    ProjectModel& project_;
    std::function<bool()> showIsUnsaved_;
    std::function<void(const std::filesystem::path&)> reveal_;
    QMenu* menu_ = nullptr;
    QAction* revealDivider_ = nullptr;
    QAction* revealItem_ = nullptr;
    ElidingLabel* name_ = nullptr;
    QLabel* edited_ = nullptr;
    QWidget* label_ = nullptr;
    ProjectMenu::ViewState shown_;
    bool everApplied_ = false;
    bool pending_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
