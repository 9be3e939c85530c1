#pragma once
// The recording drive box: how much recording time the drive holds, what state it is in, what
// is filling it and how fast it writes, with the menu that moves recording to another drive.
// The rules are `RecordingDriveRules` (the model library); the widget reads the model, derives
// one `ViewState` and applies only what changed. The write rate is the one figure that
// follows the diagnostics tick, in a leaf of its own, so the tick repaints nothing else.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QGroupBox>

#include "base/Connection.h"
#include "recording/RecordingDrives.h"
#include "ui/recordings/model/DriveListLoader.h"
#include "ui/recordings/model/RecordingDriveRules.h"

class QGridLayout;
class QLabel;

namespace velmorant {

class AppSettings;
class CapacityGauge;
class ElidingLabel;
class RecordingCautionText;
class RecordingDriveMenu;
class StatCell;
struct DiagnosticsState;
struct ListingsState;
struct RecordingState;

class RecordingDriveBox : public QGroupBox {
public:
    using Gauge = RecordingDriveRules::Gauge;
    using Inputs = RecordingDriveRules::Inputs;
    using ViewState = RecordingDriveRules::ViewState;

    /// What the box shows for the drives listed, read from the model (`RecordingDriveRules::read`).
    using Read = std::function<Inputs(const std::vector<RecordingDrive>& drives)>;

    /// `read` is asked again whenever the recording, its estimate, the recordings or a recording
    /// setting changes; `diagnostics` feeds the write rate. `columns` cells per row of the stat
    /// grid (at least 1); `boxed` frames the box in a group box titled "Recording Drive".
    RecordingDriveBox(AppSettings& settings, RecordingState& recording, ListingsState& listings,
                      DiagnosticsState& diagnostics, Read read, int columns, bool boxed, QWidget* parent = nullptr,
                      DriveListLoader::Environment drives = {});
    /// `RecordingDriveRules::read` over a model that is all of its parts (the application's).
    template <class Model>
    static Read readOf(Model& model) {
        return [&model](const std::vector<RecordingDrive>& list) {
            return RecordingDriveRules::read(model, model, model.settings(), list);
        };
    }
    /// The same over a model that is all of those parts (the application's), read whole.
    template <class Model>
    RecordingDriveBox(Model& model, int columns, bool boxed, QWidget* parent = nullptr,
                      DriveListLoader::Environment drives = {})
        : RecordingDriveBox(
              model.settings(), model, model, model, readOf(model), columns, boxed, parent, std::move(drives)) {}
    ~RecordingDriveBox() override;

    void setColumns(int columns);
    int columns() const { return columns_; }
    void setBoxed(bool boxed);
    bool boxed() const { return boxed_; }
    const std::vector<RecordingDrive>& drives() const { return drives_; }
    const ViewState& shown() const { return shown_; }

    QLabel* headlineLabel() const { return headline_; }
    QLabel* headlineIcon() const { return headlineIcon_; }
    QLabel* detailLabel() const { return detail_; }
    RecordingCautionText* cautionText() const { return caution_; }
    CapacityGauge* capacityGauge() const { return gauge_; }
    RecordingDriveMenu* driveMenu() const { return menu_; }
    StatCell* cell(int index) const { return cells_[size_t(index)]; }
    DriveListLoader& driveLoader() { return loader_; }
    /// Paints of the box itself (not of its children).
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void apply(const ViewState& state);
    void placeCells();

    Read read_;
    int columns_;
    bool boxed_;
    std::vector<RecordingDrive> drives_;
    std::optional<Inputs> shownInputs_;
    ViewState shown_;
    bool applied_ = false;
    int paints_ = 0;
    DriveListLoader loader_;

    QLabel* headlineIcon_;
    QLabel* headline_;
    RecordingDriveMenu* menu_;
    QLabel* detail_;
    RecordingCautionText* caution_;
    CapacityGauge* gauge_;
    QGridLayout* grid_;
    std::vector<StatCell*> cells_;
    std::vector<Connection> connections_;
};

/// The capacity bar: the drive's name and its free space over a bar of the used part, painted
/// here (a progress bar's int range would overflow on byte counts).
class CapacityGauge : public QWidget {
public:
    explicit CapacityGauge(QWidget* parent = nullptr);
    void setGauge(const RecordingDriveBox::Gauge& gauge);
    const RecordingDriveBox::Gauge& gauge() const { return gauge_; }
    QSize sizeHint() const override;
    /// The bar's rectangle, inside the widget.
    QRect barRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    RecordingDriveBox::Gauge gauge_;
};

/// One stat of the grid: caption, figure, detail; one accessible element labelled
/// "<title>: <value>, <detail>". A stat with a leaf shows the model's live text instead of
/// `value` and keeps the label in step with it.
class StatCell : public QWidget {
public:
    explicit StatCell(DiagnosticsState& diagnostics, QWidget* parent = nullptr);
    ~StatCell() override;
    void setStat(const Stat& stat);
    const Stat& stat() const { return stat_; }
    QLabel* titleLabel() const { return title_; }
    /// The figure as shown (the leaf's when it has one).
    ElidingLabel* valueLabel() const;
    ElidingLabel* detailLabel() const { return detail_; }

private:
    void leafChanged();
    void relabel();

    DiagnosticsState& diagnostics_;
    Stat stat_;
    QLabel* title_;
    ElidingLabel* value_;
    ElidingLabel* leaf_ = nullptr;
    ElidingLabel* detail_;
    std::string leafText_;
    Connection leafConnection_;
};

}  // namespace velmorant
