/*
 * Turns a slate record into widgets laid over a dark well and carries a click on one of its
 * buttons through to the action's function. A given slate is first resolved into the shown one. If
 * its look differs from what is on screen, the whole widget tree is thrown away and five candidate
 * layouts are built at once, from which a FitChooser picks by the room it has. Since the
 * candidates hold their own copies of labels and buttons, the accessors search only the chosen
 * one, by object name or property. Clicks carry an action's position rather than its function, so
 * the function is looked up in the shown slate at the moment it is needed. An open confirmation
 * belongs to the look it was opened from and is closed before a rebuild.
 */
#include "ui/stage/MonitorSlate.h"

#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/KeepsFocusAcrossRestyle.h"
#include "ui/kit/Popover.h"
#include "ui/kit/ProminentStyle.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/TranslucentSurface.h"
#include "ui/stage/ClockLeaf.h"
#include "ui/stage/FitChooser.h"

namespace velmorant {

namespace {

// These keys tie the builders to the accessors: a widget made without its name or property is not
// found by `buttons`, `progressBar` or `messageLabel`.
constexpr const char* variantProperty = "slateVariant";
constexpr const char* messageName = "slateMessage";
constexpr const char* progressName = "slateProgress";
constexpr const char* buttonProperty = "slateAction";

QLabel* textLabel(const std::string& text, const QFont& font, QColor color, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(text), parent);
    // Plain text keeps Qt from reading a title or message that contains markup characters as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel* symbolLabel(const std::string& name, int size, QColor color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolIcon::pixmap(name, size, color));
    label->setFixedSize(size, size);
    label->setAccessibleName({});
    return label;
}

QFont weighted(QFont font, QFont::Weight weight) {
    font.setWeight(weight);
    return font;
}

}  // namespace

// ---- SlateSpinner

SlateSpinner::SlateSpinner(int diameter, QWidget* parent) : QWidget(parent), diameter_(diameter) {
    // Twelve steps of 80 ms make one turn in 960 ms.
    setFixedSize(diameter, diameter);
    timer_.setInterval(80);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % 12;
        update();
    });
}

// Reduced motion is read only here, so a change of the setting while the spinner is visible takes
// effect the next time it is shown. Without the timer the arc is still drawn, standing still.
void SlateSpinner::showEvent(QShowEvent*) {
    if (!AccessibilitySettings::current().reduceMotion()) timer_.start();
}

void SlateSpinner::hideEvent(QHideEvent*) { timer_.stop(); }

void SlateSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 2-pixel pen reaches 1 pixel past the arc's path; the inset of 1.5 keeps the stroke and
    // its smoothed edge inside the widget.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(Theme::secondary(ColorScheme::dark), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the minus sign turns
    // the arc clockwise. At step 3 it starts at -90 degrees (-1440) and spans 270 (4320), which
    // leaves a gap of a quarter circle.
    painter.drawArc(box, -step_ * 30 * 16, 270 * 16);
}

// ---- MonitorSlateView

MonitorSlateView::MonitorSlateView(MonitorSlate given, bool compact, QWidget* parent)
    : QWidget(parent), given_(std::move(given)), compact_(compact) {
    // Text on the dark well; buttons keep the window's own colours (QPalette's two-colour
    // constructor takes the button colour first, which turned buttons white under white text).
    QPalette onWell;
    onWell.setColor(QPalette::Window, Theme::well());
    onWell.setColor(QPalette::WindowText, Theme::primary(ColorScheme::dark));
    onWell.setColor(QPalette::Text, Theme::primary(ColorScheme::dark));
    setPalette(onWell);
    rebuild();
}

// The filter comes off first: deleting a visible popover hides it, and that event would call back
// into a view being destroyed. Deleting it here, not as a child in the base destructor, also means
// it goes while this class's members still exist.
MonitorSlateView::~MonitorSlateView() {
    if (popover_) popover_->removeEventFilter(this);
    delete popover_.data();
}

// The new slate is kept in `given_` even when nothing is rebuilt, so a later `refresh` resolves
// the latest one. The comparison is between resolved slates, because the same given slate can
// resolve differently once its model values change.
void MonitorSlateView::setSlate(MonitorSlate given) {
    given_ = std::move(given);
    MonitorSlate next = MonitorSlate::resolved(given_);
    if (content_ && next == shown_) {
        shown_ = std::move(next);  // the same look: only the functions are new
        return;
    }
    // Closed before the rebuild, which deletes the button the popover is anchored to and may
    // change what its position refers to.
    closeConfirmation();
    rebuild();
}

