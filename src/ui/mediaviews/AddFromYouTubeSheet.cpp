/*
 * Builds the sheet that adds a YouTube video by link and keeps it in step with the import job in
 * `MediaState`. The constructor creates the widgets for all forms once; `refresh` then derives a
 * `ViewState` from the job, the folder and the typed link, and shows or hides them to match.
 * Buttons and keys do not change the form themselves: they call `OperatorActions`, and the job's
 * change signal leads back to `refresh`. The job lives outside the sheet, so it can go on after
 * the sheet closes and be picked up when it is opened again.
 */
#include "ui/mediaviews/AddFromYouTubeSheet.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/EnginePresence.h"
#include "app/MediaModel.h"
#include "app/MediaQueries.h"
#include "app/MediaState.h"
#include "control/OperatorActions.h"
#include "media/MediaFolder.h"
#include "settings/RunMode.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

QLabel* symbolLabel(std::string_view name, int size, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolIcon::pixmap(name, size, color));
    // A decoration: the texts beside it say what it means.
    hideFromAccessibility(label);
    return label;
}

QPushButton* button(const QString& title, QWidget* parent) {
    auto* result = new QPushButton(title, parent);
    // Return and Escape are the sheet's, per button row: no button takes them by itself.
    result->setAutoDefault(false);
    return result;
}

}  // namespace

