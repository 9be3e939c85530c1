/*
 * Builds the rows of one settings group once, then only rewrites, shows or hides them. The
 * constructor creates the widgets, subscribes to support_ and draws; later statuses go through
 * YouTubeSupportSectionRules::derive into refresh, which stops when the derived view equals the
 * one already drawn. Check, install and update presses travel the other way, as calls on
 * OperatorActions, and the rows change only when support_ reports a new status. Copying bypasses
 * the model: copy, its delayed reset and retitleCopyButtons share copied_.
 */
#include "ui/settingsviews/YouTubeSupportSection.h"

#include <QClipboard>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "control/OperatorActions.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

// How long a pressed copy button reads "Copied", in the milliseconds handed to after_.
constexpr int copiedMilliseconds = 2000;

// Gives `row` a horizontal layout without margins, so that its contents line up with the edges of
// the group's row. The layout belongs to `row`.
QHBoxLayout* rowLayout(QWidget* row, int spacing) {
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The pixmap is drawn once, in the secondary colour of the parent's scheme at that moment.
QLabel* symbolLabel(const char* name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolIcon::pixmap(name, 14, Theme::secondary(colorSchemeOf(parent))));
    // A decoration: the text beside it says what it means.
    hideFromAccessibility(label);
    return label;
}

}  // namespace

// Rows are added from top to bottom: tool, runtime, progress, note, actions. All widgets exist
// from the start, also those a status does not need, because refresh writes to them without
// testing for null.
YouTubeSupportSection::YouTubeSupportSection(OperatorActions& actions, ModelProperty<YouTubeSupportStatus>& support,
                                             std::function<void(int, std::function<void()>)> after, QWidget* parent)
    : QWidget(parent), actions_(actions), support_(support), after_(std::move(after)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    group_ = new SettingsGroup(QStringLiteral("YouTube Support"), this);
    group_->setFooter(QStringLiteral("YouTube links need the free yt-dlp tool: live streams become an input (Select "
                                     "Input\u2026 \u203a Network Stream), and Add from YouTube\u2026 in Media downloads "
                                     "videos to play."));
    layout->addWidget(group_);

    // The tool: symbol, name or state, and Check Again; one accessibility element.
    auto* tool = new QWidget;
    QHBoxLayout* toolRow = rowLayout(tool, 6);
    statusSymbol_ = new QLabel(tool);
    hideFromAccessibility(statusSymbol_);
    statusText_ = new QLabel(tool);
    statusText_->setFont(Fonts::text(statusText_->font().pointSizeF()));
    check_ = new QToolButton(tool);
    check_->setAutoRaise(true);
    check_->setFont(SymbolIcon::font(14));
    check_->setText(SymbolIcon::text("arrow.clockwise"));
    check_->setAccessibleName(QStringLiteral("Check Again"));
    check_->setToolTip(QStringLiteral(
        "Check Again. Looks for yt-dlp again, for example after installing it with the system's package manager."));
    // The handler changes no widget itself; what the look finds comes back through support_ and is
    // drawn by refresh.
    connect(check_, &QToolButton::clicked, this, [this] { actions_.refreshYouTubeSupport(); });
    toolRow->addWidget(statusSymbol_);
    toolRow->addWidget(statusText_);
    toolRow->addWidget(check_);
    group_->addRow(QStringLiteral("yt-dlp"), tool);

    // The JavaScript runtime: found, or where to put it. No command is offered to paste: the
    // runtime has no system package, and the interface never suggests piping a script to a shell.
    runtime_ = new QWidget;
    // Both labels share the row and refresh shows exactly one of them, so the row keeps its place
    // whichever way the search ends.
    QHBoxLayout* runtimeRow = rowLayout(runtime_, 8);
    runtimeFound_ = new QLabel(QStringLiteral("deno"), runtime_);
    runtimeMissing_ = new QLabel(QStringLiteral("Not found. Some YouTube videos need it. Install deno from deno.land "
                                                "into ~/.deno/bin, where Velmorant Vazaro looks for it."),
                                 runtime_);
    runtimeMissing_->setWordWrap(true);
    useSecondaryText(runtimeMissing_);
    runtimeRow->addWidget(runtimeFound_);
    runtimeRow->addWidget(runtimeMissing_, 1);
    group_->addRow(QStringLiteral("JavaScript runtime"), runtime_);

    // An install or update running: its bar and its message on one line.
    progressRow_ = new QWidget;
    QHBoxLayout* progress = rowLayout(progressRow_, 8);
    bar_ = new QProgressBar(progressRow_);
    // No percentage is drawn on the bar; refresh gives the spoken progress as its accessible
    // description instead.
    bar_->setTextVisible(false);
    bar_->setMaximumWidth(160);
    bar_->setAccessibleName(QStringLiteral("Installing yt-dlp"));
    busyMessage_ = new ElidingLabel(progressRow_);
    busyMessage_->setElideMode(Qt::ElideRight);
    useSecondaryText(busyMessage_);
    progress->addWidget(bar_);
    progress->addWidget(busyMessage_, 1);
    group_->addRow(progressRow_);

    // The outcome of the last install or update, wrapped.
    noteRow_ = new QWidget;
    QHBoxLayout* note = rowLayout(noteRow_, 6);
    noteText_ = new QLabel(noteRow_);
    noteText_->setWordWrap(true);
    useSecondaryText(noteText_);
    // Top alignment keeps the symbol beside the first line when the note wraps to several.
    note->addWidget(symbolLabel("info.circle", noteRow_), 0, Qt::AlignTop);
    note->addWidget(noteText_, 1);
    group_->addRow(noteRow_);

    // One row holds the widgets of all the action cases; refresh picks those that fit the copy of
    // yt-dlp in use.
    actionRow_ = new QWidget;
    QHBoxLayout* buttons = rowLayout(actionRow_, 8);
    install_ = new QPushButton(QStringLiteral("Install"), actionRow_);
    install_->setToolTip(QStringLiteral("Install. Downloads the official yt-dlp from GitHub, checks its SHA-256 and "
                                        "installs it for Velmorant Vazaro only."));
    connect(install_, &QPushButton::clicked, this, [this] { actions_.installYouTubeSupport(); });
    update_ = new QPushButton(QStringLiteral("Update"), actionRow_);
    update_->setToolTip(QStringLiteral("Update. Brings the copy Velmorant Vazaro installed up to date; YouTube changes "
                                       "often, so update when links stop working."));
    connect(update_, &QPushButton::clicked, this, [this] { actions_.updateYouTubeSupport(); });
    installCopy_ = makeCopyButton(installCommand, actionRow_);
    actionText_ = new QLabel(actionRow_);
    actionText_->setWordWrap(true);
    useSecondaryText(actionText_);
    upgradeCopy_ = makeCopyButton(upgradeCommand, actionRow_);
    buttons->addWidget(install_);
    buttons->addWidget(update_);
    buttons->addWidget(installCopy_);
    buttons->addWidget(actionText_, 1);
    // With actionText_ hidden, as in the install case, this spacer takes the free width and keeps
    // the buttons at the left. With the text visible, its stretch of 1 takes that width instead.
    buttons->addStretch(0);
    buttons->addWidget(upgradeCopy_);
    group_->addRow(actionRow_);

    // Subscribing comes after the last widget is made, since refresh touches them all. The handler
    // ignores its argument because refresh reads support_ itself, and the direct call below draws
    // the status that holds now, without waiting for a change.
    connection_ = support_.connect([this](const YouTubeSupportStatus&) { refresh(); });
    refresh();
}

