#include "ui/stage/ProgramOutputsChip.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>

#include "app/AppState.h"
#include "settings/AppSettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {
constexpr int iconSize = 12;
constexpr int iconSpacing = 6;
constexpr int padX = 6;
constexpr int padY = 3;

std::string joinedWords(const std::vector<ProgramOutputsChip::Light>& lights) {
    std::string words;
    for (const auto& light : lights) words += (words.empty() ? "" : ", ") + light.words;
    return words;
}
}  // namespace

ProgramOutputsChip::Inputs ProgramOutputsChip::Inputs::from(const AppState& state) {
    Inputs in;
    in.streams.push_back(state.stream().state.kind);
    for (const auto& extra : state.extraStreams()) in.streams.push_back(extra.state.kind);
    in.hardware = state.hardwareOutput();
    in.outputWindowShowing = state.program().outputWindowShowing;
    in.ndi = state.ndiOutput().state.kind;
    in.ndiReceivers = state.ndiOutput().receivers;
    in.captureActive = state.engine().captureState.isActive();
    in.recordProgramOutput = state.settings().recordProgramOutput();
    in.fadedToBlack = state.delayEditsModel.programFadedToBlack();
    in.muted = state.delayEditsModel.programMuted();
    return in;
}

std::vector<ProgramOutputsChip::Light> ProgramOutputsChip::lights(const Inputs& in) {
    using K = StreamState::Kind;
    std::vector<Light> result;
    const auto live = std::count(in.streams.begin(), in.streams.end(), K::live);
    const bool trying = std::any_of(in.streams.begin(), in.streams.end(), [](K kind) {
        return kind == K::reconnecting || kind == K::waiting || kind == K::connecting;
    });
    if (live > 0)
        result.push_back({"stream", "dot.radiowaves.left.and.right", Ink::onAir,
                          live == 1 ? "streaming" : "streaming to " + std::to_string(live) + " destinations"});
    else if (trying)
        result.push_back({"stream", "dot.radiowaves.left.and.right", Ink::caution, "stream connecting"});

    switch (in.hardware.state) {
        case HardwareOutputStatus::State::running:
            result.push_back({"hw", "tv", Ink::white, "to " + in.hardware.deviceName});
            break;
        case HardwareOutputStatus::State::failed:
            result.push_back({"hw", "tv.slash", Ink::caution, "hardware output failed"});
            break;
        case HardwareOutputStatus::State::off: break;
    }
    if (in.outputWindowShowing) result.push_back({"window", "macwindow", Ink::white, "in the Output Window"});
    switch (in.ndi) {
        case OutputState::Kind::running: {
            // A count below 1 (none, or a negative count from a confused report) is no receiver.
            const int n = in.ndiReceivers;
            std::string words = n < 1    ? "offered over NDI (no receivers)"
                                : n == 1 ? "to an NDI receiver"
                                         : "to " + std::to_string(n) + " NDI receivers";
            result.push_back({"ndi", "network", n < 1 ? Ink::secondary : Ink::white, std::move(words)});
            break;
        }
        case OutputState::Kind::failed:
            result.push_back({"ndi", "network.slash", Ink::caution, "NDI output failed"});
            break;
        case OutputState::Kind::off: break;
    }
    if (in.captureActive && in.recordProgramOutput)
        result.push_back({"rec", "record.circle", Ink::white, "recorded (Program.mov)"});
    if (in.fadedToBlack) result.push_back({"ftb", "moon.fill", Ink::onAir, "faded to black"});
    if (in.muted) result.push_back({"mute", "speaker.slash.fill", Ink::onAir, "audio muted"});
    return result;
}

std::string ProgramOutputsChip::help(const std::vector<Light>& lights) {
    return "Program is " + joinedWords(lights) + ".";
}

std::string ProgramOutputsChip::accessibilityLabel(const std::vector<Light>& lights) {
    return "Program is " + joinedWords(lights);
}

QColor ProgramOutputsChip::colour(Ink ink) {
    // The chip is always dark, so the inks are those of the dark appearance.
    switch (ink) {
        case Ink::onAir: return Theme::inkColor(Theme::Role::onAir, ColorScheme::dark);
        case Ink::caution: return Theme::inkColor(Theme::Role::caution, ColorScheme::dark);
        case Ink::secondary: return Theme::secondary(ColorScheme::dark);
        case Ink::white: break;
    }
    return Qt::white;
}

ProgramOutputsChip::ProgramOutputsChip(AppState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("ProgramOutputsChip");
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto again = [this](const auto&) { refresh(); };
    connections_.push_back(state_.stream.connect(again));
    connections_.push_back(state_.extraStreams.connect(again));
    connections_.push_back(state_.hardwareOutput.connect(again));
    connections_.push_back(state_.program.connect(again));
    connections_.push_back(state_.ndiOutput.connect(again));
    connections_.push_back(state_.engine.connect(again));
    connections_.push_back(state_.settings().recordProgramOutput.connect(again));
    connections_.push_back(state_.delayEditsModel.programFadedToBlack.connect(again));
    connections_.push_back(state_.delayEditsModel.programMuted.connect(again));
    refresh();
}

ProgramOutputsChip::~ProgramOutputsChip() { connections_.clear(); }

void ProgramOutputsChip::refresh() {
    std::vector<Light> next = lights(Inputs::from(state_));
    if (applied_ && next == lights_) return;
    applied_ = true;
    lights_ = std::move(next);
    setToolTip(lights_.empty() ? QString() : QString::fromStdString(help(lights_)));
    setAccessibleName(lights_.empty() ? QString() : QString::fromStdString(accessibilityLabel(lights_)));
    setVisible(!lights_.empty());
    updateGeometry();
    update();
}

QSize ProgramOutputsChip::sizeHint() const {
    if (lights_.empty()) return {0, 0};
    const int n = int(lights_.size());
    const int h = std::max(iconSize, QFontMetrics(Fonts::caption(QFont::DemiBold)).height());
    return {n * iconSize + (n - 1) * iconSpacing + 2 * padX, h + 2 * padY};
}

void ProgramOutputsChip::paintEvent(QPaintEvent*) {
    ++paints_;
    if (lights_.empty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    painter.fillPath(capsule, QColor(0, 0, 0, 153));
    double x = padX;
    const double y = (r.height() - iconSize) / 2;
    for (const Light& light : lights_) {
        painter.drawPixmap(QPointF(x, y), SymbolIcon::pixmap(light.symbol, iconSize, colour(light.colour)));
        x += iconSize + iconSpacing;
    }
}

}  // namespace velmorant
