/*
 * Turns plain state values into three groups of widgets: the stream's status lines with their
 * buttons, its health rows, and the list of extra destinations. Each view's show() returns early
 * when the new state equals the last one; otherwise it keeps a copy and writes it to the widgets.
 * The status widgets are made once, while the health and destination rows are made again only when
 * their titles, warning count or ids differ, so frequent updates change text in place. Clicks
 * leave through the callbacks given at construction, and an unset callback makes a click do
 * nothing. Like all Qt widget code, it must run on the GUI thread.
 */
#include "ui/streamsetup/StreamStatusViews.h"

#include <QAccessible>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/AccessibilitySettings.h"
#include "ui/streamsetup/SymbolLine.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/StatusDot.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

// Leaves a label alone when its text already stands, so a state that differs in one field touches
// only the label for that field.
void setTextIfChanged(QLabel* label, const QString& text) {
    if (label->text() != text) label->setText(text);
}

// The scheme is read from the widget at each call rather than stored, so a colour is right for the
// appearance at the time of that call.
QColor statusSecondaryOf(const QWidget* where) { return Theme::secondary(colorSchemeOf(where)); }
QColor primaryOf(const QWidget* where) { return Theme::primary(colorSchemeOf(where)); }

QLabel* valueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(Fonts::callout());
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The layout is always a QHBoxLayout. Callers rely on this when they static_cast layout() to reach
// addStretch() or the stretch argument of addWidget(); another layout type here would make those
// casts invalid.
QWidget* hbox(QWidget* parent, int spacing) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return box;
}
}  // namespace

// `fallback` is used only when `role` is empty; a given role takes its ink from the label's own
// colour scheme.
void paintRoleText(QLabel* label, std::optional<Theme::Role> role, const QColor& fallback) {
    const QColor color = role ? Theme::inkColor(*role, colorSchemeOf(label)) : fallback;
    QPalette palette = label->palette();
    // WindowText and Text are written together below, so comparing the first is enough to tell
    // that this colour was already applied, and the palette is not set again.
    if (palette.color(QPalette::WindowText) == color) return;
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
}

// ---- Status rows.

StreamStatusRowsView::StreamStatusRowsView(Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)) {
    auto* form = new QFormLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    statusLine_ = hbox(this, 12);
    symbol_ = new StatusMarkView(statusLine_);
    // The mark has no name of its own: show() puts the word and hint together in the accessible
    // name of the whole line.
    symbol_->setAccessibleName({});
    auto* column = new QWidget(statusLine_);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(2);
    word_ = new QLabel(column);
    word_->setFont(Fonts::text(17, QFont::DemiBold));
    hint_ = new QLabel(column);
    hint_->setFont(Fonts::callout());
    hint_->setWordWrap(true);
    columnLayout->addWidget(word_);
    columnLayout->addWidget(hint_);
    // The column takes the spare width with stretch 1, which gives the word-wrapped hint room,
    // while the mark keeps its own size.
    auto* line = static_cast<QHBoxLayout*>(statusLine_->layout());
    line->addWidget(symbol_, 0, Qt::AlignVCenter);
    line->addWidget(column, 1);
    form->addRow(statusLine_);

    destination_ = valueLabel(this);
    video_ = valueLabel(this);
    audio_ = valueLabel(this);
    form->addRow("Destination", destination_);
    form->addRow("Video", video_);
    form->addRow("Audio", audio_);

    failure_ = new QLabel(this);
    failure_->setWordWrap(true);
    // The message is the server's or the network's own words: shown as they stand.
    failure_->setTextFormat(Qt::PlainText);
    failureRow_ = withSymbol(failure_, failureIcon_, this);
    form->addRow(failureRow_);
    failedRow_ = hbox(this, 8);
    reconnect_ = new QPushButton("Reconnect", failedRow_);
    reconnect_->setToolTip("Reconnect. Tries the same destination again.");
    stop_ = new QPushButton("Stop", failedRow_);
    stop_->setToolTip("Stop. Ends this stream attempt.");
    failedRow_->layout()->addWidget(reconnect_);
    failedRow_->layout()->addWidget(stop_);
    static_cast<QHBoxLayout*>(failedRow_->layout())->addStretch(1);
    form->addRow(failedRow_);
    main_ = new QPushButton(this);
    main_->setMinimumHeight(32);
    form->addRow(main_);

    // Calling an empty std::function throws, so each handler tests its callback first.
    connect(reconnect_, &QPushButton::clicked, this, [this] {
        if (actions_.reconnect) actions_.reconnect();
    });
    connect(stop_, &QPushButton::clicked, this, [this] {
        if (actions_.stop) actions_.stop();
    });
    // One connection serves all three uses of this button: the action is read from `shown_` at the
    // click, so show() can change the button's meaning without connecting it again. In the
    // reconnectOrStop state the button is hidden and Reconnect and Stop take its place.
    connect(main_, &QPushButton::clicked, this, [this] {
        switch (shown_.action) {
            case StreamStatusRowsState::Action::setUp:
                if (actions_.setUp) actions_.setUp();
                break;
            case StreamStatusRowsState::Action::goLive:
                if (actions_.goLive) actions_.goLive();
                break;
            case StreamStatusRowsState::Action::endStream:
                if (actions_.endStream) actions_.endStream();
                break;
            case StreamStatusRowsState::Action::reconnectOrStop: break;
        }
    });
}

