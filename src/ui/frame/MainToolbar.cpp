/*
 * Lays out the deck window's toolbar from a saved list of item ids and lets the operator edit that
 * list in a dialog. rebuild() reads the list, filters it by operator mode, makes each widget the
 * first time its id appears and hands the row to ToolbarRowLayout, which shares out the width. The
 * dialog writes each edit to the defaults store and then calls back into rebuild(), so the store
 * is the one link between the two. Widgets taken off the row stay in widgets_ and are used again.
 */
#include "ui/switching/DeckButtons.h"
#include "ui/frame/MainToolbar.h"

#include <algorithm>
#include <numeric>

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "app/Workspace.h"
#include "settings/AppSettings.h"
#include "settings/DefaultsStore.h"
#include "ui/frame/InputButton.h"
#include "ui/frame/OutputToggle.h"
#include "ui/frame/ProjectMenu.h"
#include "ui/frame/RecordControls.h"
#include "ui/frame/SettingsToolbarButton.h"
#include "ui/frame/StreamControls.h"
#include "ui/frame/model/ToolbarRowLayoutRules.h"
#include "ui/frame/model/ToolbarStyle.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

// Name of the dynamic property that carries a widget's priority; setLayoutPriority writes it and
// layoutPriority reads it.
constexpr const char* priorityProperty = "toolbarLayoutPriority";
constexpr int rowSpacing = 8;

}  // namespace

// ---- The row layout.

ToolbarRowLayout::ToolbarRowLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(rowSpacing);
}

ToolbarRowLayout::~ToolbarRowLayout() {
    // Frees the layout items only. Deleting a QWidgetItem leaves its widget alive.
    for (QLayoutItem* item : items_) delete item;
}

// Replaces the whole row. The old items go but their widgets survive, so a widget may be passed
// again in the next call. stretchBefore is the index of the first widget placed after the spare
// width.
void ToolbarRowLayout::setWidgets(const std::vector<QWidget*>& widgets, size_t stretchBefore) {
    for (QLayoutItem* item : items_) delete item;
    items_.clear();
    for (QWidget* widget : widgets) {
        addChildWidget(widget);
        items_.push_back(new QWidgetItem(widget));
    }
    stretchBefore_ = stretchBefore;
    invalidate();
}

// Does not invalidate the layout, so the priority should be set before the widget joins the row,
// as makeItem does.
void ToolbarRowLayout::setLayoutPriority(QWidget* widget, int priority) { widget->setProperty(priorityProperty, priority); }

// A widget without the property yields an invalid QVariant, which reads as 0.
int ToolbarRowLayout::layoutPriority(const QWidget* widget) { return widget->property(priorityProperty).toInt(); }

void ToolbarRowLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

// Qt walks a layout by index until it gets null, so an index past the end must return null.
QLayoutItem* ToolbarRowLayout::itemAt(int index) const {
    return index >= 0 && size_t(index) < items_.size() ? items_[size_t(index)] : nullptr;
}

// Ownership of the returned item passes to the caller.
QLayoutItem* ToolbarRowLayout::takeAt(int index) {
    if (index < 0 || size_t(index) >= items_.size()) return nullptr;
    QLayoutItem* item = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    return item;
}

int ToolbarRowLayout::count() const { return int(items_.size()); }

QSize ToolbarRowLayout::sizeHint() const {
    int width = 0, height = 0;
    for (QLayoutItem* item : items_) {
        width += item->sizeHint().width();
        height = std::max(height, item->sizeHint().height());
    }
    // The size is unsigned, so size() - 1 on an empty row would wrap around. Three items of 100,
    // 60 and 40 with spacing 8 need 200 + 16 = 216.
    if (!items_.empty()) width += spacing() * int(items_.size() - 1);
    return {width, height};
}

QSize ToolbarRowLayout::minimumSize() const {
    int width = 0, height = 0;
    for (QLayoutItem* item : items_) {
        width += item->minimumSize().width();
        // Only the width may shrink; the height stays the ideal one even in the minimum size.
        height = std::max(height, item->sizeHint().height());
    }
    if (!items_.empty()) width += spacing() * int(items_.size() - 1);
    return {width, height};
}

