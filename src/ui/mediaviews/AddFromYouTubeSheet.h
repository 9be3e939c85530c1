#pragma once
// The sheet in which the operator pastes one YouTube link and has it downloaded into Media (into
// a folder), or into Media and onto a switcher input. The sheet downloads nothing itself: it
// hands the trimmed link to the model's single import job and shows that job, so it can be closed
// while the download goes on and opened again to see the same job. What it shows of the job is
// AddFromYouTubeSheetRules.
#include <optional>
#include <string>
#include <vector>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "ui/kit/Sheet.h"
#include "ui/mediaviews/model/AddFromYouTubeSheetRules.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velmorant {

class EnginePresence;
class MediaModel;
class MediaQueries;
class OperatorActions;
struct MediaState;

class AddFromYouTubeSheet : public Sheet {
public:
    using Form = AddFromYouTubeSheetRules::Form;
    using Inputs = AddFromYouTubeSheetRules::Inputs;
    using ViewState = AddFromYouTubeSheetRules::ViewState;

    static constexpr int width = 440;
    static constexpr const char* placeholderLink = "https://www.youtube.com/watch?v=\u2026";

    /// Shows the import job of `media` and starts, cancels and clears it through `actions`; the
    /// folder's name is read from `queries`, again with each document of `library` and each
    /// assignment of the engines.
    AddFromYouTubeSheet(OperatorActions& actions, MediaState& media, MediaModel& library, MediaQueries& queries,
                        EnginePresence& engines, std::optional<Uuid> folderID, bool asInput, const std::string& url,
                        QWidget* parent);
    ~AddFromYouTubeSheet() override;

    /// Starts an import from the link field (nothing for a blank link or while a job runs).
    void add();
    /// While the interface is drawn for snapshots the link shows as static text in a field-like
    /// frame (a text field's caret and selection would differ from run to run). Snapshot runs
    /// start with it on.
    void setSnapshotActive(bool active);
    QLabel* snapshotField() const { return snapshotField_; }

    std::string address() const;
    const std::optional<Uuid>& folderID() const { return folderID_; }
    bool asInput() const { return asInput_; }
    /// Whether the sheet asked for the field to have focus when it appeared (or last reset).
    bool wantsFieldFocus() const { return wantsFieldFocus_; }
    const ViewState& shown() const { return shown_; }

    QLineEdit* field() const { return field_; }
    QLabel* titleLabel() const { return title_; }
    QLabel* headerSymbol() const { return headerSymbol_; }
    QLabel* progressSymbol() const { return progressSymbol_; }
    QLabel* explanation() const { return explanation_; }
    QFrame* failureBox() const { return failureBox_; }
    QLabel* failureText() const { return failureText_; }
    QPushButton* useAsInputButton() const { return useAsInput_; }
    QWidget* progressBlock() const { return progressBlock_; }
    QProgressBar* progressBar() const { return bar_; }
    QLabel* progressLine() const { return progressLine_; }
    QLabel* closingNote() const { return closingNote_; }
    QPushButton* cancelDownloadButton() const { return cancelDownload_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* addAnotherButton() const { return addAnother_; }
    QPushButton* doneButton() const { return done_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// Closing the window counts as Close: the download, if any, goes on.
    void reject() override;

private:
    void refresh();
    void focusField(bool focused);
    void cancel();
    void addAnother();
    void done();
    void useAsInput();

    OperatorActions& actions_;
    MediaState& media_;
    MediaQueries& queries_;
    std::optional<Uuid> folderID_;
    bool asInput_;
    bool wantsFieldFocus_ = false;
    QLabel *headerSymbol_, *title_, *explanation_;
    QLineEdit* field_;
    QLabel* snapshotField_;
    bool snapshotActive_ = false;
    QFrame* failureBox_;
    QLabel *failureSymbol_, *failureText_;
    QPushButton* useAsInput_;
    QWidget* progressBlock_;
    QProgressBar* bar_;
    QLabel *progressSymbol_, *progressLine_;
    QLabel* closingNote_;
    QPushButton *cancelDownload_, *close_, *cancel_, *add_, *addAnother_, *done_;
    ViewState shown_;
    bool drawn_ = false;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
