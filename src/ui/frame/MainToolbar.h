#pragma once
// The main deck window's toolbar ("deck"): the items of the stored arrangement in one row, the
// leading items before a stretching space and the trailing ones after it, and the operator-mode
// button at the end while that mode is on. The row shrinks the ordinary items before the record
// and stream controls when space runs short, instead of folding items into an overflow menu.
// The toolbar's context menu opens the customization dialog.
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QDialog>
#include <QLayout>
#include <QPointer>
#include <QToolBar>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "ui/frame/model/DeckShellActions.h"
#include "ui/frame/LibraryMenu.h"
#include "ui/frame/model/ToolbarArrangement.h"

class QListWidget;
class QPushButton;

namespace velmorant {

class AppSettings;
class Clocks;
class InspectorButtonView;
class OperatorActions;
class ProjectModel;
class RecordControlsView;
class ScreenDirectory;
class StreamControlsView;
struct ProgramState;
struct RecordingState;
struct StreamingState;
struct SwitchingState;
struct WindowState;

/// What the toolbar's items read and ask: the model's commands, the recording, switching,
/// streaming, Program and window states, the project, the clocks, the settings (also the stored
/// arrangement), and whether the show has changes not yet saved (the project menu's question).
struct MainToolbarSources {
    OperatorActions& actions;
    RecordingState& recording;
    const SwitchingState& switching;
    StreamingState& streaming;
    ProgramState& program;
    WindowState& windows;
    ProjectModel& project;
    Clocks& clocks;
    AppSettings& settings;
    std::function<bool()> showIsUnsaved;

    template <class Model>
    static MainToolbarSources of(Model& model) {
        return {model,
                model,
                model,
                model,
                model,
                model,
                model.projectModel,
                model.clocks,
                model.settings(),
                [&model] { return model.showIsUnsaved(); }};
    }
};

/// Lays out a row of items at their ideal widths with the spare width at one place; when the
/// row is too narrow, the widths are `ToolbarRowLayoutRules::widths`.
class ToolbarRowLayout : public QLayout {
public:
    explicit ToolbarRowLayout(QWidget* parent = nullptr);
    ~ToolbarRowLayout() override;

    /// Replaces the row's widgets (the layout does not own them); the spare width goes before
    /// `stretchBefore`.
    void setWidgets(const std::vector<QWidget*>& widgets, size_t stretchBefore);
    /// Priority 3 keeps its width longest; the default is 0.
    static void setLayoutPriority(QWidget* widget, int priority);
    static int layoutPriority(const QWidget* widget);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QLayoutItem*> items_;
    size_t stretchBefore_ = 0;
};

class MainToolbar : public QToolBar {
public:
    struct Environment {
        DeckShellActions shell;
        /// Opens the settings window (until the menu bar's Settings command takes this over).
        std::function<void()> openSettings;
        /// The menu bar's action of a command id, which the library menu shows.
        LibraryMenuView::CommandAction commandAction;
        /// The displays the output toggle names; none: this computer's.
        ScreenDirectory* screens = nullptr;
        /// Shows the project file in the file manager; none: the desktop's.
        std::function<void(const std::filesystem::path&)> revealProject;
        /// Opens or brings forward the window of an identifier (the mixer's "audio-mixer").
        std::function<void(const std::string&)> openWindow;
    };

    MainToolbar(const MainToolbarSources& sources, Environment environment, QWidget* parent = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
        requires WholeModelFor<Model, MainToolbarSources>
    MainToolbar(Model& model, Environment environment, QWidget* parent = nullptr)
        : MainToolbar(MainToolbarSources::of(model), std::move(environment), parent) {}
    ~MainToolbar() override;

    /// The ids of the items shown, in order.
    const ToolbarArrangement::Ids& shownItems() const { return shown_; }
    /// The widget of a shown item, or null.
    QWidget* itemWidget(const std::string& id) const;
    RecordControlsView* recordControls() const;
    StreamControlsView* streamControls() const;
    /// Opens the customization dialog (not modal) and returns it.
    QDialog* customize();
    /// The window's actions as they are now, for the items that show the drawer's state.
    void setShell(DeckShellActions shell);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void rebuild();
    QWidget* makeItem(const std::string& id);

    MainToolbarSources sources_;
    Environment environment_;
    QWidget* row_ = nullptr;
    ToolbarRowLayout* layout_ = nullptr;
    std::map<std::string, QWidget*> widgets_;
    ToolbarArrangement::Ids shown_;
    QPointer<QDialog> dialog_;
    Connection operatorMode_;
};

/// The toolbar's customization dialog: the items the toolbar holds and those it can add; the
/// fixed items can be neither removed nor moved. Every change is stored at once.
class ToolbarCustomizeDialog : public QDialog {
public:
    ToolbarCustomizeDialog(DefaultsStore& store, std::function<void()> changed, QWidget* parent = nullptr);

    QListWidget* presentList() const { return present_; }
    QListWidget* availableList() const { return available_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* upButton() const { return up_; }
    QPushButton* downButton() const { return down_; }
    QPushButton* defaultsButton() const { return defaults_; }

private:
    void store(const ToolbarArrangement::Ids& arrangement);
    void fill();
    void updateButtons();
    std::string selectedPresent() const;
    std::string selectedAvailable() const;

    DefaultsStore& defaultsStore_;
    std::function<void()> changed_;
    QListWidget* present_ = nullptr;
    QListWidget* available_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* up_ = nullptr;
    QPushButton* down_ = nullptr;
    QPushButton* defaults_ = nullptr;
};

}  // namespace velmorant