void StreamStatusRowsView::show(const StreamStatusRowsState& s) {
    // `applied_` is empty until the first call, so the first state is drawn even if it equals a
    // default one.
    if (applied_ && *applied_ == s) return;
    const bool first = !applied_;
    // Copied before `applied_` is overwritten, because the action and the word are compared with
    // the old state further down. On the first call it is only a default value, which the `first`
    // tests keep from being taken for a real earlier state.
    const StreamStatusRowsState before = first ? StreamStatusRowsState{} : *applied_;
    applied_ = s;
    shown_ = s;

    // The mark uses Theme::color() and text uses Theme::inkColor(); without a role the mark falls
    // back to the secondary colour.
    const QColor symbolColor = s.symbolRole ? Theme::color(*s.symbolRole) : statusSecondaryOf(this);
    symbol_->setSymbol(StatusSymbol{s.symbol, symbolColor, s.pulse}, 22);
    setTextIfChanged(word_, q(s.word));
    paintRoleText(word_, s.wordRole, primaryOf(this));
    setTextIfChanged(hint_, q(s.hint));
    paintRoleText(hint_, std::nullopt, statusSecondaryOf(this));
    hint_->setVisible(!s.hint.empty());
    // The two parts are read as one phrase: word "Offline" with hint "No destination" gives
    // "Offline. No destination", and an empty hint gives just "Offline", with no trailing stop.
    statusLine_->setAccessibleName(q(s.word + (s.hint.empty() ? "" : ". " + s.hint)));
    setTextIfChanged(destination_, q(s.destination));
    setTextIfChanged(video_, q(s.video));
    setTextIfChanged(audio_, q(s.audio));

    // This one flag switches between two layouts: the failure line with Reconnect and Stop, or the
    // single main button. They are never asked to show together.
    const bool failed = s.action == StreamStatusRowsState::Action::reconnectOrStop;
    failureRow_->setVisible(failed);
    failedRow_->setVisible(failed);
    setTextIfChanged(failure_, q(s.failureLine));
    paintRoleText(failure_, Theme::Role::destructive, statusSecondaryOf(this));
    if (failed)
        showSymbol(failureIcon_, "exclamationmark.octagon.fill",
                   Theme::inkColor(Theme::Role::destructive, colorSchemeOf(this)), failure_);
    main_->setVisible(!failed);
    // Text, icon, tooltip and style sheet depend on the action alone, so a running clock in `word`
    // does not set them again. `first` is needed because the default state's action may equal the
    // new one, which would leave the button blank.
    if (first || before.action != s.action) {
        // Stays empty for actions without a style of their own. Setting the empty sheet at the end
        // clears the old one, so going from goLive to setUp drops the red background.
        QString style;
        switch (s.action) {
            case StreamStatusRowsState::Action::setUp:
                main_->setText("Set Up Stream");
                main_->setIcon(SymbolIcon::pixmap("dot.radiowaves.left.and.right", 16, primaryOf(this)));
                main_->setToolTip("Set Up Stream. Shows Destination: choose where to stream, then paste the stream key.");
                break;
            case StreamStatusRowsState::Action::goLive:
                main_->setText("Go Live");
                main_->setIcon(SymbolIcon::pixmap("dot.radiowaves.left.and.right", 16, Qt::white));
                main_->setToolTip(q("Go Live (" + shortcutText("Ctrl+Shift+G") +
                                    "). Shows what viewers will see before the stream starts."));
                style = QString("QPushButton { background-color: %1; color: white; border-radius: 5px; padding: 6px; }")
                            .arg(Theme::onAirRed().name());
                break;
            case StreamStatusRowsState::Action::endStream: {
                const QColor ink = Theme::inkColor(Theme::Role::destructive, colorSchemeOf(this));
                main_->setText("End Stream");
                main_->setIcon(SymbolIcon::pixmap("stop.fill", 16, ink));
                main_->setToolTip(q("End Stream (" + shortcutText("Ctrl+Shift+E") + "). Stops the broadcast for every viewer."));
                style = QString("QPushButton { color: %1; }").arg(ink.name());
                break;
            }
            case StreamStatusRowsState::Action::reconnectOrStop: break;
        }
        main_->setStyleSheet(style);
    }
    // Assistive technologies hear a running clock change; nothing else updates here that often.
    if (s.live && !first && before.word != s.word && QAccessible::isActive()) {
        // Sent for the whole status line, after its accessible name was updated above. A change of
        // the hint alone sends nothing, and neither does the first state.
        QAccessibleValueChangeEvent event(statusLine_, q(s.word));
        QAccessible::updateAccessibility(&event);
    }
}

