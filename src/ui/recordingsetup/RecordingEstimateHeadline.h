#pragma once
// How much recording the drive holds, at the top of the recording setup: the headline in the
// tone of the time left (red below 10 minutes, amber below 30), read aloud with the spoken
// figure, and under it the drive, its free space and the codec's rate. Before anything is known
// it says it is checking the drive; a missing drive is named.
#include <optional>
#include <string>

#include <QWidget>

#include "capture/RecordingCodec.h"
#include "recording/RecordingEstimate.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/model/Theme.h"

class QLabel;

namespace velmorant {

struct RecordingEstimateHeadline {
    std::optional<RecordingEstimate> estimate;
    std::string driveName;
    RecordingCodec codec = RecordingCodec::proRes422;
    std::optional<std::string> missingDrive;

    struct ViewState {
        QString title;
        /// What accessibility reads for the title.
        QString spokenTitle;
        /// None: secondary text (checking) or the primary one (plain headline).
        std::optional<Theme::Role> tone;
        /// Empty: no icon.
        std::string symbol;
        bool secondaryTitle = false;
        QString detail;
        bool operator==(const ViewState&) const = default;
    };
    /// The tone of `secondsLeft`: destructive below 600 s, caution below 1800 s, else none.
    static std::optional<Theme::Role> tone(std::optional<double> secondsLeft);
    static ViewState derive(const RecordingEstimateHeadline& in);
    bool operator==(const RecordingEstimateHeadline&) const = default;
};

class RecordingEstimateHeadlineView : public QWidget {
public:
    explicit RecordingEstimateHeadlineView(QWidget* parent = nullptr);
    /// Redraws only when what it shows changes.
    void setHeadline(const RecordingEstimateHeadline& headline);
    QLabel* titleLabel() const { return title_; }
    QLabel* iconLabel() const { return icon_; }
    QLabel* detailLabel() const { return detail_; }
    const RecordingEstimateHeadline::ViewState& shown() const { return shown_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintInk();

    QLabel* icon_;
    QLabel* title_;
    QLabel* detail_;
    RecordingEstimateHeadline::ViewState shown_;
    ColorScheme scheme_ = ColorScheme::dark;
    bool drawn_ = false;
};

}  // namespace velmorant
