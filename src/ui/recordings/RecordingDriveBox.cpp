/*
 * Shows the recording drive's headline, cautions, capacity gauge and four figures, and keeps them
 * current. A change in the recording state, the listings or the settings, or a new drive list from
 * the loader, leads to refresh, which reads fresh inputs, derives a view state from them and lets
 * apply touch only the parts that differ. A live figure goes round that path: its StatCell listens
 * to the diagnostics itself, so a tick redraws one label and not the box. The drive loader is
 * started when the box is shown and stopped when it is hidden.
 */
#include "ui/recordings/RecordingDriveBox.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/DiagnosticsState.h"
#include "app/ListingsState.h"
#include "app/RecordingState.h"
#include "settings/AppSettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/recordings/RecordingCautionText.h"
#include "ui/recordings/RecordingDriveMenu.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

// The headline and the figures: title 3, semibold.
QFont figureFont() { return Fonts::text(15, QFont::DemiBold); }

// Leaves the palette alone when the ink is already right, so a repeated call causes no palette
// change.
void setInk(QWidget* widget, const QColor& ink) {
    QPalette palette = widget->palette();
    if (palette.color(QPalette::WindowText) == ink) return;
    palette.setColor(QPalette::WindowText, ink);
    widget->setPalette(palette);
}

// A role wins over the secondary flag, which only chooses between the two neutral inks.
QColor inkOf(const QWidget* where, const std::optional<Theme::Role>& role, bool secondary = false) {
    const ColorScheme scheme = colorSchemeOf(where);
    if (role) return Theme::inkColor(*role, scheme);
    return secondary ? Theme::secondary(scheme) : Theme::primary(scheme);
}

}  // namespace

// ---- The widget.

RecordingDriveBox::RecordingDriveBox(AppSettings& settings, RecordingState& recording, ListingsState& listings,
                                     DiagnosticsState& diagnostics, Read read, int columns, bool boxed,
                                     QWidget* parent, DriveListLoader::Environment drives)
    : QGroupBox(parent),
      read_(std::move(read)),
      columns_(std::max(1, columns)),
      // The opposite of what is asked, so that `setBoxed` below applies the frame.
      boxed_(!boxed),
      loader_(
          [this](std::vector<RecordingDrive> list) {
              // Runs when a load is delivered; the list has to be stored first because refresh
              // reads it.
              drives_ = std::move(list);
              refresh();
          },
          std::move(drives)) {
    setObjectName("RecordingDriveBox");
    auto* card = new QVBoxLayout(this);
    card->setSpacing(12);

    auto* headlineRow = new QHBoxLayout;
    headlineRow->setSpacing(12);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    headlineIcon_ = new QLabel(this);
    headlineIcon_->setFont(SymbolIcon::font(18));
    titleRow->addWidget(headlineIcon_);
    headline_ = new QLabel(this);
    headline_->setTextFormat(Qt::PlainText);
    headline_->setFont(figureFont());
    // In a narrow inspector the headline wraps beside Change Drive… rather than lose its end.
    headline_->setWordWrap(true);
    titleRow->addWidget(headline_, 1);
    headlineRow->addLayout(titleRow, 1);
    headlineRow->addStretch(1);
    headlineRow->addSpacing(8);
    menu_ = new RecordingDriveMenu(settings, QStringLiteral("Change Drive\u2026"), this);
    headlineRow->addWidget(menu_, 0, Qt::AlignVCenter);
    card->addLayout(headlineRow);

    detail_ = new QLabel(this);
    detail_->setTextFormat(Qt::PlainText);
    detail_->setFont(Fonts::callout());
    detail_->setWordWrap(true);
    card->addWidget(detail_);

    caution_ = new RecordingCautionText(this);
    card->addWidget(caution_);

    gauge_ = new CapacityGauge(this);
    card->addWidget(gauge_);

    grid_ = new QGridLayout;
    grid_->setHorizontalSpacing(16);
    grid_->setVerticalSpacing(12);
    // Four cells, the same number that placeCells counts on for its column stretches.
    for (int i = 0; i < 4; ++i) cells_.push_back(new StatCell(diagnostics, this));
    card->addLayout(grid_);
    // Needs the cells and the grid made above; setBoxed in turn needs the card layout, whose
    // margins it sets.
    placeCells();
    setBoxed(boxed);

    // Generic, because the connected values have different types; the new value itself is ignored,
    // as refresh reads everything again.
    auto changed = [this](const auto&) { refresh(); };
    connections_.push_back(recording.engine.connect(changed));
    connections_.push_back(recording.recordingEstimate.connect(changed));
    connections_.push_back(listings.recordings.connect(changed));
    connections_.push_back(settings.recordingRootURL.connect(changed));
    connections_.push_back(settings.codec.connect(changed));
    connections_.push_back(settings.mockFormat.connect(changed));
    connections_.push_back(settings.bufferDurationSeconds.connect(changed));
    connections_.push_back(settings.minimumFreeSpaceGB.connect(changed));
    connections_.push_back(settings.recordProgramOutput.connect(changed));
    // Fills the box at once, before the loader has delivered any drives.
    refresh();
}

