#pragma once
// The state and rules of one main deck window, apart from its widgets: whether the inspector
// shelf is open and which tab it shows (both stored in the defaults), the window's sheets, its
// title and subtitle, the window actions, the sidebar-to-tab mapping, the deck focus guard, and
// when the inspector closes by itself. `MainWindow` draws it.
//
// The binding pattern of every view: `derive` turns plain inputs copied from the model into what
// the window shows; `inputs()` copies them; the widget listens to `onChange` and applies the
// derived state when it differs from what it shows.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/DeckSections.h"
#include "app/Workspace.h"
#include "base/Connection.h"
#include "control/DeckFocus.h"
#include "program/ProgramSource.h"
#include "streaming/StreamState.h"
#include "ui/frame/model/DeckShellActions.h"
#include "ui/kit/model/OpenQuestionClock.h"
#include "ui/kit/model/ShelfTab.h"
#include "ui/status/model/ChecklistFollowUp.h"

namespace velmorant {

class AppState;

class RootView {
public:
    /// Stored interface keys.
    static constexpr const char* inspectorOpenKey = WorkspaceLayout::inspectorOpenKey;
    static constexpr const char* inspectorTabKey = WorkspaceLayout::inspectorTabKey;
    static constexpr const char* checklistSeenKey = "checklist.seen";
    static constexpr const char* mixerPlacementKey = WorkspaceLayout::mixerPlacementKey;

    /// What the window reads to show its frame.
    struct Inputs {
        std::optional<std::string> archiveName;
        StreamState streamState;
        /// The main stream's destination as stored ("youtube", "customRTMP", "srt").
        std::string destination;
        bool operatorMode = false;
        bool isDrawerPresented = false;
        ShelfTab drawerTab = ShelfTab::clips;
        bool operator==(const Inputs&) const = default;
    };
    /// What the window shows.
    struct ViewState {
        std::string title;
        std::string subtitle;
        /// The title bar's text: title, then " — " and the subtitle when there is one.
        std::string windowTitle;
        bool inspectorVisible = false;
        ShelfTab drawerTab = ShelfTab::clips;
        bool operator==(const ViewState&) const = default;
    };
    static ViewState derive(const Inputs& inputs);
    static std::string title(const Inputs& inputs);
    static std::string subtitle(const Inputs& inputs);

    /// What the window needs of the application around it.
    struct Environment {
        std::function<void(std::string_view id)> openWindow;
        std::function<void(std::string_view id)> dismissWindow;
        /// The keyboard shortcuts window is open.
        std::function<bool()> isKeyHelpOpen;
        /// Runs `action` after `milliseconds`, cancelled with the window.
        std::function<void(int milliseconds, std::function<void()> action)> schedule;
        /// Test and snapshot runs: the start-up task does nothing.
        bool skipStartupTask = false;
        /// The inspector starts closed whatever was stored (the stored choice is kept).
        bool startWithInspectorClosed = false;
    };

    RootView(AppState& state, Environment environment);
    ~RootView();
    RootView(const RootView&) = delete;
    RootView& operator=(const RootView&) = delete;

    Inputs inputs() const;
    ViewState viewState() const { return derive(inputs()); }
    /// Told after anything the window shows may have changed.
    [[nodiscard]] Connection connectChange(std::function<void()> listener) {
        return changeListeners_.connect(std::move(listener));
    }

    // ---- Window state.
    bool isDrawerPresented() const { return isDrawerPresented_; }
    ShelfTab drawerTab() const { return drawerTab_; }
    /// The inspector column's binding: true only while wanted and operator mode is off; writing
    /// it stores the written value.
    bool inspectorBinding() const;
    void setInspectorBinding(bool shown);
    void setDrawerTab(ShelfTab tab);
    bool isChecklistPresented() const { return isChecklistPresented_; }
    bool isEditHistoryPresented() const { return isEditHistoryPresented_; }
    /// The sheets' bindings: the window writes false when the operator closed the sheet.
    void setChecklistPresented(bool presented);
    void setEditHistoryPresented(bool presented);
    /// What the checklist asked for when it closed; none outside its closing.
    const std::optional<ChecklistFollowUp>& checklistFollowUp() const { return checklistFollowUp_; }
    DeckFocus lastFocus() const { return lastFocus_; }
    /// How long the kill question has been up, on the monotonic clock.
    OpenQuestionClock& killQuestion() { return killQuestion_; }

    // ---- Operations.
    DeckShellActions shellActions();
    void openTabLeavingOperatorMode(ShelfTab tab);
    void toggleInspector();
    /// The keyboard's close request: true when it closed the inspector.
    bool closeDrawer();
    void toggleKeyHelp();
    void sidebarDidChange(SidebarItem item);
    void enforceFocusGuard();
    /// The start-up checklist rule.
    bool isFirstRun() const;
    /// The checklist's close action: keeps the follow-up for after the sheet has gone.
    void closeChecklist(std::optional<ChecklistFollowUp> followUp);
    /// After the checklist sheet has gone, however it closed: marks it seen and carries out
    /// the follow-up.
    void checklistDidClose();

    // ---- The questions.
    std::string killTitle() const;
    std::string killMessage() const;
    std::string endStreamMessage() const;
    /// The kill question's "Kill": the length grows by the time the question was up, then the
    /// model kills it.
    void confirmKillFromPress();

    // ---- Lifecycle.
    /// The window came on screen.
    void appear();
    /// The window's start-up task (once, when it first comes on screen).
    void startupTask();

private:
    void persistDrawer();
    void changed();
    std::optional<std::string> readString(const char* key) const;
    bool readFlag(const char* key, bool fallback) const;

    AppState& state_;
    Environment environment_;
    bool isDrawerPresented_ = false;
    ShelfTab drawerTab_ = ShelfTab::clips;
    bool isChecklistPresented_ = false;
    std::optional<ChecklistFollowUp> checklistFollowUp_;
    bool isEditHistoryPresented_ = false;
    bool checklistSeen_ = false;
    std::string mixerPlacement_ = "hidden";
    DeckFocus lastFocus_ = DeckFocus::program;
    OpenQuestionClock killQuestion_;
    Signal<> changeListeners_;

    // Values last seen, for the handlers that react to a change from one value to another.
    std::optional<ProgramSource> lastPending_;
    bool lastStreamLive_ = false;
    std::optional<std::filesystem::path> lastArchiveURL_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
