#pragma once
// The widgets of the Stream pane's status, health and extra-destination rows. Each draws a
// derived state and touches Qt only where it differs from what it shows, so a republish that
// changes nothing costs a comparison.
#include <functional>
#include <optional>
#include <vector>

#include <QWidget>

#include "ui/streamsetup/model/StreamStatusTexts.h"

class QCheckBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmorant {

class StatusMarkView;

/// Paints `label`'s text in the role's ink, or in `fallback` without a role.
void paintRoleText(QLabel* label, std::optional<Theme::Role> role, const QColor& fallback);

class StreamStatusRowsView : public QWidget {
public:
    struct Actions {
        std::function<void()> goLive, endStream, reconnect, stop, setUp;
    };
    explicit StreamStatusRowsView(Actions actions, QWidget* parent = nullptr);

    void show(const StreamStatusRowsState& state);
    const StreamStatusRowsState& shown() const { return shown_; }

    QLabel* word() const { return word_; }
    QLabel* hint() const { return hint_; }
    QLabel* destination() const { return destination_; }
    QLabel* video() const { return video_; }
    QLabel* audio() const { return audio_; }
    QLabel* failure() const { return failure_; }
    QLabel* failureIcon() const { return failureIcon_; }
    QPushButton* mainButton() const { return main_; }
    QPushButton* reconnectButton() const { return reconnect_; }
    QPushButton* stopButton() const { return stop_; }
    StatusMarkView* symbol() const { return symbol_; }

private:
    Actions actions_;
    std::optional<StreamStatusRowsState> applied_;
    StreamStatusRowsState shown_;
    QWidget* statusLine_;
    StatusMarkView* symbol_;
    QLabel* word_;
    QLabel* hint_;
    QLabel* destination_;
    QLabel* video_;
    QLabel* audio_;
    QLabel* failure_;
    QWidget* failureRow_ = nullptr;
    QLabel* failureIcon_ = nullptr;
    QWidget* failedRow_;
    QPushButton* reconnect_;
    QPushButton* stop_;
    QPushButton* main_;
};

class StreamHealthRowsView : public QWidget {
public:
    explicit StreamHealthRowsView(QWidget* parent = nullptr);

    void show(const StreamHealthRowsState& state);
    const StreamHealthRowsState& shown() const { return shown_; }
    /// How many times a different state was drawn in, and how many paints ran.
    int applies() const { return applies_; }
    int paints() const { return paints_; }

    QLabel* offlineLine() const { return offline_; }
    /// The value label of the row titled `title`, null when there is none.
    QLabel* value(const std::string& title) const;
    std::vector<QLabel*> warningLabels() const { return warnings_; }

protected:
    bool event(QEvent* event) override;

private:
    void rebuild(const StreamHealthRowsState& state);

    StreamHealthRowsState shown_;
    bool everShown_ = false;
    int applies_ = 0;
    int paints_ = 0;
    QLabel* offline_;
    QWidget* rowsBox_;
    QFormLayout* form_;
    StatusMarkView* qualityDot_ = nullptr;
    std::vector<std::pair<std::string, QLabel*>> values_;
    std::vector<QLabel*> warnings_;
};

class AlsoStreamToView : public QWidget {
public:
    struct Actions {
        std::function<void(const Uuid&, bool)> setIncluded;
        std::function<void(const Uuid&)> start, stop;
    };
    explicit AlsoStreamToView(Actions actions, QWidget* parent = nullptr);

    void show(const std::vector<AlsoStreamToRow>& rows);
    const std::vector<AlsoStreamToRow>& shown() const { return shown_; }

    struct RowWidgets {
        QCheckBox* tick;
        QLabel* detail;
        QLabel* word;
        QPushButton* button;
    };
    const std::vector<RowWidgets>& rows() const { return widgets_; }

private:
    Actions actions_;
    std::vector<AlsoStreamToRow> shown_;
    bool everShown_ = false;
    QVBoxLayout* list_;
    std::vector<QWidget*> rowBoxes_;
    std::vector<RowWidgets> widgets_;
};

}  // namespace velmorant
