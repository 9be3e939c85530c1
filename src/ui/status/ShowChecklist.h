#pragma once
// "Get Ready for the Show": a window-modal sheet listing input, picture, recording drive, delay
// with its holding slide, the Output Window (with two or more displays) and the stream, each a
// row with a status mark, a one-line account and one button. Rows are recomputed from the model
// whenever a value they read changes; the delay figure alone lives in a clock leaf. The sheet
// never dismisses itself: its controls call `close`, with what the presenter does next.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QDialog>
#include <QPointer>

#include "base/Connection.h"
#include "ui/kit/model/Theme.h"
#include "ui/status/model/ChecklistFollowUp.h"
#include "ui/status/model/ShowChecklistItems.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace velmorant {

class AppSettings;
class Clocks;
class EnginePresence;
class MediaModel;
class MediaQueries;
class OperatorActions;
class ProgramStatusQueries;
class ScreenDirectory;
class StreamsModel;
struct MediaState;
struct ProgramState;
struct RecordingState;
struct StreamingState;

/// What the checklist reads and acts on: the recording and its estimate, Program, the stream
/// and its test, the holding slide (its thumbnail and chooser), the delay figures and their
/// clocks, the settings the rows read, and the actions its buttons call.
struct ShowChecklistSources {
    OperatorActions& actions;
    const ProgramStatusQueries& status;
    MediaQueries& mediaQueries;
    EnginePresence& engines;
    RecordingState& recording;
    ProgramState& program;
    StreamingState& streaming;
    MediaState& media;
    MediaModel& mediaModel;
    StreamsModel& streams;
    AppSettings& settings;
    Clocks& clocks;

    template <class Model>
    static ShowChecklistSources of(Model& model) {
        return {model, model, model, model, model, model, model, model, model.mediaModel, model.streamsModel,
                model.settings(), model.clocks};
    }
};

class ShowChecklist : public QDialog {
public:
    using Status = ChecklistStatus;
    using Close = std::function<void(std::optional<ChecklistFollowUp>)>;

    /// `screens`: the displays (none: this computer's screens).
    ShowChecklist(const ShowChecklistSources& sources, Close close, QWidget* parent,
                  std::function<void()> openSettings = {}, ScreenDirectory* screens = nullptr);
    /// The same over a model that is all of those parts (the application's).
    template <class Model>
    ShowChecklist(Model& model, Close close, QWidget* parent, std::function<void()> openSettings = {},
                  ScreenDirectory* screens = nullptr)
        : ShowChecklist(ShowChecklistSources::of(model), std::move(close), parent, std::move(openSettings), screens) {}
    ~ShowChecklist() override;

    /// The status mark's symbol name and colour in `scheme`.
    static const char* symbolName(Status status);
    static QColor symbolColor(Status status, ColorScheme scheme);
    /// "Ready", "Needs attention", "Not ready".
    static QString accessibleValue(Status status);

    /// The rows' buttons by name ("input", "picture", "drive", "delay", "output", "streamTest",
    /// "stream") and "done"; none when the row shows no such button now.
    QPushButton* button(const QString& name) const;
    const std::vector<ChecklistRow>& rows() const { return rows_; }
    /// How often the rows were laid out anew (a delay tick adds none).
    int rebuilds() const { return rebuilds_; }
    /// The delay row's live value; none while the delay is off.
    QLabel* delayValueLabel() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void rebuild();
    void act(ChecklistAction action);
    void fitHeight();
    /// The header's and the footer's secondary ink in the appearance now.
    void applyFixedInks();

    static constexpr int fixedWidth = 440;

    ShowChecklistSources s_;
    Close close_;
    std::function<void()> openSettings_;
    std::unique_ptr<ScreenDirectory> ownScreens_;
    ScreenDirectory* screens_;
    std::vector<ChecklistRow> rows_;
    QWidget* grid_ = nullptr;
    QGridLayout* gridLayout_ = nullptr;
    QPushButton* done_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QLabel* footnote_ = nullptr;
    int rebuilds_ = 0;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
