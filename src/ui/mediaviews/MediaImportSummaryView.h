#pragma once
// The strip of the Media pane that reports on getting media into the library: the progress of a
// running import of two or more files, the state of a YouTube download into Media, and the last
// import's report (what was added, what was skipped and why). It only reads the model and calls
// its actions; with nothing to report it is hidden and takes no room. Which rows show, and what
// they say, is MediaImportSummaryRules.
#include <functional>
#include <optional>
#include <string>

#include <QWidget>

#include "base/Connection.h"
#include "ui/mediaviews/model/MediaImportSummaryRules.h"

class QLabel;
class QProgressBar;
class QToolButton;

namespace velmorant {

class MediaImportState;
class OperatorActions;
struct MediaState;

class MediaImportSummaryView : public QWidget {
public:
    static constexpr int reportLines = 4;

    using Inputs = MediaImportSummaryRules::Inputs;
    using YouTubeTrailing = MediaImportSummaryRules::YouTubeTrailing;
    using ReportMark = MediaImportSummaryRules::ReportMark;
    using ViewState = MediaImportSummaryRules::ViewState;

    /// Shows the imports of `imports` and the YouTube download of `media`; Cancel and the
    /// YouTube row's dismiss go to `actions`.
    MediaImportSummaryView(OperatorActions& actions, MediaState& media, MediaImportState& imports,
                           std::function<void()> onShowYouTube, QWidget* parent = nullptr);
    ~MediaImportSummaryView() override;

    const ViewState& shown() const { return shown_; }
    QWidget* progressRow() const { return progressRow_; }
    QProgressBar* progressBar() const { return progressBar_; }
    QLabel* progressLabel() const { return progressText_; }
    QWidget* youTubeRow() const { return youTubeRow_; }
    QLabel* youTubeLabel() const { return youTubeText_; }
    QToolButton* showButton() const { return show_; }
    QToolButton* cancelButton() const { return cancel_; }
    QToolButton* youTubeDismissButton() const { return youTubeDismiss_; }
    QWidget* reportRow() const { return reportRow_; }
    QLabel* reportSymbol() const { return reportSymbol_; }
    QLabel* reportLabel() const { return reportText_; }
    QToolButton* reportDismissButton() const { return reportDismiss_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void fitReport();

    OperatorActions& actions_;
    MediaState& media_;
    MediaImportState& imports_;
    std::function<void()> onShowYouTube_;
    ViewState shown_;
    bool drawn_ = false;
    /// The report label's width the shown report was fitted to.
    int fittedWidth_ = -1;

    QWidget* progressRow_;
    QProgressBar* progressBar_;
    QLabel* progressText_;
    QWidget* youTubeRow_;
    QLabel* youTubeSymbol_;
    QProgressBar* youTubeBar_;
    QLabel* youTubeText_;
    QToolButton *show_, *cancel_, *youTubeDismiss_;
    QWidget* reportRow_;
    QLabel* reportSymbol_;
    QLabel* reportText_;
    QToolButton* reportDismiss_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