AddFromYouTubeSheet::AddFromYouTubeSheet(OperatorActions& actions, MediaState& media, MediaModel& library,
                                         MediaQueries& queries, EnginePresence& engines, std::optional<Uuid> folderID,
                                         bool asInput, const std::string& url, QWidget* parent)
    : Sheet(parent),
      actions_(actions),
      media_(media),
      queries_(queries),
      folderID_(std::move(folderID)),
      asInput_(asInput) {
    setObjectName(QStringLiteral("AddFromYouTubeSheet"));
    setFixedWidth(width);
    const QColor secondary = Theme::secondary(colorSchemeOf(this));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    // The layout takes the sheet's size limits from its contents, so they follow as `refresh`
    // shows and hides blocks.
    column->setSizeConstraint(QLayout::SetMinAndMaxSize);

    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    headerSymbol_ = symbolLabel("play.rectangle.fill", 22, secondary, this);
    header->addWidget(headerSymbol_, 0, Qt::AlignVCenter);
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(2);
    title_ = new QLabel(this);
    title_->setFont(Fonts::headline());
    markAsHeading(title_);
    explanation_ = new QLabel(this);
    explanation_->setWordWrap(true);
    explanation_->setFont(Fonts::callout());
    useSecondaryText(explanation_);
    headerTexts->addWidget(title_);
    headerTexts->addWidget(explanation_);
    header->addLayout(headerTexts, 1);
    column->addLayout(header);

    auto* link = new QVBoxLayout;
    link->setSpacing(6);
    auto* linkLabel = new QLabel(QStringLiteral("Video link"), this);
    linkLabel->setFont(Fonts::callout(QFont::Medium));
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(QString::fromUtf8(placeholderLink));
    field_->setAccessibleName(QStringLiteral("YouTube video link"));
    linkLabel->setBuddy(field_);
    auto* rights = new QHBoxLayout;
    rights->setSpacing(4);
    rights->addWidget(symbolLabel("info.circle", 12, secondary, this));
    auto* rightsText = new QLabel(QStringLiteral("Only add videos you have the rights to broadcast."), this);
    rightsText->setFont(Fonts::caption());
    useSecondaryText(rightsText);
    rights->addWidget(rightsText, 1);
    snapshotField_ = new QLabel(this);
    snapshotField_->setMinimumHeight(22);
    // A label guesses the format by default, and pasted text that resembles markup would be
    // rendered instead of shown as typed.
    snapshotField_->setTextFormat(Qt::PlainText);
    snapshotField_->hide();
    link->addWidget(linkLabel);
    link->addWidget(field_);
    link->addWidget(snapshotField_);
    link->addLayout(rights);
    column->addLayout(link);

    failureBox_ = new QFrame(this);
    failureBox_->setFrameShape(QFrame::StyledPanel);
    failureBox_->setAutoFillBackground(true);
    auto* failure = new QVBoxLayout(failureBox_);
    failure->setContentsMargins(10, 10, 10, 10);
    failure->setSpacing(8);
    auto* failureLine = new QHBoxLayout;
    failureLine->setSpacing(6);
    failureSymbol_ = new QLabel(failureBox_);
    failureText_ = new QLabel(failureBox_);
    failureText_->setWordWrap(true);
    failureText_->setFont(Fonts::callout());
    failureLine->addWidget(failureSymbol_, 0, Qt::AlignTop);
    failureLine->addWidget(failureText_, 1);
    failure->addLayout(failureLine);
    useAsInput_ = button(QStringLiteral("Use as Input\u2026"), failureBox_);
    useAsInput_->setIcon(QIcon(SymbolIcon::pixmap("dot.radiowaves.left.and.right", 14, secondary)));
    useAsInput_->setToolTip(QStringLiteral("Use as Input. Opens Select Input\u2026 \u203a Network Stream with this link."));
    failure->addWidget(useAsInput_, 0, Qt::AlignLeft);
    column->addWidget(failureBox_);

    progressBlock_ = new QWidget(this);
    auto* progress = new QVBoxLayout(progressBlock_);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(4);
    bar_ = new QProgressBar(progressBlock_);
    // The bar counts in thousandths: a `progressValue` of 250 fills a quarter.
    bar_->setRange(0, 1000);
    bar_->setTextVisible(false);
    bar_->setAccessibleName(QStringLiteral("Download progress"));
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    progressSymbol_ = symbolLabel("checkmark.circle.fill", 12, secondary, progressBlock_);
    progressLine_ = new QLabel(progressBlock_);
    progressLine_->setWordWrap(true);
    progressLine_->setFont(Fonts::callout());
    useSecondaryText(progressLine_);
    line->addWidget(progressSymbol_, 0, Qt::AlignVCenter);
    line->addWidget(progressLine_, 1);
    progress->addWidget(bar_);
    progress->addLayout(line);
    column->addWidget(progressBlock_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    closingNote_ = new QLabel(QStringLiteral("Closing keeps the download going."), this);
    closingNote_->setFont(Fonts::caption());
    useSecondaryText(closingNote_);
    cancelDownload_ = button(QStringLiteral("Cancel Download"), this);
    cancelDownload_->setToolTip(QStringLiteral("Cancel Download. Stops it and removes the partial files."));
    close_ = button(QStringLiteral("Close"), this);
    cancel_ = button(QStringLiteral("Cancel"), this);
    // Created without a title; `refresh` sets its text and tooltip from the view.
    add_ = button({}, this);
    addAnother_ = button(QStringLiteral("Add Another"), this);
    done_ = button(QStringLiteral("Done"), this);
    buttons->addWidget(closingNote_);
    buttons->addStretch(1);
    for (QPushButton* b : {cancelDownload_, close_, cancel_, add_, addAnother_, done_}) buttons->addWidget(b);
    column->addLayout(buttons);

    // Leaves the sheet open, unlike Close beside it, which leaves the job alone and only dismisses
    // the sheet.
    connect(cancelDownload_, &QPushButton::clicked, this, [this] { actions_.cancelYouTubeImport(); });
    connect(close_, &QPushButton::clicked, this, [this] { QDialog::reject(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { cancel(); });
    connect(add_, &QPushButton::clicked, this, [this] { add(); });
    connect(addAnother_, &QPushButton::clicked, this, [this] { addAnother(); });
    connect(done_, &QPushButton::clicked, this, [this] { done(); });
    connect(useAsInput_, &QPushButton::clicked, this, [this] { useAsInput(); });
    connect(field_, &QLineEdit::textChanged, this, [this] { refresh(); });

    // Reopened with no link while a job exists: the job's link.
    std::string initial = url;
    // A link passed by the caller wins over the job's.
    if (initial.empty() && media_.youTubeImport()) initial = media_.youTubeImport()->url;
    // The `textChanged` connection is already in place, so a non-empty link runs `refresh` from
    // inside this call. The widgets it touches must therefore all exist by now.
    field_->setText(QString::fromStdString(initial));

    // The new value is ignored because `refresh` reads the current state itself, which lets one
    // lambda serve signals of different types. The callbacks capture `this`, so the connections
    // must not outlive the sheet.
    auto any = [this](const auto&) { refresh(); };
    connections_.push_back(media_.youTubeImport.connect(any));
    connections_.push_back(library.mediaDocument.connect(any));
    connections_.push_back(engines.connectEnginesChanged([this] { refresh(); }));
    // Needed for an empty link: setting empty text on an empty field emits no `textChanged`.
    refresh();
    const auto& job = media_.youTubeImport();
    // Only recorded here; `showEvent` applies it. While a job runs the link is not what the
    // operator edits, so the field is not focused.
    wantsFieldFocus_ = !job || !job->isRunning();
    setSnapshotActive(RunMode::current().snapshotRun);
}

// Swaps the editable field for a static label with the same text. The field stays the source of
// the link in both modes, since `address` reads it even when hidden.
void AddFromYouTubeSheet::setSnapshotActive(bool active) {
    snapshotActive_ = active;
    field_->setVisible(!active);
    snapshotField_->setVisible(active);
    // Forces a full redraw, as the view may be equal to the one last shown.
    drawn_ = false;
    refresh();
}

AddFromYouTubeSheet::~AddFromYouTubeSheet() = default;

std::string AddFromYouTubeSheet::address() const { return field_->text().toStdString(); }

void AddFromYouTubeSheet::showEvent(QShowEvent* event) {
    Sheet::showEvent(event);
    focusField(wantsFieldFocus_);
}

void AddFromYouTubeSheet::focusField(bool focused) {
    // The wish is stored as well as applied, so a call made before the sheet is visible still
    // counts when `showEvent` runs.
    wantsFieldFocus_ = focused;
    if (focused)
        field_->setFocus();
    else
        field_->clearFocus();
}

// Decides by `shown_`, the view last drawn, so a key matches the buttons on screen. Keys other
// than Escape, Return and Enter go to the base class.
void AddFromYouTubeSheet::keyPressEvent(QKeyEvent* event) {
    const bool escape = event->key() == Qt::Key_Escape;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!escape && !enter) return Sheet::keyPressEvent(event);
    // Accepted even when the form gives the key no action; otherwise it would pass on to the
    // parent widget.
    event->accept();
    switch (shown_.form) {
        // Running: Escape is Close; Return does nothing.
        case Form::running:
            if (escape) QDialog::reject();
            break;
        // Ready: Escape is Cancel; Return is Add.
        case Form::ready:
            if (escape) cancel();
            if (enter) add();
            break;
        // Finished: Return is Done; Escape does nothing.
        case Form::finished:
            if (enter) done();
            break;
    }
}

// Dismisses the sheet without touching the job, as Close does. Clearing the job is left to
// `cancel`, `done`, `addAnother` and `useAsInput`.
void AddFromYouTubeSheet::reject() { QDialog::reject(); }

void AddFromYouTubeSheet::add() {
    const std::string link = AddFromYouTubeSheetRules::trimmed(address());
    // Return calls `add` directly, whatever the enabled state of the button, so the conditions are
    // checked here too. A link of only spaces trims to empty and starts nothing.
    if (link.empty()) return;
    if (const auto& job = media_.youTubeImport(); job && job->isRunning()) return;
    // The sheet stays open; the job's change signal brings in the progress display.
    actions_.startYouTubeImport(link, folderID_, asInput_);
}

void AddFromYouTubeSheet::cancel() {
    // A job left over in this form is cleared, otherwise its link would be filled in the next time
    // the sheet opens without one.
    if (media_.youTubeImport()) actions_.clearYouTubeImport();
    QDialog::reject();
}

void AddFromYouTubeSheet::addAnother() {
    actions_.clearYouTubeImport();
    field_->clear();
    // Focus comes last because Qt ignores `setFocus` on a disabled widget, and `refresh` may first
    // have to enable the field once the job is gone.
    focusField(true);
}

void AddFromYouTubeSheet::done() {
    actions_.clearYouTubeImport();
    // Ends with the accepted result, while Cancel and Close end with the rejected one.
    QDialog::accept();
}

void AddFromYouTubeSheet::useAsInput() {
    // This may refer to the value held by `media_`, so the link is copied out before
    // `clearYouTubeImport` can empty it.
    const auto& job = media_.youTubeImport();
    if (!job) return;
    // The job's link, not the field's text: the field may have been edited since.
    const std::string link = job->url;
    actions_.clearYouTubeImport();
    QDialog::accept();
    // Opened once this sheet has gone.
    OperatorActions* actions = &actions_;
    // The timer's context is the application, not the sheet, so the call still happens if the
    // sheet is deleted first. For the same reason the lambda captures the link by value and a
    // pointer to the actions, never `this`; the actions object must live until the event loop runs
    // it.
    QTimer::singleShot(0, QCoreApplication::instance(), [actions, link] { actions->openNetworkStreamInput(link); });
}

// Safe to call at any time after construction and as often as wanted: it reads everything afresh
// and returns early when the derived view is unchanged. It is the one place that moves the sheet
// between its forms.
void AddFromYouTubeSheet::refresh() {
    Inputs in;
    in.job = media_.youTubeImport();
    in.asInput = asInput_;
    // With no folder chosen, `folderName` keeps its default and the folders are not queried.
    if (folderID_) in.folderName = AddFromYouTubeSheetRules::folderName(queries_.mediaFolders(), folderID_);
    in.url = address();
    const ViewState view = AddFromYouTubeSheetRules::derive(in);
    // The static link follows every keystroke, also those that change nothing else.
    if (snapshotActive_) {
        const bool empty = field_->text().isEmpty();
        snapshotField_->setText(empty ? QString::fromUtf8(placeholderLink) : field_->text());
        const QColor ink = empty ? Theme::secondary(colorSchemeOf(this)) : Theme::primary(colorSchemeOf(this));
        snapshotField_->setStyleSheet(QStringLiteral("QLabel { color: %1; background: palette(window); padding: 0 6px; "
                                                     "border: 1px solid palette(mid); border-radius: 5px; }")
                                          .arg(ink.name()));
    }
    // A new value drawn below needs a field in `ViewState`; otherwise a change in it alone would
    // not get past this comparison. `drawn_` lets the first pass through, when `shown_` still
    // holds only defaults.
    if (drawn_ && view == shown_) return;
    drawn_ = true;
    shown_ = view;

    title_->setText(view.title);
    explanation_->setText(view.explanation);
    field_->setEnabled(view.fieldEnabled);
    failureBox_->setVisible(view.showsFailure);
    // The texts and symbol are set only while the box shows; a hidden box keeps its old contents,
    // which are replaced before it appears again.
    if (view.showsFailure) {
        failureText_->setText(view.failure);
        // A live stream is not treated as a fault: it gets the neutral ink and the button that
        // offers the link as an input. Other failures get the caution ink and no button.
        const QColor ink = view.liveStream ? Theme::secondary(colorSchemeOf(this))
                                           : RoleInk{Theme::Role::caution}.resolve(this);
        failureSymbol_->setPixmap(SymbolIcon::pixmap(
            view.liveStream ? "dot.radiowaves.left.and.right" : "exclamationmark.triangle.fill", 14, ink));
        useAsInput_->setVisible(view.liveStream);
    }
    progressBlock_->setVisible(view.showsProgress);
    bar_->setValue(view.progressValue);
    bar_->setAccessibleDescription(view.progressSpoken);
    progressSymbol_->setVisible(view.finished);
    progressLine_->setText(view.progressLine);

    // The form picks the button row: running has Close and the note, ready has Cancel and Add,
    // finished has Add Another and Done. Cancel Download follows its own flag in the view.
    closingNote_->setVisible(view.form == Form::running);
    cancelDownload_->setVisible(view.showsCancelDownload);
    close_->setVisible(view.form == Form::running);
    cancel_->setVisible(view.form == Form::ready);
    add_->setVisible(view.form == Form::ready);
    add_->setText(view.addTitle);
    add_->setToolTip(view.addHelp);
    add_->setEnabled(view.addEnabled);
    addAnother_->setVisible(view.form == Form::finished);
    done_->setVisible(view.form == Form::finished);
    // The button that answers Return is drawn as the default one.
    add_->setDefault(view.form == Form::ready);
    done_->setDefault(view.form == Form::finished);
    // Drops the text cursor once a job runs. With no focused widget Qt sends keys to the sheet
    // itself, so Escape still reaches `keyPressEvent`.
    if (view.form == Form::running && field_->hasFocus()) field_->clearFocus();
}

}  // namespace velmorant
