#include "ui/recordingsetup/RecordingEstimateHeadline.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "format/RecordingEstimateText.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

QFont titleFont() { return Fonts::text(15, QFont::DemiBold); }

}  // namespace

std::optional<Theme::Role> RecordingEstimateHeadline::tone(std::optional<double> secondsLeft) {
    if (!secondsLeft) return std::nullopt;
    // Not a number is as good as no room at all.
    if (!(*secondsLeft >= 600)) return Theme::Role::destructive;
    if (*secondsLeft < 1800) return Theme::Role::caution;
    return std::nullopt;
}

RecordingEstimateHeadline::ViewState RecordingEstimateHeadline::derive(const RecordingEstimateHeadline& in) {
    ViewState view;
    if (!in.estimate) {
        if (!in.missingDrive) {
            view.title = view.spokenTitle = QStringLiteral("Checking the drive\u2026");
            view.secondaryTitle = true;
            return view;
        }
        view.title = view.spokenTitle = QStringLiteral("Drive missing");
        view.tone = Theme::Role::destructive;
        view.symbol = "externaldrive.badge.xmark";
        view.detail = q("Reconnect " + *in.missingDrive + " or choose another drive.");
        return view;
    }
    const RecordingEstimate& e = *in.estimate;
    const std::optional<double> left = e.secondsLeft();
    view.title = q(RecordingEstimateText::headline(left, e.shortfallBytes()));
    view.spokenTitle = q(RecordingEstimateText::spokenHeadline(left, e.shortfallBytes()));
    view.tone = tone(left);
    if (view.tone)
        view.symbol = *view.tone == Theme::Role::destructive ? "exclamationmark.octagon.fill"
                                                              : "exclamationmark.triangle.fill";
    RecordingEstimateText::DetailParts parts;
    parts.driveName = in.driveName;
    parts.freeBytes = e.inputs.freeBytes;
    parts.minimumFreeBytes = e.inputs.minimumFreeBytes;
    parts.bytesPerSecond = e.inputs.bytesPerSecond;
    parts.recordsProgram = e.inputs.recordsProgram;
    parts.codecName = std::string(label(in.codec));
    view.detail = q(RecordingEstimateText::detail(parts));
    return view;
}

RecordingEstimateHeadlineView::RecordingEstimateHeadlineView(QWidget* parent) : QWidget(parent) {
    setObjectName("RecordingEstimateHeadline");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    icon_ = new QLabel;
    icon_->setObjectName("icon");
    // The icon repeats the tone; the title says it in words.
    icon_->setAccessibleName(QString());
    title_ = new QLabel;
    title_->setObjectName("headline");
    title_->setFont(titleFont());
    line->addWidget(icon_);
    line->addWidget(title_, 1);
    column->addLayout(line);
    detail_ = new QLabel;
    detail_->setObjectName("detail");
    detail_->setFont(Fonts::callout());
    detail_->setWordWrap(true);
    column->addWidget(detail_);
    setHeadline({});
}

void RecordingEstimateHeadlineView::setHeadline(const RecordingEstimateHeadline& headline) {
    RecordingEstimateHeadline::ViewState view = RecordingEstimateHeadline::derive(headline);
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
    scheme_ = scheme;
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
        icon_->setPixmap(SymbolIcon::pixmap(shown_.symbol, QFontMetrics(titleFont()).height(), ink));
        icon_->show();
    }
}

}  // namespace velmorant
