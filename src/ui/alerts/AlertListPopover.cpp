/*
 * Builds the rows of the alert list and keeps them in step with the model while the list is
 * visible. rebuild() makes them all anew, on each show and on each change of the alerts;
 * followLiveDetails() is the lighter path, rewriting detail texts in place. Both work on entries_,
 * which ties a row's widgets to its alert's id and is valid only for the current content_. Closing
 * ends in closeListeners_, mostly by way of hideEvent().
 */
#include "ui/alerts/AlertListPopover.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AlertText.h"
#include "app/AlertsModel.h"
#include "ui/alerts/model/AlertRanking.h"
#include "ui/alerts/AlertRowParts.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {
constexpr int listMargin = 16, entrySpacing = 12, footerMargin = 12;
}  // namespace

AlertListPopover::AlertListPopover(AlertsModel& alerts, AlertWording wording, QWidget* parent)
    : Popover(parent), alerts_(alerts), wording_(std::move(wording)) {
    setObjectName("AlertListPopover");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Texts wrap at the fixed width set below, so only the height varies with the content.
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFixedWidth(listWidth);
    column->addWidget(scroll_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(footerMargin, footerMargin, footerMargin, footerMargin);
    footer->addStretch(1);
    dismissAll_ = new QPushButton("Dismiss All", this);
    dismissAll_->setFont(Fonts::subheadline());
    footer->addWidget(dismissAll_);
    column->addLayout(footer);
    connect(dismissAll_, &QPushButton::clicked, this, [this] {
        // Dismissing changes the model's list, so the loop walks a copy rather than the list
        // itself.
        const std::vector<OperatorAlert> copy = alerts_.alerts();
        for (const auto& alert : copy) alerts_.dismissAlert(alert.id);
        closeList();
    });
    alertsChanged_ = alerts_.alerts.connect([this](const std::vector<OperatorAlert>&) {
        // A hidden list may go stale, because showEvent() builds the rows again.
        if (!isVisible()) return;
        if (alerts_.alerts().empty()) closeList();
        else rebuild();
    });
}

AlertListPopover::~AlertListPopover() = default;

// Listeners must bear repeated calls: closing a list that is already hidden emits again.
void AlertListPopover::closeList() {
    if (isVisible()) hide();  // the hide tells the close listeners
    else closeListeners_.emit();
}

void AlertListPopover::showEvent(QShowEvent* event) {
    // Built before the base class handles the show, so the popover already has its rows and size
    // by then.
    rebuild();
    Popover::showEvent(event);
}

void AlertListPopover::hideEvent(QHideEvent* event) {
    Popover::hideEvent(event);
    // Emitted here and not only in closeList(), so a hide from elsewhere, such as a click outside,
    // is told too.
    closeListeners_.emit();
}

void AlertListPopover::followLiveDetails() {
    if (!isVisible()) return;
    for (const Entry& entry : entries_) {
        const auto& alerts = alerts_.alerts();
        const auto alert = std::find_if(alerts.begin(), alerts.end(), [&](const OperatorAlert& each) { return each.id == entry.id; });
        // A list that no longer matches the alerts is rebuilt by their own change.
        if (alert == alerts.end()) return;
        const std::string detail = wording_.detail(*alert);
        // A detail has a label only while it has text, so one that appears or vanishes changes the
        // layout. rebuild() clears entries_, which ends the life of `entry`: the loop must return
        // at once.
        if (detail.empty() != (entry.detail == nullptr)) {
            rebuild();
            return;
        }
        // No label here means the detail is empty as well, by the check above.
        if (!entry.detail || entry.detail->text() == q(detail)) continue;
        entry.detail->setText(q(detail));
        // The accessible name includes the detail, so it has to change with the label.
        entry.texts->setAccessibleName(q(AlertText::displayTitle(*alert) + ", " + detail));
    }
}

void AlertListPopover::rebuild() {
    // The old entries may be inside the click that changed the list: they go after it returns.
    if (QWidget* old = scroll_->takeWidget()) old->deleteLater();
    // These entries point into the old content, which is about to be deleted.
    entries_.clear();
    content_ = new QWidget;
    auto* list = new QVBoxLayout(content_);
    list->setContentsMargins(listMargin, listMargin, listMargin, listMargin);
    list->setSpacing(entrySpacing);
    const QColor secondary = Theme::secondary(colorSchemeOf(this));
    for (const OperatorAlert& alert : AlertRanking::ranked(alerts_.alerts())) {
        Entry entry;
        entry.row = new QWidget(content_);
        auto* row = new QHBoxLayout(entry.row);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(AlertRowParts::severityIcon(alert.severity, entry.row), 0, Qt::AlignTop);

        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        entry.texts = new QWidget(entry.row);
        auto* texts = new QVBoxLayout(entry.texts);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        const std::string title = AlertText::displayTitle(alert);
        const std::string detail = wording_.detail(alert);
        // An alert's words come from devices and peers: shown as they stand, never as markup.
        auto* titleLabel = new QLabel(q(title), entry.texts);
        titleLabel->setTextFormat(Qt::PlainText);
        titleLabel->setFont(Fonts::headline());
        titleLabel->setWordWrap(true);
        texts->addWidget(titleLabel);
        // Without a detail, entry.detail stays null, which followLiveDetails() reads as "no detail
        // shown".
        if (!detail.empty()) {
            auto* detailLabel = new QLabel(q(detail), entry.texts);
            detailLabel->setTextFormat(Qt::PlainText);
            detailLabel->setFont(Fonts::subheadline());
            detailLabel->setWordWrap(true);
            QPalette palette = detailLabel->palette();
            palette.setColor(QPalette::WindowText, secondary);
            detailLabel->setPalette(palette);
            texts->addWidget(detailLabel);
            entry.detail = detailLabel;
        }
        entry.id = alert.id;
        entry.texts->setAccessibleName(q(detail.empty() ? title : title + ", " + detail));
        column->addWidget(entry.texts);
        if (auto action = wording_.action(alert)) {
            column->addSpacing(2);
            // The closure keeps its own copy of `run`, since `action` ends with this block while
            // the button lives on.
            entry.remedy = AlertRowParts::remedyButton(action->title, [this, run = action->run] {
                closeList();
                run();
            }, entry.row);
            column->addWidget(entry.remedy, 0, Qt::AlignLeft);
        }
        row->addLayout(column, 1);
        // The button is labelled with the displayed title but dismisses by the raw one, copied
        // because the closure outlives this pass of the loop.
        entry.dismiss = AlertRowParts::dismissButton(title, [this, raw = alert.title] {
            AlertRowParts::dismissTitle(alerts_, raw);
        }, entry.row);
        row->addWidget(entry.dismiss, 0, Qt::AlignTop);
        list->addWidget(entry.row);
        entries_.push_back(entry);
    }
    // Takes up spare height, so that the rows stay together at the top.
    list->addStretch(1);
    scroll_->setWidget(content_);
    // Wrapped texts get taller as they get narrower, so the height is asked for at the list's real
    // width. Content 150 high gives a list of 150; content 600 high is held to 420 and scrolls.
    const int wanted = content_->hasHeightForWidth() ? content_->heightForWidth(listWidth) : content_->sizeHint().height();
    scroll_->setFixedHeight(std::min(wanted, maximumListHeight));
    // The popover follows the new height, so it also shrinks when rows go.
    adjustSize();
}

}  // namespace velmorant
