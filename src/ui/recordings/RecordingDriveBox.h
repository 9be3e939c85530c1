#pragma once
// The recording drive box: how much recording time the drive holds, what state it is in, what
// is filling it and how fast it writes, with the menu that moves recording to another drive.
// The rules are pure functions of plain values (table-tested); the widget reads the model,
// derives one `ViewState` and applies only what changed. The write rate is the one figure that
// follows the diagnostics tick, in a leaf of its own, so the tick repaints nothing else.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QGroupBox>

#include "base/Connection.h"
#include "capture/CaptureFormat.h"
#include "capture/RecordingCodec.h"
#include "recording/DiskStatus.h"
#include "recording/RecordingDrives.h"
#include "ui/kit/model/Theme.h"
#include "ui/recordings/DriveListLoader.h"

class QGridLayout;
class QLabel;

namespace velmorant {

class AppState;
class CapacityGauge;
class ElidingLabel;
class RecordingCautionText;
class RecordingDriveMenu;
class StatCell;

/// One figure of the stat grid with its caption.
struct Stat {
    std::string title;
    std::string value;
    std::string detail;
    /// None: the primary text colour.
    std::optional<Theme::Role> role;
    /// Value and detail are shortened in the middle (a path), else at the end.
    bool middleTruncate = false;
    /// When set, the figure is this text of the model, kept live by a leaf of its own.
    std::function<std::string(const AppState&)> valueLeaf;

    /// Compares everything but the leaf function (only whether there is one).
    bool operator==(const Stat& other) const {
        return title == other.title && value == other.value && detail == other.detail && role == other.role &&
               middleTruncate == other.middleTruncate && bool(valueLeaf) == bool(other.valueLeaf);
    }
};

class RecordingDriveBox : public QGroupBox {
public:
    struct Headline {
        std::string text;
        /// None: the primary colour, or the secondary one when `secondary`.
        std::optional<Theme::Role> role;
        bool secondary = false;
        /// A symbol name; empty: none.
        std::string symbol;
        std::string accessibleLabel;
        std::string toolTip;
        bool operator==(const Headline&) const = default;
    };
    struct StatusText {
        std::string text;
        std::optional<Theme::Role> role;
        bool operator==(const StatusText&) const = default;
    };
    struct Caution {
        std::string line;
        std::string full;
        bool operator==(const Caution&) const = default;
    };
    struct Gauge {
        std::string label;
        bool labelMissing = false;
        std::string valueText;
        /// Used bytes over capacity, 0…1; a drive of no capacity reads as empty.
        double fraction = 0;
        QColor tint;
        std::string accessibleLabel;
        std::string accessibleValue;
        bool operator==(const Gauge&) const = default;
    };

    /// Everything the box shows, read from the model.
    struct Inputs {
        std::optional<RecordingEstimate> estimate;
        std::optional<std::string> missingDrive;
        std::string driveName;
        RecordingCodec codec = RecordingCodec::proRes422;
        /// Capturing in any active state (starting, capturing, reconnecting).
        bool recording = false;
        /// The list holds a session that is not the running one.
        bool olderRecordingListed = false;
        DiskStatus disk;
        /// The format the codec's data rate is estimated for.
        CaptureFormat format;
        std::filesystem::path recordingRoot;
        bool operator==(const Inputs&) const = default;
    };
    struct ViewState {
        Headline headline;
        std::optional<std::string> detail;
        std::optional<Caution> caution;
        Gauge gauge;
        std::vector<Stat> stats;
        bool operator==(const ViewState&) const = default;
    };

    static Headline headline(const std::optional<RecordingEstimate>& estimate,
                             const std::optional<std::string>& missingDrive);
    static std::optional<Caution> caution(const std::optional<RecordingEstimate>& estimate, bool recording,
                                          bool olderRecordingListed);
    static StatusText status(const DiskStatus& disk);
    static QColor diskColour(const DiskStatus& disk);
    static Gauge gauge(const DiskStatus& disk);
    static std::vector<Stat> statCells(const DiskStatus& disk, RecordingCodec codec, const CaptureFormat& format,
                                       const std::filesystem::path& recordingRoot);
    /// "%.0f MB/s" of a byte rate.
    static std::string writeRate(double bytesPerSecond);
    static ViewState derive(const Inputs& in);
    /// The inputs as the model holds them now, with the box's drive list.
    static Inputs read(const AppState& state, const std::vector<RecordingDrive>& drives);

    /// `columns` cells per row of the stat grid (at least 1); `boxed` frames the box in a group
    /// box titled "Recording Drive".
    RecordingDriveBox(AppState& state, int columns, bool boxed, QWidget* parent = nullptr,
                      DriveListLoader::Environment drives = {});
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

    AppState& state_;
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
    StatCell(AppState& state, QWidget* parent = nullptr);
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

    AppState& state_;
    Stat stat_;
    QLabel* title_;
    ElidingLabel* value_;
    ElidingLabel* leaf_ = nullptr;
    ElidingLabel* detail_;
    std::string leafText_;
    Connection leafConnection_;
};

}  // namespace velmorant
