/*
 * Recomputes a list of rows from the model and turns it into widgets in a fixed-width dialog. The
 * model and display signals connected in the constructor lead to refresh(), which reads the
 * inputs, derives the rows and stops if they equal the ones on show. Otherwise rebuild() replaces
 * the grid's content and fitHeight() sets the dialog's height to match. The live delay figure goes
 * around this path, through clock leaves that compute their own text. Row buttons go to act(),
 * which either calls an action and leaves the sheet up, or passes a follow-up to the presenter
 * through `close_`.
 */
#include "ui/status/ShowChecklist.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Clocks.h"
#include "app/EnginePresence.h"
#include "app/MediaModel.h"
#include "app/MediaQueries.h"
#include "app/MediaState.h"
#include "app/ProgramState.h"
#include "app/ProgramStatusQueries.h"
#include "app/RecordingState.h"
#include "app/StreamingState.h"
#include "app/StreamsModel.h"
#include "control/OperatorActions.h"
#include "delay/DelayFigures.h"
#include "media/MediaAsset.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilityHeading.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/outputs/model/OutputDisplayName.h"
#include "ui/outputs/QScreenDirectory.h"
#include "ui/outputs/model/ScreenDirectory.h"
#include "ui/playlists/HoldingSlide.h"
#include "ui/settingsviews/model/SettingsSection.h"
#include "ui/stage/ClockLeaf.h"
#include "ui/status/BusySpinner.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

// Plain text keeps markup characters in a device or asset name literal. A positive `maximumLines`
// caps the height in whole lines: with a line spacing of 16 px, 2 lines give at most 32 px, and
// longer text is cut off there. Zero means no cap.
QLabel* wrapped(const QString& text, const QFont& font, int maximumLines) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    if (maximumLines > 0) label->setMaximumHeight(QFontMetrics(font).lineSpacing() * maximumLines);
    return label;
}

/// The checklist's copy of the model and the displays; main thread.
ShowChecklistInputs readChecklistInputs(const ShowChecklistSources& state, const ScreenDirectory& screens) {
    ShowChecklistInputs in;
    const EngineStatus& engine = state.recording.engine();
    in.hasDevice = engine.deviceID.has_value();
    in.deviceName = engine.deviceName;
    in.captureState = engine.captureState;
    in.signal = engine.signal;
    in.disk = engine.disk;
    in.estimate = state.recording.recordingEstimate();
    in.delayEnabled = state.settings.programDelayEnabled();
    // Stays unset when there is no holding asset. An asset whose file is missing is still passed
    // on, with its flag, so the two cases remain distinct.
    if (const auto asset = state.mediaQueries.holdingFirstAsset())
        in.holding = ShowChecklistInputs::HoldingAsset{asset->name, asset->kind, asset->missing};
    // Read once, so the count and the chosen display's name come from the same list.
    const DisplayNames names = screens.displayNames();
    in.screenCount = int(names.size());
    in.outputWindowShowing = state.program.program().outputWindowShowing;
    in.displayName = OutputDisplayName::current(state.settings.outputDisplayID(), names);
    const StreamStatus& stream = state.streaming.stream();
    in.streamState = stream.state;
    in.presetName = stream.presetName;
    in.destination = stream.destination;
    in.streamConfigured = stream.isConfigured;
    in.hasKey = stream.hasKey;
    in.streamTestResult = state.streams.streamTestResult();
    in.isTestingStream = state.streams.isTestingStream();
    return in;
}

}  // namespace

