#pragma once
// The stage of the deck: Preview, the take column, Live (while the program delay is enabled),
// Program and the meter column in one row, sized by `computeStageLayout` so that every picture
// keeps 16:9 below its header. The split between Preview and the monitors on its right is
// moved by two handles beside the take column and kept under "deck.stage.previewShare". The
// stage tells the deck how tall it wants to be (`heightForWidth`), and notes when Program began
// bypassing the delay. It listens to the settings and model values its layout reads, never to
// the clocks.
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QWidget>

#include "base/Connection.h"
#include "base/Json.h"
#include "ui/deck/model/DeckLayout.h"
#include "ui/stage/model/StageLayout.h"

class QVariantAnimation;

namespace velmorant {

class AlertBanners;
class AppState;
class ArmedTakeBarView;
class DeckResizeHandle;
class LiveMonitor;
class MeterStrip;
class PreviewMonitor;
class ProgramMonitor;
class ProgramWatchModel;
class TakeColumn;

class StageView : public QWidget, public DeckEnvironmentReader {
public:
    /// `placeholderPictures`: the snapshot placeholders instead of live pictures.
    StageView(AppState& state, bool placeholderPictures, QWidget* parent = nullptr);
    ~StageView() override;

    bool hasHeightForWidth() const override { return true; }
    /// min(stage limit, height cap) at `width`.
    int heightForWidth(int width) const override;
    /// The height the monitors need at `width`; absent when it is not greater than 0.
    std::optional<double> heightCap(double width) const;
    void setDeckEnvironment(const DeckLayoutEnv& environment) override;
    const DeckLayoutEnv& deckEnvironment() const { return environment_; }

    /// The stored share (not clamped; NaN when the stored value is not a number).
    double storedShare() const;
    void setShare(double share);
    bool shareIsCustom() const { return storedShare() != StageLayout::automaticShare; }
    bool delayEnabled() const;
    int meterChannels() const;
    double fixedWidth() const { return StageLayout::fixedWidth(delayEnabled(), meterChannels()); }
    const StageLayout& layout() const { return layout_; }
    /// `listener` hears when the stage's wanted height may have changed (the share, the Live
    /// monitor, the meter column).
    [[nodiscard]] Connection connectHeightChanged(std::function<void()> listener) {
        return heightChanged_.connect(std::move(listener));
    }
    /// Layouts computed since it was made.
    int relayouts() const { return relayouts_; }

    std::optional<Date> bypassSince() const { return bypassSince_; }
    /// The clock that dates `bypassSince` (the system clock unless set).
    void setClock(std::function<Date()> now) { now_ = std::move(now); }

    PreviewMonitor* preview() const { return preview_; }
    ProgramMonitor* program() const { return program_; }
    LiveMonitor* live() const { return live_; }
    TakeColumn* takeColumn() const { return take_; }
    MeterStrip* meters() const { return meters_; }
    ArmedTakeBarView* armedTakeBar() const { return armedTakeBar_; }
    AlertBanners* alertBanners() const { return alertBanners_; }
    DeckResizeHandle* leadingHandle() const { return handles_[0]; }
    DeckResizeHandle* trailingHandle() const { return handles_[1]; }
    /// The monitors' and meters' move to a new meter column width, none before the first
    /// (tests move it to its end).
    QVariantAnimation* metersMotion() const { return metersMotion_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    /// A child placed by hand that changed its size hint (the alert banner taking a second
    /// line) is placed again.
    bool event(QEvent* event) override;

private:
    /// Where the row's pieces stand: the monitors, the take column, its handles and the meters.
    struct RowPlaces {
        QRectF preview, take, leadingHandle, trailingHandle, live, program, meters;
    };
    void relayout();
    RowPlaces placesFor(const StageLayout& layout, bool delay, int channels) const;
    /// The places drawn now: the laid-out ones, or on the way to them while the meters change.
    RowPlaces shownPlaces() const;
    void placeRow(const RowPlaces& places);
    // The armed-take bar and the alert banners over the row.
    void placeOverlays();
    void updateBypass();
    StageSplit split() const;

    AppState& state_;
    DeckLayoutEnv environment_;
    StageLayout layout_;
    PreviewMonitor* preview_;
    TakeColumn* take_;
    LiveMonitor* live_;
    ProgramMonitor* program_;
    MeterStrip* meters_;
    ArmedTakeBarView* armedTakeBar_;
    AlertBanners* alertBanners_;
    DeckResizeHandle* handles_[2] = {nullptr, nullptr};
    std::optional<double> shareDragStart_;
    std::optional<Date> bypassSince_;
    std::function<Date()> now_;
    /// The model the program watcher follows when this view started it (none when the
    /// application had started it already, or under tests).
    std::shared_ptr<ProgramWatchModel> programWatch_;
    double stageWidth_ = 0;
    int relayouts_ = 0;
    RowPlaces places_, movedFrom_;
    /// The meter channels of the last layout; none before the first.
    std::optional<int> laidChannels_;
    QVariantAnimation* metersMotion_ = nullptr;
    Signal<> heightChanged_;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
