#pragma once
// The sheets of the deck window, gathered for the window that presents them: each is its own
// view's sheet (go live, return to live, the SRT input, the show checklist, Add from YouTube),
// and the edit history sheet, defined here, is the frame around the edit history panel.
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include <QDialog>

#include "base/Connection.h"
#include "ui/delay/ReturnToLiveSheet.h"
#include "ui/frame/model/DeckShellActions.h"
#include "ui/golive/GoLiveSheet.h"
// Adding or editing an SRT input, for one request.
#include "ui/inputsetup/SRTInputSheet.h"
// The show checklist is the status module's sheet.
#include "ui/status/ShowChecklist.h"
// The YouTube input sheet is the Media pane's Add from YouTube sheet, opened as an input.
#include "ui/mediaviews/AddFromYouTubeSheet.h"
#include "ui/timeline/EditHistory.h"

class QPushButton;

namespace velmorant {

/// The edit history as a sheet: the panel, a divider and a bar with "Done" (the sheet's cancel
/// action, so Escape presses it).
class EditHistorySheet : public QDialog {
public:
    /// `makePanel` builds the panel with the sheet's dismissal.
    using PanelMaker = std::function<EditHistoryPopover*(std::function<void()> dismiss)>;
    EditHistorySheet(const PanelMaker& makePanel, QWidget* parent);
    /// The panel over a model that is all of its parts (the application's).
    template <class Model>
    EditHistorySheet(Model& model, QWidget* parent)
        : EditHistorySheet(
              [&model](std::function<void()> dismiss) { return new EditHistoryPopover(model, std::move(dismiss)); },
              parent) {}
    EditHistoryPopover* panel() const { return panel_; }
    QPushButton* doneButton() const { return done_; }

private:
    EditHistoryPopover* panel_ = nullptr;
    QPushButton* done_ = nullptr;
};

}  // namespace velmorant
