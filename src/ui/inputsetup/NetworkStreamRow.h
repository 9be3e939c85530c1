#pragma once
// The input picker's network stream row: the address field with "Use", the status line of the
// YouTube link check and the help text. The row only shows: the picker owns the check and says
// what it did through `NetworkCheck`; `NetworkStreamRowView::derive` turns that, the address and
// the yt-dlp support status into what the row shows.
#include <functional>
#include <string>

#include <QWidget>

#include "base/Connection.h"
#include "ui/inputsetup/model/NetworkStreamRowView.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace velmorant {

class NetworkStreamRow : public QWidget {
public:
    using ViewState = NetworkStreamRowView;

    explicit NetworkStreamRow(QWidget* parent = nullptr);
    void show(const ViewState& view);
    const ViewState& shown() const { return shown_; }

    /// Told when the row's Use, Play Here, Add as Own Input or YouTube support button is pressed.
    [[nodiscard]] Connection connectUse(std::function<void()> listener) {
        return pressed_.use.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectPlayHere(std::function<void()> listener) {
        return pressed_.playHere.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectAddAsOwnInput(std::function<void()> listener) {
        return pressed_.addAsOwnInput.connect(std::move(listener));
    }
    [[nodiscard]] Connection connectYouTubeSupport(std::function<void()> listener) {
        return pressed_.youTubeSupport.connect(std::move(listener));
    }

    QLineEdit* field() const { return field_; }
    QPushButton* useButton() const { return use_; }
    QWidget* status() const { return status_; }
    QLabel* statusSymbol() const { return symbol_; }
    QLabel* statusText() const { return text_; }
    QProgressBar* progress() const { return progress_; }
    QPushButton* supportButton() const { return support_; }
    QPushButton* playHereButton() const { return playHere_; }
    QPushButton* addAsInputButton() const { return addAsInput_; }

private:
    struct Pressed {
        Signal<> use, playHere, addAsOwnInput, youTubeSupport;
    };

    Pressed pressed_;
    ViewState shown_;
    bool drawn_ = false;
    QLineEdit* field_ = nullptr;
    QPushButton* use_ = nullptr;
    QWidget* status_ = nullptr;
    QLabel* symbol_ = nullptr;
    QLabel* text_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* support_ = nullptr;
    QWidget* videoButtons_ = nullptr;
    QPushButton* playHere_ = nullptr;
    QPushButton* addAsInput_ = nullptr;
};

}  // namespace velmorant
