#pragma once
// The chrome every inspector pane (clips, media, recordings, stream setup, diagnostics) is framed
// by, so that panes look alike and keep their controls in the same places. Both pieces are plain
// containers: they hold no state, read no model and perform no action of their own; they only
// fix the layout, fonts and button styles of what the pane hands in.
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace velmorant {

class ElidingLabel;

/// The header row: title, an optional one-line status beside it, the pane's actions trailing.
/// 36 px high; 12 px padding at both ends; 8 px between items, 4 px between actions.
class InspectorPaneHeader : public QWidget {
public:
    static constexpr int fixedHeight = 36;
    static constexpr int padding = 12;

    /// A text status; an empty text gives no status at all (no gap either).
    InspectorPaneHeader(const QString& title, const QString& status = {}, QWidget* parent = nullptr);
    /// A status view the pane built itself (null for none); it is drawn in callout, secondary.
    InspectorPaneHeader(const QString& title, QWidget* status, QWidget* parent = nullptr);

    /// Replaces the status with a text one (empty: none).
    void setStatus(const QString& status);
    /// Adds one of the pane's trailing controls; buttons among them become flat and small.
    void addAction(QWidget* action);

    QLabel* titleLabel() const { return title_; }
    /// The status view, or null when there is none.
    QWidget* statusView() const { return status_; }
    /// The text status as drawn (elided), empty when the status is absent or not a text.
    QString shownStatus() const;
    QWidget* actions() const { return actions_; }

private:
    void placeStatus(QWidget* status);

    QHBoxLayout* row_;
    QLabel* title_;
    QWidget* status_ = nullptr;
    ElidingLabel* statusText_ = nullptr;
    QWidget* actions_;
    QHBoxLayout* actionsRow_;
};

/// The bar at the bottom of a pane: a divider, then the pane's buttons at the trailing edge,
/// bordered and small, with 12 px of padding all round.
class InspectorBottomBar : public QWidget {
public:
    static constexpr int padding = 12;

    explicit InspectorBottomBar(QWidget* parent = nullptr);
    /// Adds one control after the ones already there.
    void addControl(QWidget* control);
    QWidget* row() const { return row_; }

private:
    QWidget* row_;
    QHBoxLayout* rowLayout_;
};

/// The small control size of the chrome's buttons; `bordered` false gives the flat,
/// auto-raised look of header actions.
void styleChromeButton(QWidget* button, bool bordered);

}  // namespace velmorant
