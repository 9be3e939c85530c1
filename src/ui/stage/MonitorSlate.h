#pragma once
// What a stage monitor shows over its picture when there is nothing to see yet, with up to two
// buttons for the next step. `MonitorSlate` is the record a monitor fills; `MonitorSlateView`
// lays it out at any size: of five variants (full, tight with message and symbol, tight with
// symbol, tight bare, one-line label) it shows the first whose ideal height fits, else the
// label. A button with a confirmation opens a popover and runs only on its confirm button.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "ui/kit/Popover.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace velmorant {

class AppState;
class FitChooser;

struct MonitorSlate {
    enum class Style { slate, card };

    struct Confirm {
        std::string message;
        std::string confirmTitle;
        std::string cancelTitle;
        bool operator==(const Confirm&) const = default;
    };

    struct Action {
        std::string title;
        std::optional<std::string> help;
        bool isEnabled = true;
        bool prominent = false;
        std::optional<Confirm> confirm;
        /// Runs on the main thread, at most once per click.
        std::function<void()> run;
        /// Every field but `run`.
        bool operator==(const Action& other) const {
            return title == other.title && help == other.help && isEnabled == other.isEnabled &&
                   prominent == other.prominent && confirm == other.confirm;
        }
    };

    std::string title;
    std::string systemImage;
    std::optional<std::string> message;
    bool showsSpinner = false;
    std::optional<double> progress;
    std::vector<Action> actions;
    Style style = Style::slate;
    double topInset = 0;
    bool dimsVideo = false;
    /// Recomputes the changing parts (message, spinner, progress, actions) while shown.
    std::function<MonitorSlate(const AppState&)> resolve;

    /// Every field but `resolve` (and the actions' `run`).
    bool operator==(const MonitorSlate& other) const {
        return title == other.title && systemImage == other.systemImage && message == other.message &&
               showsSpinner == other.showsSpinner && progress == other.progress && actions == other.actions &&
               style == other.style && topInset == other.topInset && dimsVideo == other.dimsVideo;
    }

    /// The slate shown for `given`: with a `resolve` and a model, message, spinner, progress and
    /// actions come from `resolve`, everything else from `given`; otherwise `given` unchanged.
    static MonitorSlate resolved(const MonitorSlate& given, const AppState* state);
    /// The bar's value: absent without progress; the fraction clamped to 0…1, a value below 0 or
    /// not a number reading 0.
    static std::optional<double> barValue(std::optional<double> progress);
    /// The actions that get a button: the first two.
    static size_t shownActionCount(const MonitorSlate& slate) { return std::min<size_t>(slate.actions.size(), 2); }
};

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
    /// `state` may be absent (then `resolve` is not called).
    MonitorSlateView(MonitorSlate given, bool compact, AppState* state, QWidget* parent = nullptr);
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
    AppState* state_;
    QWidget* surface_ = nullptr;
    FitChooser* content_ = nullptr;
    std::optional<int> confirming_;
    QPointer<Popover> popover_;
    QPushButton* cancel_ = nullptr;
    QPushButton* confirm_ = nullptr;
};

}  // namespace velmorant