RecordingDriveBox::~RecordingDriveBox() = default;

void RecordingDriveBox::setColumns(int columns) {
    // At least one column, since placeCells divides by this number.
    columns = std::max(1, columns);
    if (columns == columns_) return;
    columns_ = columns;
    placeCells();
}

void RecordingDriveBox::setBoxed(bool boxed) {
    if (boxed == boxed_) return;
    boxed_ = boxed;
    setTitle(boxed ? QStringLiteral("Recording Drive") : QString());
    setFlat(!boxed);
    // The title in the headline style; the children set their own text styles.
    if (boxed) setFont(Fonts::headline());
    // The card's own padding is 4 px; a frameless box draws nothing around it.
    layout()->setContentsMargins(4, 4, 4, 4);
    if (boxed)
        setStyleSheet(QString());
    else
        setStyleSheet(QStringLiteral("QGroupBox#RecordingDriveBox { border: none; margin: 0; padding: 0; }"));
}

void RecordingDriveBox::placeCells() {
    // Takes the cells out of the grid without deleting them, so they can be placed again. With 2
    // columns, cells 0 to 3 then go to (0,0), (0,1), (1,0) and (1,1).
    for (StatCell* cell : cells_) grid_->removeWidget(cell);
    for (int i = 0; i < int(cells_.size()); ++i)
        grid_->addWidget(cells_[size_t(i)], i / columns_, i % columns_, Qt::AlignTop);
    // Columns no longer in use get stretch 0; going from 4 columns to 2 would otherwise leave
    // columns 2 and 3 with their share of the width.
    for (int c = 0; c < 4; ++c) grid_->setColumnStretch(c, c < columns_ ? 1 : 0);
}

void RecordingDriveBox::hideEvent(QHideEvent* event) {
    QGroupBox::hideEvent(event);
    loader_.stop();
}

void RecordingDriveBox::showEvent(QShowEvent* event) {
    QGroupBox::showEvent(event);
    // A widget can get a show event without a hide before it, so a running loader is not started
    // again.
    if (!loader_.isRunning()) loader_.start();
}

void RecordingDriveBox::paintEvent(QPaintEvent* event) {
    ++paints_;
    QGroupBox::paintEvent(event);
}

// Passes two gates before it touches the widgets: equal inputs skip the derivation, and an equal
// view state skips apply. Many signals lead here, and most of what they report need not alter the
// picture.
void RecordingDriveBox::refresh() {
    Inputs in = read_(drives_);
    // The menu is updated ahead of both gates, so it gets the current drive list on every refresh.
    // It also has to come before the inputs are moved away below.
    menu_->setDrives(drives_, in.recordingRoot, in.recording);
    if (shownInputs_ == in) return;
    shownInputs_ = std::move(in);
    const ViewState next = RecordingDriveRules::derive(*shownInputs_);
    // The applied flag is needed for the first pass, when the default view state could happen to
    // equal the derived one while the labels are still bare.
    if (applied_ && next == shown_) return;
    apply(next);
}