YouTubeSupportSection::~YouTubeSupportSection() = default;

void YouTubeSupportSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Every visit looks for the tool again, unless an install or update runs.
    if (appeared_) return;
    // Set on the first showing, so one section object starts at most one look by being shown;
    // further looks come from the check button.
    appeared_ = true;
    if (!support_().isBusy) actions_.refreshYouTubeSupport();
}

// Both copy buttons carry the same caption, so the command goes into the tooltip and the
// accessible name to tell them apart, as in "Copy command, sudo apt install yt-dlp". That name
// stays as it is while the caption reads "Copied".
QPushButton* YouTubeSupportSection::makeCopyButton(const std::string& command, QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("Copy command"), parent);
    const QString text = QString::fromStdString(command);
    button->setToolTip(QStringLiteral("Copy command. Copies \u201c") + text + QStringLiteral("\u201d to paste into a terminal."));
    button->setAccessibleName(QStringLiteral("Copy command, ") + text);
    // The lambda holds its own copy of the command, because the reference parameter may be gone by
    // the time of a press.
    connect(button, &QPushButton::clicked, this, [this, command] { copy(command); });
    return button;
}

// Compares the text of the command, not a pointer; a command that is neither of the two gives
// null.
QPushButton* YouTubeSupportSection::copyButton(const std::string& command) const {
    if (command == installCommand) return installCopy_;
    if (command == upgradeCommand) return upgradeCopy_;
    return nullptr;
}

