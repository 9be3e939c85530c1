#pragma once
// The command strip's edit points group: In, Out, Preview Cut and Remove, with the badge over In
// while In has aired and the badge over Remove with the time left before the marked section
// airs. Remove is also the way to the edit history (Alt-click, its right-click menu and its
// named accessibility actions). The group reads the model on every change and acts only through
// its operations; the strip hands it the fold step and owns whether the history is shown.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "ui/editpoints/PointControls.h"
#include "ui/deck/model/StripStep.h"
#include "ui/kit/model/AccessibilitySettings.h"

namespace velmorant {

class AppSettings;
class Clocks;
class DelayEditsModel;
class DelayQueries;
class EditHistoryPopover;
class EnginePresence;
class OperatorActions;
class ProgramStatusQueries;
struct ProgramState;
struct RecordingState;

/// What the group and its history popup read and act on: the operator's commands, Program's
/// status (the bypass note, the delay figures, the edit list), the edit's duration, whether the
/// engines are there, the edit's points, Program's delay, the recording, the settings and the
/// clocks.
struct EditPointsGroupSources {
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    const DelayQueries& delay;
    EnginePresence& engines;
    DelayEditsModel& edits;
    ProgramState& program;
    RecordingState& recording;
    AppSettings& settings;
    Clocks& clocks;

    /// Each part is one of the model's.
    template <class Model>
    static EditPointsGroupSources of(Model& model) {
        return {model, model, model, model, model.delayEditsModel, model, model, model.settings(), model.clocks};
    }
};

/// Whether the edit history is shown: read and written through its owner, which calls the
/// group's `syncHistory` after each write.
struct ShowsHistoryBinding {
    std::function<bool()> get;
    std::function<void(bool)> set;
};

/// The popup under Remove that holds the edit history panel, made each time it opens (Return in
/// its reason field closes it); closing it, by any means, reports through `closed`.
class EditHistoryPopup final : public QWidget {
public:
    EditHistoryPopup(const EditPointsGroupSources& sources, std::function<void()> closed, QWidget* parent);
    /// Shows the popup with its top edge on `anchor`'s bottom edge.
    void showAnchored(QWidget* anchor);
    EditHistoryPopover* content() const { return content_; }
    /// Closing no longer reports (its listener is going).
    void detach() { closed_ = nullptr; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    EditHistoryPopover* content_;
    std::function<void()> closed_;
};

/// Remove: a click with Alt held opens the history instead of removing.
class RemoveButton final : public StableLabelButton {
public:
    RemoveButton(std::function<void()> altClick, std::function<void(QPoint)> contextMenu, QWidget* parent);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<void()> altClick_;
    std::function<void(QPoint)> contextMenu_;
};

/// A clear area over the disabled Remove (which gets no mouse events): an Alt-click opens the
/// history and a right-click the menu. Hidden from accessibility.
class HistoryClickCatcher final : public QWidget {
public:
    HistoryClickCatcher(std::function<void()> altClick, std::function<void(QPoint)> contextMenu, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::function<void()> altClick_;
    std::function<void(QPoint)> contextMenu_;
    bool pressed_ = false;
};

class EditPointsGroup final : public QWidget {
public:
    /// Without a binding the group keeps the flag itself.
    EditPointsGroup(const EditPointsGroupSources& sources, StripStep step, ShowsHistoryBinding showsHistory = {},
                    QWidget* parent = nullptr);
    /// The same over the whole model.
    template <class Model>
        requires WholeModelFor<Model, EditPointsGroupSources>
    EditPointsGroup(Model& model, StripStep step, ShowsHistoryBinding showsHistory = {}, QWidget* parent = nullptr)
        : EditPointsGroup(EditPointsGroupSources::of(model), step, std::move(showsHistory), parent) {}
    ~EditPointsGroup() override;

    void setStep(StripStep step);
    /// Opens or closes the popup to match the binding.
    void syncHistory();
    /// Sets the flag through the binding.
    void setShowsHistory(bool shows);
    bool showsHistory() const;

    /// The right-click menu of Remove, built afresh from the model (the caller owns it).
    QMenu* makeRemoveMenu(QWidget* parent);

    PointButton* inButton() const { return in_; }
    PointButton* outButton() const { return out_; }
    QToolButton* previewButton() const { return preview_; }
    RemoveButton* removeButton() const { return remove_; }
    HistoryClickCatcher* clickCatcher() const { return catcher_; }
    AirDeadlineBadgeView* airDeadlineBadge() const { return deadline_; }
    InBehindProgramBadgeView* inBehindProgramBadge() const { return inBehind_; }
    /// The history popup while it is open.
    EditHistoryPopup* historyPopup() const { return popup_; }
    /// The right-click menu last opened on Remove, while it lives.
    QMenu* removeMenu() const { return menu_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void refreshBadges();
    void openMenu(QPoint global);
    void placeCatcher();

    /// What the controls show, from the model values they read.
    struct Shown {
        std::optional<double> seconds;
        bool inSet, outSet, previewing;
        StripStep step;
        std::optional<std::string> bypassNote;
        ColorScheme scheme;
        bool operator==(const Shown&) const = default;
    };
    std::optional<Shown> shown_;

    EditPointsGroupSources sources_;
    StripStep step_;
    ShowsHistoryBinding binding_;
    bool ownShowsHistory_ = false;

    PointButton* in_;
    PointButton* out_;
    QToolButton* preview_;
    RemoveButton* remove_;
    HistoryClickCatcher* catcher_;
    AirDeadlineBadgeView* deadline_;
    InBehindProgramBadgeView* inBehind_;
    QPointer<EditHistoryPopup> popup_;
    QPointer<QMenu> menu_;
    std::vector<Connection> connections_;
};

/// `button`'s label: `title` beside the symbol `symbol` drawn in `ink` (the button's text colour
/// when none), or the symbol alone.
void setSymbolLabel(QToolButton* button, const std::string& title, const std::string& symbol, bool iconOnly,
                    const std::optional<QColor>& ink);

}  // namespace velmorant