// Compares each part with the one last shown and writes only those that differ; the first call
// writes them all.
void RecordingDriveBox::apply(const ViewState& next) {
    const bool first = !applied_;
    applied_ = true;
    if (first || next.headline != shown_.headline) {
        const RecordingDriveRules::Headline& h = next.headline;
        headline_->setText(q(h.text));
        headline_->setFont(figureFont());
        setInk(headline_, inkOf(this, h.role, h.secondary));
        // A headline without a symbol hides its icon label, so the text starts at the left edge.
        headlineIcon_->setVisible(!h.symbol.empty());
        if (!h.symbol.empty()) {
            headlineIcon_->setText(SymbolIcon::text(h.symbol));
            setInk(headlineIcon_, inkOf(this, h.role));
        }
        headline_->setAccessibleName(q(h.accessibleLabel));
        headline_->setToolTip(q(h.toolTip));
    }
    if (first || next.detail != shown_.detail) {
        detail_->setVisible(next.detail.has_value());
        detail_->setText(next.detail ? q(*next.detail) : QString());
        setInk(detail_, Theme::secondary(colorSchemeOf(this)));
    }
    if (first || next.caution != shown_.caution) {
        // Only the short line is visible; the full caution goes to the tool tip and the accessible
        // description. Without a caution all three are cleared, so no old text stays behind.
        caution_->setVisible(next.caution.has_value());
        caution_->setText(next.caution ? q(next.caution->line) : QString());
        caution_->setToolTip(next.caution ? q(next.caution->full) : QString());
        caution_->setAccessibleDescription(next.caution ? q(next.caution->full) : QString());
    }
    if (first || next.gauge != shown_.gauge) gauge_->setGauge(next.gauge);
    // Stops at the shorter of the two lists. Each cell compares its own stat, so no test is needed
    // here.
    for (size_t i = 0; i < cells_.size() && i < next.stats.size(); ++i) cells_[i]->setStat(next.stats[i]);
    // Stored last, because the comparisons above still need the previous state.
    shown_ = next;
}

// ---- The capacity gauge.

CapacityGauge::CapacityGauge(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CapacityGauge::sizeHint() const {
    const QFontMetrics metrics(Fonts::callout());
    // One line of text, a gap of 4 and a bar of 8; barRect and paintEvent use the same measures,
    // so the three must change together.
    return {200, metrics.height() + 4 + 8};
}

// The bar sits at the bottom edge: at a height of 30 it covers 22 to 30, and the text has the 18
// above the gap.
QRect CapacityGauge::barRect() const { return {0, height() - 8, width(), 8}; }

void CapacityGauge::setGauge(const RecordingDriveBox::Gauge& gauge) {
    if (gauge == gauge_) return;
    gauge_ = gauge;
    setAccessibleName(q(gauge.accessibleLabel));
    setAccessibleDescription(q(gauge.accessibleValue));
    update();
}

void CapacityGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    const QRect text(0, 0, width(), height() - 8 - 4);
    painter.setFont(Fonts::callout());
    painter.setPen(gauge_.labelMissing ? Theme::inkColor(Theme::Role::destructive, scheme) : Theme::primary(scheme));
    const QFontMetrics metrics(painter.font());
    const QString value = q(gauge_.valueText);
    // The value is measured first and keeps its full width, and the label is shortened into what
    // is left. At a width of 200 and a value of 60 the label gets 132, after a gap of 8.
    const int valueWidth = metrics.horizontalAdvance(value);
    painter.drawText(text.adjusted(0, 0, -valueWidth - 8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(q(gauge_.label), Qt::ElideRight, std::max(0, text.width() - valueWidth - 8)));
    painter.setPen(Theme::secondary(scheme));
    painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter, value);

    const QRectF bar = barRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::well());
    painter.drawRoundedRect(bar, 4, 4);
    // An empty drive draws only the well. Otherwise the fill is a share of the bar's width: 0.25
    // of 200 is 50.
    if (gauge_.fraction > 0) {
        QRectF used = bar;
        used.setWidth(bar.width() * gauge_.fraction);
        painter.setBrush(gauge_.tint);
        painter.drawRoundedRect(used, 4, 4);
    }
}

// ---- The stat cell.

