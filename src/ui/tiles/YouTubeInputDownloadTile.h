#pragma once
// The tile that stands where a YouTube video will join the switcher while it downloads: its
// progress or its failure, a corner button that cancels or dismisses, and a click that opens
// the YouTube input sheet.
#include <functional>

#include <QAbstractButton>

#include "app/YouTubeImportJob.h"
#include "ui/mixer/MixerAccessibility.h"
#include "ui/tiles/model/YouTubeDownloadTileRules.h"

class QToolButton;

namespace velmorant {

class YouTubeInputDownloadTile : public QAbstractButton, public AccessibleValueSource {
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

    // One element that keeps its corner button as an element of its own; its value is the
    // progress or the failure.
    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QString accessibleValueText() const override;
    bool accessibleChildrenShown() const override { return true; }
    QStringList accessibleActionNames() const override;
    void accessibleAction(const QString& name) override;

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