// ---- Health rows.

StreamHealthRowsView::StreamHealthRowsView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    offline_ = new QLabel(StreamHealthRowsState::offlineLine, this);
    offline_->setWordWrap(true);
    layout->addWidget(offline_);
    rowsBox_ = new QWidget(this);
    form_ = new QFormLayout(rowsBox_);
    form_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rowsBox_);
    // Until the first show() the view reads as offline: the offline line stands and the empty rows
    // stay hidden.
    rowsBox_->hide();
}

bool StreamHealthRowsView::event(QEvent* event) {
    // Counts only the paint events of this view itself; its child labels receive their own. The
    // event still goes on to QWidget.
    if (event->type() == QEvent::Paint) ++paints_;
    return QWidget::event(event);
}

// Finds the first row with this title, or null when the current rows have none. The pointer is
// good only until the next rebuild(), which deletes the labels.
QLabel* StreamHealthRowsView::value(const std::string& title) const {
    for (const auto& [name, label] : values_)
        if (name == title) return label;
    return nullptr;
}

void StreamHealthRowsView::rebuild(const StreamHealthRowsState& s) {
    while (form_->rowCount() > 0) form_->removeRow(0);
    // removeRow() has deleted the widgets of each row, so these pointers are dead and must be
    // dropped before new rows are added.
    values_.clear();
    warnings_.clear();
    qualityDot_ = nullptr;
    for (const HealthRow& row : s.rows) {
        QLabel* label = valueLabel(rowsBox_);
        // Only the row with exactly this title gets a quality mark beside its value. Without such
        // a row `qualityDot_` stays null, which show() checks for.
        if (row.title == "Connection") {
            QWidget* box = hbox(rowsBox_, 6);
            qualityDot_ = new StatusMarkView(box);
            box->layout()->addWidget(qualityDot_);
            label->setParent(box);
            box->layout()->addWidget(label);
            static_cast<QHBoxLayout*>(box->layout())->addStretch(1);
            form_->addRow(q(row.title), box);
        } else {
            form_->addRow(q(row.title), label);
        }
        // One entry per state row, in the same order: show() finds the label for row i at
        // `values_[i]`. The label is still empty here and gets its text there.
        values_.emplace_back(row.title, label);
    }
    const QColor caution = Theme::inkColor(Theme::Role::caution, colorSchemeOf(this));
    for (size_t i = 0; i < s.warnings.size(); ++i) {
        QWidget* box = hbox(rowsBox_, 6);
        auto* icon = new QLabel(box);
        icon->setPixmap(SymbolIcon::pixmap("exclamationmark.triangle.fill", 14, caution));
        auto* label = new QLabel(box);
        label->setFont(Fonts::callout());
        box->layout()->addWidget(icon);
        box->layout()->addWidget(label);
        static_cast<QHBoxLayout*>(box->layout())->addStretch(1);
        // The warnings keep the same index rule as the values. The icon is drawn now; the text
        // follows in show().
        warnings_.push_back(label);
        form_->addRow(box);
    }
}