// `s_` copies a struct of references, not the parts behind them, so those parts must outlive the
// dialog. The same goes for a `screens` passed in, which is not owned.
ShowChecklist::ShowChecklist(const ShowChecklistSources& sources, Close close, QWidget* parent,
                             std::function<void()> openSettings, ScreenDirectory* screens)
    : QDialog(parent), s_(sources), close_(std::move(close)), openSettings_(std::move(openSettings)), screens_(screens) {
    setObjectName("ShowChecklist");
    setWindowTitle(tr("Get Ready for the Show"));
    // Only a directory made here is owned. `ownScreens_` is declared before `connections_`, so on
    // destruction the connections go first and the directory they listen to goes after them.
    if (!screens_) {
        ownScreens_ = std::make_unique<QScreenDirectory>();
        screens_ = ownScreens_.get();
    }
    setFixedWidth(fixedWidth);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(16);
    column->setContentsMargins(20, 20, 20, 20);

    auto* header = new QVBoxLayout;
    header->setSpacing(4);
    auto* title = new QLabel(tr("Get Ready for the Show"));
    title->setObjectName("title");
    title->setFont(Fonts::text(17, QFont::DemiBold));
    title->setAccessibleDescription("Heading");
    header->addWidget(title);
    subtitle_ = new QLabel(tr("Each item turns green when it's ready."));
    subtitle_->setObjectName("subtitle");
    header->addWidget(subtitle_);
    column->addLayout(header);

    // The rows get a widget of their own: rebuild() can empty its layout without touching header
    // or footer, and the lookups by name search only below it.
    grid_ = new QWidget;
    grid_->setObjectName("items");
    gridLayout_ = new QGridLayout(grid_);
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setHorizontalSpacing(10);
    gridLayout_->setVerticalSpacing(14);
    // The text column takes the spare width; the mark and the button keep their own.
    gridLayout_->setColumnStretch(1, 1);
    column->addWidget(grid_);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(12);
    footnote_ = new QLabel(tr("All green means you're ready to Go Live."));
    footnote_->setObjectName("footnote");
    footnote_->setFont(Fonts::callout());
    footnote_->setWordWrap(true);
    footer->addWidget(footnote_);
    // Has to come after both the subtitle and the footnote exist, since it colours the two.
    applyFixedInks();
    footer->addStretch(1);
    done_ = new QPushButton(tr("Done"));
    done_->setObjectName("done");
    done_->setDefault(true);
    // No value means the presenter has nothing to do next. The check matters because calling an
    // empty std::function throws.
    connect(done_, &QPushButton::clicked, this, [this] {
        if (close_) close_(std::nullopt);
    });
    footer->addWidget(done_);
    column->addLayout(footer);

    // Ignores the value it is handed: refresh() reads all inputs again, so one generic handler
    // serves signals of different types.
    const auto again = [this](const auto&) { refresh(); };
    connections_.push_back(s_.recording.engine.connect(again));
    connections_.push_back(s_.recording.recordingEstimate.connect(again));
    connections_.push_back(s_.program.program.connect(again));
    connections_.push_back(s_.streaming.stream.connect(again));
    connections_.push_back(s_.media.media.connect(again));
    // The holding line reads the library: a slide chosen from its own menu shows at once.
    connections_.push_back(s_.mediaModel.mediaDocument.connect(again));
    connections_.push_back(s_.streams.streamTestResult.connect(again));
    connections_.push_back(s_.streams.isTestingStream.connect(again));
    connections_.push_back(s_.settings.programDelayEnabled.connect(again));
    connections_.push_back(s_.settings.outputDisplayID.connect(again));
    connections_.push_back(screens_->connectChanged([this] { refresh(); }));
    // With no rows stored yet, a non-empty result counts as a change and builds the grid. The
    // fitHeight() after it covers an empty result, where refresh() returns before setting a
    // height.
    refresh();
    fitHeight();
}

// Defined here because the header only forward-declares ScreenDirectory, and the unique_ptr needs
// the complete type to delete it.
ShowChecklist::~ShowChecklist() = default;

// The three statuses differ in shape as well as colour, so the mark can be told apart without its
// ink. The return after the switch covers a value outside the enumerators.
const char* ShowChecklist::symbolName(Status status) {
    switch (status) {
        case Status::notReady: return "circle";
        case Status::ready: return "checkmark.circle.fill";
        case Status::needsAttention: return "exclamationmark.circle.fill";
    }
    return "circle";
}