// `setSlate` takes its argument by value, so it works on a copy and can move it back into
// `given_`.
void MonitorSlateView::refresh() { setSlate(given_); }

void MonitorSlateView::rebuild() {
    shown_ = MonitorSlate::resolved(given_);
    // Deletes the chooser and all its candidates too, as they sit below the surface; `content_`
    // only points into that tree and must be cleared with it. Button pointers obtained from
    // `buttons` earlier are dangling after this.
    delete surface_;
    surface_ = nullptr;
    content_ = nullptr;

    // The order of adding is the order of preference and also the number that `variant` reports,
    // from 0 for the full layout to 4 for the label. Each step gives up something: first room,
    // then the message, then the symbol, then all but one line.
    auto* chooser = new FitChooser(FitChooser::Axis::vertical);
    chooser->add(fullVariant());
    chooser->add(tightVariant(true, true));
    chooser->add(tightVariant(false, true));
    chooser->add(tightVariant(false, false));
    chooser->add(lastResort());
    for (size_t i = 0; i < chooser->candidates().size(); ++i) chooser->candidates()[i]->setProperty(variantProperty, int(i));
    content_ = chooser;

    if (shown_.style == MonitorSlate::Style::card) {
        auto* padded = new QWidget;
        auto* layout = new QVBoxLayout(padded);
        const int pad = compact_ ? 10 : 16;
        layout->setContentsMargins(pad, pad, pad, pad);
        layout->addWidget(chooser);
        auto* card = new HUDSurface(padded, SurfaceShape::roundedRectangle, std::nullopt, this);
        card->setCornerRadius(12);
        surface_ = card;
    } else {
        chooser->setParent(this);
        surface_ = chooser;
    }
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    surface_->show();
    // A rebuild brings no resize event, so the new surface has to be placed by hand.
    place();
    update();
}

void MonitorSlateView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void MonitorSlateView::place() {
    if (!surface_) return;
    // A negative inset counts as none; fractions are rounded to whole pixels.
    const int inset = int(std::lround(std::max(shown_.topInset, 0.0)));
    if (shown_.style == MonitorSlate::Style::slate) {
        surface_->setGeometry(rect().adjusted(0, inset, 0, 0));
        return;
    }
    const int pad = compact_ ? 8 : 16;
    // Example: in a 320 by 180 view that is not compact, without inset, the room is 288 by 148
    // starting at (16, 16). A card with a size hint of 200 by 100 keeps that size and lands at
    // (59, 39).
    const QRect room = rect().adjusted(pad, pad + inset, -pad, -pad);
    // In a view smaller than its padding the room has a negative size; the last step raises the
    // result to zero.
    QSize size = surface_->sizeHint().boundedTo(room.size()).expandedTo(QSize(0, 0));
    surface_->setGeometry(QRect(room.center().x() - size.width() / 2, room.center().y() - size.height() / 2,
                                size.width(), size.height()));
}

void MonitorSlateView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The slate style paints the whole view, including the strip above the content that `topInset`
    // leaves free. A card leaves the picture visible, at about half brightness when `dimsVideo` is
    // set.
    if (shown_.style == MonitorSlate::Style::slate) painter.fillRect(rect(), Theme::well());
    else if (shown_.dimsVideo) painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

int MonitorSlateView::variant() const { return content_ ? content_->chosen() : 0; }

// An action has several buttons at once: one in the row and one in the column of each variant that
// has actions. Visibility is tested relative to the chosen variant, so the unused arrangement
// drops out and the answer holds even while the window itself is hidden. Sorting by the stored
// position gives the order of the actions, whatever order the search finds them in.
std::vector<QPushButton*> MonitorSlateView::buttons() const {
    std::vector<QPushButton*> result;
    if (!content_ || !content_->chosenWidget()) return result;
    QWidget* shown = content_->chosenWidget();
    for (QPushButton* button : shown->findChildren<QPushButton*>())
        if (button->property(buttonProperty).isValid() && button->isVisibleTo(shown)) result.push_back(button);
    std::sort(result.begin(), result.end(), [](QPushButton* a, QPushButton* b) {
        return a->property(buttonProperty).toInt() < b->property(buttonProperty).toInt();
    });
    return result;
}

QProgressBar* MonitorSlateView::progressBar() const {
    return content_ && content_->chosenWidget() ? content_->chosenWidget()->findChild<QProgressBar*>(progressName)
                                                : nullptr;
}

QLabel* MonitorSlateView::messageLabel() const {
    return content_ && content_->chosenWidget() ? content_->chosenWidget()->findChild<QLabel*>(messageName) : nullptr;
}

