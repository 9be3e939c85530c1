#pragma once
// What a stage monitor shows over its picture when there is nothing to see yet, with up to two
// buttons for the next step. `MonitorSlate` (the model library) is the record a monitor fills;
// `MonitorSlateView` lays it out at any size: of five variants (full, tight with message and
// symbol, tight with symbol, tight bare, one-line label) it shows the first whose ideal height
// fits, else the label. A button with a confirmation opens a popover and runs only on its
// confirm button.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "ui/kit/Popover.h"
#include "ui/stage/model/MonitorSlate.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmorant {

class FitChooser;

/// A small indeterminate activity spinner; it turns only while shown and motion is allowed.
class SlateSpinner : public QWidget {
public:
    SlateSpinner(int diameter, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int diameter_;
    int step_ = 0;
    QTimer timer_;
};

class MonitorSlateView : public QWidget {
public:
    MonitorSlateView(MonitorSlate given, bool compact, QWidget* parent = nullptr);
    ~MonitorSlateView() override;

    /// Shows another slate; an unchanged look keeps the widgets (and an open confirmation) and
    /// only takes the new actions' functions.
    void setSlate(MonitorSlate given);
    /// Resolves the given slate again (its model values changed).
    void refresh();
    const MonitorSlate& given() const { return given_; }
    const MonitorSlate& shown() const { return shown_; }
    bool compact() const { return compact_; }

    /// The content's variant at the current size: 0 full … 4 one-line label.
    int variant() const;
    FitChooser* content() const { return content_; }
    /// The buttons of the variant shown.
    std::vector<QPushButton*> buttons() const;
    /// The progress bar of the variant shown; none without progress.
    QProgressBar* progressBar() const;
    /// The message label of the variant shown; none when it shows no message.
    QLabel* messageLabel() const;
    /// Position of the action whose confirmation is open.
    std::optional<int> confirming() const { return confirming_; }
    Popover* confirmation() const { return popover_; }
    /// The popover's cancel and confirm buttons (none while closed).
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* confirmButton() const { return confirm_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void place();
    void clicked(int index);
    void openConfirmation(int index, QPushButton* anchor);
    void closeConfirmation();
    QWidget* fullVariant();
    QWidget* tightVariant(bool message, bool symbol);
    QWidget* lastResort();
    QWidget* descriptionOf(bool message, int spinnerSize);
    QWidget* actionRow();

    MonitorSlate given_;
    MonitorSlate shown_;
    bool compact_;
    QWidget* surface_ = nullptr;
    FitChooser* content_ = nullptr;
    std::optional<int> confirming_;
    QPointer<Popover> popover_;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

}  // namespace velmorant