// copied_ must be set before the retitling, which reads it. Without an after_ function nothing
// resets it, and the button reads "Copied" until the other command is copied.
void YouTubeSupportSection::copy(const std::string& command) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(command));
    copied_ = command;
    retitleCopyButtons();
    // Only the last press resets: an earlier timer finds another command copied and leaves it.
    if (after_)
        after_(copiedMilliseconds, [self = QPointer<YouTubeSupportSection>(this), command] {
            // The QPointer is null once the section is destroyed, so a late timer does nothing.
            // Example: install copied at 0 s and upgrade at 1 s; the timer at 2 s finds the
            // upgrade command and leaves it, the one at 3 s clears it.
            if (!self || self->copied_ != command) return;
            self->copied_.reset();
            self->retitleCopyButtons();
        });
}

// Sets both captions from copied_, so copying one command also takes "Copied" off the other
// button.
void YouTubeSupportSection::retitleCopyButtons() {
    for (QPushButton* button : {installCopy_, upgradeCopy_}) {
        const std::string command = button == installCopy_ ? installCommand : upgradeCommand;
        // An empty copied_ equals neither command, which gives both buttons their normal caption.
        const QString title = copied_ == command ? QStringLiteral("Copied") : QStringLiteral("Copy command");
        if (button->text() != title) button->setText(title);
    }
}

// Rewrites the whole section from one derived view. Each widget's visibility is set on every
// redraw, so nothing stays visible from the status before.
void YouTubeSupportSection::refresh() {
    const ViewState view = YouTubeSupportSectionRules::derive(support_());
    // drawn_ forces the first pass: a first view equal to the default shown_ would otherwise
    // return here and leave the widgets as the constructor made them.
    if (drawn_ && view == shown_) return;
    drawn_ = true;
    shown_ = view;

    statusSymbol_->setVisible(!view.statusSymbol.empty());
    if (!view.statusSymbol.empty())
        statusSymbol_->setPixmap(SymbolIcon::pixmap(view.statusSymbol, 14, Theme::secondary(colorSchemeOf(this))));
    statusText_->setText(view.statusText);
    // The text can change between primary and secondary from one status to the next, so the
    // primary case has to put the section's own palette back.
    if (view.statusIsPrimary)
        statusText_->setPalette(palette());
    else
        useSecondaryText(statusText_);
    check_->setEnabled(view.checkEnabled);

    QFormLayout* form = group_->form();
    // The runtime row is addressed through runtime_'s parent, while the unlabelled rows below are
    // addressed by the widget that was added.
    form->setRowVisible(runtime_->parentWidget(), view.showsRuntimeRow);
    runtimeFound_->setVisible(view.runtimeFound);
    runtimeMissing_->setVisible(!view.runtimeFound);

    // The progress row serves both running forms and the note row the finished one, so the two are
    // never visible together.
    form->setRowVisible(progressRow_, view.progress == Progress::indeterminate || view.progress == Progress::determinate);
    if (view.progress == Progress::indeterminate) {
        // Qt shows a range of 0 to 0 as a busy bar without a position. The description is cleared
        // so that no earlier progress is read out.
        bar_->setRange(0, 0);
        bar_->setAccessibleDescription({});
    } else if (view.progress == Progress::determinate) {
        // progressValue counts in thousandths: 250 fills a quarter of the bar.
        bar_->setRange(0, 1000);
        bar_->setValue(view.progressValue);
        bar_->setAccessibleDescription(view.progressSpoken);
    }
    // view.message serves the busy line and the note alike; in the note case this label gets it
    // too, but its row is hidden.
    busyMessage_->setText(view.message);
    busyMessage_->setVisible(!view.message.isEmpty());
    form->setRowVisible(noteRow_, view.progress == Progress::note);
    noteText_->setText(view.progress == Progress::note ? view.message : QString());

    // Install shows its button and the install command; update shows its button and a text;
    // systemPackage shows a text and the upgrade command; other shows only a text.
    install_->setVisible(view.actions == Actions::install);
    install_->setEnabled(view.installEnabled);
    installCopy_->setVisible(view.actions == Actions::install);
    update_->setVisible(view.actions == Actions::update);
    update_->setEnabled(view.updateEnabled);
    upgradeCopy_->setVisible(view.actions == Actions::systemPackage);
    QString text;
    switch (view.actions) {
        // The text stays empty here, which hides actionText_ below; the buttons speak for
        // themselves.
        case Actions::install: break;
        case Actions::update: text = QStringLiteral("Installed by Velmorant Vazaro."); break;
        case Actions::systemPackage:
            text = QStringLiteral("Installed with the system's package manager. To update, run ") +
                   QString::fromUtf8(upgradeCommand) + QStringLiteral(" in a terminal.");
            break;
        case Actions::other:
            text = QStringLiteral("Installed outside Velmorant Vazaro and the system's package manager. Update it the "
                                  "way you installed it.");
            break;
    }
    actionText_->setText(text);
    actionText_->setVisible(!text.isEmpty());
}

}  // namespace velmorant