void StreamHealthRowsView::show(const StreamHealthRowsState& s) {
    // `everShown_` is tested because `shown_` starts as a default state, and a first state equal
    // to it must still be applied.
    if (everShown_ && s == shown_) return;
    ++applies_;
    // The row set changes with the stream's kind and warnings; values change every second.
    const bool sameShape = everShown_ && s.rows.size() == shown_.rows.size() &&
                           s.warnings.size() == shown_.warnings.size() &&
                           std::equal(s.rows.begin(), s.rows.end(), shown_.rows.begin(),
                                      [](const HealthRow& a, const HealthRow& b) { return a.title == b.title; });
    // Must run before `shown_` is replaced, since the shape is judged against the old state. With
    // the same titles and one warning before and after, the labels stay; a second warning makes
    // all rows anew. Either way `values_` and `warnings_` now match `s` in length, which the index
    // loops below need.
    if (!sameShape) rebuild(s);
    everShown_ = true;
    shown_ = s;
    offline_->setVisible(s.offline);
    paintRoleText(offline_, std::nullopt, statusSecondaryOf(this));
    rowsBox_->setVisible(!s.offline);
    for (size_t i = 0; i < s.rows.size(); ++i) {
        QLabel* label = values_[i].second;
        setTextIfChanged(label, q(s.rows[i].value));
        paintRoleText(label, s.rows[i].role, statusSecondaryOf(this));
    }
    // With no quality role the mark is drawn in the secondary colour.
    if (qualityDot_)
        qualityDot_->setDot(StatusDot{s.qualityRole ? Theme::color(*s.qualityRole) : statusSecondaryOf(this),
                                      s.qualityRole.has_value(), false});
    const QColor caution = Theme::inkColor(Theme::Role::caution, colorSchemeOf(this));
    for (size_t i = 0; i < s.warnings.size(); ++i) {
        QLabel* label = warnings_[i];
        setTextIfChanged(label, q(s.warnings[i]));
        paintRoleText(label, Theme::Role::caution, caution);
    }
}

// ---- Also stream to.

AlsoStreamToView::AlsoStreamToView(Actions actions, QWidget* parent) : QWidget(parent), actions_(std::move(actions)) {
    list_ = new QVBoxLayout(this);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(6);
}

