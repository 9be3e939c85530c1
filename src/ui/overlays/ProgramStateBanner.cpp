#include "ui/overlays/ProgramStateBanner.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "app/AppState.h"
#include "capture/TimeFormatter.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/ClockLeaf.h"

namespace velmorant {

namespace {

constexpr int spacing = 5;
constexpr int sidePadding = 6;
/// The longest a name in the detail is drawn before it is elided in the middle.
constexpr int nameWidthLimit = 180;

using Field = ClocksSnapshot::Field;

double secondsBetween(Date from, Date to) { return std::chrono::duration<double>(to - from).count(); }

std::string elapsedText(std::optional<Date> since, Date now) {
    if (!since) return "";
    const double seconds = secondsBetween(*since, now);
    if (!std::isfinite(seconds)) return "--:--";
    return UIFormat::clock(int64_t(std::floor(std::max(0.0, seconds))));
}

/// Seconds the build still has to record, rounded up, never below 0.
double buildRemaining(const DelayBuild& build) { return std::max(0.0, std::ceil(build.target - build.built)); }

const char* buildLead(const ProgramState& program, const AppSettings& settings) {
    return program.isDelayBuilding(settings) && program.programDelay().awaitingGo ? "ready in " : "starts in ";
}

const char* programSourceName(ProgramSource source) {
    switch (source) {
        case ProgramSource::editedDelay: return "Delay";
        case ProgramSource::live: return "Input";
        case ProgramSource::replay: return "Vazaro";
        case ProgramSource::media: return "Media";
    }
    return "";
}

/// The badge as one accessible element: "Program state", the spoken line as its value.
class BannerAccessible final : public QAccessibleWidget {
public:
    explicit BannerAccessible(ProgramStateBanner* banner) : QAccessibleWidget(banner, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override {
        auto* banner = static_cast<ProgramStateBanner*>(widget());
        switch (t) {
            case QAccessible::Name: return "Program state";
            case QAccessible::Value: return QString::fromStdString(banner->spokenLine());
            case QAccessible::Description: return banner->toolTip();
            default: return QAccessibleWidget::text(t);
        }
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* bannerAccessibleFactory(const QString&, QObject* object) {
    if (auto* banner = dynamic_cast<ProgramStateBanner*>(object)) return new BannerAccessible(banner);
    return nullptr;
}

}  // namespace

bool ProgramStateBanner::ready(const ProgramState& program, const AppSettings& settings) {
    return program.isDelayBuilding(settings) && program.programDelay().awaitingGo && program.programDelay().readyForGo;
}

std::optional<std::string> ProgramStateBanner::liveName(const SwitchingState& switching, const RecordingState& recording) {
    const SwitcherState& switcher = switching.switcher();
    if (switching.switcherCanSwitch()) {
        if (const auto input = switching.switcherInput(switcher.liveID))
            return std::to_string(input->number) + " " + input->name;
    }
    // Inputs that start in Preview leave Live empty until a take, and Program black: there is
    // no input on Program to name, even when input 1 is the only one.
    if (!switcher.inputs.empty() && !switching.switcherInput(switcher.liveID)) return std::nullopt;
    if (recording.engine().deviceID) return recording.engine().deviceName;
    return std::nullopt;
}

std::string ProgramStateBanner::clockDetail(const AppState& state, ProgramAirState air) {
    switch (air) {
        case ProgramAirState::building: {
            const auto build = state.delayFigures().delayBuild();
            if (!build) return "";
            return buildLead(state, state.settings()) + UIFormat::delay(buildRemaining(*build));
        }
        case ProgramAirState::delayed: return UIFormat::delay(state.delayFigures().viewerDelaySeconds());
        case ProgramAirState::replay: {
            const double offset = state.clocks.replayOffsetFromLiveSeconds();
            return std::isfinite(offset) ? TimeFormatter::compactOffset(offset) : "--:--";
        }
        default: return "";
    }
}

std::string ProgramStateBanner::helpText(const AppState& state, ProgramAirState air) {
    std::string help;
    switch (air) {
        case ProgramAirState::emergency:
            help = "Emergency Cut: viewers see the fallback. Clear Emergency (Ctrl+Shift+X).";
            break;
        case ProgramAirState::black:
            help = "Faded to black: viewers get black and silence on every output. FTB (Ctrl+Shift+B) fades back up.";
            break;
        case ProgramAirState::held:
            help = "Held: Program is frozen on this frame while the recording carries on. Resume Program (H).";
            break;
        case ProgramAirState::safetyHold:
            help = "Held for safety: the delay fell below Minimum Delay. Program resumes on its own when it recovers.";
            break;
        case ProgramAirState::building:
            if (state.isDelayBuilding() && state.programDelay().awaitingGo)
                help = ready(state, state.settings())
                           ? "Ready: the delay has recorded. Go To Program (Ctrl+Return) puts it on Program."
                           : "Building: the delay is still recording. Then Go To Program (Ctrl+Return) puts "
                             "it on Program.";
            else
                help = "Building: the delay is still recording. Program starts when it is full.";
            break;
        case ProgramAirState::waitingForRecording: help = "The delay starts with recording (Ctrl+Shift+R)."; break;
        case ProgramAirState::delayed: help = "Delayed: viewers get Program this far behind live, with your edits."; break;
        case ProgramAirState::live: help = "Live: viewers get the switcher as it happens (the delay is off)."; break;
        case ProgramAirState::liveBypassingDelay:
            help = "Live without the delay: viewers get the input as it happens, without the delay or your edits. "
                   "Back to Delay (Ctrl+L).";
            break;
        case ProgramAirState::replay: help = "Vazaro: viewers get the replay."; break;
        case ProgramAirState::media: help = "Media: viewers get the media playing on Program."; break;
    }
    if (state.delayEditsModel.programMuted()) help += " Program's sound is muted.";
    return help;
}

std::string ProgramStateBanner::spoken(const AppState& state, ProgramAirState air, std::optional<Date> heldSince,
                                       Date now) {
    std::string line;
    switch (air) {
        case ProgramAirState::held:
            line = heldSince ? "Held for " + UIFormat::spokenDuration(secondsBetween(*heldSince, now)) : "Held";
            break;
        case ProgramAirState::safetyHold: line = "Held for safety"; break;
        case ProgramAirState::building: {
            const auto build = state.delayFigures().delayBuild();
            if (ready(state, state.settings()))
                line = "Ready, Go To Program";
            else if (!build)
                line = "Building";
            else
                line = std::string("Building, ") + buildLead(state, state.settings()) +
                       UIFormat::spokenDuration(buildRemaining(*build));
            break;
        }
        case ProgramAirState::waitingForRecording: line = "Delay starts with recording"; break;
        case ProgramAirState::delayed:
            line = "Delayed " + UIFormat::spokenDuration(state.delayFigures().viewerDelaySeconds());
            break;
        case ProgramAirState::liveBypassingDelay: line = "Live without the delay"; break;
        case ProgramAirState::emergency: line = "Emergency"; break;
        case ProgramAirState::black: line = "Black"; break;
        case ProgramAirState::live: line = "Live"; break;
        case ProgramAirState::replay: line = "Vazaro"; break;
        case ProgramAirState::media: line = "Media"; break;
    }
    if (state.delayEditsModel.programMuted()) line += ", sound muted";
    return line;
}

ProgramBannerLook ProgramStateBanner::derive(const AppState& state, std::optional<Date> heldSince,
                                             std::optional<Date> bypassSince) {
    ProgramBannerLook look;
    const ProgramAirState air = programAirState(state);
    const bool isReady = air == ProgramAirState::building && ready(state, state.settings());
    look.air = air;
    look.symbol = isReady ? "checkmark.circle" : std::string(symbol(air));
    look.title = isReady ? "READY" : std::string(word(air));
    look.muted = state.delayEditsModel.programMuted();
    look.help = helpText(state, air);
    look.innerBorder = air == ProgramAirState::emergency || air == ProgramAirState::black;
    switch (air) {
        case ProgramAirState::emergency: look.fill = QColor(192, 0, 19); break;
        case ProgramAirState::black: look.fill = QColor(0, 0, 0); break;
        case ProgramAirState::held:
        case ProgramAirState::safetyHold:
        case ProgramAirState::liveBypassingDelay: look.fill = Theme::caution(); break;
        case ProgramAirState::delayed: look.fill = QColor(0, 64, 221); break;
        case ProgramAirState::replay: look.fill = QColor(0, 100, 110); break;
        case ProgramAirState::media: look.fill = QColor(137, 68, 171); break;
        default: break;
    }
    switch (air) {
        case ProgramAirState::emergency:
        case ProgramAirState::black:
        case ProgramAirState::delayed:
        case ProgramAirState::replay:
        case ProgramAirState::media: look.ink = QColor(Qt::white); break;
        case ProgramAirState::held:
        case ProgramAirState::safetyHold:
        case ProgramAirState::liveBypassingDelay: look.ink = QColor(Qt::black); break;
        default: break;
    }
    using Detail = ProgramBannerLook::Detail;
    auto text = [&](std::string value, bool name) {
        if (value.empty()) return;
        look.detail = Detail::text;
        look.detailText = std::move(value);
        look.elideMiddle = name;
    };
    auto elapsed = [&](std::optional<Date> since) {
        if (!since) return;
        look.detail = Detail::elapsed;
        look.since = since;
    };
    switch (air) {
        case ProgramAirState::emergency:
            if (state.emergencyViewerNote())
                text(std::string(programSourceName(state.program().source)) + " on Program", false);
            break;
        case ProgramAirState::held: elapsed(heldSince); break;
        case ProgramAirState::building:
            if (isReady)
                text("Go To Program", false);
            else
                look.detail = Detail::clock;
            break;
        case ProgramAirState::waitingForRecording: text("starts with recording", false); break;
        case ProgramAirState::delayed: look.detail = Detail::clock; break;
        case ProgramAirState::live: text(liveName(state, state).value_or(""), true); break;
        case ProgramAirState::liveBypassingDelay: elapsed(bypassSince); break;
        case ProgramAirState::replay:
            if (const auto& archive = state.replayModel.archive())
                text(archive->name, true);
            else
                look.detail = Detail::clock;
            break;
        case ProgramAirState::media: text(state.media().player.assetName, true); break;
        default: break;
    }
    return look;
}

// ---- The widget

ProgramStateBanner::ProgramStateBanner(AppState& state, bool compact, std::optional<Date> heldSince,
                                       std::optional<Date> bypassSince, QWidget* parent)
    : ProgramBannerView(heldSince, bypassSince, parent),
      state_(state),
      compact_(compact),
      now_([] { return std::chrono::system_clock::now(); }) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(bannerAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName("ProgramStateBanner");
    setAccessibleName("Program state");
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    elapsedTick_.setSingleShot(true);
    QObject::connect(&elapsedTick_, &QTimer::timeout, this, [this] { tick(); });

    // The spoken line follows the clocks in its own binding, never through a repaint.
    spokenBinding_ = std::make_unique<ClockLeafBinding>(
        state_,
        ClockLeafFunction{{Field::delayFrames, Field::liveFrame, Field::programFrame, Field::recordedSeconds},
                          [this](const AppState& s) { return spoken(s, look_.air, this->heldSince(), now_()); }},
        [this](const std::string& line) {
            setAccessibleDescription(QString::fromStdString(line));
            if (QAccessible::isActive()) {
                QAccessibleValueChangeEvent event(this, QString::fromStdString(line));
                QAccessible::updateAccessibility(&event);
            }
        });

    auto again = [this](const auto&) { refresh(); };
    connections_.push_back(state_.program.connect(again));
    connections_.push_back(state_.programDelay.connect(again));
    connections_.push_back(state_.engine.connect(again));
    connections_.push_back(state_.switcher.connect(again));
    connections_.push_back(state_.media.connect(again));
    connections_.push_back(state_.replayModel.archive.connect(again));
    connections_.push_back(state_.delayEditsModel.isEmergencyActive.connect(again));
    connections_.push_back(state_.delayEditsModel.programFadedToBlack.connect(again));
    connections_.push_back(state_.delayEditsModel.programMuted.connect(again));
    connections_.push_back(state_.settings().programDelayEnabled.connect(again));
    connections_.push_back(state_.settings().emergencyFallback.connect(again));
    connections_.push_back(state_.mediaModel.mediaDocument.connect(again));
    refresh();
}

ProgramStateBanner::~ProgramStateBanner() = default;

void ProgramStateBanner::setClock(std::function<Date()> now) {
    now_ = std::move(now);
    derived_ = false;
    refresh();
    tick();
}

void ProgramStateBanner::setCompact(bool compact) {
    if (compact == compact_) return;
    compact_ = compact;
    rebuildDetail();
    updateGeometry();
    update();
}

QLabel* ProgramStateBanner::detailLeaf() const {
    if (staticLeaf_) return staticLeaf_;
    if (clockLeaf_) return clockLeaf_;
    return elapsedLeaf_;
}

std::string ProgramStateBanner::spokenLine() const { return spokenBinding_->text(); }

void ProgramStateBanner::refresh() {
    ProgramBannerLook next = derive(state_, heldSince(), bypassSince());
    const bool changed = !derived_ || !(next == look_);
    derived_ = true;
    if (changed) {
        const bool detailChanged = next.detail != look_.detail || next.detailText != look_.detailText ||
                                   next.elideMiddle != look_.elideMiddle || next.since != look_.since ||
                                   next.air != look_.air || next.fill != look_.fill || next.ink != look_.ink || !detailLeaf();
        look_ = std::move(next);
        setToolTip(QString::fromStdString(look_.help));
        if (detailChanged) rebuildDetail();
        updateGeometry();
        placeDetail();
        update();
    } else if (clockBinding_) {
        // Another value the clock detail reads (the delay figures, the build) may have moved.
        clockBinding_->refresh();
    }
    spokenBinding_->refresh();
}

QColor ProgramStateBanner::inkColor() const {
    return look_.ink.value_or(Theme::primary(colorSchemeOf(this)));
}

QColor ProgramStateBanner::backgroundColor() const {
    if (look_.fill) return *look_.fill;
    // The neutral fill over the window, made opaque so the detail leaf can paint alone.
    const QColor base = palette().color(QPalette::Window);
    const QColor neutral = Theme::secondary(colorSchemeOf(this));
    const double a = 0.2;
    return QColor::fromRgbF(float(base.redF() * (1 - a) + neutral.redF() * a),
                            float(base.greenF() * (1 - a) + neutral.greenF() * a),
                            float(base.blueF() * (1 - a) + neutral.blueF() * a));
}

QFont ProgramStateBanner::titleFont() const {
    return compact_ ? Fonts::caption(QFont::Bold) : Fonts::subheadline(QFont::Bold);
}

void ProgramStateBanner::rebuildDetail() {
    clockBinding_.reset();
    delete staticLeaf_;
    delete clockLeaf_;
    delete elapsedLeaf_;
    staticLeaf_ = nullptr;
    clockLeaf_ = nullptr;
    elapsedLeaf_ = nullptr;
    elapsedTick_.stop();

    auto style = [this](ElidingLabel* leaf) {
        leaf->setFont(compact_ ? Fonts::caption() : Fonts::subheadline());
        leaf->setAutoFillBackground(true);
        QPalette palette = leaf->palette();
        palette.setColor(QPalette::Window, backgroundColor());
        palette.setColor(QPalette::WindowText, inkColor());
        leaf->setPalette(palette);
        leaf->setAttribute(Qt::WA_TransparentForMouseEvents);
        leaf->show();
    };
    switch (look_.detail) {
        case ProgramBannerLook::Detail::none: break;
        case ProgramBannerLook::Detail::text:
            staticLeaf_ = new ElidingLabel(this);
            staticLeaf_->setObjectName("ProgramStateDetail");
            if (look_.elideMiddle) staticLeaf_->setElideMode(Qt::ElideMiddle);
            staticLeaf_->setText(QString::fromStdString(look_.detailText));
            style(staticLeaf_);
            break;
        case ProgramBannerLook::Detail::clock: {
            const ProgramAirState air = look_.air;
            clockLeaf_ = new ElidingLabel(this);
            clockLeaf_->setObjectName("ProgramStateDetail");
            style(clockLeaf_);
            clockBinding_ = std::make_unique<ClockLeafBinding>(
                state_,
                ClockLeafFunction{{Field::delayFrames, Field::liveFrame, Field::programFrame, Field::recordedSeconds,
                                   Field::replayOffsetFromLiveSeconds},
                                  [air](const AppState& s) { return clockDetail(s, air); }},
                [this](const std::string& text) { showLeafText(clockLeaf_, QString::fromStdString(text)); });
            break;
        }
        case ProgramBannerLook::Detail::elapsed:
            elapsedLeaf_ = new ElidingLabel(this);
            elapsedLeaf_->setObjectName("ProgramStateElapsed");
            elapsedLeaf_->setText(QString::fromStdString(elapsedText(look_.since, now_())));
            style(elapsedLeaf_);
            scheduleTick();
            break;
    }
    placeDetail();
}

void ProgramStateBanner::scheduleTick() {
    if (!elapsedLeaf_ || !look_.since) return;
    // Fire just after the elapsed count reaches its next whole second.
    const double elapsed = secondsBetween(*look_.since, now_());
    const double toNext = std::isfinite(elapsed) ? 1.0 - (elapsed - std::floor(elapsed)) : 1.0;
    elapsedTick_.start(std::clamp(int(std::ceil(toNext * 1000)) + 5, 5, 1005));
}

void ProgramStateBanner::showLeafText(ElidingLabel* leaf, const QString& text) {
    if (text == leaf->text()) return;
    const bool widthChanges =
        leaf->fontMetrics().horizontalAdvance(text) != leaf->fontMetrics().horizontalAdvance(leaf->text());
    leaf->setText(text);
    // Digits share one width, so a running figure keeps its room and only the leaf repaints; a
    // text of another width moves the mute icon, and only then does the badge lay out again.
    if (widthChanges) {
        updateGeometry();
        placeDetail();
        update();
    }
}

void ProgramStateBanner::tick() {
    if (elapsedLeaf_) {
        showLeafText(elapsedLeaf_, QString::fromStdString(elapsedText(look_.since, now_())));
        scheduleTick();
    }
    spokenBinding_->refresh();
}

int ProgramStateBanner::detailWidth() const {
    const QLabel* leaf = detailLeaf();
    if (!leaf) return 0;
    // The whole advance, fractions rounded up: a room rounded down would cut the text's end.
    const int natural = int(std::ceil(QFontMetricsF(leaf->font()).horizontalAdvance(leaf->text())));
    if (natural == 0) return 0;
    return staticLeaf_ && look_.elideMiddle ? std::min(natural, nameWidthLimit) : natural;
}

int ProgramStateBanner::formWidth(bool withDetail) const {
    const int iconSize = QFontMetrics(titleFont()).height();
    int width = sidePadding + iconSize + spacing + QFontMetrics(titleFont()).horizontalAdvance(QString::fromStdString(look_.title));
    if (withDetail && detailWidth() > 0) width += spacing + detailWidth();
    if (look_.muted) width += spacing + iconSize;
    return width + sidePadding;
}

QSize ProgramStateBanner::sizeHint() const { return {formWidth(true), compact_ ? 18 : 22}; }

QSize ProgramStateBanner::minimumSizeHint() const { return {formWidth(false), compact_ ? 18 : 22}; }

void ProgramStateBanner::resizeEvent(QResizeEvent* event) {
    ProgramBannerView::resizeEvent(event);
    showsDetail_ = width() >= formWidth(true);
    placeDetail();
}

void ProgramStateBanner::changeEvent(QEvent* event) {
    ProgramBannerView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        if (derived_ && detailLeaf()) rebuildDetail();
    }
}

void ProgramStateBanner::placeDetail() {
    QLabel* leaf = detailLeaf();
    if (!leaf) return;
    const int height = compact_ ? 18 : 22;
    const int iconSize = QFontMetrics(titleFont()).height();
    const int x = sidePadding + iconSize + spacing +
                  QFontMetrics(titleFont()).horizontalAdvance(QString::fromStdString(look_.title)) + spacing;
    const int h = leaf->fontMetrics().height();
    leaf->setGeometry(x, (height - h) / 2, detailWidth(), h);
    leaf->setVisible(showsDetail_ && detailWidth() > 0);
}

void ProgramStateBanner::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = formWidth(showsDetail_);
    const int height = compact_ ? 18 : 22;
    const QRectF badge(0, (this->height() - height) / 2.0, width, height);
    QPainterPath shape;
    shape.addRoundedRect(badge, 4, 4);
    if (look_.fill) {
        painter.fillPath(shape, *look_.fill);
    } else {
        QColor neutral = Theme::secondary(colorSchemeOf(this));
        neutral.setAlphaF(0.2f);
        painter.fillPath(shape, neutral);
    }
    if (look_.innerBorder) {
        QColor white(255, 255, 255);
        white.setAlphaF(0.85f);
        painter.setPen(QPen(white, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(badge.adjusted(1.5, 1.5, -1.5, -1.5), 3, 3);
    }
    const QColor ink = inkColor();
    const QFont font = titleFont();
    const int iconSize = QFontMetrics(font).height();
    double x = sidePadding;
    SymbolIcon::paint(painter, QRectF(x, badge.center().y() - iconSize / 2.0, iconSize, iconSize), look_.symbol, ink);
    x += iconSize + spacing;
    painter.setFont(font);
    painter.setPen(ink);
    const QString title = QString::fromStdString(look_.title);
    const int titleWidth = QFontMetrics(font).horizontalAdvance(title);
    painter.drawText(QRectF(x, badge.top(), titleWidth + 1, height), Qt::AlignVCenter | Qt::AlignLeft, title);
    x += titleWidth;
    if (showsDetail_ && detailWidth() > 0) x += spacing + detailWidth();
    if (look_.muted) {
        x += spacing;
        QColor muteInk = look_.ink ? *look_.ink : Theme::onAir();
        SymbolIcon::paint(painter, QRectF(x, badge.center().y() - iconSize / 2.0, iconSize, iconSize), "speaker.slash.fill",
                          muteInk);
    }
}

void useProgramStateBanner() {
    setProgramBannerMaker([](AppState& state, bool compact, std::optional<Date> heldSince,
                             std::optional<Date> bypassSince) -> ProgramBannerView* {
        return new ProgramStateBanner(state, compact, heldSince, bypassSince);
    });
}

}  // namespace velmorant
