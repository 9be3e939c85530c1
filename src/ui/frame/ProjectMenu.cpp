/*
 * Draws the project's name and edited mark over an instant-popup tool button and fills its menu
 * with project commands. Changes in the project or the settings go through scheduleRefresh(),
 * which folds a burst into one refresh() once the event loop turns; opening the menu refreshes at
 * once. refresh() derives a view state and apply() writes it into the label and the menu, skipping
 * a state equal to the last. The button has no text of its own, so the label's size drives
 * sizeHint().
 */
#include "ui/frame/ProjectMenu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QtDBus/QDBusConnection>

#include "app/ProjectModel.h"
#include "control/OperatorActions.h"
#include "settings/AppSettings.h"
#include "ui/frame/model/ToolbarStyle.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

constexpr int labelSpacing = 5, menuSymbolSize = 14, menuArrowRoom = 14;
}  // namespace

ProjectMenuView::ProjectMenuView(OperatorActions& actions, ProjectModel& project, AppSettings& settings,
                                 std::function<bool()> showIsUnsaved,
                                 std::function<void(const std::filesystem::path&)> reveal, QWidget* parent)
    : QToolButton(parent),
      actions_(actions),
      project_(project),
      showIsUnsaved_(std::move(showIsUnsaved)),
      reveal_(std::move(reveal)) {
    // An empty function would throw when called, so the default is put in before the menu can use
    // it.
    if (!reveal_)
        reveal_ = [](const std::filesystem::path& file) { ProjectMenu::reveal(file, QDBusConnection::sessionBus()); };
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The label: symbol, name, "Edited"; the button draws the frame and the menu arrow.
    label_ = new QWidget(this);
    // The label lies over the button; unless clicks pass through it and its children, they would
    // not reach the button and open the menu.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* row = new QHBoxLayout(label_);
    row->setContentsMargins(6, 0, 0, 0);
    row->setSpacing(labelSpacing);
    auto* symbol = new QLabel(label_);
    followAppearance(symbol, [symbol] {
        symbol->setPixmap(SymbolIcon::pixmap("doc.text", menuSymbolSize, symbol->palette().color(QPalette::ButtonText)));
    });
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    name_ = new ElidingLabel(label_);
    name_->setObjectName("projectName");
    name_->setElideMode(Qt::ElideMiddle);
    name_->setFont(Fonts::callout(QFont::DemiBold));
    row->addWidget(name_, 0, Qt::AlignVCenter);
    edited_ = new QLabel("Edited", label_);
    edited_->setObjectName("projectEdited");
    edited_->setFont(Fonts::callout());
    followInk(edited_, [](const QWidget* where) { return toolbarInkColor(ToolbarInk::secondary, colorSchemeOf(where)); });
    row->addWidget(edited_, 0, Qt::AlignVCenter);

    menu_ = new QMenu(this);
    // The menu binds no keys: those named in the help belong to the menu bar.
    connect(menu_->addAction("New Project"), &QAction::triggered, this, [this] { actions_.newProjectCommand(); });
    connect(menu_->addAction("Open Project\u2026"), &QAction::triggered, this, [this] { actions_.requestOpenProject(std::nullopt); });
    menu_->addSeparator();
    connect(menu_->addAction("Save Project"), &QAction::triggered, this, [this] { actions_.saveProjectCommand(); });
    connect(menu_->addAction("Save Project As\u2026"), &QAction::triggered, this,
            [this] { actions_.chooseWhereToSaveProject(); });
    revealDivider_ = menu_->addSeparator();
    revealItem_ = menu_->addAction("Show in File Manager");
    connect(revealItem_, &QAction::triggered, this, [this] {
        // The path is read when the item is chosen, and nothing happens if the project has no file
        // by then.
        if (auto url = project_.projectURL()) reveal_(*url);
    });
    // The menu opens on what is true now, whatever the last refresh saw.
    connect(menu_, &QMenu::aboutToShow, this, [this] { refresh(); });
    setMenu(menu_);

    // Several of these signals may fire in one turn, and each refresh() asks showIsUnsaved_ again,
    // so they schedule instead of refreshing directly.
    const auto changed = [this](const auto&) { scheduleRefresh(); };
    connections_.push_back(project_.projectURL.connect(changed));
    connections_.push_back(project_.savedProjectSnapshot.connect(changed));
    connections_.push_back(project_.startingShow.connect(changed));
    // What a project holds: a change of any of these may make the show differ from its file.
    AppSettings& s = settings;
    connections_.push_back(s.selectedDeviceID.connect(changed));
    connections_.push_back(s.captureConfiguration.connect(changed));
    connections_.push_back(s.switcherPrimaryName.connect(changed));
    connections_.push_back(s.switcherPrimaryAudio.connect(changed));
    connections_.push_back(s.switcherPrimaryRecordsForReplay.connect(changed));
    connections_.push_back(s.switcherInputs.connect(changed));
    connections_.push_back(s.replayInputAudio.connect(changed));
    connections_.push_back(s.audioMixer.connect(changed));
    connections_.push_back(s.networkSourceURL.connect(changed));
    connections_.push_back(s.overlays.connect(changed));
    connections_.push_back(s.overlayFadeSeconds.connect(changed));
    connections_.push_back(s.switcherTransitionKind.connect(changed));
    connections_.push_back(s.switcherFadeSeconds.connect(changed));
    connections_.push_back(s.fadeToBlackSeconds.connect(changed));
    connections_.push_back(s.switcherOutputFormat.connect(changed));
    connections_.push_back(s.programDelayEnabled.connect(changed));
    connections_.push_back(s.programDelaySeconds.connect(changed));
    connections_.push_back(s.selectedStreamPresetID.connect(changed));
    connections_.push_back(s.alsoStreamToPresetIDs.connect(changed));
    // Runs last, because apply() writes to the label and the menu items created above.
    refresh();
}

