/*
 * Draws a small live picture with a name chip, a no-signal mark and a rounded border. Changes of
 * the engine, the switcher or the recorded input lead to `refresh()`, which condenses them into
 * one `LivePiPState` and touches the widgets if that state is new. Geometry is separate: there is
 * no layout, so `resizeEvent()` places every part and clips the whole, while `sizeHint()` follows
 * the compact flag.
 */
#include "ui/stage/LivePiP.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "app/RecordingState.h"
#include "app/SwitchingState.h"
#include "settings/AppSettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/kit/TranslucentSurface.h"
#include "ui/stage/VideoSurfaceHost.h"
#include "ui/switching/model/StageTexts.h"

namespace velmorant {

namespace R = PreviewControlRules;

namespace {

/// The 1-point white stroke inside the rounded frame, drawn over the picture.
class PiPBorder final : public QWidget {
public:
    explicit PiPBorder(QWidget* parent) : QWidget(parent) {
        // The border covers the whole widget, so without this it would take the mouse events meant
        // for what lies beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor stroke(Qt::white);
        stroke.setAlphaF(0.25);
        p.setPen(QPen(stroke, 1));
        // A pen of width 1 is centred on its path. The inset of 0.5 keeps the full stroke inside
        // the widget, and the radius of 5.5 follows the outer frame's radius of 6 at that inset.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);
    }
};

}  // namespace

LivePiP::LivePiP(RecordingState& recording, SwitchingState& switching, AppSettings& settings, MonitorPictures pictures,
                 bool compact, bool placeholderPicture, QWidget* parent)
    : QWidget(parent), recording_(recording), switching_(switching), settings_(settings), compact_(compact) {
    setObjectName("LivePiP");
    // Siblings made later lie above earlier ones, so the picture comes first and the mark and
    // border end up over it.
    picture_ = new VideoSurfaceHost(std::move(pictures), MonitorChannel::live, placeholderPicture, this);
    mark_ = new QLabel(this);
    mark_->setObjectName("noSignalMark");
    QColor markInk(Qt::white);
    markInk.setAlphaF(0.6);
    mark_->setPixmap(SymbolIcon::pixmap("antenna.radiowaves.left.and.right.slash", 20, markInk));
    mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
    chipText_ = new QLabel;
    chipText_->setObjectName("pipName");
    chipText_->setFont(Fonts::text(9, QFont::DemiBold));
    chipText_->setStyleSheet("QLabel { color: white; }");
    chip_ = hudChip(chipText_, true, std::nullopt, this);
    chip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    border_ = new PiPBorder(this);
    // One element for assistive technology: its name says what the parts show.
    for (QWidget* part : {static_cast<QWidget*>(picture_), static_cast<QWidget*>(mark_), static_cast<QWidget*>(chip_),
                          static_cast<QWidget*>(chipText_), static_cast<QWidget*>(border_)})
        hideFromAccessibility(part);
    auto redraw = [this](const auto&) { refresh(); };
    connections_.push_back(recording_.engine.connect(redraw));
    connections_.push_back(switching_.switcher.connect(redraw));
    connections_.push_back(settings_.recordedInputID.connect(redraw));
    refresh();
}

void LivePiP::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    // Announces the new `sizeHint()`; a parent layout would otherwise keep using the former size.
    updateGeometry();
}

QSize LivePiP::sizeHint() const { return compact_ ? QSize(96, 54) : QSize(160, 90); }

void LivePiP::refresh() {
    const SwitcherState& switcher = switching_.switcher();
    const SignalStatus::Kind signal = recording_.engine().signal.kind();
    const auto recorded = switching_.recordedInput(settings_);
    // The rules get plain values: the live name, whether a recorded input exists, and whether the
    // signal is anything other than locked.
    const R::LivePiPState next = R::livePiP(
        StageTexts::switcherLiveName(recorded, switcher.isClocked, switching_.switcherCanSwitch(),
                                     switching_.switcherInput(switcher.liveID)),
        recorded.has_value(), signal != SignalStatus::Kind::locked);
    // The initial `shown_` could equal the first state, so `applied_` makes sure the first pass
    // still fills in the widgets.
    if (applied_ && next == shown_) return;
    applied_ = true;
    shown_ = next;
    chipText_->setText(QString::fromStdString(shown_.chipText));
    // No layout manages the chip, so it has to be resized by hand when its text changes.
    chip_->adjustSize();
    mark_->setVisible(shown_.showsNoSignal);
    setAccessibleName(QString::fromStdString(shown_.accessibilityLabel));
}

void LivePiP::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The picture keeps 16:9, fitted and centred.
    QSize fitted(16, 9);
    // At 200 × 90 the picture becomes 160 × 90 and starts at x = 20; at 160 × 120 it stays 160 ×
    // 90 and starts at y = 15.
    fitted.scale(size(), Qt::KeepAspectRatio);
    const QRect pictureRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    picture_->setGeometry(pictureRect);
    const QSize markSize = mark_->sizeHint();
    mark_->setGeometry(QRect(rect().center() - QPoint(markSize.width() / 2, markSize.height() / 2), markSize));
    chip_->adjustSize();
    chip_->move(4, 4);
    border_->setGeometry(rect());
    // Keeps the stroke above the picture and the chip.
    border_->raise();
    // The whole is clipped to the rounded frame.
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()), 6, 6);
    // The mask clips the children as well, which painting a rounded shape in this widget could not
    // do. It depends on the size and so is rebuilt at each resize.
    setMask(QRegion(frame.toFillPolygon().toPolygon()));
}

void LivePiP::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    // Fills the areas beside or above the picture when the widget is not 16:9.
    p.fillPath(shape, Theme::well());
}

}  // namespace velmorant