// The dark scheme takes its inks from the theme; the light one uses fixed colours for the ready
// and attention marks.
QColor ShowChecklist::symbolColor(Status status, ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    switch (status) {
        case Status::notReady: return Theme::secondary(scheme);
        case Status::ready: return dark ? Theme::program() : QColor(28, 110, 48);
        case Status::needsAttention: return dark ? Theme::caution() : QColor(173, 45, 0);
    }
    return Theme::secondary(scheme);
}

QString ShowChecklist::accessibleValue(Status status) {
    switch (status) {
        case Status::notReady: return tr("Not ready");
        case Status::ready: return tr("Ready");
        case Status::needsAttention: return tr("Needs attention");
    }
    return {};
}

// Done sits in the footer, outside the grid, so it is answered first. Other names are searched
// below the grid at any depth, and the result is null if nothing there matches.
QPushButton* ShowChecklist::button(const QString& name) const {
    if (name == "done") return done_;
    return grid_->findChild<QPushButton*>(name);
}

// Do not keep the pointer: the next rebuild() schedules the label for deletion.
QLabel* ShowChecklist::delayValueLabel() const { return grid_->findChild<ClockLeafText*>("delayValue"); }

// Comparing finished rows rather than raw inputs filters out changes that don't show: a new
// estimate that yields the same text leaves the widgets alone. `rows_` must be stored before
// rebuild(), which lays out from it.
void ShowChecklist::refresh() {
    std::vector<ChecklistRow> rows = ShowChecklistItems::rows(readChecklistInputs(s_, *screens_));
    if (rows == rows_) return;
    rows_ = std::move(rows);
    rebuild();
}

