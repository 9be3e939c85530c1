/*
 * Builds the timeline's bar from three groups (tools, transport, and a right group with the window
 * picker, the framing pair and the archive label) and fits them to the width by switching between
 * three forms. Model signals lead to refreshModel(), which shows or hides groups and drops the
 * cached widths when that changes. measure() then tries each form on the real controls,
 * chooseVariant() picks the first that fits, and applyVariant() carries it out. A framing click
 * goes out through the callback, and the checked segment follows the mode given to setMode().
 */
#include "ui/timeline/TimelineBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>

#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/DelayEditsModel.h"
#include "app/FootageQueries.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

/// The bar's heading for assistive technology: an invisible 1 x 1 element. It names itself in
/// its own constructor, so that an interface asked for while it is named is already a heading's.
class TimelineBarHeading final : public QWidget {
public:
    explicit TimelineBarHeading(QWidget* parent) : QWidget(parent) {
        setObjectName("TimelineHeading");
        setFixedSize(1, 1);
        // The element lies over the bar's top left corner, so it must let clicks through to the
        // control beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName("Timeline");
        markAsHeading(this);
    }
};

/// Forgets the cached sizes of `widget` and everything in it, so that a size hint read next
/// reflects controls just shown or hidden.
void forgetSizes(QWidget* widget) {
    // The search is recursive, so rows nested inside a group, such as the framing pair in the
    // right group, drop their cached sizes too. The group's own layout comes last, after
    // everything it sums up.
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (QLayout* inner = child->layout()) inner->invalidate();
        child->updateGeometry();
    }
    if (QLayout* inner = widget->layout()) inner->invalidate();
}

// Returns null for any other object, which makes Qt go on to its other factories.
QAccessibleInterface* headingFactory(const QString&, QObject* object) {
    if (auto* heading = dynamic_cast<TimelineBarHeading*>(object))
        return new QAccessibleWidget(heading, QAccessible::Heading, "Timeline");
    return nullptr;
}

// The static's initializer runs once per process, however many bars are built.
void installHeadingAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(headingFactory);
        return true;
    }();
    (void)installed;
}

// `tool` serves as the button's group id and as its index in toolButtons_, so each value must be a
// valid index there. The order of the rows is the order of the buttons.
struct ToolRow {
    EditTool tool;
    const char* title;
    const char* symbol;
};
constexpr std::array<ToolRow, 3> toolRows{{{EditTool::pointer, "Pointer", "arrow.up.left"},
                                           {EditTool::range, "Range", "selection.pin.in.out"},
                                           {EditTool::blade, "Blade", "rectangle.split.2x1"}}};

}  // namespace

// ---- TimelineBarLayout

TimelineBarLayout::~TimelineBarLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

// Makes the widget a child of the layout's owner and keeps its slot beside the item, for
// setGeometry() to pass on to the layout rule.
void TimelineBarLayout::addWidget(QWidget* widget, int slot) {
    addChildWidget(widget);
    items_.emplace_back(new QWidgetItem(widget), slot);
    invalidate();
}

void TimelineBarLayout::setBarSpacing(int spacing) {
    if (spacing == spacing_) return;
    spacing_ = spacing;
    invalidate();
}

// An item that arrives through Qt's generic interface has no slot of its own and gets 1, the one
// the transport uses.
void TimelineBarLayout::addItem(QLayoutItem* item) { items_.emplace_back(item, 1); }

// An item whose widget is hidden counts as empty, so it adds neither width nor spacing.
QSize TimelineBarLayout::sizeHint() const {
    std::vector<QSize> sizes;
    for (const auto& [item, slot] : items_)
        if (!item->isEmpty()) sizes.push_back(item->sizeHint());
    return TimelineBarLayoutRule::idealSize(spacing_, sizes);
}

// The base call comes first because contentsRect() is derived from the rectangle it stores.
// `pieces` and `shown` are filled in step, so rects[i] belongs to shown[i] even when hidden items
// were skipped.
void TimelineBarLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    ++placements_;
    std::vector<TimelineBarLayoutRule::Piece> pieces;
    std::vector<QLayoutItem*> shown;
    for (const auto& [item, slot] : items_) {
        if (item->isEmpty()) continue;
        pieces.push_back({slot, item->sizeHint()});
        shown.push_back(item);
    }
    const auto rects = TimelineBarLayoutRule::place(contentsRect(), spacing_, pieces);
    for (size_t i = 0; i < shown.size(); ++i) shown[i]->setGeometry(rects[i]);
}

