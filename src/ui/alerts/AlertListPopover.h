#pragma once
// The list of every alert, opened from the banner: the ranked alerts with their wording, their
// remedy (which first closes the list, then runs) and their dismiss buttons, and a footer with
// "Dismiss All". It closes itself when the alert list becomes empty. Main thread only.
#include <functional>
#include <vector>

#include "base/Connection.h"
#include "base/Uuid.h"
#include "ui/alerts/model/AlertWording.h"
#include "ui/kit/Popover.h"

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velmorant {

class AlertsModel;

class AlertListPopover final : public Popover {
public:
    static constexpr int listWidth = 380, maximumListHeight = 420;

    AlertListPopover(AlertsModel& alerts, AlertWording wording, QWidget* parent = nullptr);
    ~AlertListPopover() override;

    /// Told whenever the list closes (by its own buttons or a click outside it).
    [[nodiscard]] Connection connectClose(std::function<void()> listener) {
        return closeListeners_.connect(std::move(listener));
    }
    /// Hides the list and tells the close listeners.
    void closeList();
    /// While open, puts each row's live detail in place (emergency note, delay build).
    void followLiveDetails();

    /// The entries as shown now, in order.
    struct Entry {
        QWidget* row = nullptr;
        QWidget* texts = nullptr;
        QAbstractButton* remedy = nullptr;
        QAbstractButton* dismiss = nullptr;
        QLabel* detail = nullptr;  ///< absent while the alert has no detail
        Uuid id;
    };
    const std::vector<Entry>& entries() const { return entries_; }
    QPushButton* dismissAllButton() const { return dismissAll_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();

    AlertsModel& alerts_;
    AlertWording wording_;
    Signal<> closeListeners_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QPushButton* dismissAll_;
    std::vector<Entry> entries_;
    Connection alertsChanged_;
};

}  // namespace velmorant
