/*
 * Builds the inspector shelf and keeps its tab buttons, bar and panes in step. A click goes from a
 * button to the bar's select callback and on to the drawer, which asks its own select callback or,
 * without one, calls setTab itself. setTab then changes the shown pane, the bar's highlight and
 * the accessible name together. Status takes a separate path: a change in the replay, media or
 * stream values makes the bar reread its inputs and give each button a derived status for its
 * badge and help text.
 */
#include "ui/shelf/ShelfDrawer.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/AppState.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

constexpr int buttonWidth = 32, buttonHeight = 26, buttonSpacing = 2;
constexpr int selectedRadius = 6, symbolSize = 16;
constexpr int openButtonSize = 26, openButtonPadding = 8;
// The count capsule sits 4 px right of and 2 px above the button's top trailing corner.
constexpr int badgeShiftRight = 4, badgeShiftUp = 2;
}  // namespace

// ---- A tab's button.

ShelfTabButton::ShelfTabButton(ShelfTab tab, QWidget* parent) : QAbstractButton(parent), tab_(tab) {
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setObjectName(q(ShelfTabs::rawValue(tab)));
    setAccessibleName(q(ShelfTabs::title(tab)));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    badge_ = new TabBadge(this);
    // Applies the empty status at once, so the tooltip with title and shortcut is there before any
    // real status arrives.
    setStatus({});
}

QSize ShelfTabButton::sizeHint() const { return {buttonWidth, buttonHeight}; }

void ShelfTabButton::setStatus(const TabStatus& status) {
    // A default status equals the initial status_, so without everSet_ the constructor's call
    // would return here and leave the tooltip unset.
    if (everSet_ && status == status_) return;
    everSet_ = true;
    status_ = status;
    badge_->setMark(status.mark);
    setToolTip(q(ShelfTabBar::help(tab_, status)));
    // The button's value for assistive technologies; Qt's buttons carry it as their description.
    setAccessibleDescription(q(status.accessibilityValue));
    placeBadge();
}

// Sizes the badge first, because its position is derived from its width: a dot badge is 12 px
// wide, so on a 32 px button its left edge lies at 20. Runs after a status change and after a
// resize, as either can move the corner.
void ShelfTabButton::placeBadge() {
    const QSize size = badge_->sizeHint();
    badge_->resize(size);
    // Over the icon at the top trailing corner; a count is nudged out a little further.
    const bool count = std::holds_alternative<TabStatus::Count>(status_.mark);
    const int x = width() - size.width() + (count ? badgeShiftRight : 0);
    const int y = count ? -badgeShiftUp : 0;
    badge_->move(std::min(x, width() - size.width() / 2), std::max(y, 0));
    badge_->raise();
}

void ShelfTabButton::resizeEvent(QResizeEvent* event) {
    QAbstractButton::resizeEvent(event);
    placeBadge();
}

// Paints from back to front: the selection fill, the icon, then the focus ring, so the ring stays
// visible on a selected tab.
void ShelfTabButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme scheme = colorSchemeOf(this);
    if (isChecked()) {
        QColor fill = Theme::primary(scheme);
        fill.setAlphaF(0.1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), selectedRadius, selectedRadius);
    }
    const QColor ink = isChecked() ? palette().color(QPalette::Highlight) : Theme::secondary(scheme);
    const qreal ratio = devicePixelRatioF();
    // Rendered in device pixels and then tagged with the ratio, so it still covers 16 logical
    // pixels: at ratio 2 the pixmap is 32 pixels wide and stays sharp.
    QPixmap icon = SymbolIcon::pixmap(ShelfTabs::symbol(tab_), int(symbolSize * ratio), ink);
    icon.setDevicePixelRatio(ratio);
    const QPointF at((width() - symbolSize) / 2.0, (height() - symbolSize) / 2.0);
    painter.drawPixmap(at, icon);
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
        painter.setBrush(Qt::NoBrush);
        // The half pixel inset centres the 1 px pen inside the widget; on the bare rectangle half
        // of the line would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), selectedRadius, selectedRadius);
    }
}

// ---- The tab bar.

std::string ShelfTabBar::help(ShelfTab tab, const TabStatus& status) {
    // The suffix brings its own leading separator, so an empty one leaves the text ending at the
    // bracket.
    return std::string(ShelfTabs::title(tab)) + " (" + shortcutText(ShelfTabs::keyHint(tab)) + ")" + status.helpSuffix;
}