// Null past the end is how Qt's own walks over a layout know where to stop.
QLayoutItem* TimelineBarLayout::itemAt(int index) const {
    return index >= 0 && size_t(index) < items_.size() ? items_[size_t(index)].first : nullptr;
}

// Ownership of the item passes to the caller, as the destructor's loop relies on. The widget
// inside is not deleted with it.
QLayoutItem* TimelineBarLayout::takeAt(int index) {
    if (index < 0 || size_t(index) >= items_.size()) return nullptr;
    QLayoutItem* item = items_[size_t(index)].first;
    items_.erase(items_.begin() + index);
    invalidate();
    return item;
}

// ---- TimelineBar

TimelineBar::TimelineBar(const TimelineBarSources& sources, TimelineWindowPicker::Actions windowActions,
                         std::function<void(TimelineFraming)> onSelectFraming, QWidget* parent)
    : QWidget(parent),
      status_(sources.status),
      deck_(sources.deck),
      replay_(sources.replay),
      onSelectFraming_(std::move(onSelectFraming)) {
    setObjectName("TimelineBar");
    // Must come before the heading is built, so that an interface requested during its
    // construction already comes from the factory.
    installHeadingAccessibility();
    layout_ = new TimelineBarLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);

    tools_ = new QWidget(this);
    tools_->setObjectName("toolPicker");
    tools_->setAccessibleName("Tool");
    tools_->setToolTip(QString::fromStdString("Pointer (A) · Range (" + shortcutText("Shift+A") +
                                              ") · Blade (B). Blade at Playhead is " + shortcutText("Ctrl+B") + "."));
    auto* toolRow = new QHBoxLayout(tools_);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(0);
    toolGroup_ = new QButtonGroup(this);
    toolGroup_->setExclusive(true);
    for (const ToolRow& row : toolRows) {
        auto* button = new QToolButton(tools_);
        button->setText(row.title);
        button->setAccessibleName(row.title);
        button->setCheckable(true);
        toolGroup_->addButton(button, int(row.tool));
        toolRow->addWidget(button);
        toolButtons_[size_t(row.tool)] = button;
    }
    // idClicked comes from user clicks and not from setChecked(), so refreshModel() can check a
    // button without writing back to the deck.
    connect(toolGroup_, &QButtonGroup::idClicked, this, [this](int id) {
        const auto tool = EditTool(id);
        // Choosing the tool already chosen writes nothing.
        if (deck_.editTool() != tool) deck_.editTool.set(tool);
        refreshModel();
    });

    transport_ = new DeckTransportControls(sources.transport, false, this);

    right_ = new QWidget(this);
    auto* rightRow = new QHBoxLayout(right_);
    rightRow->setContentsMargins(0, 0, 0, 0);
    rightRow->setSpacing(16);
    // The frame rate is read at each call instead of being copied here. The lambda holds a
    // reference, so the footage queries must outlive the picker.
    windowPicker_ = new TimelineWindowPicker(
        sources.edits, sources.recording, sources.program, sources.replay, sources.settings, sources.clocks,
        [&footage = sources.footage] { return footage.footage().frameRate; }, std::move(windowActions), right_);
    // The picker's width may have changed, so the stored widths of all three forms are out of
    // date.
    windowPicker_->setOnUpdate([this] {
        measured_ = false;
        chooseVariant();
    });
    rightRow->addWidget(windowPicker_);
    auto* framing = new QWidget(right_);
    framing->setObjectName("framingPicker");
    framing->setAccessibleName("Framing");
    framing->setToolTip(QString::fromStdString(
        "Up Next (" + shortcutText("Ctrl+Shift+N") +
        ") keeps Program at the left and shows everything not aired yet. Latest (" + shortcutText("Ctrl+Shift+L") +
        ") keeps the newest recording at the right."));
    auto* framingRow = new QHBoxLayout(framing);
    framingRow->setContentsMargins(0, 0, 0, 0);
    framingRow->setSpacing(0);
    // Not exclusive, so that a window the operator took over shows neither segment checked.
    framingGroup_ = new QButtonGroup(this);
    framingGroup_->setExclusive(false);
    upNext_ = new QToolButton(framing);
    upNext_->setText("Up Next");
    upNext_->setCheckable(true);
    latest_ = new QToolButton(framing);
    latest_->setText("Latest");
    latest_->setCheckable(true);
    framingGroup_->addButton(upNext_);
    framingGroup_->addButton(latest_);
    framingRow->addWidget(upNext_);
    framingRow->addWidget(latest_);
    // In a group that is not exclusive, Qt toggles the button before this runs: clicking Up Next
    // while it is already the mode unchecks it. refreshFraming() then puts both segments back to
    // what mode_ says.
    connect(upNext_, &QToolButton::clicked, this, [this] {
        if (onSelectFraming_) onSelectFraming_(TimelineFraming::upNext);
        refreshFraming();
    });
    connect(latest_, &QToolButton::clicked, this, [this] {
        if (onSelectFraming_) onSelectFraming_(TimelineFraming::live);
        refreshFraming();
    });
    rightRow->addWidget(framing);
    archive_ = new QToolButton(right_);
    archive_->setObjectName("archiveLabel");
    archive_->setText("Archive");
    archive_->setAccessibleName("Archive");
    archive_->setAutoRaise(true);
    archive_->setFocusPolicy(Qt::NoFocus);
    archive_->setAttribute(Qt::WA_TransparentForMouseEvents);
    archive_->setFont(Fonts::caption());
    archive_->setToolTip("The timeline shows an archived session");
    rightRow->addWidget(archive_);

    layout_->addWidget(tools_, 0);
    layout_->addWidget(transport_, 1);
    layout_->addWidget(right_, 2);
    // Kept out of the layout, so it takes no slot and no spacing.
    heading_ = new TimelineBarHeading(this);
    heading_->move(0, 0);
    // The symbols are drawn in the inks of the appearance the bar is in, which may arrive after
    // it is built and change while it is shown.
    followAppearance(this, [this] { paintSymbols(); });

    // The handler ignores the value it is sent and reads the model afresh, so one lambda serves
    // signals of different types.
    auto any = [this](const auto&) { refreshModel(); };
    connections_.add(sources.deck.sidebar.connect(any));
    connections_.add(sources.deck.editTool.connect(any));
    connections_.add(sources.replay.archive.connect(any));
    connections_.add(sources.program.programDelay.connect(any));
    connections_.add(sources.recording.engine.connect(any));
    connections_.add(sources.settings.programDelayEnabled.connect(any));
    refreshModel();
    applyVariant(Variant::a);
}