// Also called straight from changeEvent(), with unchanged rows, to renew the inks set on the
// widgets.
void ShowChecklist::rebuild() {
    ++rebuilds_;
    // takeAt() hands over the layout item but does not delete its widget, so both are disposed of
    // here. The widget goes by deleteLater() because this may run inside the click of one of these
    // buttons: the click calls an action, the model changes, and refresh() gets here before the
    // click handler has returned.
    while (QLayoutItem* item = gridLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) widget->deleteLater();
        delete item;
    }
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor secondary = Theme::secondary(scheme);
    // The grid row shared by mark, cell and button. A checklist row without a button leaves column
    // 2 empty on its line.
    int line = 0;
    for (const ChecklistRow& row : rows_) {
        auto* mark = new QLabel(SymbolIcon::text(symbolName(row.status)));
        mark->setObjectName(q(row.id) + "Mark");
        mark->setFont(SymbolIcon::font(18));
        applyInkWhenEnabled(mark, symbolColor(row.status, scheme));
        gridLayout_->addWidget(mark, line, 0, Qt::AlignTop | Qt::AlignLeft);

        auto* cell = new QWidget;
        cell->setObjectName(q(row.id));
        auto* cellColumn = new QVBoxLayout(cell);
        cellColumn->setContentsMargins(0, 0, 0, 0);
        cellColumn->setSpacing(6);
        auto* text = new QWidget;
        text->setObjectName("text");
        auto* textColumn = new QVBoxLayout(text);
        textColumn->setContentsMargins(0, 0, 0, 0);
        textColumn->setSpacing(2);
        auto* title = new QLabel(q(row.title));
        title->setTextFormat(Qt::PlainText);
        textColumn->addWidget(title);
        auto* valueLine = new QHBoxLayout;
        valueLine->setSpacing(6);
        if (row.showsSpinner) valueLine->addWidget(new BusySpinner(12), 0, Qt::AlignVCenter);
        const QColor valueInk =
            row.status == Status::needsAttention ? RoleInk{Theme::Role::caution}.resolve(scheme) : secondary;
        QLabel* value = nullptr;
        // The field set and the function below are shared by the visible figure and the spoken
        // name, so the two follow the same clock fields and give the same text.
        const ClocksSnapshot::FieldSet delayFields{ClocksSnapshot::Field::delayFrames, ClocksSnapshot::Field::liveFrame,
                                                   ClocksSnapshot::Field::programFrame,
                                                   ClocksSnapshot::Field::programLiveFrame,
                                                   ClocksSnapshot::Field::recordedSeconds};
        // Takes no figure from the clocks it is given; the delay is read from the program status
        // at the time of the call.
        const auto liveDelay = [this](const Clocks&) {
            return ShowChecklistItems::delayValue(s_.status.delayFigures().viewerDelaySeconds());
        };
        // A live row leaves `row.value` out and shows the leaf's text instead, so a moving figure
        // needs no rebuild.
        if (row.liveDelay) {
            auto* leaf = new ClockLeafText(s_.clocks, {delayFields, liveDelay});
            leaf->setObjectName("delayValue");
            leaf->setFont(Fonts::callout());
            value = leaf;
        } else {
            value = wrapped(q(row.value), Fonts::callout(), 2);
            value->setObjectName("value");
        }
        applyInkWhenEnabled(value, valueInk);
        valueLine->addWidget(value, 1);
        textColumn->addLayout(valueLine);
        if (row.note) {
            QLabel* note = wrapped(q(*row.note), Fonts::callout(), 0);
            note->setObjectName("note");
            applyInkWhenEnabled(note, secondary);
            textColumn->addWidget(note);
        }
        // Read as one element: the title, the value line (the live figure included) and the note.
        const std::string noteSpoken = row.note ? ", " + *row.note : "";
        // A fixed name would go stale on the live row, so its name is composed again from the
        // current figure. The closure copies title and note because `row` refers into `rows_`,
        // which the next refresh() replaces. On other rows empty parts drop out with their comma:
        // title "A", no value and note "B" are read as "A, B".
        if (row.liveDelay)
            new ClockLeafAccessibility(text, s_.clocks, ClockLeafAccessibility::Part::label,
                                       {delayFields, [title = row.title, noteSpoken, liveDelay](const Clocks& clocks) {
                                            return title + ", " + liveDelay(clocks) + noteSpoken;
                                        }});
        else
            text->setAccessibleName(q(row.title + (row.value.empty() ? "" : ", " + row.value) + noteSpoken));
        // The status is spoken as the description, apart from the name, because the mark that
        // shows it is a separate widget.
        text->setAccessibleDescription(accessibleValue(row.status));
        cellColumn->addWidget(text);

        if (row.holding) {
            auto* holding = new QWidget;
            holding->setObjectName("holding");
            auto* holdingRow = new QHBoxLayout(holding);
            holdingRow->setContentsMargins(0, 0, 0, 0);
            holdingRow->setSpacing(8);
            // Without an asset there is no thumbnail and the text starts at the left edge; the
            // chooser is there in both cases.
            if (row.holding->hasAsset) holdingRow->addWidget(new HoldingThumbnail(s_.mediaQueries, s_.mediaModel, s_.engines, QSize(48, 27)), 0, Qt::AlignVCenter);
            QLabel* holdingText = wrapped(q(row.holding->text), Fonts::callout(), 3);
            holdingText->setObjectName("holdingText");
            applyInkWhenEnabled(holdingText, row.holding->caution ? RoleInk{Theme::Role::caution}.resolve(scheme) : secondary);
            holdingRow->addWidget(holdingText, 1, Qt::AlignVCenter);
            auto* chooser = new HoldingChooserMenu(s_.actions, s_.mediaQueries, s_.mediaModel, tr("Choose\u2026"));
            chooser->setToolTip(tr("Choose the holding slide or video viewers see while the delay builds."));
            holdingRow->addWidget(chooser, 0, Qt::AlignVCenter);
            cellColumn->addWidget(holding);
        }
        gridLayout_->addWidget(cell, line, 1, Qt::AlignTop);

        if (row.button) {
            auto* button = new QPushButton(q(row.button->title));
            button->setObjectName(q(row.button->name));
            // Push buttons in a dialog are auto-default unless told otherwise. A focused row
            // button would then take Enter from Done.
            button->setAutoDefault(false);
            button->setEnabled(row.button->enabled);
            if (!row.button->help.empty()) button->setToolTip(q(row.button->help));
            QFont small = button->font();
            small.setPointSizeF(small.pointSizeF() * 0.9);
            button->setFont(small);
            // The action is copied into the closure, since `row` does not outlive this loop.
            connect(button, &QPushButton::clicked, this, [this, action = row.button->action] { act(action); });
            gridLayout_->addWidget(button, line, 2, Qt::AlignTop | Qt::AlignRight);
        }
        ++line;
    }
    // Shown now rather than on the next turn of the event loop, so the height counts them.
    for (int i = 0; i < gridLayout_->count(); ++i)
        if (QWidget* widget = gridLayout_->itemAt(i)->widget()) widget->setVisible(true);
    fitHeight();
}