// Lets ToolbarRowLayoutRules choose the widths, then places the items from left to right with the
// unused width in front of item stretchBefore_. With 400 px, ideal widths of 100, 60 and 40 all
// granted and stretchBefore_ 2, the spare is 400 - 16 - 200 = 184 and the third item runs from 360
// to 400.
void ToolbarRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    std::vector<int> ideal, minimum, priority;
    for (QLayoutItem* item : items_) {
        ideal.push_back(item->sizeHint().width());
        // A widget that must keep its ideal width has no smaller minimum.
        const QWidget* widget = item->widget();
        const bool fixed = widget && widget->sizePolicy().horizontalPolicy() == QSizePolicy::Fixed;
        // The minimum is capped at the ideal width, so the rules are not given a minimum above the
        // ideal.
        minimum.push_back(fixed ? item->sizeHint().width() : std::min(item->sizeHint().width(), item->minimumSize().width()));
        priority.push_back(widget ? layoutPriority(widget) : 0);
    }
    const int gaps = items_.empty() ? 0 : spacing() * int(items_.size() - 1);
    const std::vector<int> given = ToolbarRowLayoutRules::widths(ideal, minimum, priority, rect.width() - gaps);
    // Never negative: if the widths do not fit, the trailing items are not pulled back over the
    // leading ones.
    const int spare = std::max(0, rect.width() - gaps - std::accumulate(given.begin(), given.end(), 0));
    int x = rect.x();
    for (size_t i = 0; i < items_.size(); ++i) {
        // With an index at or past the end this never matches, and the spare width stays at the
        // right.
        if (i == stretchBefore_) x += spare;
        // Items are centred vertically at their ideal height: 28 px in a 44 px row leaves 8 px
        // above. A taller item is cut to the row.
        const int height = std::min(rect.height(), items_[i]->sizeHint().height());
        items_[i]->setGeometry(QRect(x, rect.y() + (rect.height() - height) / 2, given[i], height));
        x += given[i] + spacing();
    }
}

// ---- The toolbar.

MainToolbar::MainToolbar(const MainToolbarSources& sources, Environment environment, QWidget* parent)
    : QToolBar(parent), sources_(sources), environment_(std::move(environment)) {
    setObjectName("deck");
    setWindowTitle("Toolbar");
    setMovable(false);
    setFloatable(false);
    // The toolbar's own menu is the customization command, not Qt's list of bars.
    setContextMenuPolicy(Qt::DefaultContextMenu);
    row_ = new QWidget(this);
    row_->setObjectName("deckToolbarRow");
    // Expanding, so the row takes the toolbar's full width and has spare width to put before the
    // trailing items.
    row_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout_ = new ToolbarRowLayout(row_);
    addWidget(row_);
    operatorMode_ = sources_.settings.operatorMode.connect([this](const bool&) { rebuild(); });
    // Builds the first row directly; later ones come from the setting's signal and from the
    // dialog.
    rebuild();
}

MainToolbar::~MainToolbar() = default;

QWidget* MainToolbar::itemWidget(const std::string& id) const {
    // An item taken off the toolbar still has a widget in widgets_, but counts as absent here.
    if (std::find(shown_.begin(), shown_.end(), id) == shown_.end()) return nullptr;
    const auto found = widgets_.find(id);
    return found == widgets_.end() ? nullptr : found->second;
}

// The cast relies on makeItem creating this type for "record", and the next one on the same for
// "stream". Null stays null when the item is not shown.
RecordControlsView* MainToolbar::recordControls() const { return static_cast<RecordControlsView*>(itemWidget("record")); }

StreamControlsView* MainToolbar::streamControls() const { return static_cast<StreamControlsView*>(itemWidget("stream")); }

void MainToolbar::rebuild() {
    const ToolbarArrangement::Ids next =
        ToolbarArrangement::shown(ToolbarArrangement::read(*sources_.settings.defaults()), sources_.settings.operatorMode());
    // The second test lets the first call through even if the list to show is empty, like the
    // initial shown_.
    if (next == shown_ && !widgets_.empty()) return;
    shown_ = next;
    std::vector<QWidget*> widgets;
    for (const std::string& id : shown_) {
        auto found = widgets_.find(id);
        // Each id gets its widget once; later rebuilds find it here, so its state and connections
        // carry over.
        if (found == widgets_.end()) found = widgets_.emplace(id, makeItem(id)).first;
        widgets.push_back(found->second);
    }
    // Must come before the loop below: makeItem gives the widgets no parent, and showing a
    // parentless widget opens it as a window. The layout makes them children of the row first.
    layout_->setWidgets(widgets, ToolbarArrangement::firstTrailing(shown_));
    // Items taken off the toolbar are kept, hidden, for when they come back.
    for (auto& [id, widget] : widgets_)
        widget->setVisible(std::find(shown_.begin(), shown_.end(), id) != shown_.end());
}