TimelineBar::~TimelineBar() = default;

// Pixmaps are redrawn only when the scheme differs from the one last drawn. Icons are set whatever
// the form, so switching to icon-only tools needs no drawing.
void TimelineBar::paintSymbols() {
    const ColorScheme scheme = colorSchemeOf(this);
    if (symbolsScheme_ == scheme) return;
    symbolsScheme_ = scheme;
    for (const ToolRow& row : toolRows)
        toolButtons_[size_t(row.tool)]->setIcon(QIcon(SymbolIcon::pixmap(row.symbol, 32, Theme::primary(scheme))));
    archive_->setIcon(QIcon(SymbolIcon::pixmap("archivebox", 32, Theme::secondary(scheme))));
}

bool TimelineBar::isProgramFocus() const { return deck_.sidebar() != SidebarItem::replay; }

QToolButton* TimelineBar::framingButton(TimelineFraming framing) const {
    return framing == TimelineFraming::upNext ? upNext_ : latest_;
}

// Form a takes its transport size from compact_, so its stored width no longer holds.
void TimelineBar::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    measured_ = false;
    formApplied_ = false;
    chooseVariant();
}

// The window picker is given the mode on every call; the early return spares only the segments.
void TimelineBar::setMode(TimelineFramingMode mode) {
    windowPicker_->setMode(mode);
    if (mode == mode_) return;
    mode_ = mode;
    refreshFraming();
}

