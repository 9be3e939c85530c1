/*
 * Builds the strip's clip controls and keeps them in step with the models. The buttons only send
 * commands to the operator actions; the models' announcements then lead to `refresh`, which works
 * out what should be shown and touches the widgets only when that differs from last time.
 * `setStep` ends in the same path. The actions, the replay model and the footage are held by
 * reference and must outlive the group.
 */
#include "ui/editpoints/ClipPointsGroup.h"

#include <QHBoxLayout>

#include "app/FootageQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "control/OperatorActions.h"
#include "ui/editpoints/EditPointsGroup.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

// ---- ClipPointsGroup

ClipPointsGroup::ClipPointsGroup(OperatorActions& actions, ReplayActionsModel& replay, RecordingState& recording,
                                 const FootageQueries& footage, StripStep step, QWidget* parent)
    : QWidget(parent), actions_(actions), replay_(replay), footage_(footage), step_(step) {
    setObjectName("ClipPointsGroup");
    setAccessibleName("Clip points");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 8, 0);
    row->setSpacing(4);
    // Ties the group's size to the layout's size hint, so it grows and shrinks by itself when the
    // Save label or the Clear style changes.
    row->setSizeConstraint(QLayout::SetFixedSize);

    in_ = new PointButton("In", "I", Theme::Role::replay, [this] { actions_.deckSetIn(); }, this);
    out_ = new PointButton("Out", "O", Theme::Role::replay, [this] { actions_.deckSetOut(); }, this);
    save_ = new StableLabelButton(this);
    save_->setObjectName("SaveClip");
    // The prominent style: filled with the Save Clip colour, white ink while enabled.
    QPalette tint = save_->palette();
    // Only the Active and Inactive groups are tinted, so a disabled button keeps the colour its
    // palette already had.
    tint.setColor(QPalette::Active, QPalette::Button, saveClipColor());
    tint.setColor(QPalette::Inactive, QPalette::Button, saveClipColor());
    save_->setPalette(tint);
    save_->setInk(QColor(Qt::white));
    connect(save_, &QPushButton::clicked, this, [this] { actions_.deckSaveClip(); });
    clear_ = new QToolButton(this);
    clear_->setObjectName("ClearPoints");
    clear_->setAccessibleName("Clear Points");
    clear_->setToolTip("Clear Points. Clears the clip In and Out.");
    connect(clear_, &QToolButton::clicked, this, [this] { actions_.clearInOut(); });
    for (QWidget* child : {static_cast<QWidget*>(in_), static_cast<QWidget*>(out_), static_cast<QWidget*>(save_),
                           static_cast<QWidget*>(clear_)})
        row->addWidget(child, 0, Qt::AlignVCenter);
    ControlAccessibility::of(save_);
    badge_ = new ExportsBadgeView(save_, this);

    // The generic parameter lets one lambda serve signals of different value types. The value is
    // ignored because `refresh` reads everything again.
    const auto changed = [this](const auto&) { refresh(); };
    connections_.push_back(replay_.inPoint.connect(changed));
    connections_.push_back(replay_.outPoint.connect(changed));
    connections_.push_back(replay_.pendingExports.connect(changed));
    connections_.push_back(replay_.archive.connect(changed));
    connections_.push_back(recording.engine.connect(changed));
    refresh();
}

void ClipPointsGroup::setStep(StripStep step) {
    if (step == step_) return;
    step_ = step;
    refresh();
}

void ClipPointsGroup::refresh() {
    namespace R = EditPointsRules;
    const auto in = replay_.inPoint(), out = replay_.outPoint();
    const std::optional<double> seconds = R::clipSeconds(in, out, footage_.footage().frameRate);
    const auto exports = int64_t(replay_.pendingExports().size());
    Shown shown{seconds, in, out, exports, footage_.hasRecording(), step_};
    // Whatever the lines below depend on must be a member of `Shown`; otherwise a change of that
    // value alone would end here and leave the controls stale. On the first call `shown_` is
    // empty, so the comparison fails and everything is set.
    if (shown_ == shown) return;
    shown_ = shown;

    in_->setIsSet(in.has_value());
    out_->setIsSet(out.has_value());

    save_->setLabel(R::saveLabel(seconds, step_));
    // Saving depends on there being a recording, not on the points, so the button can be enabled
    // with neither In nor Out set.
    save_->setEnabled(footage_.hasRecording());
    save_->setToolTip(QString::fromStdString(R::saveHelp(seconds, exports)));
    save_->setAccessibleName(QString::fromStdString(R::saveAccessibilityLabel(seconds)));
    ControlAccessibility::of(save_).setValue(R::saveAccessibilityValue(exports));
    badge_->setText(R::exportsBadge(exports));

    setSymbolLabel(clear_, "Clear", "xmark", R::clearIconOnly(step_), std::nullopt);
    // One point alone is enough to clear.
    clear_->setEnabled(in || out);
}

}  // namespace velmorant