void AlsoStreamToView::show(const std::vector<AlsoStreamToRow>& rows) {
    if (everShown_ && rows == shown_) return;
    // The order of ids counts: A, B becoming B, A rebuilds the list, while a new name or word for
    // A only updates its widgets. The sizes are compared first because std::equal would otherwise
    // read past the end of the shorter list.
    const bool sameIds = everShown_ && rows.size() == shown_.size() &&
                         std::equal(rows.begin(), rows.end(), shown_.begin(),
                                    [](const AlsoStreamToRow& a, const AlsoStreamToRow& b) { return a.id == b.id; });
    everShown_ = true;
    shown_ = rows;
    if (!sameIds) {
        // Deleting a box also deletes its tick, labels and button and takes it out of the layout,
        // so `widgets_` must be emptied along with `rowBoxes_`.
        for (QWidget* box : rowBoxes_) delete box;
        rowBoxes_.clear();
        widgets_.clear();
        for (const AlsoStreamToRow& row : rows) {
            QWidget* box = hbox(this, 8);
            auto* column = new QWidget(box);
            auto* columnLayout = new QVBoxLayout(column);
            columnLayout->setContentsMargins(0, 0, 0, 0);
            columnLayout->setSpacing(1);
            auto* tick = new QCheckBox(column);
            auto* detail = new QLabel(column);
            detail->setFont(Fonts::caption());
            detail->setContentsMargins(20, 0, 0, 0);
            columnLayout->addWidget(tick);
            columnLayout->addWidget(detail);
            auto* word = new QLabel(box);
            word->setFont(Fonts::callout());
            auto* button = new QPushButton(box);
            auto* layout = static_cast<QHBoxLayout*>(box->layout());
            layout->addWidget(column);
            layout->addStretch(1);
            layout->addWidget(word);
            layout->addWidget(button);
            // The handlers hold a copy of the id, not a reference to the row, which belongs to the
            // caller's list. The id stays right for as long as the box exists, since any change of
            // ids makes new boxes.
            const Uuid id = row.id;
            // The tick follows the republished state: only an operator's click reaches the model.
            connect(tick, &QCheckBox::clicked, this, [this, id](bool on) {
                if (actions_.setIncluded) actions_.setIncluded(id, on);
            });
            // The button can turn from Start to Stop without a rebuild, so its present meaning is
            // looked up by id at the click.
            connect(button, &QPushButton::clicked, this, [this, id] {
                for (const AlsoStreamToRow& shown : shown_) {
                    if (shown.id != id) continue;
                    if (shown.button == AlsoStreamToRow::Button::stop && actions_.stop) actions_.stop(id);
                    if (shown.button == AlsoStreamToRow::Button::start && actions_.start) actions_.start(id);
                }
            });
            list_->addWidget(box);
            rowBoxes_.push_back(box);
            widgets_.push_back({tick, detail, word, button});
        }
    }
    // Runs after a rebuild as well as without one: new boxes are still blank, and `widgets_[i]`
    // belongs to `rows[i]` in both cases.
    for (size_t i = 0; i < rows.size(); ++i) {
        const AlsoStreamToRow& row = rows[i];
        RowWidgets& w = widgets_[i];
        // The name as it stands: an ampersand in it is not a shortcut mark.
        const QString tickText = q(row.name).replace('&', QStringLiteral("&&"));
        // text() returns the doubled form, so the comparison uses it too: "R&D" is stored as
        // "R&&D" and displayed as "R&D".
        if (w.tick->text() != tickText) w.tick->setText(tickText);
        // setChecked() emits toggled but not clicked, so bringing the tick in line with the state
        // does not call setIncluded.
        if (w.tick->isChecked() != row.ticked) w.tick->setChecked(row.ticked);
        w.tick->setToolTip(q(row.tickTooltip));
        setTextIfChanged(w.detail, q(row.detail));
        paintRoleText(w.detail, std::nullopt, statusSecondaryOf(this));
        setTextIfChanged(w.word, q(row.word));
        paintRoleText(w.word, row.wordRole, statusSecondaryOf(this));
        // For `none` the button is hidden; the "Start" text it then gets below is not seen.
        w.button->setVisible(row.button != AlsoStreamToRow::Button::none);
        w.button->setText(row.button == AlsoStreamToRow::Button::stop ? "Stop" : "Start");
        w.button->setEnabled(row.buttonEnabled);
        w.button->setToolTip(q(row.buttonTooltip));
    }
}

}  // namespace velmorant