// Builds the part below the title. A `spinnerSize` of 0 leaves the spinner out, for layouts that
// place it beside the title. The box is returned even when it ends up empty.
QWidget* MonitorSlateView::descriptionOf(bool message, int spinnerSize) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    if (spinnerSize > 0 && shown_.showsSpinner) layout->addWidget(new SlateSpinner(spinnerSize), 0, Qt::AlignHCenter);
    if (message && shown_.message) {
        QLabel* label = textLabel(*shown_.message, Fonts::caption(), Theme::secondary(ColorScheme::dark), box);
        label->setObjectName(messageName);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
    }
    if (const auto value = MonitorSlate::barValue(shown_.progress)) {
        auto* bar = new QProgressBar(box);
        bar->setObjectName(progressName);
        bar->setRange(0, 1000);
        // The bar works in whole thousandths, so a value of 0.4567 is shown as 457 of 1000.
        bar->setValue(int(std::lround(*value * 1000)));
        bar->setTextVisible(false);
        bar->setFixedSize(160, 6);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Highlight, Qt::white);
        bar->setPalette(palette);
        layout->addWidget(bar, 0, Qt::AlignHCenter);
    }
    return box;
}

// Returns null without actions, so callers add no empty row. A widget can sit in only one layout,
// so the buttons are made twice, side by side and stacked, and the horizontal chooser picks
// between the two by width.
QWidget* MonitorSlateView::actionRow() {
    const size_t count = MonitorSlate::shownActionCount(shown_);
    if (count == 0) return nullptr;
    auto makeButtons = [&](QBoxLayout* layout) {
        for (size_t i = 0; i < count; ++i) {
            const MonitorSlate::Action& action = shown_.actions[i];
            auto* button = new QPushButton(QString::fromStdString(action.title));
            button->setProperty(buttonProperty, int(i));
            button->setFont(Fonts::text(11));
            // Prominent: filled with the accent, white title; otherwise bordered.
            setBorderedProminent(button, action.prominent, {}, {}, 10);
            button->setEnabled(action.isEnabled);
            optionalHelp(button, action.help);
            new KeepsFocusAcrossRestyle(button, action.prominent);
            // Captures the position, not the action: when `setSlate` keeps the widgets, these same
            // buttons then reach the new slate's functions.
            QObject::connect(button, &QPushButton::clicked, this, [this, i] { clicked(int(i)); });
            layout->addWidget(button);
        }
    };
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    rowLayout->addStretch();
    makeButtons(rowLayout);
    rowLayout->addStretch();
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(6);
    makeButtons(columnLayout);
    // Without an alignment the layout would stretch the stacked buttons to the full width of the
    // column.
    for (int i = 0; i < columnLayout->count(); ++i) columnLayout->setAlignment(columnLayout->itemAt(i)->widget(), Qt::AlignHCenter);
    auto* chooser = new FitChooser(FitChooser::Axis::horizontal);
    chooser->add(row);
    chooser->add(column);
    return chooser;
}

QWidget* MonitorSlateView::fullVariant() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(10);
    layout->addStretch();
    auto* label = new QWidget;
    auto* labelLayout = new QHBoxLayout(label);
    labelLayout->setContentsMargins(0, 0, 0, 0);
    labelLayout->setSpacing(6);
    labelLayout->addStretch();
    labelLayout->addWidget(symbolLabel(shown_.systemImage, 22, Theme::secondary(ColorScheme::dark), label));
    QLabel* title = textLabel(shown_.title, Fonts::text(15, QFont::DemiBold), Theme::primary(ColorScheme::dark), label);
    labelLayout->addWidget(title);
    labelLayout->addStretch();
    layout->addWidget(label);
    // A compact view leaves the message out even of the full layout, so `messageLabel` finds none
    // there.
    layout->addWidget(descriptionOf(!compact_, 16));
    if (QWidget* actions = actionRow()) layout->addWidget(actions);
    layout->addStretch();
    return box;
}

