/*
 * Builds the Go Live dialog with two faces, stream setup and confirmation, and keeps it in step
 * with the model. The constructor creates the widgets once, then connects model changes and clock
 * snapshots to refresh(). Each refresh takes a new snapshot through inputs(), asks the
 * GoLiveConfirmation rules what to show, and writes the answers into the widgets. The operator's
 * pick is kept in buildingChoice_, while shownChoice_ holds what the rules made of it and is what
 * goLive() carries out. goLive() turns that choice into an ordered list of steps and runs them on
 * the model.
 */
#include "ui/golive/GoLiveSheet.h"

#include <algorithm>

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/Clocks.h"
#include "app/DeckSectionState.h"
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
#include "delay/ProgramDelayStatus.h"
#include "control/DeckCue.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/ProminentStyle.h"
#include "ui/playlists/HoldingSlide.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

// The Go Live button's fixed deep red.
const QColor goLiveRed(192, 0, 19);

// Changes the text colour on a copy of the label's own palette, so its other colours stay as they
// were. The colour is fixed until the next call, which is why refresh() sets it again for the
// summary values.
void setInk(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// Returns a button without a parent; the layout it is added to gives it one. Go Live is made here
// too, so it becomes the default only through the explicit setDefault() in refresh().
QPushButton* plainButton(const QString& title, const QString& name) {
    auto* button = new QPushButton(title);
    button->setObjectName(name);
    // Only Go Live answers Return: no other button may become the default by focus.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// Order matters here: the widgets come first, the model connections after them, and the first
// refresh() last, because refresh() touches widgets of both faces. The setup face is added first
// and the confirmation second, which gives them the indexes 0 and 1 that refresh() and
// showsConfirmation() rely on.
GoLiveSheet::GoLiveSheet(const GoLiveSheetSources& sources, QWidget* parent) : QDialog(parent), s_(sources) {
    setObjectName("GoLiveSheet");
    setWindowTitle(QStringLiteral("Go Live"));
    setFixedWidth(480);
    auto* outer = new QVBoxLayout(this);
    faces_ = new QStackedWidget;
    outer->addWidget(faces_);

    // Builds the symbol, title and subtitle row for either face. The two labels are handed back
    // through the pointers so the caller can fill in the subtitle, which starts empty; on the
    // confirmation face refresh() writes it. The returned row has no owner until the caller adds
    // it to a layout.
    auto header = [](const QString& titleText, QLabel** title, QLabel** subtitle, const QColor& symbolColor) {
        auto* row = new QHBoxLayout;
        auto* symbol = new QLabel;
        symbol->setPixmap(SymbolIcon::pixmap("dot.radiowaves.left.and.right", 34, symbolColor));
        symbol->setAccessibleName(QString());
        row->addWidget(symbol, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        *title = new QLabel(titleText);
        (*title)->setObjectName("title");
        (*title)->setFont(Fonts::text(17, QFont::DemiBold));
        markAsHeading(*title);
        *subtitle = new QLabel;
        (*subtitle)->setObjectName("subtitle");
        useSecondaryText(*subtitle);
        texts->addWidget(*title);
        texts->addWidget(*subtitle);
        row->addLayout(texts, 1);
        return row;
    };

    // Nothing to stream to.
    auto* notConfigured = new QWidget;
    notConfigured->setObjectName("StreamNotConfiguredContent");
    {
        auto* column = new QVBoxLayout(notConfigured);
        QLabel *title = nullptr, *subtitle = nullptr;
        column->addLayout(header(QStringLiteral("Set Up the Stream First"), &title, &subtitle,
                                 Theme::secondary(colorSchemeOf(this))));
        subtitle->setText(QStringLiteral("Not configured"));
        auto* text = new QLabel(QStringLiteral("Go Live needs a destination and its stream key. Choose where to stream "
                                               "and paste the stream key; the stream then carries Program, what "
                                               "viewers see."));
        text->setWordWrap(true);
        column->addWidget(text);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        cancelSetUp_ = plainButton(QStringLiteral("Cancel"), "cancel");
        cancelSetUp_->setToolTip(QStringLiteral("Cancel. Stay off air."));
        setUp_ = plainButton(QStringLiteral("Set Up Stream\u2026"), "setUpStream");
        setBorderedProminent(setUp_, true, {}, {}, 14);
        setUp_->setToolTip(
            QStringLiteral("Set Up Stream\u2026 (Ctrl+Alt+4). Choose where to stream and paste the stream key."));
        buttons->addWidget(cancelSetUp_);
        buttons->addWidget(setUp_);
        column->addLayout(buttons);
        connect(cancelSetUp_, &QPushButton::clicked, this, &QDialog::reject);
        connect(setUp_, &QPushButton::clicked, this, [this] { setUpStream(); });
    }
    faces_->addWidget(notConfigured);

    auto* confirmation = new QWidget;
    confirmation->setObjectName("GoLiveConfirmation");
    auto* column = new QVBoxLayout(confirmation);
    column->addLayout(header(QStringLiteral("Go Live?"), &title_, &subtitle_, Theme::onAir()));

    summary_ = new QGroupBox;
    auto* grid = new QGridLayout(summary_);
    // These labels are also keys: each becomes the object name of its value label, and refresh()
    // matches it against the label of a GoLiveConfirmation row. A label spelled differently on the
    // two sides would leave its row hidden. The order here is the order on screen, whatever order
    // the rules return.
    for (const char* label : {"Viewers see", "Input", "Video", "Audio", "Recording", "Mode"}) {
        auto* name = new QLabel(QString::fromUtf8(label));
        useSecondaryText(name);
        name->setAlignment(Qt::AlignRight | Qt::AlignTop);
        auto* value = new QLabel;
        value->setObjectName(QString::fromUtf8(label));
        value->setWordWrap(true);
        value->setFont(Fonts::text(13));
        value->setAccessibleName(QString::fromUtf8(label));
        // A new grid already counts one row, so the first pair lands in row 1, and each later pair
        // goes below the one before.
        const int row = grid->rowCount();
        grid->addWidget(name, row, 0);
        grid->addWidget(value, row, 1);
        rows_.emplace_back(name, value);
    }
    grid->setColumnStretch(1, 1);
    column->addWidget(summary_);

    building_ = new QWidget;
    building_->setObjectName("buildingSection");
    {
        auto* section = new QVBoxLayout(building_);
        section->setContentsMargins(0, 0, 0, 0);
        buildingText_ = new QLabel;
        buildingText_->setWordWrap(true);
        section->addWidget(buildingText_);
        auto* group = new QWidget;
        group->setAccessibleName(QStringLiteral("Until the delay is ready, viewers see"));
        auto* radios = new QVBoxLayout(group);
        radios->setContentsMargins(0, 0, 0, 0);
        options_ = new QButtonGroup(this);
        for (BuildingChoice choice : {BuildingChoice::holdingMedia, BuildingChoice::firstFrame, BuildingChoice::startNow}) {
            auto* radio = new QRadioButton;
            // The choice itself serves as the button id, so option() can find the radio for a
            // choice and the click handler can turn the id back into one.
            options_->addButton(radio, int(choice));
            radios->addWidget(radio);
        }
        section->addWidget(group);
        // Shown by refresh() while there is no holding media, which is also when the holding
        // option is disabled. It offers the chooser in the same place, so the operator need not
        // leave the sheet.
        noHolding_ = new QWidget;
        auto* row = new QHBoxLayout(noHolding_);
        row->setContentsMargins(0, 0, 0, 0);
        auto* caption = new QLabel(QStringLiteral(
            "No holding slide yet. Choose a slide or video for viewers to see while the delay fills."));
        caption->setWordWrap(true);
        useSecondaryText(caption);
        row->addWidget(caption, 1);
        auto* chooser = new HoldingChooserMenu(s_.actions, s_.mediaQueries, s_.mediaModel, QStringLiteral("Choose\u2026"));
        row->addWidget(chooser, 0);
        section->addWidget(noHolding_);
        startNowCaption_ = new QLabel;
        startNowCaption_->setWordWrap(true);
        useSecondaryText(startNowCaption_);
        section->addWidget(startNowCaption_);
        // A click is the one thing that sets buildingChoice_. The refresh that follows settles
        // shownChoice_ and rewrites what depends on the choice, such as the "Viewers see" row, the
        // warnings and which Go Live button appears.
        connect(options_, &QButtonGroup::idClicked, this, [this](int id) {
            buildingChoice_ = BuildingChoice(id);
            refresh();
        });
    }
    column->addWidget(building_);

    warningList_ = new QWidget;
    warningColumn_ = new QVBoxLayout(warningList_);
    warningColumn_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(warningList_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancel_ = plainButton(QStringLiteral("Cancel"), "cancel");
    cancel_->setToolTip(QStringLiteral("Cancel. Stay off air."));
    goLiveAnyway_ = plainButton(QStringLiteral("Go Live Anyway"), "goLiveAnyway");
    goLiveAnyway_->setToolTip(QStringLiteral("Start streaming even though the warning above applies."));
    goLive_ = plainButton(QStringLiteral("Go Live"), "goLive");
    goLive_->setIcon(QIcon(SymbolIcon::pixmap("dot.radiowaves.left.and.right", 16, Qt::white)));
    setBorderedProminent(goLive_, true, goLiveRed, Qt::white, 14);
    buttons->addWidget(cancel_);
    buttons->addWidget(goLiveAnyway_);
    buttons->addWidget(goLive_);
    column->addLayout(buttons);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(goLive_, &QPushButton::clicked, this, [this] { goLive(); });
    // Both buttons run the same action. They differ in looks and in whether Return presses them,
    // and refresh() shows one of them at a time.
    connect(goLiveAnyway_, &QPushButton::clicked, this, [this] { goLive(); });
    faces_->addWidget(confirmation);

    // The changed value is ignored and everything is read again. The rules combine several
    // sources, so one change can affect rows, warnings and buttons together. A new model value
    // read in inputs() needs its own connection here, or the sheet shows it only after something
    // else changes.
    auto any = [this](const auto&) { refresh(); };
    connections_.push_back(s_.streaming.stream.connect(any));
    connections_.push_back(s_.recording.engine.connect(any));
    connections_.push_back(s_.program.program.connect(any));
    connections_.push_back(s_.program.programDelay.connect(any));
    connections_.push_back(s_.media.media.connect(any));
    connections_.push_back(s_.mediaModel.mediaDocument.connect(any));
    connections_.push_back(s_.settings.programDelayEnabled.connect(any));
    connections_.push_back(s_.settings.programDelaySeconds.connect(any));
    connections_.push_back(s_.settings.minimumSafetySeconds.connect(any));
    // The build grows with the recording.
    connections_.push_back(s_.clocks.connectSnapshot([this] { refresh(); }));
    // Fills the texts, picks the face and sets the default button before the sheet is first shown.
    refresh();
}

GoLiveSheet::~GoLiveSheet() = default;

// Gathers the model's values in one struct so that all rules in a refresh judge the same moment.
// refresh() and goLive() each take their own snapshot, so the one goLive() acts on can be newer
// than the one on screen.
GoLiveConfirmation::Inputs GoLiveSheet::inputs() const {
    GoLiveConfirmation::Inputs in;
    const StreamStatus& stream = s_.streaming.stream();
    in.streamConfigured = stream.isConfigured;
    in.streamState = stream.state.kind;
    in.destination = stream.destination;
    in.eventName = stream.eventName;
    in.resolutionName = stream.resolutionName;
    in.videoBitrateMbps = stream.videoBitrateMbps;
    in.audioBitrate = stream.audioBitrate;
    in.isMock = stream.isMock;
    const EngineStatus& engine = s_.recording.engine();
    in.captureActive = engine.captureState.isActive();
    // Anything but a locked signal counts as no signal.
    in.noSignal = engine.signal.kind() != SignalStatus::Kind::locked;
    in.hasDevice = engine.deviceID.has_value();
    in.deviceName = engine.deviceName;
    in.inputName = engine.inputName;
    in.isRecording = engine.isRecording;
    in.programSource = s_.program.program().source;
    in.safetyCritical = s_.program.programDelay().safety == SafetyLevel::critical;
    in.minimumSafetySeconds = s_.settings.minimumSafetySeconds();
    in.mediaPlaying = s_.media.media().player.isPlaying;
    in.delayEnabled = s_.settings.programDelayEnabled();
    const DelayFigures figures = s_.status.delayFigures();
    in.build = figures.delayBuild();
    const ProgramDelayStatus& delay = s_.program.programDelay();
    // Readiness counts only while a build exists and the delay is waiting for the operator's go;
    // otherwise the building text would announce a ready delay that nobody has to start.
    in.readyForGo = in.build && delay.awaitingGo && delay.readyForGo;
    in.viewerDelaySeconds = figures.viewerDelaySeconds();
    in.resumesMidShow = figures.delayBuildResumesMidShow();
    // These three figures are worked out from the build and are left at their defaults without
    // one. The rules therefore check in.build before they read them, and any new use must do the
    // same.
    if (in.build) {
        in.delayAfterBuildSeconds = figures.delayAfterBuildSeconds(*in.build);
        in.startNowDelaySeconds = figures.startNowDelaySeconds(*in.build);
        in.startNowUnavailableReason = figures.startNowUnavailableReason(*in.build);
    }
    // The holding queries look the library up afresh; they do not change the model.
    in.hasHoldingMedia = s_.mediaQueries.hasHoldingMedia();
    in.holdingTitle =
        GoLiveConfirmation::holdingTitle(s_.mediaQueries.holdingPlaylistForBuild(), s_.mediaQueries.holdingFirstAsset());
    // Empty until the operator clicks an option, which lets effectiveChoice() pick the default and
    // change it when holding media appears or goes away.
    in.buildingChoice = buildingChoice_;
    return in;
}

bool GoLiveSheet::showsConfirmation() const { return faces_->currentIndex() == 1; }

// Visibility is asked relative to the sheet, so a row counts as shown even before the sheet itself
// is on screen. While the setup face is current, the confirmation page is hidden and each label
// gives null, as does an unknown label.
QLabel* GoLiveSheet::rowValue(const QString& label) const {
    for (const auto& [name, value] : rows_)
        if (value->objectName() == label) return value->isVisibleTo(const_cast<GoLiveSheet*>(this)) ? value : nullptr;
    return nullptr;
}

std::vector<std::string> GoLiveSheet::shownWarnings() const {
    std::vector<std::string> ids;
    for (const auto& warning : shownWarnings_) ids.push_back(warning.id);
    return ids;
}

// The cast holds because the constructor puts nothing but radio buttons in this group.
QRadioButton* GoLiveSheet::option(BuildingChoice choice) const {
    return static_cast<QRadioButton*>(options_->button(int(choice)));
}

// Brings the whole sheet in line with the model. It runs on each connected change and clock
// snapshot, so it has to be repeatable: it must not change the operator's choice or rebuild
// widgets without need.
void GoLiveSheet::refresh() {
    const GoLiveConfirmation::Inputs in = inputs();
    const bool confirmation = GoLiveConfirmation::showsConfirmation(in);
    faces_->setCurrentIndex(confirmation ? 1 : 0);
    setUp_->setDefault(!confirmation);
    if (!confirmation) {
        // Return now belongs to Set Up Stream. The other confirmation widgets, shownChoice_ and
        // shownWarnings_ keep their last values and are brought up to date by the next refresh
        // that shows that face.
        goLive_->setDefault(false);
        return;
    }
    subtitle_->setText(q(GoLiveConfirmation::subtitle(in)));
    const ColorScheme scheme = colorSchemeOf(this);
    const std::vector<GoLiveConfirmation::Row> rows = GoLiveConfirmation::rows(in);
    for (const auto& [name, value] : rows_) {
        // Looks for the rule row that belongs to this label. Without one, as for "Mode" when
        // streaming is not mocked, both the name and the value are hidden so that no lone caption
        // remains.
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const auto& r) { return q(r.label) == value->objectName(); });
        name->setVisible(row != rows.end());
        value->setVisible(row != rows.end());
        if (row == rows.end()) continue;
        if (value->text() != q(row->value)) value->setText(q(row->value));
        value->setAccessibleDescription(q(row->value));
        // Set on each refresh, so a value that was a caution returns to the normal colour once its
        // row has no role, and a changed colour scheme is picked up.
        setInk(value, row->role ? Theme::inkColor(*row->role, scheme) : Theme::primary(scheme));
    }

    // The building section, with the choice shown selected.
    building_->setVisible(in.build.has_value());
    // May differ from what the operator clicked. If they chose startNow and it then becomes
    // unavailable, firstFrame is shown and would be carried out, but buildingChoice_ still says
    // startNow, so that option is selected again once it is available.
    shownChoice_ = GoLiveConfirmation::effectiveChoice(in);
    if (in.build) {
        buildingText_->setText(q(GoLiveConfirmation::buildingText(*in.build, in.readyForGo)));
        const std::vector<std::string> texts = GoLiveConfirmation::optionTexts(in);
        // Must stay in the order of GoLiveConfirmation::optionTexts(), since the texts are
        // assigned by position.
        const BuildingChoice all[] = {BuildingChoice::holdingMedia, BuildingChoice::firstFrame, BuildingChoice::startNow};
        for (size_t i = 0; i < 3; ++i) {
            QRadioButton* radio = option(all[i]);
            if (radio->text() != q(texts[i])) radio->setText(q(texts[i]));
        }
        option(BuildingChoice::holdingMedia)->setEnabled(in.hasHoldingMedia);
        option(BuildingChoice::startNow)->setEnabled(!in.startNowUnavailableReason);
        {
            // Selecting the radio from code must not look like a decision by the operator. The
            // handler listens for clicks, which setChecked() does not report, and the blocker
            // keeps the group's other signals quiet as well.
            const QSignalBlocker quiet(options_);
            option(shownChoice_)->setChecked(true);
        }
        noHolding_->setVisible(!in.hasHoldingMedia);
        startNowCaption_->setVisible(in.startNowUnavailableReason.has_value());
        if (in.startNowUnavailableReason) startNowCaption_->setText(q("The show now: " + *in.startNowUnavailableReason));
    }

    // The warnings, rebuilt only when they change.
    const std::vector<GoLiveConfirmation::Warning> warnings = GoLiveConfirmation::warnings(in);
    // Clock snapshots bring frequent refreshes, and most leave the list equal. Comparing first
    // keeps the existing widgets instead of replacing them each time.
    if (warnings != shownWarnings_) {
        shownWarnings_ = warnings;
        // takeAt() removes the item from the layout but leaves the widget a child of warningList_,
        // where it would stay visible. Both are therefore deleted, until takeAt() returns null for
        // the empty layout.
        while (QLayoutItem* item = warningColumn_->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const auto& warning : warnings) {
            auto* element = new QWidget;
            element->setObjectName(q(warning.id));
            // Joins title and recovery into one accessible name for the whole warning; the object
            // name above carries its id.
            element->setAccessibleName(q(warning.title + " " + warning.recovery));
            auto* lines = new QVBoxLayout(element);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(1);
            auto* line = new QHBoxLayout;
            const QColor ink = Theme::inkColor(warning.role, scheme);
            auto* icon = new QLabel;
            icon->setFixedWidth(18);
            icon->setPixmap(SymbolIcon::pixmap(warning.symbol, 16, ink));
            auto* title = new QLabel(q(warning.title));
            title->setWordWrap(true);
            setInk(title, ink);
            line->addWidget(icon, 0, Qt::AlignTop);
            line->addWidget(title, 1);
            lines->addLayout(line);
            auto* recovery = new QLabel(q(warning.recovery));
            recovery->setFont(Fonts::caption());
            recovery->setWordWrap(true);
            recovery->setContentsMargins(24, 0, 0, 0);
            useSecondaryText(recovery);
            lines->addWidget(recovery);
            warningColumn_->addWidget(element);
        }
    }
    warningList_->setVisible(!warnings.empty());

    // A blocking warning demotes Go Live to a plain button that Return does not press.
    const bool blocked = GoLiveConfirmation::isBlocked(in);
    goLive_->setVisible(!blocked);
    goLive_->setDefault(!blocked);
    goLive_->setToolTip(q(GoLiveConfirmation::goLiveHelp(in)));
    goLiveAnyway_->setVisible(blocked);
}

// Carries out the choice that was on screen, but takes the build and the holding media from a new
// snapshot. If the delay finished building since the last refresh, the choice no longer matters
// and the stream simply starts; if the holding media is gone, the steps fall back to a plain
// start.
void GoLiveSheet::goLive() {
    const GoLiveConfirmation::Inputs in = inputs();
    const BuildingChoice choice = shownChoice_;
    // Read before any step runs, because the steps themselves can change what is on Program. The
    // full list is fixed first and then run in order.
    const bool onAir = s_.status.holdingOnAir().has_value();
    const auto steps = GoLiveConfirmation::goLiveSteps(s_.streams.pendingProgramSource().has_value(),
                                                       in.build.has_value(), choice, in.hasHoldingMedia, onAir);
    for (GoLiveConfirmation::Step step : steps) {
        switch (step) {
            case GoLiveConfirmation::Step::clearPendingSource:
                s_.streams.pendingProgramSource.set(std::nullopt);
                break;
            case GoLiveConfirmation::Step::startDelayNow: s_.actions.startDelayNow(); break;
            case GoLiveConfirmation::Step::confirmGoLive: s_.actions.confirmGoLive(false); break;
            case GoLiveConfirmation::Step::confirmGoLiveKeepingProgram: s_.actions.confirmGoLive(true); break;
            case GoLiveConfirmation::Step::playHoldingMedia: s_.actions.playHoldingMedia(); break;
            // The cue lives in the shared DeckCue, not in the sheet, so it outlasts the dialog.
            case GoLiveConfirmation::Step::cueDelay: DeckCue::shared().delayCued.set(true); break;
        }
    }
}

void GoLiveSheet::setUpStream() {
    // Closes the sheet before the sidebar moves to the stream section. s_ is still used after this
    // call, so whoever handles the dialog's closing must not delete the sheet at once;
    // deleteLater() is fine.
    reject();
    if (s_.sections.sidebar() != SidebarItem::stream) s_.sections.sidebar.set(SidebarItem::stream);
}

}  // namespace velmorant
