#include "ui/timeline/TimelineGutter.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/FontFit.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

TimelineGutter::TimelineGutter(QWidget* parent) : QWidget(parent) {
    setObjectName("TimelineGutter");
    setFixedWidth(gutterWidth);
    setAccessibleName({});
    // The names are drawn in the secondary ink of the appearance the gutter is in, which may
    // arrive after it is built and change while it is shown.
    followAppearance(this, [this] {
        if (built_ && inkShown_ != Theme::secondary(colorSchemeOf(this))) rebuild();
    });
}

void TimelineGutter::setLanes(const TimelineLaneLayout& lanes, const std::vector<bool>& silent,
                              const std::set<int>& expanded) {
    const auto next = TimelineGutterRules::derive(lanes, silent, expanded);
    if (built_ && next == shown_) return;
    built_ = true;
    shown_ = next;
    rebuild();
}

QToolButton* TimelineGutter::button(int audioIndex) const {
    return qobject_cast<QToolButton*>(widgets_[size_t(audioIndex + 1)]);
}

void TimelineGutter::rebuild() {
    const QColor ink = Theme::secondary(colorSchemeOf(this));
    inkShown_ = ink;
    for (size_t i = 0; i < shown_.size(); ++i) {
        const Lane& lane = shown_[i];
        if (widgets_[i]) {
            // The old widget may be the button whose click is running.
            widgets_[i]->hide();
            widgets_[i]->deleteLater();
        }
        QWidget* widget = nullptr;
        if (!lane.silent) {
            auto* label = new QLabel(lane.name, this);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            label->setAlignment(Qt::AlignCenter);
            QFont font = Fonts::caption(QFont::Medium);
            font.setPointSizeF(font.pointSizeF() - 1);
            label->setFont(font);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, ink);
            label->setPalette(palette);
            // Hidden from assistive technology: the canvas describes the lanes.
            label->setAccessibleName({});
            label->setGeometry(0, int(std::lround(lane.y)), gutterWidth, int(std::lround(lane.height)));
            widget = label;
        } else {
            auto* button = new QToolButton(this);
            button->setAutoRaise(true);
            button->setText(lane.name);
            const int height = int(std::lround(std::max(8.0, lane.height)));
            QFont font = lane.expanded ? Fonts::caption(QFont::Medium) : Fonts::text(8, QFont::Medium);
            if (lane.expanded) font.setPointSizeF(font.pointSizeF() - 1);
            // A collapsed lane is a thin strip: its name is made small enough to show whole in
            // it, not cut by the lane beside it.
            button->setFont(FontFit::shrunkToHeight(font, lane.name, height, 0.6));
            button->setToolTip(lane.name + (lane.expanded ? " · silent. Click to collapse." : " · silent. Click to expand."));
            button->setAccessibleName(lane.name + ", silent");
            button->setAccessibleDescription(lane.expanded ? "Collapses the silent lane" : "Expands the silent lane");
            button->setStyleSheet(QStringLiteral("QToolButton { padding: 0; margin: 0; color: %1; }").arg(ink.name()));
            button->setGeometry(0, int(std::lround(lane.y)), gutterWidth, height);
            const int index = int(i) - 1;
            connect(button, &QToolButton::clicked, this, [this, index] {
                if (onToggle_) onToggle_(index);
            });
            widget = button;
        }
        widget->show();
        widgets_[i] = widget;
    }
}

// What no button takes goes on to the canvas beneath.
void TimelineGutter::mousePressEvent(QMouseEvent* event) { event->ignore(); }
void TimelineGutter::mouseReleaseEvent(QMouseEvent* event) { event->ignore(); }
void TimelineGutter::mouseMoveEvent(QMouseEvent* event) { event->ignore(); }
void TimelineGutter::mouseDoubleClickEvent(QMouseEvent* event) { event->ignore(); }

}  // namespace velmorant