// A mode that is neither of the two leaves both unchecked. Availability is read again on each
// call, which is why refreshModel() ends here even when the mode is unchanged.
void TimelineBar::refreshFraming() {
    upNext_->setChecked(mode_ == TimelineFramingMode::upNext);
    latest_->setChecked(mode_ == TimelineFramingMode::latest);
    upNext_->setEnabled(status_.upNextFramingAvailable());
}

void TimelineBar::refreshModel() {
    if (QAbstractButton* current = toolGroup_->button(int(deck_.editTool())); current && !current->isChecked())
        current->setChecked(true);
    const bool showTools = isProgramFocus();
    const bool showArchive = replay_.archive().has_value();
    // isHidden() is used because isVisible() would also be false while a parent is hidden.
    // Equality means a mismatch: hidden although it should show, or the reverse.
    if (tools_->isHidden() == showTools || archive_->isHidden() == showArchive) {
        tools_->setVisible(showTools);
        archive_->setVisible(showArchive);
        measured_ = false;
        chooseVariant();
    }
    refreshFraming();
}

// A size hint can be asked for before any width is known, so measuring happens on demand, even
// from this const method.
int TimelineBar::idealWidth(Variant variant) const {
    if (!measured_) const_cast<TimelineBar*>(this)->measure();
    return widths_[size_t(variant)];
}

// Clearing formApplied_ makes applyVariant() run in full even for the form already shown. The form
// on screen is put back through applyVariant(), since chooseVariant() would measure again if
// called before measured_ is set.
void TimelineBar::measure() {
    const Variant shown = variant_;
    for (Variant v : {Variant::a, Variant::b, Variant::c}) {
        formApplied_ = false;
        applyVariant(v);
        std::vector<QSize> sizes;
        for (QWidget* part : {tools_, static_cast<QWidget*>(transport_), right_})
            if (!part->isHidden()) sizes.push_back(part->sizeHint());
        widths_[size_t(v)] = TimelineBarLayoutRule::idealSize(layout_->barSpacing(), sizes).width();
    }
    measured_ = true;
    formApplied_ = false;
    applyVariant(shown);
}

// Form a has text tools and follows compact_, b forces the compact transport, and c also uses
// icon-only tools and a spacing of 8 instead of 16. With compact_ set, a and b are the same.
void TimelineBar::applyVariant(Variant variant) {
    if (formApplied_ && variant == variant_) return;
    formApplied_ = true;
    variant_ = variant;
    const bool tight = variant == Variant::c;
    const bool compactTransport = variant == Variant::a ? compact_ : true;
    if (transport_->compact() != compactTransport) transport_->setCompact(compactTransport);
    for (QToolButton* button : toolButtons_) {
        button->setToolButtonStyle(tight ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
        button->setIconSize(QSize(14, 14));
    }
    AdaptiveLabelStyle{tight}.apply(archive_);
    static_cast<QHBoxLayout*>(right_->layout())->setSpacing(tight ? 8 : 16);
    // Has to follow the style and spacing changes, or measure() would read sizes cached from the
    // previous form.
    for (QWidget* part : {tools_, static_cast<QWidget*>(transport_), right_}) forgetSizes(part);
    layout_->setBarSpacing(tight ? 8 : 16);
    updateGeometry();
}

// With widths of 620, 540 and 400, a bar 560 wide skips a and takes b. At 300 nothing fits and c
// stays as the fallback.
void TimelineBar::chooseVariant() {
    if (!measured_) measure();
    Variant chosen = Variant::c;
    for (Variant v : {Variant::a, Variant::b, Variant::c})
        if (widths_[size_t(v)] <= width()) {
            chosen = v;
            break;
        }
    applyVariant(chosen);
}

QSize TimelineBar::sizeHint() const { return {idealWidth(Variant::a), 28}; }
// The zero minimum width lets a surrounding layout shrink the bar below form a's width, which is
// what brings b and c into use.
QSize TimelineBar::minimumSizeHint() const { return {0, 28}; }

void TimelineBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chooseVariant();
}

}  // namespace velmorant