ProjectMenuView::~ProjectMenuView() = default;

// The text has to match exactly, with the single ellipsis character where a title ends in one;
// three dots find nothing. The first match wins.
QAction* ProjectMenuView::item(const QString& title) const {
    for (QAction* action : menu_->actions())
        if (action->text() == title) return action;
    return nullptr;
}

QSize ProjectMenuView::sizeHint() const {
    const QSize label = label_->sizeHint();
    // Only the height consults the base class. The width is the label's plus 14 for the menu arrow
    // and 6 more: a label of 120 gives 140.
    return {label.width() + menuArrowRoom + 6, std::max(label.height(), QToolButton::sizeHint().height())};
}

void ProjectMenuView::resizeEvent(QResizeEvent* event) {
    QToolButton::resizeEvent(event);
    // Centred, but not above the top edge: a height of 30 with a label of 20 puts it at 5, a label
    // taller than the button at 0.
    label_->move(0, std::max(0, (height() - label_->height()) / 2));
}

void ProjectMenuView::scheduleRefresh() {
    // A refresh is already on its way and will read this change too.
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct refresh() in between has cleared pending_, and then nothing is left to do here.
        // With the view as its context, the call is dropped if the view is destroyed first.
        if (pending_) refresh();
    });
}

void ProjectMenuView::refresh() {
    // Cleared before the facts are read, so that a change signalled meanwhile schedules another
    // refresh.
    pending_ = false;
    apply(ProjectMenu::derive(ProjectMenu::read(project_, showIsUnsaved_())));
}

void ProjectMenuView::apply(const ProjectMenu::ViewState& next) {
    if (everApplied_ && next == shown_) return;
    everApplied_ = true;
    shown_ = next;
    // One line, at its ideal width up to 200 px; the whole name goes to the help and the
    // accessible name.
    const QString line = q(oneLine(next.name));
    name_->setText(line);
    // The measured width plus one pixel, capped: 149 gives 150 and the name shows whole, 260 gives
    // 200 and the middle is elided.
    name_->setFixedWidth(std::min(nameMaximumWidth, name_->fontMetrics().horizontalAdvance(line) + 1));
    edited_->setVisible(next.edited);
    setToolTip(q(next.help));
    setAccessibleName(q(next.accessible));
    revealDivider_->setVisible(next.canReveal);
    revealItem_->setVisible(next.canReveal);
    // Comes after the edited mark is shown or hidden, because the layout leaves hidden widgets out
    // of its size. The move needs the new height, and updateGeometry() makes the surrounding
    // layout ask sizeHint() again.
    label_->adjustSize();
    label_->move(0, std::max(0, (height() - label_->height()) / 2));
    updateGeometry();
}

}  // namespace velmorant
