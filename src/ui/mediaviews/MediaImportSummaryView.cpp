/*
 * Shows up to three rows about incoming media: a running import, a YouTube download and the report
 * of the last import. The rows are built once in the constructor; refresh() derives a single view
 * state from three observed values and then only fills, shows or hides them. The buttons do not
 * change the rows themselves: they call an action or the given callback, or clear the report, and
 * changes of the observed values lead back to refresh(). The report is cut to a few lines by
 * fitReport(), which runs again when the available width changes.
 */
#include "ui/mediaviews/MediaImportSummaryView.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/MediaImportState.h"
#include "app/MediaState.h"
#include "control/OperatorActions.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/mediaviews/MediaPoolControls.h"
#include "ui/kit/QtText.h"
#include "ui/kit/SettingsRows.h"

namespace velmorant {

namespace {

QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // A QLabel otherwise guesses whether its text is rich text. As plain text, a "<b>" in a title
    // stays visible as typed.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::callout());
    return label;
}

QToolButton* borderless(const QString& text, const QString& help, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    button->setToolTip(plainToolTip(help));
    button->setFont(Fonts::callout());
    return button;
}

QToolButton* dismissButton(const QString& help, const QString& accessibleName, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QIcon(SymbolIcon::pixmap("xmark", 24, Theme::secondary(colorSchemeOf(parent)))));
    button->setIconSize({12, 12});
    button->setToolTip(plainToolTip(help));
    button->setAccessibleName(accessibleName);
    return button;
}

QProgressBar* bar(int width, QWidget* parent) {
    auto* progress = new QProgressBar(parent);
    // The range matches permille(), whose results are passed straight to setValue().
    progress->setRange(0, 1000);
    progress->setTextVisible(false);
    progress->setFixedSize(width, 6);
    progress->setAccessibleName({});
    return progress;
}

// Clamps first, then rounds to the nearest step: 0.3337 becomes 333.7, plus 0.5 is 334.2, cut to
// 334. A fraction of 1.7 gives 1000 and -0.2 gives 0. Without the clamp, QProgressBar would ignore
// a value outside its range and keep showing the old one.
int permille(double fraction) { return int(std::clamp(fraction, 0.0, 1.0) * 1000.0 + 0.5); }

}  // namespace

