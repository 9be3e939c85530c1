/*
 * Draws a drive estimate as an icon and title with a wrapped detail line beneath. setHeadline
 * derives a view state, stores it in shown_ and sets the texts, then paintInk colours the labels
 * and makes the icon from that stored state. A change of appearance goes to paintInk alone, so it
 * recolours without deriving the state again.
 */
#include "ui/recordingsetup/RecordingEstimateHeadline.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/model/SymbolIcon.h"

namespace velmorant {

namespace {

QFont titleFont() { return Fonts::text(15, QFont::DemiBold); }

}  // namespace

RecordingEstimateHeadlineView::RecordingEstimateHeadlineView(QWidget* parent) : QWidget(parent) {
    setObjectName("RecordingEstimateHeadline");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    // The labels are made without a parent; once their layouts are installed on this widget, it
    // owns and deletes them.
    icon_ = new QLabel;
    icon_->setObjectName("icon");
    // The icon repeats the tone; the title says it in words.
    icon_->setAccessibleName(QString());
    title_ = new QLabel;
    title_->setObjectName("headline");
    title_->setFont(titleFont());
    // Screen-reader users jump to the drive's verdict as to a section's start.
    markAsHeading(title_);
    line->addWidget(icon_);
    line->addWidget(title_, 1);
    column->addLayout(line);
    detail_ = new QLabel;
    detail_->setObjectName("detail");
    detail_->setFont(Fonts::callout());
    detail_->setWordWrap(true);
    column->addWidget(detail_);
    // Draws the state for an empty estimate at once; it has to come after the three labels exist.
    setHeadline({});
}

void RecordingEstimateHeadlineView::setHeadline(const RecordingEstimateHeadline& headline) {
    RecordingEstimateHeadline::ViewState view = RecordingEstimateHeadline::derive(headline);
    // drawn_ lets the first call through even when the derived state equals the
    // default-constructed shown_.
    if (drawn_ && view == shown_) return;
    drawn_ = true;
    shown_ = std::move(view);
    title_->setText(shown_.title);
    title_->setAccessibleName(shown_.spokenTitle);
    detail_->setText(shown_.detail);
    detail_->setVisible(!shown_.detail.isEmpty());
    paintInk();
}

void RecordingEstimateHeadlineView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && drawn_) {
        // Our own palette writes land here too: only an appearance change needs new ink.
        const ColorScheme scheme = colorSchemeOf(this);
        if (scheme != scheme_) paintInk();
    }
}

void RecordingEstimateHeadlineView::paintInk() {
    const ColorScheme scheme = colorSchemeOf(this);
    // Stored before the palettes are written, so a palette event caused by those writes finds the
    // scheme unchanged and does not paint again.
    scheme_ = scheme;
    // A tone takes precedence over secondaryTitle; without either the title has the primary
    // colour.
    const QColor ink = shown_.tone ? Theme::inkColor(*shown_.tone, scheme)
                                   : shown_.secondaryTitle ? Theme::secondary(scheme)
                                                           : Theme::primary(scheme);
    QPalette titlePalette = title_->palette();
    titlePalette.setColor(QPalette::WindowText, ink);
    title_->setPalette(titlePalette);
    QPalette detailPalette = detail_->palette();
    detailPalette.setColor(QPalette::WindowText, Theme::secondary(scheme));
    detail_->setPalette(detailPalette);
    if (shown_.symbol.empty()) {
        icon_->clear();
        icon_->hide();
    } else {
        // The pixmap has the ink baked in and is as tall as the title's font, so it is made anew
        // whenever the ink is repainted.
        icon_->setPixmap(SymbolIcon::pixmap(shown_.symbol, QFontMetrics(titleFont()).height(), ink));
        icon_->show();
    }
}

}  // namespace velmorant