StatCell::StatCell(DiagnosticsState& diagnostics, QWidget* parent) : QWidget(parent), diagnostics_(diagnostics) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    title_ = new QLabel(this);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(Fonts::subheadline());
    setInk(title_, Theme::secondary(colorSchemeOf(this)));
    column->addWidget(title_);
    value_ = new ElidingLabel(this);
    value_->setFont(figureFont());
    column->addWidget(value_);
    detail_ = new ElidingLabel(this);
    detail_->setFont(Fonts::caption());
    setInk(detail_, Theme::secondary(colorSchemeOf(this)));
    column->addWidget(detail_);
    // Long texts shorten rather than widen the grid.
    value_->setMinimumWidth(40);
    detail_->setMinimumWidth(40);
    // With the Ignored policy the text's own width has no say in the layout, so the grid alone
    // sets how wide the cell is.
    value_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    detail_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // One element for assistive technologies, labelled as a whole (`relabel`): its texts are
    // not read again one by one.
    setFocusPolicy(Qt::NoFocus);
    for (QWidget* text : std::initializer_list<QWidget*>{title_, value_, detail_}) hideFromAccessibility(text);
}

StatCell::~StatCell() = default;

// The label that shows the figure now: the live one while it exists, else the plain one.
ElidingLabel* StatCell::valueLabel() const { return leaf_ ? leaf_ : value_; }

// Shows a stat and switches between a plain figure and a live one when the kind changes. A stat
// that stays live keeps its label and its connection and only gets the new texts.
void StatCell::setStat(const Stat& stat) {
    // Both flags describe the previous stat, so they are read before it is overwritten. An empty
    // title marks a cell that has shown nothing yet.
    const bool hadLeaf = bool(stat_.valueLeaf);
    const bool first = stat_.title.empty();
    if (!first && stat == stat_) return;
    stat_ = stat;
    const Qt::TextElideMode elide = stat.middleTruncate ? Qt::ElideMiddle : Qt::ElideRight;
    title_->setText(q(stat.title));
    detail_->setElideMode(elide);
    detail_->setText(q(stat.detail));
    // A detail shortened in the middle carries its whole text as a tool tip.
    detail_->setToolTip(stat.middleTruncate ? q(stat.detail) : QString());
    if (stat.valueLeaf && !hadLeaf) {
        // The live figure: its own label, the only one that hears the diagnostics tick.
        leaf_ = new ElidingLabel(this);
        hideFromAccessibility(leaf_);
        leaf_->setFont(figureFont());
        leaf_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        static_cast<QVBoxLayout*>(layout())->replaceWidget(value_, leaf_);
        value_->hide();
        leafConnection_ = diagnostics_.diagnostics.connect([this](const auto&) { leafChanged(); });
        // Forgets the text of an earlier live figure, so that the new, still empty label is
        // filled.
        leafText_.clear();
    } else if (!stat.valueLeaf && hadLeaf) {
        // Drops the diagnostics connection, so a cell with a plain figure no longer hears the
        // ticks.
        leafConnection_ = {};
        static_cast<QVBoxLayout*>(layout())->replaceWidget(leaf_, value_);
        delete leaf_;
        // Cleared so that valueLabel goes back to the plain label below.
        leaf_ = nullptr;
        value_->show();
    }
    ElidingLabel* figure = valueLabel();
    figure->setElideMode(elide);
    setInk(figure, stat.role ? Theme::inkColor(*stat.role, colorSchemeOf(this)) : Theme::primary(colorSchemeOf(this)));
    if (leaf_)
        leafChanged();
    else
        value_->setText(q(stat.value));
    // Called even after leafChanged, which returns early when the figure is the same although the
    // title or the detail may have changed.
    relabel();
}

void StatCell::leafChanged() {
    if (!leaf_ || !stat_.valueLeaf) return;
    std::string text = stat_.valueLeaf(diagnostics_);
    // Ticks often bring the same figure; then neither the label nor the accessible name is
    // touched. An empty label is filled in any case.
    if (text == leafText_ && !leaf_->text().isEmpty()) return;
    leafText_ = std::move(text);
    leaf_->setText(q(leafText_));
    relabel();
}

void StatCell::relabel() {
    // Takes the figure from the stored text, not from the label. A title "Free", a value "1.2 TB"
    // and a detail "of 2 TB" read as "Free: 1.2 TB, of 2 TB".
    const std::string value = stat_.valueLeaf ? leafText_ : stat_.value;
    const QString label = q(stat_.title + ": " + value + ", " + stat_.detail);
    if (accessibleName() != label) setAccessibleName(label);
    // The figure may be elided to the cell's width (a long path): the whole figure is its tool tip.
    if (valueLabel()->toolTip() != q(value)) valueLabel()->setToolTip(q(value));
}

}  // namespace velmorant