MediaImportSummaryView::MediaImportSummaryView(OperatorActions& actions, MediaState& media, MediaImportState& imports,
                                               std::function<void()> onShowYouTube, QWidget* parent)
    : QWidget(parent),
      actions_(actions),
      media_(media),
      imports_(imports),
      onShowYouTube_(std::move(onShowYouTube)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 0, 12, 6);
    column->setSpacing(6);

    progressRow_ = new QWidget(this);
    auto* progress = new QHBoxLayout(progressRow_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(8);
    progressBar_ = bar(90, progressRow_);
    progressText_ = plainLabel(progressRow_);
    progressText_->setFont(Fonts::text(Fonts::callout().pointSizeF()));
    useSecondaryText(progressText_);
    progress->addWidget(progressBar_);
    progress->addWidget(progressText_);
    progress->addStretch(1);
    column->addWidget(progressRow_);

    youTubeRow_ = new QWidget(this);
    auto* youTube = new QHBoxLayout(youTubeRow_);
    youTube->setContentsMargins(0, 0, 0, 0);
    youTube->setSpacing(8);
    youTubeSymbol_ = new QLabel(youTubeRow_);
    youTubeSymbol_->setAccessibleName({});
    youTubeBar_ = bar(70, youTubeRow_);
    youTubeText_ = plainLabel(youTubeRow_);
    youTubeText_->setWordWrap(true);
    useSecondaryText(youTubeText_);
    // Caps the wrapped status at two lines: with a line spacing of 16 the limit is 34.
    youTubeText_->setMaximumHeight(2 * youTubeText_->fontMetrics().lineSpacing() + 2);
    youTubeText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    show_ = borderless("Show", "Show. Opens Add from YouTube.", youTubeRow_);
    cancel_ = borderless("Cancel", "Cancel. Stops the download and removes the partial files.", youTubeRow_);
    youTubeDismiss_ = dismissButton("Dismiss", "Dismiss YouTube status", youTubeRow_);
    // The list's type is spelled out because the children are pointers to different classes, from
    // which a plain braced list could not deduce a common one.
    for (QWidget* child : std::initializer_list<QWidget*>{youTubeSymbol_, youTubeBar_, youTubeText_, show_, cancel_,
                                                           youTubeDismiss_})
        youTube->addWidget(child);
    column->addWidget(youTubeRow_);

    reportRow_ = new QWidget(this);
    auto* report = new QHBoxLayout(reportRow_);
    report->setContentsMargins(8, 8, 8, 8);
    report->setSpacing(6);
    reportSymbol_ = new QLabel(reportRow_);
    reportSymbol_->setAlignment(Qt::AlignTop);
    reportText_ = plainLabel(reportRow_);
    reportText_->setWordWrap(true);
    reportText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    reportText_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    // The label takes its width after the view's own resize: the report is fitted to it again
    // then, or the lines cut at a narrower width would stay cut.
    reportText_->installEventFilter(this);
    reportDismiss_ = dismissButton("Dismiss. Hides this import summary.", "Dismiss import summary", reportRow_);
    report->addWidget(reportSymbol_, 0, Qt::AlignTop);
    report->addWidget(reportText_, 1);
    report->addWidget(reportDismiss_, 0, Qt::AlignTop);
    column->addWidget(reportRow_);

    connect(show_, &QToolButton::clicked, this, [this] {
        // Calling an empty std::function throws, so without a callback the button does nothing.
        if (onShowYouTube_) onShowYouTube_();
    });
    connect(cancel_, &QToolButton::clicked, this, [this] { actions_.cancelYouTubeImport(); });
    connect(youTubeDismiss_, &QToolButton::clicked, this, [this] { actions_.clearYouTubeImport(); });
    // Clearing the observed value is enough: its subscription below calls refresh(), which hides
    // the row.
    connect(reportDismiss_, &QToolButton::clicked, this, [this] { imports_.lastMediaImportReport.set(std::nullopt); });

    // One subscription for each value that refresh() passes to derive(). An input added there
    // needs its own here, or the view would stay at its old state when that input changes.
    connections_.push_back(imports_.mediaImport.connect([this](const auto&) { refresh(); }));
    connections_.push_back(imports_.lastMediaImportReport.connect([this](const auto&) { refresh(); }));
    connections_.push_back(media_.youTubeImport.connect([this](const auto&) { refresh(); }));
    refresh();
}

MediaImportSummaryView::~MediaImportSummaryView() = default;

void MediaImportSummaryView::refresh() {
    const ViewState view =
        MediaImportSummaryRules::derive({imports_.mediaImport(), imports_.lastMediaImportReport(), media_.youTubeImport()});
    // Updates that leave the derived state equal cost no widget work. `drawn_` lets the first call
    // through even if that state equals the initial `shown_`; otherwise the rows would keep the
    // visibility they were built with.
    if (drawn_ && view == shown_) return;
    drawn_ = true;
    shown_ = view;
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor secondary = Theme::secondary(scheme);

    progressRow_->setVisible(view.showsProgress);
    progressBar_->setValue(permille(view.progress));
    progressText_->setText(q(view.progressText));
    progressRow_->setAccessibleName(q(view.progressText));

    youTubeRow_->setVisible(view.showsYouTube);
    youTubeSymbol_->setPixmap(SymbolIcon::pixmap(view.youTubeFailed ? "exclamationmark.triangle.fill" : "play.rectangle",
                                                 16, view.youTubeFailed ? Theme::inkColor(Theme::Role::caution, scheme)
                                                                        : secondary));
    youTubeBar_->setVisible(view.youTubeBar);
    youTubeBar_->setValue(permille(view.youTubeFraction));
    youTubeText_->setText(q(view.youTubeText));
    // Both trailing buttons test the same value, so at most one of them shows.
    cancel_->setVisible(view.youTubeTrailing == YouTubeTrailing::cancel);
    youTubeDismiss_->setVisible(view.youTubeTrailing == YouTubeTrailing::dismiss);

    reportRow_->setVisible(view.showsReport);
    // Every mark except allAdded takes the caution colour, so a mark added later stands out by
    // default.
    const bool caution = view.reportMark != ReportMark::allAdded;
    reportSymbol_->setPixmap(SymbolIcon::pixmap(MediaImportSummaryRules::symbol(view.reportMark), 16,
                                                caution ? Theme::inkColor(Theme::Role::caution, scheme) : secondary));
    reportSymbol_->setProperty("symbol", MediaImportSummaryRules::symbol(view.reportMark));
    // The accessible name keeps the whole report, since fitReport() may cut the visible text.
    reportText_->setAccessibleName(q(view.reportText));
    // fitReport() takes its text from `shown_`, which therefore has to be replaced before this
    // call.
    fitReport();

    // Nothing to report: no rows and no padding.
    setVisible(!view.empty());
    updateGeometry();
}

