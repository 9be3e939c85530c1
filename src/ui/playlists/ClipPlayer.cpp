/*
 * Builds the preview's widgets and keeps them in step with one playback at a time. `update` swaps
 * the playback when the file changes and starts a repeating timer, which calls `refresh` to read
 * the playback's state into the button, scrubber, time and error text. The button and a dragged
 * scrubber act on the playback alone, so their effect shows at the next refresh. The surface draws
 * from a store reached through the playback, so it has to let go of that store before the playback
 * is destroyed.
 */
#include "ui/playlists/ClipPlayer.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "capture/TimeFormatter.h"
#include "capture/VideoFrameStore.h"
#include "replay/qtaudio/QtAudioOutput.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/VideoSurfaceView.h"

namespace velmorant {

namespace {

// The slider counts thousandths of the clip's length, whatever that length is: in a 120 s clip one
// step is 0.12 s.
constexpr int scrubberSteps = 1000;

QString timeText(double seconds) {
    return QString::fromStdString(TimeFormatter::hmsTenths(seconds));
}

}  // namespace

std::unique_ptr<AudioOutput> makeClipAudioOutput() { return std::make_unique<QtAudioOutput>(); }

// An empty factory is replaced by the file player here, so `update` can call `factory_` without
// checking it.
ClipPlayer::ClipPlayer(QWidget* parent, ClipPlaybackFactory factory)
    : QWidget(parent),
      factory_(factory ? std::move(factory) : ClipPlaybackFactory([](const QString& file) {
          return makeFilePlayback(file, makeClipAudioOutput);
      })) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* pictureArea = new QWidget(this);
    auto* stack = new QStackedLayout(pictureArea);
    // StackAll hides neither page by itself; `refresh` decides whether the error or the picture is
    // visible.
    stack->setStackingMode(QStackedLayout::StackAll);
    surface_ = new VideoSurfaceView(pictureArea);
    error_ = new QLabel(pictureArea);
    error_->setAlignment(Qt::AlignCenter);
    error_->setWordWrap(true);
    error_->setFont(Fonts::callout());
    error_->hide();
    stack->addWidget(error_);
    stack->addWidget(surface_);
    column->addWidget(pictureArea, 1);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(6);
    play_ = new QToolButton(this);
    play_->setAutoRaise(true);
    play_->setFont(SymbolIcon::font(16));
    play_->setText(SymbolIcon::text("play.fill"));
    play_->setAccessibleName(QStringLiteral("Play"));
    play_->setToolTip(QStringLiteral("Play. Plays the clip in the preview."));
    connect(play_, &QToolButton::clicked, this, [this] { togglePlay(); });
    controls->addWidget(play_);
    scrubber_ = new QSlider(Qt::Horizontal, this);
    scrubber_->setRange(0, scrubberSteps);
    scrubber_->setAccessibleName(QStringLiteral("Position"));
    connect(scrubber_, &QSlider::sliderPressed, this, [this] { scrubbing_ = true; });
    connect(scrubber_, &QSlider::sliderReleased, this, [this] { scrubbing_ = false; });
    connect(scrubber_, &QSlider::valueChanged, this, [this](int value) {
        // Values seek only between press and release of the handle. In a 120 s clip, value 250
        // seeks to 120 * 250 / 1000 = 30 s.
        if (!playback_ || !scrubbing_) return;
        const double duration = playback_->state().duration;
        playback_->seek(duration * value / scrubberSteps);
    });
    controls->addWidget(scrubber_, 1);
    time_ = new QLabel(timeText(0), this);
    time_->setFont(Fonts::caption());
    controls->addWidget(time_);
    column->addLayout(controls);

    refresh_.setInterval(100);
    connect(&refresh_, &QTimer::timeout, this, [this] { refresh(); });
}

ClipPlayer::~ClipPlayer() {
    // Members are destroyed before the child widgets, so without this the surface would outlive
    // the playback while still pointing at its store.
    surface_->setStore(nullptr);
}

void ClipPlayer::update(const QString& file, bool active) {
    if (!playback_ || playback_->file() != file) {
        // Assigning `playback_` destroys the old playback, so the surface is detached first and
        // attached to the new store afterwards.
        surface_->setStore(nullptr);
        playback_ = factory_(file);
        surface_->setStore(playback_ ? &playback_->store() : nullptr);
        surface_->needsRedraw = true;
        refresh_.start();
    }
    // Runs after the swap, so a playback made while the pane is hidden is paused too.
    if (!active && playback_) playback_->pause();
    refresh();
}

void ClipPlayer::togglePlay() {
    if (!playback_) return;
    if (playback_->state().playing) playback_->pause();
    else playback_->play();
}

void ClipPlayer::refresh() {
    if (!playback_) return;
    const auto state = playback_->state();
    error_->setVisible(state.error.has_value());
    surface_->setVisible(!state.error.has_value());
    if (state.error) error_->setText(*state.error);
    play_->setEnabled(!state.error.has_value());
    scrubber_->setEnabled(!state.error.has_value());
    const char* symbol = state.playing ? "pause.fill" : "play.fill";
    play_->setText(SymbolIcon::text(symbol));
    play_->setAccessibleName(state.playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // While the operator holds the handle it is left alone, and a duration of 0 would divide by
    // zero.
    if (!scrubbing_ && state.duration > 0) {
        // Blocks `valueChanged` for this programmatic move. At 30 s of 120 s the slider goes to
        // 250.
        const QSignalBlocker block(scrubber_);
        scrubber_->setValue(int(std::lround(std::clamp(state.seconds / state.duration, 0.0, 1.0) * scrubberSteps)));
    }
    time_->setText(timeText(state.seconds) + QStringLiteral(" / ") + timeText(state.duration));
}

}  // namespace velmorant