// Has to run again whenever rows are replaced, because the height set at the end is fixed and does
// not follow the content by itself.
void ShowChecklist::fitHeight() {
    // A fixed width; the height follows the rows, the wrapped texts at that width included.
    QLayout* column = layout();
    if (!column) return;
    // The rows were just replaced: drop the sizes the layouts kept of the old ones.
    gridLayout_->invalidate();
    // activate() lays out at once instead of waiting for the event loop, so the height read next
    // belongs to the new rows.
    column->invalidate();
    column->activate();
    // Wrapped labels get taller as they get narrower, so the height is asked for at the dialog's
    // real width; the plain size hint would assume a width of its own. Both calls include the
    // column's 20 px margins.
    const int height = column->hasHeightForWidth() ? column->totalHeightForWidth(fixedWidth)
                                                   : column->totalSizeHint().height();
    setFixedHeight(height);
}

// The cases that end in `close_` leave closing and the next step to the presenter. The others keep
// the sheet open, and what they change in the model comes back through the connected signals as
// new rows.
void ShowChecklist::act(ChecklistAction action) {
    switch (action) {
        case ChecklistAction::selectInput:
            if (close_) close_(ChecklistFollowUp::selectInput());
            break;
        case ChecklistAction::startCapture: s_.actions.startCapture(); break;
        case ChecklistAction::showRecordings:
            if (close_) close_(ChecklistFollowUp::open(ShelfTab::recordings));
            break;
        case ChecklistAction::delaySettings:
            // Stored before the callback runs, so the section is already in the defaults when
            // Settings opens.
            s_.settings.defaults()->set(SettingsSections::storedKey, std::string(rawValue(SettingsSection::programDelay)));
            if (openSettings_) openSettings_();
            break;
        case ChecklistAction::toggleOutput: s_.actions.toggleOutputWindow(); break;
        case ChecklistAction::testStream: s_.actions.testStreamConnection(); break;
        case ChecklistAction::setUpStream:
            if (close_) close_(ChecklistFollowUp::open(ShelfTab::stream));
            break;
    }
}

// Separate from the rows' inks because these labels survive a rebuild and would otherwise keep the
// old appearance's colour.
void ShowChecklist::applyFixedInks() {
    const QColor secondary = Theme::secondary(colorSchemeOf(this));
    applyInkWhenEnabled(subtitle_, secondary);
    applyInkWhenEnabled(footnote_, secondary);
}

void ShowChecklist::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // A palette change leaves the rows equal, so refresh() would stop early; the inks are renewed
    // directly. The checks below cover a change that arrives before the constructor has made the
    // labels or the rows.
    if (event->type() != QEvent::PaletteChange) return;
    if (subtitle_) applyFixedInks();
    if (!rows_.empty()) rebuild();
}

}  // namespace velmorant
