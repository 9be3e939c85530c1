#include "ui/stage/TakeColumn.h"

#include <cmath>
#include <memory>

#include <QFontInfo>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

#include "app/Clocks.h"
#include "app/DeckSectionState.h"
#include "app/EngineModelCalls.h"
#include "app/MediaState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/ReplayActionsModel.h"
#include "app/ReplayState.h"
#include "control/OperatorActions.h"
#include "delay/DelayFigures.h"
#include "delay/ProgramDelayStatus.h"
#include "ui/kit/model/FontFit.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/KeepsFocusAcrossRestyle.h"
#include "ui/kit/ProminentStyle.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/ClockLeaf.h"
#include "ui/stage/model/ProgramStageRules.h"
#include "ui/switching/model/StageTexts.h"
#include "ui/switching/TransitionControls.h"

namespace velmorant {

namespace R = PreviewControlRules;

namespace {
constexpr int topPadding = 8, spacing = 8, backTopPadding = 6;
}

// ---- Take column

TakeColumn::TakeColumn(const TakeColumnSources& sources, std::optional<Date> bypassSince, QWidget* parent)
    : QWidget(parent),
      sources_(sources),
      wallNow_([] { return std::chrono::system_clock::now(); }),
      monotonicNow_([] { return MonotonicClock::now(); }) {
    setObjectName("TakeColumn");
    setAccessibleName("Transitions");
    back_ = new QPushButton(this);
    back_->setObjectName("back");
    back_->setFont(Fonts::text(13, QFont::DemiBold));
    back_->setMinimumHeight(28);
    QObject::connect(back_, &QPushButton::clicked, this, [this] { sources_.actions.returnToProgram(); });
    help_ = new ClockLeafHelp(back_, sources_.clocks, ClockLeafFunction{{ClocksSnapshot::Field::delayFrames}, [this, &s = sources_.status](const Clocks&) {
                                                                   return StageTexts::backHelp(R::backHelpInputs(inputs(), s.delayFigures().delayBuild()));
                                                               }});
    focusKeeper_ = new KeepsFocusAcrossRestyle(back_, false);
    bypassTimer_ = new QTimer(this);
    bypassTimer_->setInterval(1000);
    QObject::connect(bypassTimer_, &QTimer::timeout, this, [this] { refresh(); });

    auto redraw = [this](const auto&) { refresh(); };
    connections_.push_back(sources_.program.program.connect(redraw));
    connections_.push_back(sources_.program.programDelay.connect(redraw));
    connections_.push_back(sources_.settings.programDelayEnabled.connect(redraw));
    connections_.push_back(sources_.replay.archive.connect(redraw));
    connections_.push_back(sources_.recording.engine.connect(redraw));
    connections_.push_back(sources_.sections.sidebar.connect(redraw));
    connections_.push_back(sources_.players.replay.connect(redraw));
    connections_.push_back(sources_.players.review.connect(redraw));
    connections_.push_back(sources_.media.mediaPreviewCue.connect(redraw));
    // Whether the deck is parked and whether the delay builds follow the clocks.
    connections_.push_back(sources_.clocks.connectSnapshot([this] { refresh(); }));
    setBypassSince(bypassSince);
    refresh();
}

TakeColumn::~TakeColumn() { connections_.clear(); }

void TakeColumn::setClocks(std::function<Date()> wallNow, std::function<MonotonicClock::time_point()> monotonicNow) {
    wallNow_ = std::move(wallNow);
    monotonicNow_ = std::move(monotonicNow);
}

void TakeColumn::setBypassSince(std::optional<Date> since) {
    if (since == bypassSince_ && bypassAnchor_.has_value() == since.has_value()) return;
    bypassSince_ = since;
    if (since) {
        // The wall clock dates the start once; from here on only the monotonic clock counts.
        auto already = wallNow_() - *since;
        if (already < Date::duration::zero()) already = Date::duration::zero();
        bypassAnchor_ = monotonicNow_() - std::chrono::duration_cast<MonotonicClock::duration>(already);
    } else {
        bypassAnchor_.reset();
    }
    refresh();
}

std::string TakeColumn::bypassValue() const {
    std::optional<double> elapsed;
    if (bypassAnchor_) elapsed = std::chrono::duration<double>(monotonicNow_() - *bypassAnchor_).count();
    return R::bypassValue(shown_.prominent, elapsed);
}

R::TakeColumnInputs TakeColumn::inputs() const {
    R::TakeColumnInputs in;
    in.programDelayEnabled = sources_.settings.programDelayEnabled();
    in.delayState = sources_.program.programDelay().state.kind();
    in.programSource = sources_.program.program().source;
    in.normalSource = sources_.engine.normalProgramSource();
    in.backCuesDelay = sources_.status.backCuesDelay();
    in.backWaitsForCapture = sources_.status.backWaitsForCapture();
    in.deckIsParked = sources_.status.deckIsParked();
    in.archiveOpen = sources_.replay.archive().has_value();
    in.bypass = StageRules::programBypassesDelay(sources_.program, sources_.settings, sources_.replay);
    return in;
}

void TakeColumn::refresh() {
    const R::BackButtonState next = R::backButton(inputs());
    const bool changed = !applied_ || next != shown_;
    const bool showsChanged = !applied_ || next.shows != shown_.shows;
    const bool styleChanged = !applied_ || next.prominent != shown_.prominent;
    applied_ = true;
    shown_ = next;
    if (changed) {
        back_->setAccessibleName(QString::fromStdString(shown_.accessibilityLabel));
        back_->setEnabled(shown_.enabled);
        back_->setVisible(shown_.shows);
    }
    help_->binding().refresh();  // applies only a changed text
    if (styleChanged) restyleBack();
    if (changed || styleChanged) fitBack();
    if (showsChanged) chooseVariant();
    // The count runs on a 1 Hz timer only while there is something to count.
    const bool counting = shown_.prominent && bypassAnchor_.has_value();
    if (counting && !bypassTimer_->isActive()) bypassTimer_->start();
    if (!counting && bypassTimer_->isActive()) bypassTimer_->stop();
    const std::string value = bypassValue();
    if (value != shownValue_) {
        shownValue_ = value;
        back_->setAccessibleDescription(QString::fromStdString(value));
    }
}

void TakeColumn::restyleBack() {
    const bool prominent = shown_.prominent;
    // Black on the Program colour while prominent; the ordinary bordered look otherwise.
    const QColor ink = prominent ? QColor(Qt::black) : palette().color(QPalette::ButtonText);
    back_->setIcon(SymbolIcon::pixmap("arrow.uturn.backward", 32, ink));
    setBorderedProminent(back_, prominent, Theme::program(), Qt::black);
    focusKeeper_->setProminent(prominent);
}

void TakeColumn::fitBack() {
    const QString title = QString::fromStdString(shown_.title);
    const QFont body = Fonts::text(13, QFont::DemiBold);
    // The room the style gives the title: the button's contents less the symbol and its gap.
    const auto room = [this](int iconSide) {
        QStyleOptionButton option;
        option.initFrom(back_);
        option.rect = QRect(0, 0, std::max(width(), 1), back_->height());
        return back_->style()->subElementRect(QStyle::SE_PushButtonContents, &option, back_).width() - iconSide - 4;
    };
    const auto iconSide = [](const QFont& font) { return int(std::lround(QFontInfo(font).pixelSize() * 0.75)); };
    // The symbol follows the text's size, so a smaller text leaves it more room: fitted twice.
    QFont font = FontFit::shrunkToFit(body, title, room(iconSide(body)), 0.8);
    font = FontFit::shrunkToFit(body, title, room(iconSide(font)), 0.8);
    const int side = iconSide(font);
    back_->setFont(font);
    back_->setIconSize(QSize(side, side));
    back_->setText(QFontMetrics(font).elidedText(title, Qt::ElideRight, room(side)));
}

int TakeColumn::transitionsHeight(bool showsTBar, bool showsLength) const {
    // The controls' own layout decides their height; a form is built once, unseen, to ask it.
    int& height = heights_[size_t(showsTBar) * 2 + size_t(showsLength)];
    if (height == 0) {
        const std::unique_ptr<TransitionControls> probe(sources_.makeTransitions(showsTBar, showsLength, nullptr));
        probe->setFont(font());
        height = probe->sizeHint().height();
    }
    return height;
}

void TakeColumn::setCompact(bool compact) {
    if (compact_ == compact) return;
    compact_ = compact;
    if (transitions_) transitions_->setCompact(compact_);
}

void TakeColumn::chooseVariant() {
    const int backHeight = shown_.shows ? backTopPadding + spacing + back_->sizeHint().height() : 0;
    const bool variants[3][2] = {{true, true}, {false, true}, {false, false}};
    variant_ = 2;
    for (int i = 0; i < 3; ++i) {
        if (topPadding + transitionsHeight(variants[i][0], variants[i][1]) + backHeight <= height()) {
            variant_ = i;
            break;
        }
    }
    const bool tbar = variants[variant_][0], length = variants[variant_][1];
    if (!transitions_ || transitions_->showsTBar() != tbar || transitions_->showsLength() != length) {
        // A form is built for its controls; the old one lets go of a held T-bar as it hides and
        // goes once the event that changed the height has been handled.
        TransitionControls* old = transitions_;
        transitions_ = sources_.makeTransitions(tbar, length, this);
        transitions_->setCompact(compact_);
        transitions_->show();
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    const int w = width();
    const int th = transitionsHeight(tbar, length);
    transitions_->setGeometry(0, topPadding, w, th);
    if (shown_.shows) {
        back_->setGeometry(0, topPadding + th + spacing + backTopPadding, w, back_->sizeHint().height());
        fitBack();
    }
}

QSize TakeColumn::sizeHint() const {
    const int back = shown_.shows ? backTopPadding + spacing + back_->sizeHint().height() : 0;
    return {96, topPadding + transitionsHeight(true, true) + back};
}

void TakeColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chooseVariant();
}

}  // namespace velmorant
