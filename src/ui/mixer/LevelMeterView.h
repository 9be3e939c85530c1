#pragma once
// The per-channel level meters of an input or of Program: one bar per channel on the −60…0
// dBFS scale with a translucent RMS fill, a hold line and a clip lamp above each bar. It reads
// a `MeterLevelStore` on its window's level-meter refresh and repaints itself only when the
// store has a new version and the levels differ from those drawn; a resize redraws at once.
// The view paints its own background, so a repaint never reaches the panel behind it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPixmap>
#include <QWidget>

#include "audio/MeterLevelStore.h"
#include "ui/mixer/model/LevelMeterLayout.h"
#include "ui/mixer/MeterRefresh.h"

namespace velmorant {

class LevelMeterView : public QWidget, public MeterRefresh::Client {
public:
    static constexpr const char* groupName = "Audio meters";

    explicit LevelMeterView(std::shared_ptr<MeterLevelStore> store, QWidget* parent = nullptr);

    void setStore(std::shared_ptr<MeterLevelStore> store);
    const std::shared_ptr<MeterLevelStore>& store() const { return store_; }
    /// A count below 2 counts as 1. Unchanged values change nothing.
    void configure(int channels, double barSpacing, bool showsClipLEDs);
    int channels() const { return channels_; }
    double barSpacing() const { return barSpacing_; }
    bool showsClipLEDs() const { return showsClipLEDs_; }
    /// The colour behind the bars (the panel's well).
    void setBackground(const QColor& colour);

    /// Speaks as one element (the host's name) instead of a group of channels.
    void setAccessibleAsOneElement(bool one);
    bool accessibleAsOneElement() const { return oneElement_; }
    /// A channel's spoken value, read from the store now.
    std::string channelValue(int index) const;
    /// A channel's well in the view's coordinates; empty beyond the channels.
    QRectF channelRect(int index) const;

    /// One refresh: draws when the store's version moved and the levels changed.
    void refreshTick() override;
    /// Paint events handled so far.
    int paintCount() const { return paintCount_; }
    const std::vector<ChannelLevel>& drawnLevels() const { return drawnLevels_; }

    QSize sizeHint() const override { return {40, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void draw(std::vector<ChannelLevel> levels, bool force);
    void redrawFromStore();
    /// The well, the full gradient and the full RMS fill of one bar, each clipped to the
    /// well's rounded shape, drawn once per bar size; a tick shows the part below each level.
    void prepareSprites(double width, double height);

    struct Sprites {
        QSizeF size;
        qreal ratio = 0;
        QPixmap well, gradient, rms;
    };
    Sprites sprites_;

    std::shared_ptr<MeterLevelStore> store_;
    int channels_ = 2;
    double barSpacing_ = 3;
    bool showsClipLEDs_ = true;
    QColor background_;
    bool oneElement_ = false;
    std::optional<int64_t> drawnVersion_;
    std::vector<ChannelLevel> drawnLevels_;
    int paintCount_ = 0;
    MeterRefreshMembership refresh_{*this, MeterRefresh::levelMeterPeriodMs};
};

}  // namespace velmorant
