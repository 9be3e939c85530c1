#pragma once
// How much recording the drive holds, at the top of the recording setup: the headline in the
// tone of the time left (red below 10 minutes, amber below 30), read aloud with the spoken
// figure, and under it the drive, its free space and the codec's rate. Before anything is known
// it says it is checking the drive; a missing drive is named. What it shows is the model's
// RecordingEstimateHeadline.
#include <QWidget>

#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/recordingsetup/model/RecordingEstimateHeadline.h"

class QLabel;

namespace velmorant {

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
