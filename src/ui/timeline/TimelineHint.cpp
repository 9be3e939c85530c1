#include "ui/timeline/TimelineHint.h"

#include <algorithm>

#include <QResizeEvent>

#include "app/AppState.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/Theme.h"

namespace velmorant::TimelineHint {

namespace {
constexpr const char* playheadTip = "Drag to move the playhead · I and O set clip points · S saves a clip.";
std::string cutTip() {
    return "To cut a mistake before it airs: choose Range (" + shortcutText("Shift+A") +
           "), drag across it after the Program line, then Remove (X).";
}
constexpr const char* rangeHint = "Drag across the mistake after the Program line, where it has not aired yet.";
constexpr const char* bladeHint = "Click to add a cut point. Blade removes nothing.";
}  // namespace

Context Context::of(const AppState& state, bool tipsShow, bool removeLearned, bool clipLearned) {
    Context c;
    c.programFocus = state.sidebar() != SidebarItem::replay;
    const auto editIn = state.delayEditsModel.editIn();
    c.hasSelection = c.programFocus && editIn && state.editDurationFrames();
    if (c.hasSelection && !state.replayModel.archive()) {
        const auto program = state.clocks.programFrame();
        c.selectionAired = program && *program >= *editIn;
    }
    c.tool = state.editTool();
    if (c.programFocus) c.bypassNote = state.removeBypassNote();
    c.tipsShow = tipsShow;
    c.removeLearned = removeLearned;
    c.clipLearned = clipLearned;
    return c;
}

std::optional<Hint> hint(const Context& c) {
    if (!c.programFocus) {
        if (c.tipsShow && !c.clipLearned) return Hint{playheadTip, false};
        return std::nullopt;
    }
    if (c.bypassNote) return Hint{*c.bypassNote, true};
    if (c.hasSelection) {
        if (c.selectionAired)
            return Hint{"Part of this has already aired. Only the part after Program can be removed.", true};
        return Hint{"Remove (X) takes it out before it airs. Preview Cut shows the result first.", false};
    }
    switch (c.tool) {
        case EditTool::range: return Hint{rangeHint, false};
        case EditTool::blade: return Hint{bladeHint, false};
        case EditTool::pointer: break;
    }
    if (c.tipsShow && !c.removeLearned) return Hint{cutTip(), false};
    return std::nullopt;
}

std::string canvasHelp(bool programFocus, EditTool tool) {
    if (!programFocus) return playheadTip;
    switch (tool) {
        case EditTool::pointer: return cutTip();
        case EditTool::range: return rangeHint;
        case EditTool::blade: return bladeHint;
    }
    return cutTip();
}

}  // namespace velmorant::TimelineHint

namespace velmorant {

TimelineFooterHint::TimelineFooterHint(AppState& state, QWidget* parent) : QLabel(parent), state_(state) {
    setObjectName("TimelineFooterHint");
    setFont(Fonts::caption());
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto any = [this](const auto&) { refresh(); };
    connections_.add(state.sidebar.connect(any));
    connections_.add(state.delayEditsModel.editIn.connect(any));
    connections_.add(state.delayEditsModel.editOut.connect(any));
    connections_.add(state.replayModel.archive.connect(any));
    connections_.add(state.editTool.connect(any));
    connections_.add(state.program.connect(any));
    connections_.add(state.settings().programDelayEnabled.connect(any));
    connections_.add(state.clocks.connect(Clocks::Field::programFrame, [this] { refresh(); }));
    refresh();
}

void TimelineFooterHint::setTips(bool tipsShow, bool removeLearned, bool clipLearned) {
    tipsShow_ = tipsShow;
    removeLearned_ = removeLearned;
    clipLearned_ = clipLearned;
    refresh();
}

void TimelineFooterHint::refresh() {
    auto next = TimelineHint::hint(TimelineHint::Context::of(state_, tipsShow_, removeLearned_, clipLearned_));
    if (built_ && next == hint_) return;
    built_ = true;
    hint_ = std::move(next);
    setVisible(hint_.has_value());
    if (!hint_) return;
    const ColorScheme scheme = colorSchemeOf(this);
    QColor ink = hint_->isWarning ? Theme::inkColor(Theme::Role::caution, scheme)
                 : AccessibilitySettings::current().increaseContrast() ? Theme::primary(scheme)
                                                                       : Theme::secondary(scheme);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ink);
    setPalette(palette);
    setToolTip(QString::fromStdString(hint_->text));
    applyElided();
}

QSize TimelineFooterHint::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void TimelineFooterHint::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    applyElided();
}

void TimelineFooterHint::applyElided() {
    if (!hint_) return;
    const QString full = QString::fromStdString(hint_->text);
    const QString shown = fontMetrics().elidedText(full, Qt::ElideRight, std::max(width(), 1));
    if (shown != text()) setText(shown);
}

}  // namespace velmorant
