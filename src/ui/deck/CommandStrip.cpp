#include "ui/deck/CommandStrip.h"

#include <algorithm>

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLayout>
#include <QPropertyAnimation>
#include <QSpacerItem>

#include "app/AppState.h"
#include "app/MediaPlayButton.h"
#include "settings/AppSettings.h"
#include "ui/commandstrip/NowPlaying.h"
#include "ui/delay/model/BandModelWatch.h"
#include "ui/delay/SafetyRail.h"
#include "ui/editpoints/ClipPointsGroup.h"
#include "ui/editpoints/EditPointsGroup.h"
#include "ui/editpoints/MarkButton.h"
#include "ui/kit/AccessibilityHeading.h"
#include "ui/kit/ControlSize.h"
#include "ui/kit/FadingSnapshot.h"
#include "ui/kit/model/AccessibilitySettings.h"

namespace velmorant {

namespace {

/// A widget that places its children itself: at every resize, and whenever a child's size
/// hint changes (the child then asks its parent, which has no layout to take the request).
class SelfPlacing : public QWidget {
public:
    using QWidget::QWidget;

protected:
    virtual void place() = 0;
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            place();
        }
        return QWidget::event(event);
    }
    void resizeEvent(QResizeEvent*) override { place(); }
};

/// The part of the row left of the rail: its content keeps its natural width, or the whole
/// width when that is more, and is clipped on the right when the part is narrower. So the rail
/// always gets its width first and the content never squeezes.
class StripLeftPart final : public SelfPlacing {
public:
    explicit StripLeftPart(QWidget* parent) : SelfPlacing(parent) {
        setObjectName("CommandStripLeft");
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        inner_ = new QWidget(this);
    }
    QWidget* inner() const { return inner_; }
    QSize sizeHint() const override { return inner_->sizeHint(); }
    QSize minimumSizeHint() const override { return {0, inner_->minimumSizeHint().height()}; }

protected:
    void place() override { inner_->setGeometry(0, 0, std::max(width(), inner_->sizeHint().width()), height()); }

private:
    QWidget* inner_;
};