ShelfTabBar::ShelfTabBar(ReplayActionsModel& replay, MediaState& media, StreamingState& streaming,
                         Environment environment, QWidget* parent)
    : QWidget(parent), replay_(replay), media_(media), streaming_(streaming), environment_(std::move(environment)) {
    setObjectName("ShelfTabBar");
    setFixedHeight(barHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, openButtonPadding, 0);
    outer->setSpacing(0);

    // The buttons sit in the middle of the whole bar; the open-in-window button lies over the
    // trailing end, so a stretch of the same width balances it on the leading side.
    outer->addSpacing(openButtonSize);
    outer->addStretch();
    row_ = new QWidget(this);
    row_->setObjectName("tabs");
    row_->setAccessibleName("Inspector tabs");
    auto* rowLayout = new QHBoxLayout(row_);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(buttonSpacing);
    for (ShelfTab tab : ShelfTabs::allCases) {
        auto* button = new ShelfTabButton(tab, row_);
        // Slots are the tab's number less one; button() looks them up by the same rule, so both
        // must change together.
        buttons_[size_t(ShelfTabs::number(tab) - 1)] = button;
        rowLayout->addWidget(button);
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            // A click never unchecks the selected tab by itself: the selection decides.
            applyTab();
            // With a select callback the bar only asks. The highlight moves when the owner calls
            // setTab, so a choice that is not taken up leaves the old tab checked.
            if (environment_.select) environment_.select(tab);
            else setTab(tab);
        });
    }
    outer->addWidget(row_);
    outer->addStretch();

    openInWindow_ = new QToolButton(this);
    openInWindow_->setObjectName("openInWindow");
    openInWindow_->setAutoRaise(true);
    openInWindow_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    openInWindow_->setText("Open in Window");
    openInWindow_->setFixedSize(openButtonSize, openButtonSize);
    // The ink colour is baked into the pixmap, so the icon is made in a callback that reads the
    // colour scheme anew on each run.
    followAppearance(openInWindow_, [button = openInWindow_] {
        button->setIcon(QIcon(SymbolIcon::pixmap("macwindow", 32, Theme::secondary(colorSchemeOf(button)))));
    });
    connect(openInWindow_, &QToolButton::clicked, this, [this] {
        // Always the selected tab's window, read when clicked.
        if (environment_.openWindow) environment_.openWindow(ShelfTabs::rawValue(tab_));
    });
    outer->addWidget(openInWindow_);

    // One handler serves all three sources: it ignores the value it is given and rereads
    // everything. The direct calls below fill in the present state without waiting for a change,
    // and they need the buttons and openInWindow_ to exist already.
    const auto refresh = [this](const auto&) { refreshStatus(); };
    connections_.push_back(replay_.pendingExports.connect(refresh));
    connections_.push_back(media_.media.connect(refresh));
    connections_.push_back(streaming_.stream.connect(refresh));
    refreshStatus();
    applyTab();
}

ShelfTabBar::~ShelfTabBar() = default;

// Does not call the select callback, so an owner can call this from its own selection handler
// without starting a loop.
void ShelfTabBar::setTab(ShelfTab tab) {
    tab_ = tab;
    applyTab();
}

// The buttons are not in an exclusive group; this loop is what leaves just one checked. setChecked
// does not emit clicked, so the click handler is not entered again.
void ShelfTabBar::applyTab() {
    for (ShelfTabButton* button : buttons_) button->setChecked(button->tab() == tab_);
    const std::string title(ShelfTabs::title(tab_));
    openInWindow_->setToolTip(
        q("Open in Window. Shows " + title + " in its own window, for example on a second display."));
    openInWindow_->setAccessibleName(q("Open " + title + " in Window"));
}

void ShelfTabBar::refreshStatus() {
    const TabStatus::Inputs inputs = TabStatus::read(replay_, media_, streaming_);
    // The media and stream mirrors change often; the marks only when what they read does.
    if (shownInputs_ == inputs) return;
    shownInputs_ = inputs;
    for (ShelfTabButton* button : buttons_) button->setStatus(TabStatus::derive(button->tab(), inputs));
}

// ---- The drawer.

ShelfDrawer::ShelfDrawer(AppState& state, ShelfTab tab, Environment environment, QWidget* parent)
    : QWidget(parent), environment_(std::move(environment)), tab_(tab) {
    setObjectName("ShelfDrawer");
    // Has to be settled before the setTab call at the end of the constructor, which already builds
    // a pane with this factory.
    if (!environment_.makePane) environment_.makePane = ShelfPanes::standard(state);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ShelfTabBar::Environment barEnvironment;
    barEnvironment.select = [this](ShelfTab chosen) {
        if (environment_.select) environment_.select(chosen);
        else setTab(chosen);
    };
    // Read from the member, since the parameter was moved from in the initializer list.
    barEnvironment.openWindow = environment_.openWindow;
    bar_ = new ShelfTabBar(state.replayModel, state, state, std::move(barEnvironment), this);
    layout->addWidget(bar_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    layout->addWidget(divider);
    stack_ = new QStackedWidget(this);
    stack_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(stack_, 1);
    panes_.clear();
    // The tab shown when the drawer appears is the first one built.
    setTab(tab);
}

ShelfDrawer::~ShelfDrawer() = default;

// Control ends here whichever way a tab was chosen. Repeating the current tab is harmless: its
// pane is found rather than built, and no pane's active state changes.
void ShelfDrawer::setTab(ShelfTab tab) {
    tab_ = tab;
    auto found = panes_.find(tab);
    if (found == panes_.end()) {
        // The factory must return a pane, as the result is used unchecked. The stack becomes its
        // parent and owner; panes_ only points to it. The drawer asks for the compact form.
        ShelfPane* pane = environment_.makePane(tab, true);
        stack_->addWidget(pane);
        found = panes_.emplace(tab, pane).first;
    }
    // The shown pane alone is enabled and active; the stack hides the others, which takes them
    // out of pointer handling and of the accessibility tree while they keep their state.
    for (auto& [paneTab, pane] : panes_) {
        const bool active = paneTab == tab;
        pane->setEnabled(active);
        // Passes on real changes only. A ShelfPane starts out active, so a newly built pane for
        // the shown tab gets no call, while the pane it replaces is told false.
        if (pane->isActive() != active) pane->setActive(active);
    }
    stack_->setCurrentWidget(found->second);
    bar_->setTab(tab);
    setAccessibleName(q(std::string(ShelfTabs::title(tab)) + " inspector"));
}

// Only looks up and does not build, so asking about a tab has no side effect.
ShelfPane* ShelfDrawer::pane(ShelfTab tab) const {
    const auto found = panes_.find(tab);
    return found == panes_.end() ? nullptr : found->second;
}

std::vector<ShelfPane*> ShelfDrawer::panes() const {
    std::vector<ShelfPane*> result;
    // Follows allCases instead of the map, whose order is that of the enum's values.
    for (ShelfTab tab : ShelfTabs::allCases)
        if (ShelfPane* built = pane(tab)) result.push_back(built);
    return result;
}

}  // namespace velmorant