// Creates the widget for one id. Record, stream and output get layout priority 3; the others set
// none and read as 0.
QWidget* MainToolbar::makeItem(const std::string& id) {
    QWidget* widget = nullptr;
    if (id == "record") {
        widget = new RecordControlsView(sources_.actions, sources_.recording, sources_.switching, sources_.settings);
        ToolbarRowLayout::setLayoutPriority(widget, 3);
    } else if (id == "stream") {
        auto* stream = new StreamControlsView(sources_.actions, sources_.streaming, sources_.clocks, sources_.settings, environment_.shell);
        widget = stream;
        ToolbarRowLayout::setLayoutPriority(widget, 3);
    } else if (id == "project") {
        widget = new ProjectMenuView(sources_.actions, sources_.project, sources_.settings, sources_.showIsUnsaved,
                                     environment_.revealProject);
    } else if (id == "input") {
        widget = new InputButtonView(sources_.recording, sources_.windows);
    } else if (id == "output") {
        widget = new OutputToggleView(sources_.actions, sources_.program, sources_.settings, environment_.screens);
        ToolbarRowLayout::setLayoutPriority(widget, 3);
    } else if (id == "library") {
        widget = new LibraryMenuView(environment_.commandAction);
    } else if (id == "inspector") {
        widget = new InspectorButtonView(sources_.settings, environment_.shell);
    } else if (id == "operatorMode") {
        widget = new OperatorModeButtonView(sources_.settings, true);
    } else if (id == "mixer") {
        // The lambda's id is the window to open and hides the item id outside it. environment_ is
        // read at the click, and an empty callback does nothing.
        widget = new MixerButton(sources_.settings.defaults(), [this](const std::string& id) {
            if (environment_.openWindow) environment_.openWindow(id);
        });
    } else {
        // The arrangement holds only the items it knows; the one left is Settings.
        widget = new SettingsToolbarButton([this] {
            if (environment_.openSettings) environment_.openSettings();
        });
    }
    // Replaces the name set by the widget's constructor: the input button's "inputButton" becomes
    // "input".
    widget->setObjectName(QString::fromStdString(id));
    return widget;
}

void MainToolbar::setShell(DeckShellActions shell) {
    environment_.shell = std::move(shell);
    // Looks in widgets_, not in the shown items, so an inspector button that is off the toolbar is
    // kept current too. If none exists yet, makeItem will use the stored shell.
    const auto found = widgets_.find("inspector");
    if (found != widgets_.end()) static_cast<InspectorButtonView*>(found->second)->setShell(environment_.shell);
}

// Reuses the dialog while dialog_ is set. show() does not block, so the toolbar rebuilds behind
// the dialog after each edit.
QDialog* MainToolbar::customize() {
    if (!dialog_) {
        dialog_ = new ToolbarCustomizeDialog(*sources_.settings.defaults(), [this] { rebuild(); }, this);
        dialog_->setAttribute(Qt::WA_DeleteOnClose);
    }
    dialog_->show();
    dialog_->raise();
    return dialog_;
}

void MainToolbar::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    connect(menu.addAction("Customize Toolbar\u2026"), &QAction::triggered, this, [this] { customize(); });
    // Blocks until the menu closes, so the menu can live on the stack.
    menu.exec(event->globalPos());
    // Stops the event here, before the main window could answer it with its own menu.
    event->accept();
}

// ---- The customization dialog.