/// The edit and clip points groups laid over each other at the leading edge, as wide as the
/// wider of those that take part: with the delay on both do, the hidden one keeping its room,
/// so a change of focus never moves the row. Measured afresh at every ask (two hints).
class PointsCluster final : public SelfPlacing {
public:
    explicit PointsCluster(QWidget* parent) : SelfPlacing(parent) { setObjectName("PointsCluster"); }
    void setGroups(QWidget* edit, QWidget* clip) { edit_ = edit, clip_ = clip; }
    void setEditTakesPart(bool takesPart) {
        if (takesPart == editTakesPart_) return;
        editTakesPart_ = takesPart;
        updateGeometry();
        place();
    }
    QSize sizeHint() const override {
        QSize size = clip_->sizeHint();
        if (editTakesPart_) size = size.expandedTo(edit_->sizeHint());
        return size;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void place() override {
        for (QWidget* group : {edit_, clip_}) {
            const QSize size = group->sizeHint();
            group->setGeometry(0, (height() - size.height()) / 2, size.width(), size.height());
        }
    }

private:
    QWidget* edit_ = nullptr;
    QWidget* clip_ = nullptr;
    bool editTakesPart_ = false;
};

constexpr int fadeMilliseconds = 150;

/// The left part's controls are small at the last step; before it regular in the compact deck and
/// large otherwise.
ControlSize leftPartControlSize(StripStep step, bool compact) {
    if (step == StripStep::smallControls) return ControlSize::small;
    return compact ? ControlSize::regular : ControlSize::large;
}

void fadeIn(QWidget* widget) {
    if (AccessibilitySettings::current().reduceMotion()) return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", widget);
    animation->setDuration(fadeMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    // The finished group draws without an effect.
    QObject::connect(animation, &QPropertyAnimation::finished, widget, [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

/// Size hints of a tree that is never shown are not refreshed by its own layout passes.
void invalidateTree(QWidget* root) {
    const auto widgets = root->findChildren<QWidget*>();
    for (QWidget* widget : widgets)
        if (widget->layout()) widget->layout()->invalidate();
    if (root->layout()) root->layout()->invalidate();
    for (QWidget* widget : widgets) widget->updateGeometry();
}

/// Whether the footage is recorded joins the open archive and the recording: the model answers it.
StripContent contentOf(const AppState& state) {
    return StripContent::of(state.hasRecording(), state, state, state.settings());
}

}  // namespace

/// One form of the row: the left part (points cluster, spacer, marker button and now playing,
/// spacer) and the rail.
struct CommandStrip::Row {
    QWidget* widget;
    StripLeftPart* left;
    QHBoxLayout* inner;
    PointsCluster* cluster;
    EditPointsGroup* edit;
    ClipPointsGroup* clip;
    QSpacerItem* lead;
    QSpacerItem* trail;
    QHBoxLayout* tail;
    MarkButton* mark;
    NowPlaying* nowPlaying;
    SafetyRail* rail;

    Row(AppState& state, QWidget* parent, ShowsHistoryBinding showsHistory) {
        widget = new QWidget(parent);
        auto* row = new QHBoxLayout(widget);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        left = new StripLeftPart(widget);
        inner = new QHBoxLayout(left->inner());
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(0);
        cluster = new PointsCluster(left->inner());
        edit = new EditPointsGroup(state, StripStep::full, std::move(showsHistory), cluster);
        clip = new ClipPointsGroup(state, state.replayModel, state, state, StripStep::full, cluster);
        cluster->setGroups(edit, clip);
        lead = new QSpacerItem(16, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
        trail = new QSpacerItem(16, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
        tail = new QHBoxLayout;
        tail->setSpacing(CommandStripLayout::tailSpacing(false));
        mark = new MarkButton(state, state.replayModel, state, false, left->inner());
        nowPlaying = new NowPlaying(state, state, state, state, state, state.clocks,
                                    [&state] { deckMediaPlayPause(state); }, StripStep::full, left->inner());
        tail->addWidget(mark, 0, Qt::AlignVCenter);
        tail->addWidget(nowPlaying, 0, Qt::AlignVCenter);
        inner->addWidget(cluster, 0, Qt::AlignVCenter);
        inner->addItem(lead);
        inner->addLayout(tail);
        inner->addItem(trail);
        rail = new SafetyRail(state, state, state, state.delayEditsModel, state.settings(), state.mediaModel,
                              bandModelWatch(state), widget);
        row->addWidget(left, 1);
        row->addWidget(rail, 0);
    }

    /// Sets every group to `step` and shows the groups `content` holds; returns the groups
    /// that appeared. `leaving` hears of each group just before it is hidden.
    std::vector<QWidget*> apply(StripStep step, const StripContent& content, bool compact,
                                const std::function<void(QWidget*)>& leaving = {}) {
        std::vector<QWidget*> appeared;
        const auto show = [&](QWidget* w, bool visible) {
            if (!w->isHidden() == visible) return;
            if (visible) appeared.push_back(w);
            else if (leaving) leaving(w);
            w->setVisible(visible);
        };
        // Small controls at the last step, so the left part keeps what it can before it clips.
        applyControlSize(left->inner(), leftPartControlSize(step, compact));
        edit->setStep(step);
        clip->setStep(step);
        nowPlaying->setStep(step);
        mark->setIconOnly(step >= StripStep::markIcon);
        rail->setShortCaption(step >= StripStep::railShortCaption);

        // With the delay on both groups take their room and only the focused one shows, so a
        // change of focus never moves the row.
        cluster->setEditTakesPart(content.delayEnabled);
        show(cluster, !content.idle);
        show(edit, content.delayEnabled && content.editPoints);
        show(clip, !content.editPoints);
        show(mark, !content.idle && step <= StripStep::railShortCaption);
        show(nowPlaying, content.nowPlaying);

        const int x = CommandStripLayout::spacerWidth(step, compact);
        lead->changeSize(x, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
        trail->changeSize(x, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
        tail->setSpacing(CommandStripLayout::tailSpacing(compact));
        inner->invalidate();
        return appeared;
    }

    int naturalWidth() {
        invalidateTree(widget);
        return widget->layout()->sizeHint().width();
    }
};

CommandStrip::CommandStrip(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName("CommandStrip");
    setFixedHeight(CommandStripLayout::height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName("Commands");
    auto* heading = new AccessibilityHeading("Commands", this);
    heading->move(0, 0);

    const ShowsHistoryBinding showsHistory{[this] { return showsHistory_; },
                                           [this](bool shows) {
                                               showsHistory_ = shows;
                                               row_->edit->syncHistory();
                                           }};
    row_ = std::make_unique<Row>(state_, this, showsHistory);
    // The measuring row never shows; its history flag is constantly off.
    prototype_ = std::make_unique<Row>(state_, this, ShowsHistoryBinding{[] { return false; }, [](bool) {}});
    prototype_->widget->hide();
    prototype_->widget->setAttribute(Qt::WA_DontShowOnScreen);

    content_ = contentOf(state_);
    row_->apply(step_, content_, compact_);

    const auto changed = [this](const auto&) { contentChanged(); };
    connections_.push_back(state_.engine.connect(changed));
    // An opened recording is footage while the engine stays idle: it brings the point groups.
    connections_.push_back(state_.replayModel.archive.connect(changed));
    connections_.push_back(state_.sidebar.connect(changed));
    connections_.push_back(state_.program.connect(changed));
    connections_.push_back(state_.settings().programDelayEnabled.connect([this](bool) {
        contentChanged();
        // The measuring row holds the edit points group exactly while the delay is on.
        invalidateWidths();
    }));
}

CommandStrip::~CommandStrip() {
    // The groups reach the model through connections; they go before the rows' records do.
    connections_.clear();
}

EditPointsGroup* CommandStrip::editPoints() const { return row_->edit; }
ClipPointsGroup* CommandStrip::clipPoints() const { return row_->clip; }
MarkButton* CommandStrip::markButton() const { return row_->mark; }
NowPlaying* CommandStrip::nowPlaying() const { return row_->nowPlaying; }
SafetyRail* CommandStrip::safetyRail() const { return row_->rail; }
QWidget* CommandStrip::pointsCluster() const { return row_->cluster; }
QWidget* CommandStrip::leftPart() const { return row_->left; }

void CommandStrip::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    row_->rail->setDeckCompact(compact);
    prototype_->rail->setDeckCompact(compact);
    invalidateWidths();
}

void CommandStrip::contentChanged() {
    const StripContent next = contentOf(state_);
    if (next == content_) return;
    content_ = next;
    widths_.fill(std::nullopt);
    // The groups that go fade out where they stood; those that come fade in.
    const auto leaving = [this](QWidget* widget) { FadingSnapshot::fadeOut(widget, this, fadeMilliseconds); };
    const std::vector<QWidget*> appeared = row_->apply(step_, content_, compact_, leaving);
    if (isVisible())
        for (QWidget* widget : appeared) fadeIn(widget);
    choose();
}

void CommandStrip::invalidateWidths() {
    widths_.fill(std::nullopt);
    choose();
}

int CommandStrip::naturalWidth(StripStep step, bool worstCase) {
    std::optional<int>& kept = widths_[size_t(StripSteps::rawValue(step)) * 2 + (worstCase ? 1 : 0)];
    if (!kept) {
        ++measurements_;
        prototype_->apply(step, worstCase ? StripContent::worstCase(content_.delayEnabled) : content_, compact_);
        kept = prototype_->naturalWidth();
    }
    return *kept;
}

void CommandStrip::choose() {
    if (choosing_) return;
    choosing_ = true;
    const StripStep next = CommandStripLayout::chooseStep(
        width(), content_, compact_, [this](StripStep step, bool worstCase) { return naturalWidth(step, worstCase); });
    if (next != step_) {
        step_ = next;
        row_->apply(step_, content_, compact_);
    }
    row_->widget->setGeometry(rect());
    choosing_ = false;
}

QSize CommandStrip::sizeHint() const { return {row_->widget->sizeHint().width(), CommandStripLayout::height}; }
QSize CommandStrip::minimumSizeHint() const { return {0, CommandStripLayout::height}; }

bool CommandStrip::event(QEvent* event) {
    // The visible row asks again when a group's size changed (a new amount, a new name), and
    // after every change of step. The current step is measured again: when it no longer
    // measures what it did, the other kept widths are stale too.
    if (event->type() == QEvent::LayoutRequest) {
        std::optional<int>& kept = widths_[size_t(StripSteps::rawValue(step_)) * 2];
        if (kept) {
            const int was = *kept;
            kept.reset();
            if (naturalWidth(step_, false) != was) widths_.fill(std::nullopt);
        }
        choose();
    }
    return QWidget::event(event);
}

void CommandStrip::resizeEvent(QResizeEvent*) { choose(); }

void CommandStrip::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) invalidateWidths();
    QWidget::changeEvent(event);
}

}  // namespace velmorant