void MediaImportSummaryView::fitReport() {
    // A QLabel has no line limit: lay the text out at the label's width and cut it after the
    // fourth line, which ends in an ellipsis.
    const QString full = q(shown_.reportText);
    // A label no wider than 20 is treated as not laid out yet, and the width is estimated from the
    // view with a floor of 120: a view 300 wide gives 230, one 150 wide gives 120 instead of 80.
    const int width = reportText_->width() > 20 ? reportText_->width() : std::max(120, this->width() - 70);
    // Stores the label's real width even when the estimate was used, so the resize that brings its
    // proper width counts as a change and fits the text again.
    fittedWidth_ = reportText_->width();
    QTextLayout layout(full, reportText_->font());
    layout.beginLayout();
    QString fitted;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's start and length are read, because it decides
        // how much text the line takes.
        line.setLineWidth(width);
        ++lines;
        if (lines == reportLines) {
            // The last permitted line receives everything still left, not just its own share, so
            // that eliding sees the overflow. With six lines of text and a limit of four, three
            // are copied and lines four to six are joined by simplified() and cut to one. If the
            // rest fits the width, it gets no ellipsis.
            const QString rest = full.mid(line.textStart());
            const QFontMetrics metrics(reportText_->font());
            fitted += metrics.elidedText(rest.simplified(), Qt::ElideRight, width);
            break;
        }
        // No break is added between the pieces, because the label wraps the joined text itself.
        fitted += full.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    // A report below the limit is shown exactly as it came, and this also covers an empty one.
    if (lines < reportLines) fitted = full;
    reportText_->setText(fitted);
    reportText_->setMaximumHeight(reportLines * reportText_->fontMetrics().lineSpacing() + 4);
}

bool MediaImportSummaryView::eventFilter(QObject* watched, QEvent* event) {
    // Fitting changes the label's text and height limit, which can resize it again. Only a new
    // width leads to another fit, so a change of height alone cannot keep this going.
    if (watched == reportText_ && event->type() == QEvent::Resize && shown_.showsReport &&
        reportText_->width() != fittedWidth_)
        fitReport();
    // The event is passed on, so the label still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void MediaImportSummaryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Refits at once for the view's new size; while the label has no usable width, the estimate
    // depends on the view's width.
    if (shown_.showsReport) fitReport();
}

// The rounded background is drawn by the view, behind its children. The report row is a direct
// child, so its geometry is already in the view's coordinates and needs no mapping.
void MediaImportSummaryView::paintEvent(QPaintEvent*) {
    if (!reportRow_->isVisible()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Text);
    fill.setAlphaF(0.05);
    QPainterPath path;
    path.addRoundedRect(QRectF(reportRow_->geometry()), 8, 8);
    painter.fillPath(path, fill);
}

}  // namespace velmorant
