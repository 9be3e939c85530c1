#pragma once
// The tile that stands where a YouTube video will join the switcher while it downloads: its
// progress or its failure, a corner button that cancels or dismisses, and a click that opens
// the YouTube input sheet.
#include <functional>
#include <string>

#include <QAbstractButton>

#include "app/YouTubeImportJob.h"

class QToolButton;

namespace velmorant {

namespace YouTubeDownloadTileRules {
/// The progress in whole percent, 0…100: halves away from zero; below 0 and NaN read 0.
int percent(double fraction);
/// "Adding…", "Starting…" or "Downloading 42%".
std::string status(const YouTubeImportJob& job);
std::string help(const YouTubeImportJob& job);
std::string accessibilityLabel(const YouTubeImportJob& job);
std::string accessibilityValue(const YouTubeImportJob& job);
/// The corner button: shown for a failed job or one that can still be cancelled.
bool showsCornerButton(const YouTubeImportJob& job);
std::string cornerHelp(const YouTubeImportJob& job);
std::string cornerLabel(const YouTubeImportJob& job);
/// 96 points in the compact deck, 124 otherwise.
int width(bool compact);
}  // namespace YouTubeDownloadTileRules

class YouTubeInputDownloadTile : public QAbstractButton {
public:
    struct Actions {
        /// Opens the YouTube input sheet with no link.
        std::function<void()> openSheet;
        /// Cancels the download or clears the failed job.
        std::function<void()> clear;
    };

    YouTubeInputDownloadTile(Actions actions, QWidget* parent = nullptr);
    void setJob(const YouTubeImportJob& job);
    void setCompact(bool compact);
    const YouTubeImportJob& job() const { return job_; }
    QToolButton* cornerButton() const { return corner_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void apply();

    Actions actions_;
    YouTubeImportJob job_;
    bool compact_ = false;
    QToolButton* corner_;
};

}  // namespace velmorant
