#pragma once
// The tile of one switcher input: its live picture framed by its tally border, the note that
// says why there is no picture, a click for Preview, a double click for its settings and a
// context menu of every other action on it. The tile keeps no model state: the inputs bar hands
// it plain values and the callbacks behind its clicks, and updates them in place, so the tile
// (and its picture surface) lives as long as its input.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

#include <QRegion>
#include <QWidget>

#include "audio/StereoMeter.h"
#include "audio/SwitcherAudioSetting.h"
#include "program/MediaInputOptions.h"
#include "ui/kit/CachedLayer.h"
#include "ui/tiles/model/InputTileRules.h"
#include "ui/tiles/model/InputTileValues.h"
#include "ui/tiles/StoreVideoSurface.h"

class QMenu;
class QPushButton;

namespace velmorant {

class DefaultsStore;
class MixerMeterView;
class TileAngleButton;

/// What the tile's clicks and menu items do. An empty `onRemove` or `onRecordThis` means the
/// input offers no such action.
struct InputTileActions {
    std::function<void()> onSolo;
    std::function<void(const SwitcherAudioSetting&)> onAudio;
    std::function<void()> onPreview, onCut, onFade, onRename, onSettings, onSelectInputOne;
    std::function<void()> onRemove;
    std::function<void(bool)> onRecordsForReplay;
    std::function<void(bool)> onRecordThis;
};

/// What the menu reads and does on the model directly.
struct InputTileModel {
    /// The media input's options; none when the input is no media input.
    std::function<std::optional<MediaInputOptions>(const Uuid&)> mediaInputOptions;
    std::function<bool(const Uuid&)> mediaInputLoops;
    std::function<void(const Uuid&, bool)> setMediaInputLoops, setMediaInputAutoPlay;
    /// Looks for devices again (a replugged cable, a network source back).
    std::function<void()> lookForDevices;
    /// The input's level after its strip, read at each redraw of the meter.
    std::function<StereoMeter::Reading(const Uuid&)> meterReading;
    /// The store of "deck.inputs.height", for the size menu.
    DefaultsStore* defaults = nullptr;
};

class InputTile : public QWidget {
public:
    InputTile(InputTileModel model, QWidget* parent = nullptr);
    ~InputTile() override;

    /// Shows new values; redraws only what changed, and the picture only for another store.
    void setValues(InputTileValues values);
    void setActions(InputTileActions actions) { actions_ = std::move(actions); }
    const InputTileValues& values() const { return values_; }
    /// The help shown when the pointer rests at `position`: a badge's own, else the tile's.
    QString helpAt(QPoint position) const;
    const InputTileActions& actions() const { return actions_; }

    /// One display refresh: draws the store's latest picture when it changed; true when it drew.
    bool tick();
    const StoreVideoSurface& surface() const { return surface_; }

    /// The context menu as it would open now (for the context menu event, and for tests).
    std::unique_ptr<QMenu> buildMenu();
    /// Shows a built menu; by default a popup at the pointer. Tests read it instead.
    std::function<void(std::unique_ptr<QMenu>)> presentMenu;

    std::optional<std::string> statusNote() const { return InputTileRules::statusNote(values_.facts); }
    QPushButton* lookAgainButton() const { return lookAgain_; }
    /// The replay-angle button (hidden for inputs that have none) and the level meter (none
    /// while no meter shows).
    TileAngleButton* angleButton() const { return angle_; }
    MixerMeterView* meter() const { return meter_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeLookAgain();
    void placeOverlays();
    QRectF noteRect() const;

    InputTileModel model_;
    InputTileValues values_;
    InputTileActions actions_;
    StoreVideoSurface surface_;
    QPushButton* lookAgain_;
    TileAngleButton* angle_;
    MixerMeterView* meter_ = nullptr;
    /// The rounded shape as a region, for the tile's size and corner.
    QRegion clip_;
    QSize clipSize_;
    double clipCorner_ = -1;
    /// Counts the changes of the values the overlay shows.
    uint64_t valuesGeneration_ = 0;
    /// The note, border and badges over the picture, for (values, window and text colours, the
    /// top of Look Again or -1).
    CachedLayer<std::tuple<uint64_t, QRgb, QRgb, int>> overlay_;
};

namespace InputTileAccessibility {
/// Registers the tile's accessibility interface (once per program; later calls do nothing).
void install();
}  // namespace InputTileAccessibility

}  // namespace velmorant
