#pragma once
// Shows the deck window's sheets as window-modal dialogs, one at a time. Each sheet follows its
// flag: it opens while the flag is raised and closes when the flag is cleared; when the operator
// closes it, the flag is written back (false or none) and the sheet's dismissal action runs on
// the next turn of the event loop, after the dialog has gone. A flag raised while another sheet
// is up waits its turn; waiting flags open in the order below, and a flag cleared while it waits
// is dropped. A dialog that closes because its window goes off screen writes nothing back: its
// flag stays raised and the sheet opens again when the window comes back.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QObject>
#include <QPointer>

#include "base/Connection.h"
#include "base/MainScheduler.h"
#include "base/Uuid.h"
#include "ui/frame/model/RootView.h"

class QWidget;

namespace velmorant {
class AppState;
class ScreenDirectory;
}

namespace velmorant {

class SheetPresenter : public QObject {
public:
    /// In the order the waiting sheets open.
    enum class Sheet { inputPicker, youTubeInput, goLive, checklist, editHistory, returnToLive, srtInput };

    /// `window` is the deck window the sheets are modal to; it and `root` outlive this.
    SheetPresenter(AppState& state, RootView& root, QWidget* window);
    ~SheetPresenter() override;

    /// Brings the dialogs in line with the flags: a sheet whose flag was cleared closes at once,
    /// the rest follows on the next turn of the event loop, so that flags raised in one turn open
    /// in the order above. The window calls it when its own flags change.
    void evaluate();

    /// The sheet on screen and its dialog; none while no sheet is up.
    std::optional<Sheet> shown() const;
    QDialog* dialog() const { return dialog_; }
    /// Opens the Settings window (the input picker's YouTube support button, the show checklist).
    std::function<void()> openSettingsWindow;
    /// The displays the show checklist lists (none: this computer's screens).
    ScreenDirectory* screens = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isRaised(Sheet sheet) const;
    void evaluateNow();
    void step();
    void open(Sheet sheet);
    QDialog* build(Sheet sheet);
    void finished(QDialog* dialog);
    /// Takes the dialog away without writing anything back.
    void withdraw();
    void writeBack(Sheet sheet);
    void dismissed(Sheet sheet);

    AppState& state_;
    RootView& root_;
    QWidget* window_;
    /// The picker's hand-over to the next sheet, kept past the picker's life.
    std::unique_ptr<ScheduledWork> handOver_;
    std::optional<Sheet> sheet_;
    QPointer<QDialog> dialog_;
    /// The SRT request the SRT dialog was built for.
    std::optional<Uuid> srtRequest_;
    bool scheduled_ = false;
    bool evaluating_ = false;
    bool again_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