// Unlike the full layout, the title may wrap here, which trades height for width, and the spinner
// moves up beside it. That is why `descriptionOf` is called with a spinner size of 0.
QWidget* MonitorSlateView::tightVariant(bool message, bool symbol) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(6);
    layout->addStretch();
    if (symbol) {
        // The symbol repeats the title for the eye only.
        QLabel* image = symbolLabel(shown_.systemImage, 22, Theme::secondary(ColorScheme::dark), box);
        hideFromAccessibility(image);
        layout->addWidget(image, 0, Qt::AlignHCenter);
    }
    auto* titleRow = new QWidget;
    auto* titleLayout = new QHBoxLayout(titleRow);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    titleLayout->setSpacing(6);
    titleLayout->addStretch();
    QLabel* title = textLabel(shown_.title, Fonts::text(13, QFont::DemiBold), Theme::primary(ColorScheme::dark), titleRow);
    title->setObjectName("slateTitle");
    title->setWordWrap(true);
    title->setAlignment(Qt::AlignHCenter);
    markAsHeading(title);
    titleLayout->addWidget(title);
    if (shown_.showsSpinner) titleLayout->addWidget(new SlateSpinner(12));
    titleLayout->addStretch();
    layout->addWidget(titleRow);
    layout->addWidget(descriptionOf(message, 0));
    if (QWidget* actions = actionRow()) {
        layout->addSpacing(2);
        layout->addWidget(actions);
    }
    layout->addStretch();
    return box;
}

// Keeps only symbol and title. While this variant is chosen, `buttons` is empty and there is no
// progress bar or message to find.
QWidget* MonitorSlateView::lastResort() {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(4);
    layout->addStretch();
    layout->addWidget(symbolLabel(shown_.systemImage, 13, Theme::secondary(ColorScheme::dark), box));
    QLabel* title = textLabel(shown_.title, weighted(Fonts::subheadline(), QFont::DemiBold), Theme::primary(ColorScheme::dark), box);
    title->setObjectName("slateLabel");
    layout->addWidget(title);
    layout->addStretch();
    return box;
}

void MonitorSlateView::clicked(int index) {
    if (index < 0 || size_t(index) >= MonitorSlate::shownActionCount(shown_)) return;
    // A copy, because running the action may set another slate and so replace `shown_`, along with
    // the function being run.
    const MonitorSlate::Action action = shown_.actions[size_t(index)];
    if (!action.isEnabled) return;
    if (!action.confirm) {
        if (action.run) action.run();
        return;
    }
    QPushButton* anchor = nullptr;
    for (QPushButton* button : buttons())
        if (button->property(buttonProperty).toInt() == index) anchor = button;
    openConfirmation(index, anchor);
}

// The caller must have checked that the position is valid and that the action has a confirmation;
// both are used unchecked here. Any popover already open is closed first, so there is one at most.
void MonitorSlateView::openConfirmation(int index, QPushButton* anchor) {
    closeConfirmation();
    const MonitorSlate::Confirm confirm = *shown_.actions[size_t(index)].confirm;
    confirming_ = index;
    auto* popover = new Popover(this);
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    // Uses the view's own colour scheme, not the dark one fixed for text on the well.
    QLabel* message = textLabel(confirm.message, Fonts::text(12), Theme::primary(colorSchemeOf(this)), popover);
    message->setWordWrap(true);
    message->setFixedWidth(280);
    layout->addWidget(message);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch();
    cancel_ = new QPushButton(QString::fromStdString(confirm.cancelTitle), popover);
    confirm_ = new QPushButton(QString::fromStdString(confirm.confirmTitle), popover);
    cancel_->setAutoDefault(false);
    confirm_->setAutoDefault(false);
    row->addWidget(cancel_);
    row->addWidget(confirm_);
    layout->addLayout(row);
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { closeConfirmation(); });
    QObject::connect(confirm_, &QPushButton::clicked, this, [this, index] {
        // Taken before the popover goes: closing may rebuild nothing, but the slate may change.
        const std::function<void()> run = size_t(index) < shown_.actions.size() ? shown_.actions[size_t(index)].run
                                                                                 : std::function<void()>();
        // State is cleared before the function runs, so a function that sets another slate finds
        // no confirmation open.
        closeConfirmation();
        if (run) run();
    });
    popover->installEventFilter(this);
    popover_ = popover;
    // Without a visible button for the action, the popover is anchored to the whole view.
    popover->showAnchored(anchor ? static_cast<QWidget*>(anchor) : this);
}

// Can be called with nothing open. The pointer is cleared and the filter removed before hiding, or
// the Hide event would enter this method again. Deletion is deferred because the call can come
// from a click on one of the popover's own buttons or from its Hide event.
void MonitorSlateView::closeConfirmation() {
    confirming_.reset();
    cancel_ = confirm_ = nullptr;
    if (Popover* popover = popover_.data()) {
        popover_ = nullptr;
        popover->removeEventFilter(this);
        popover->hide();
        popover->deleteLater();
    }
}

bool MonitorSlateView::eventFilter(QObject* watched, QEvent* event) {
    // Dismissed any other way (a click outside it): closes without running.
    if (watched == popover_.data() && event->type() == QEvent::Hide) closeConfirmation();
    return QWidget::eventFilter(watched, event);
}

}  // namespace velmorant
