#pragma once
// The banner over the stage: the most important alert in the operator's wording, its remedy
// when the row has room for it, a button that opens the list of every other alert, and a dismiss
// button that removes every alert of the banner's raw title. Nothing shows while no alert may
// take the banner. A change of the banner fades the row in or out over 0.2 s (none under reduce
// motion). Main thread only.
#include <optional>
#include <string>

#include <QWidget>

#include "app/AlertText.h"
#include "base/Connection.h"
#include "ui/alerts/model/AlertWording.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace velmorant {

class AlertListPopover;
class AlertsModel;
class DelayEditsModel;
class ElidingLabel;
struct ProgramState;

class AlertBanners final : public QWidget {
public:
    /// Height of the row, and the margins of the row's content and of the banner.
    static constexpr int rowHeight = 36, rowInset = 12, bannerInset = 10, cornerRadius = 12;

    /// It redraws when the alerts, the delay's status (`program`) or the emergency change.
    AlertBanners(AlertsModel& alerts, ProgramState& program, DelayEditsModel& delayEdits, AlertWording wording,
                 QWidget* parent = nullptr);
    ~AlertBanners() override;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// The alert the banner shows; none while hidden.
    const std::optional<OperatorAlert>& shownAlert() const { return shown_; }
    /// The list of every alert is open.
    bool showsMore() const { return showsMore_; }
    /// Opens the list under the more-button, or closes it.
    void setShowsMore(bool shows);

    QLabel* titleLabel() const;
    QLabel* detailLabel() const;
    QWidget* textColumn() const { return textColumn_; }
    QPushButton* remedyButton() const { return remedy_; }
    QToolButton* moreButton() const { return more_; }
    QToolButton* dismissButton() const { return dismiss_; }
    AlertListPopover* list() const { return list_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    /// Shows the remedy only when the whole row fits with it.
    void fitRemedy();
    /// A text too long for its line wraps rather than lose its end ("Recording pause…"); a
    /// wrapped title takes the detail's place, and the detail stays in the tool tip and what is
    /// read out.
    void fitTitle();
    /// The narrowest the text column may be: the title on at most two lines, and no narrower
    /// than the longest word of either text.
    int textColumnMinimum() const;
    int rowWidthWithRemedy() const;
    /// The least width of the text column that holds the whole title (on two lines at most).
    int titleRoom() const;
    void fade(bool in);

    AlertsModel& alerts_;
    AlertWording wording_;
    std::optional<OperatorAlert> shown_;
    std::optional<AlertText::Action> action_;
    bool showsMore_ = false;
    /// The first refresh has run: what the banner shows when it is built is not a change.
    bool built_ = false;
    /// The height of the texts as last fitted to the column's width.
    int textHeight_ = 0;
    /// A text takes more than its one line.
    bool wraps_ = false;

    QHBoxLayout* row_;
    QLabel* icon_ = nullptr;
    QWidget* textColumn_;
    ElidingLabel* title_;
    ElidingLabel* detail_;
    QPushButton* remedy_;
    QToolButton* more_;
    QToolButton* dismiss_;
    AlertListPopover* list_;

    Connection alertsChanged_, delay_, source_, emergency_;
    // The list's close, which clears `showsMore_`; the list is a child and goes after this.
    Connection listClosed_;
};

}  // namespace velmorant
