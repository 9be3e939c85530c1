#pragma once
// The input picker's device list: one section per device family with its rows and extra items,
// and the driver strip beneath. It draws plain values the sheet copies from the model and keeps
// its rows across refreshes: a row whose device stays is updated in place, so the scroll
// position, the selection and the keyboard focus survive a registry that changes often (NDI
// discovery). Selection and actions go back to the sheet through the list's signals.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QFrame>
#include <QPointer>
#include <QWidget>

#include "base/Connection.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureManufacturer.h"
#include "capture/ProviderAvailability.h"
#include "ingest/srt/SRTInputSetting.h"
#include "ui/inputsetup/NetworkStreamRow.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace velmorant {

class StatusMarkView;

/// One selectable device row: symbol, name, detail line and the in-use mark.
class DeviceRow : public QFrame {
public:
    DeviceRow(const CaptureDeviceInfo& info, QWidget* parent = nullptr);
    void setInfo(const CaptureDeviceInfo& info);
    void setInUse(bool inUse);
    void setSelected(bool selected);
    const CaptureDeviceInfo& info() const { return info_; }
    bool inUse() const { return inUse_; }
    bool isSelected() const { return selected_; }
    /// The in-use mark; none until the row is first in use.
    StatusMarkView* inUseMark() const { return mark_; }

    /// Told of a left click, or Space while focused.
    [[nodiscard]] Connection connectClicked(std::function<void()> listener) {
        return clickedListeners_.connect(std::move(listener));
    }
    /// Told −1 for ↑, +1 for ↓.
    [[nodiscard]] Connection connectArrow(std::function<void(int)> listener) {
        return arrowListeners_.connect(std::move(listener));
    }
    /// Told where the row's context menu was asked for, in global coordinates.
    [[nodiscard]] Connection connectContextMenu(std::function<void(const QPoint& globalPosition)> listener) {
        return contextMenuListeners_.connect(std::move(listener));
    }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void applySelection();

    Signal<> clickedListeners_;
    Signal<int> arrowListeners_;
    Signal<const QPoint&> contextMenuListeners_;
    CaptureDeviceInfo info_;
    bool inUse_ = false;
    bool selected_ = false;
    QLabel* icon_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* detail_ = nullptr;
    StatusMarkView* mark_ = nullptr;
};

class DeviceListView : public QWidget {
public:
    using Availability = std::map<CaptureManufacturer, ProviderAvailability>;

    /// What the list shows, copied from the model and the sheet.
    struct Inputs {
        /// One entry per family, in family order.
        std::vector<std::pair<CaptureManufacturer, std::vector<CaptureDeviceInfo>>> groups;
        Availability availability;
        std::optional<CaptureDeviceID> engineDevice;
        std::optional<CaptureDeviceID> selectedID;
        bool ndiDiscoveryOn = false;
        std::string deckLinkStrip;
        std::string networkURL;
        NetworkStreamRow::ViewState network;
    };

    explicit DeviceListView(QWidget* parent = nullptr);

    /// Shows `inputs`, touching only what differs from what is shown.
    void refresh(const Inputs& inputs);
    /// Scrolls the network stream row to the middle and puts the focus into its field.
    void focusNetworkRow();

    // What the operator does in the list, for the sheet to answer.
    [[nodiscard]] Connection connectSelect(std::function<void(const std::optional<CaptureDeviceID>&)> listener) {
        return selectListeners_.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectRefreshDevices(std::function<void()> listener) {
        return refreshDevicesListeners_.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectLookForNDI(std::function<void()> listener) {
        return lookForNDIListeners_.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectAddSRT(std::function<void()> listener) {
        return addSRTListeners_.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectEditSRT(std::function<void(const SRTInputSetting&)> listener) {
        return editSRTListeners_.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectDeleteSRT(std::function<void(const Uuid&)> listener) {
        return deleteSRTListeners_.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectNetworkURLEdited(std::function<void(const std::string&)> listener) {
        return networkURLEditedListeners_.connect(std::move(listener));
    }
    /// Return in the network address field (which never presses the sheet's default button).
    [[nodiscard]] Connection connectNetworkReturn(std::function<void()> listener) {
        return networkReturnListeners_.connect(std::move(listener));
    }
    /// The stored setting of an SRT row, for its context menu; the sheet answers from the model.
    std::function<std::optional<SRTInputSetting>(const CaptureDeviceID&)> srtSettingFor;

    /// The context menu of a row, built but not shown; none for rows without one.
    QMenu* contextMenu(DeviceRow* row);

    // For tests and the benchmark.
    QScrollArea* scrollArea() const { return scroll_; }
    /// The rows in list order.
    std::vector<DeviceRow*> rows() const;
    DeviceRow* row(const CaptureDeviceID& id) const;
    QWidget* section(CaptureManufacturer manufacturer) const;
    QLabel* sectionTitle(CaptureManufacturer manufacturer) const;
    QLabel* emptyNote(CaptureManufacturer manufacturer) const;
    QToolButton* refreshButton() const { return refresh_; }
    QPushButton* addSRTButton() const { return addSRT_; }
    QPushButton* lookForNDIButton() const { return lookForNDI_; }
    QLabel* ndiStatus() const { return ndiStatus_; }
    QLabel* ndiExplanation() const { return ndiExplanation_; }
    QLabel* ndiNotice() const { return ndiNotice_; }
    NetworkStreamRow* networkRow() const { return networkRow_; }
    QLineEdit* networkField() const { return networkField_; }
    QLabel* deckLinkStripLabel() const { return deckLinkStrip_; }
    QLabel* ajaStripLabel() const { return ajaStrip_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Section {
        QWidget* widget = nullptr;
        QLabel* title = nullptr;
        QLabel* emptyNote = nullptr;
        QVBoxLayout* rows = nullptr;
        std::vector<DeviceRow*> shown;
    };

    void buildSection(CaptureManufacturer manufacturer, QVBoxLayout* column);
    void refreshRows(Section& section, const std::vector<CaptureDeviceInfo>& devices);
    DeviceRow* makeRow(const CaptureDeviceInfo& info);
    void moveSelection(DeviceRow* from, int delta);

    Signal<const std::optional<CaptureDeviceID>&> selectListeners_;
    Signal<> refreshDevicesListeners_;
    Signal<> lookForNDIListeners_;
    Signal<> addSRTListeners_;
    Signal<const SRTInputSetting&> editSRTListeners_;
    Signal<const Uuid&> deleteSRTListeners_;
    Signal<const std::string&> networkURLEditedListeners_;
    Signal<> networkReturnListeners_;
    QScrollArea* scroll_ = nullptr;
    std::map<CaptureManufacturer, Section> sections_;
    // Each shown row's click, arrows and context menu; a row's go when it leaves the list.
    std::map<const DeviceRow*, ConnectionBag> rowConnections_;
    QToolButton* refresh_ = nullptr;
    QPushButton* addSRT_ = nullptr;
    NetworkStreamRow* networkRow_ = nullptr;
    QLineEdit* networkField_ = nullptr;
    QLabel* ndiStatus_ = nullptr;
    QLabel* ndiExplanation_ = nullptr;
    QPushButton* lookForNDI_ = nullptr;
    QLabel* ndiNotice_ = nullptr;
    QLabel* deckLinkStrip_ = nullptr;
    QLabel* ajaStrip_ = nullptr;
    std::optional<CaptureDeviceID> engineDevice_;
    std::optional<CaptureDeviceID> selectedID_;
    QPointer<QMenu> menu_;
};

}  // namespace velmorant