ToolbarCustomizeDialog::ToolbarCustomizeDialog(DefaultsStore& store, std::function<void()> changed, QWidget* parent)
    : QDialog(parent), defaultsStore_(store), changed_(std::move(changed)) {
    setObjectName("ToolbarCustomizeDialog");
    setWindowTitle("Customize Toolbar");
    auto* outer = new QVBoxLayout(this);
    auto* lists = new QHBoxLayout;
    auto* availableColumn = new QVBoxLayout;
    availableColumn->addWidget(new QLabel("Available", this));
    available_ = new QListWidget(this);
    available_->setObjectName("available");
    availableColumn->addWidget(available_);
    auto* middle = new QVBoxLayout;
    add_ = new QPushButton("Add \u2192", this);
    remove_ = new QPushButton("\u2190 Remove", this);
    middle->addStretch();
    middle->addWidget(add_);
    middle->addWidget(remove_);
    middle->addStretch();
    auto* presentColumn = new QVBoxLayout;
    presentColumn->addWidget(new QLabel("In the Toolbar", this));
    present_ = new QListWidget(this);
    present_->setObjectName("present");
    presentColumn->addWidget(present_);
    auto* order = new QHBoxLayout;
    up_ = new QPushButton("Move Up", this);
    down_ = new QPushButton("Move Down", this);
    order->addWidget(up_);
    order->addWidget(down_);
    presentColumn->addLayout(order);
    lists->addLayout(availableColumn);
    lists->addLayout(middle);
    lists->addLayout(presentColumn);
    outer->addLayout(lists);
    auto* bottom = new QHBoxLayout;
    defaults_ = new QPushButton("Use Default Set", this);
    auto* done = new QPushButton("Done", this);
    done->setDefault(true);
    bottom->addWidget(defaults_);
    bottom->addStretch();
    bottom->addWidget(done);
    outer->addLayout(bottom);

    using namespace ToolbarArrangement;
    // Each button reads the saved arrangement afresh, applies one change and stores the result.
    // The this-> is needed because the constructor's parameter, also called store, hides the
    // method.
    connect(add_, &QPushButton::clicked, this, [this] { this->store(added(read(defaultsStore_), selectedAvailable())); });
    connect(remove_, &QPushButton::clicked, this, [this] { this->store(removed(read(defaultsStore_), selectedPresent())); });
    connect(up_, &QPushButton::clicked, this, [this] { this->store(moved(read(defaultsStore_), selectedPresent(), -1)); });
    connect(down_, &QPushButton::clicked, this, [this] { this->store(moved(read(defaultsStore_), selectedPresent(), 1)); });
    connect(defaults_, &QPushButton::clicked, this, [this] { this->store(ToolbarArrangement::defaults()); });
    // Just closes the dialog: every edit has already been written, so nothing is left to save.
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    connect(present_, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    connect(available_, &QListWidget::currentRowChanged, this, [this] { updateButtons(); });
    // Comes last because it ends in updateButtons(), which uses both lists and the buttons.
    fill();
}

void ToolbarCustomizeDialog::store(const ToolbarArrangement::Ids& arrangement) {
    // Taken before fill() clears both lists and the selection with them. The available side is
    // kept as well, since an item just added was selected there and now appears among the present
    // ones.
    const std::string keepPresent = selectedPresent(), keepAvailable = selectedAvailable();
    ToolbarArrangement::write(defaultsStore_, arrangement);
    fill();
    // The selection follows the item that was acted on.
    for (int row = 0; row < present_->count(); ++row)
        if (present_->item(row)->data(Qt::UserRole).toString().toStdString() == keepPresent ||
            present_->item(row)->data(Qt::UserRole).toString().toStdString() == keepAvailable)
            present_->setCurrentRow(row);
    // Runs after the write, because the toolbar's rebuild() reads the arrangement back from the
    // store.
    if (changed_) changed_();
}

void ToolbarCustomizeDialog::fill() {
    const ToolbarArrangement::Ids arrangement = ToolbarArrangement::read(defaultsStore_);
    // The row shows the title but carries the id in UserRole, which the selection functions read
    // back. The id must have an entry in the item table, as the result is dereferenced. A
    // QListWidgetItem built with a list adds itself to it and is owned by it.
    auto addRow = [](QListWidget* list, const std::string& id) {
        const ToolbarArrangement::Item* item = ToolbarArrangement::item(id);
        auto* row = new QListWidgetItem(q(item->title), list);
        row->setData(Qt::UserRole, QString::fromStdString(id));
        if (item->fixed) row->setToolTip("Always in the toolbar, in its place.");
    };
    present_->clear();
    available_->clear();
    for (const std::string& id : arrangement) addRow(present_, id);
    for (const std::string& id : ToolbarArrangement::available(arrangement)) addRow(available_, id);
    updateButtons();
}

// Gives the item's id, or an empty string when no row is current; updateButtons() relies on the
// latter.
std::string ToolbarCustomizeDialog::selectedPresent() const {
    const QListWidgetItem* row = present_->currentItem();
    return row ? row->data(Qt::UserRole).toString().toStdString() : std::string();
}

std::string ToolbarCustomizeDialog::selectedAvailable() const {
    const QListWidgetItem* row = available_->currentItem();
    return row ? row->data(Qt::UserRole).toString().toStdString() : std::string();
}

// Tries each operation on the saved arrangement and enables its button only if the result differs,
// so the rules on fixed items and list ends stay in ToolbarArrangement. If moving by -1 returns
// the same ids, Move Up is disabled. Add needs only a selection.
void ToolbarCustomizeDialog::updateButtons() {
    using namespace ToolbarArrangement;
    const Ids arrangement = read(defaultsStore_);
    const std::string present = selectedPresent();
    add_->setEnabled(!selectedAvailable().empty());
    remove_->setEnabled(!present.empty() && removed(arrangement, present) != arrangement);
    up_->setEnabled(!present.empty() && moved(arrangement, present, -1) != arrangement);
    down_->setEnabled(!present.empty() && moved(arrangement, present, 1) != arrangement);
}

}  // namespace velmorant
