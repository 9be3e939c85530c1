/*
 * Builds the menus and the filter row that choose what the media pool lists, and keeps them in
 * step with the pane's state. The fill functions read the pane when they run, and a chosen item
 * calls a setter or an action of the pane instead of touching a control. The bar's controls are
 * brought back in line by refresh(), which the pane's change signals, a change of the media
 * document, a layout click and the end of construction all call. The callbacks hold the pane by
 * reference, so it must outlive every menu, action and bar made here.
 */
#include "ui/mediaviews/MediaFilterBar.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

#include "app/MediaModel.h"
#include "control/OperatorActions.h"
#include "ui/kit/model/AccessibilitySettings.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/mediaviews/MediaPoolControls.h"
#include "ui/mediaviews/model/MediaWorkspaceState.h"
#include "ui/mediaviews/model/MediaPaneRules.h"
#include "ui/kit/QtText.h"

namespace velmorant {

namespace {

QIcon symbolIcon(std::string_view name, const QWidget* where) { return MediaPaneMenus::buttonIcon(name, where); }

/// The grid/list pair on its rounded well.
class LayoutToggle : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Text);
        fill.setAlphaF(0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

}  // namespace

namespace MediaPaneMenus {

// The colour is read from the palette of `where` at the call and drawn into the pixmap, so an icon
// made earlier does not follow a later palette change. `where` must not be null.
QIcon buttonIcon(std::string_view symbol, const QWidget* where) {
    return QIcon(SymbolIcon::pixmap(symbol, 32, where->palette().color(QPalette::ButtonText)));
}

// The entries are worked out once and walked twice, so both sections keep the order the rules gave
// them. One action group spans both sections, which makes the check exclusive across the heading:
// choosing a folder unchecks a library entry.
void fillSourceMenu(QMenu& menu, MediaWorkspaceState& pane) {
    const auto entries =
        MediaPaneRules::sourceEntries(pane.mediaModel().mediaDocument().assets, pane.folders(), pane.source());
    auto* group = new QActionGroup(&menu);
    const auto add = [&](const MediaPaneRules::SourceEntry& entry) {
        QAction* action = menu.addAction(symbolIcon(entry.symbol, &menu), menuText(entry.title));
        action->setCheckable(true);
        action->setChecked(entry.checked);
        action->setActionGroup(group);
        // A QIcon cannot be asked which symbol it was drawn from, so the name travels with the
        // action as a property.
        action->setProperty("symbol", q(entry.symbol));
        // The source is copied into the callback because `entries` is gone once this function
        // returns, long before an item is chosen. With the menu as context, the connection ends
        // when the menu does.
        QObject::connect(action, &QAction::triggered, &menu, [&pane, source = entry.source] { pane.setSource(source); });
    };
    for (const auto& entry : entries)
        if (!entry.folder) add(entry);
    // The heading shows also for a library without folders.
    menu.addSection("Folders");
    for (const auto& entry : entries)
        if (entry.folder) add(entry);
}

void fillSortMenu(QMenu& menu, MediaWorkspaceState& pane) {
    menu.addSection("Sort By");
    // The stored text is read once for all rows, and the rules decide for each order whether that
    // text means it, so no row compares raw text itself.
    const std::string raw = pane.sortRaw();
    auto* group = new QActionGroup(&menu);
    for (MediaPoolSort sort : allMediaPoolSorts) {
        QAction* action = menu.addAction(q(title(sort)));
        action->setCheckable(true);
        action->setChecked(MediaPaneRules::sortChecked(raw, sort));
        action->setActionGroup(group);
        QObject::connect(action, &QAction::triggered, &menu, [&pane, sort] { pane.setSort(sort); });
    }
}

QAction* makeAddMediaAction(MediaWorkspaceState& pane, QObject* parent) {
    auto* action = new QAction(QStringLiteral("Add Media\u2026"), parent);
    // The folder is asked for when the action fires, not when it is made, so the import goes to
    // the source chosen at that moment. `parent` must not be null: it owns the action and is also
    // the context that ends this connection.
    QObject::connect(action, &QAction::triggered, parent, [&pane] {
        pane.actions().chooseAndImportMedia(pane.source().folderID, std::nullopt);
    });
    updateAddMediaHelp(*action, pane);
    return action;
}

// The tooltip is a snapshot of the current folder. Nothing in this function listens for a change
// of source, so it has to be called again after one, as fillAddMenu() does before it shows the
// action.
void updateAddMediaHelp(QAction& addMedia, MediaWorkspaceState& pane) {
    addMedia.setToolTip(plainToolTip(QString::fromStdString(MediaPaneRules::addMediaHelp(pane.currentFolder()))));
}

// The text is cleared before the request is set, so whatever reacts to the request does not find a
// name left over from an earlier one.
void requestNewFolder(MediaWorkspaceState& pane) {
    pane.setNameText({});
    pane.setNameRequest(MediaPoolNameRequest::newFolder());
}

void fillAddMenu(QMenu& menu, MediaWorkspaceState& pane, QAction* addMedia) {
    // QMenu hides the tooltips of its actions unless this is set, and the help texts below would
    // not appear.
    menu.setToolTipsVisible(true);
    updateAddMediaHelp(*addMedia, pane);
    // Adding an existing action does not hand it to the menu: it stays with its own parent and can
    // be added again on the next filling. The actions created from text below belong to the menu.
    menu.addAction(addMedia);
    QAction* youTube = menu.addAction(QStringLiteral("Add from YouTube\u2026"));
    youTube->setToolTip(QStringLiteral("Add from YouTube. Downloads a video into Media."));
    QObject::connect(youTube, &QAction::triggered, &menu, [&pane] { pane.setShowYouTube(true); });
    menu.addSeparator();
    QObject::connect(menu.addAction(QStringLiteral("New Folder\u2026")), &QAction::triggered, &menu,
                     [&pane] { requestNewFolder(pane); });
    QObject::connect(menu.addAction(QStringLiteral("New Playlist\u2026")), &QAction::triggered, &menu, [&pane] {
        pane.setNameText({});
        pane.setNameRequest(MediaPoolNameRequest::newPlaylist());
    });
}

// The callback keeps the bare `addMedia` pointer and uses it whenever the menu is filled, so the
// action must live as long as the button can open its menu.
MediaPoolMenuButton* makeAddMenu(MediaWorkspaceState& pane, QAction* addMedia, QWidget* parent) {
    auto* button = new MediaPoolMenuButton("Add. Media files or folders, a YouTube video, a folder or a playlist.",
                                           "Add", false,
                                           [&pane, addMedia](QMenu& menu) { fillAddMenu(menu, pane, addMedia); },
                                           mediaSnapshotActive(), parent);
    button->setText("Add");
    showSymbol(button, "plus");
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

}  // namespace MediaPaneMenus

MediaFilterBar::MediaFilterBar(MediaWorkspaceState& pane, QWidget* parent) : QWidget(parent), pane_(pane) {
    auto* row = new QHBoxLayout(this);
    // The bar pads itself; the pane adds no inset of its own.
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);

    source_ = new MediaPoolMenuButton("Show. Chooses which media the pool lists.", "Show", true,
                                      [this](QMenu& menu) { MediaPaneMenus::fillSourceMenu(menu, pane_); },
                                      mediaSnapshotActive(), this);
    source_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    source_->setMaximumWidth(150);
    search_ = new MediaPoolSearchField(mediaSnapshotActive(), this);
    sort_ = new MediaPoolMenuButton("Sort by Name. Orders the pool by name, date added, duration or last use.",
                                    "Sort by Name", false,
                                    [this](QMenu& menu) { MediaPaneMenus::fillSortMenu(menu, pane_); },
                                    mediaSnapshotActive(), this);
    sort_->setText("Sort");
    showSymbol(sort_, "arrow.up.arrow.down");
    sort_->setToolButtonStyle(Qt::ToolButtonIconOnly);

    toggle_ = new LayoutToggle(this);
    toggle_->setAccessibleName("View as");
    auto* pair = new QHBoxLayout(toggle_);
    pair->setContentsMargins(1, 1, 1, 1);
    pair->setSpacing(0);
    const auto makeButton = [&](MediaPoolLayout layout) {
        auto* button = new QToolButton(toggle_);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFixedSize(24, 18);
        showSymbol(button, symbol(layout));
        button->setAccessibleName(q(title(layout)));
        button->setToolTip(plainToolTip(QString::fromStdString(MediaPaneRules::layoutHelp(layout))));
        // The action writes the stored text even where a preset layout wins the display.
        connect(button, &QToolButton::clicked, this, [this, layout] {
            pane_.setLayout(layout);
            // A click has already flipped the checkable button by the time this runs. Clicking
            // Grid while the grid is shown unchecks it, and setting the same layout need not bring
            // a change signal; refresh() then checks the button again from the pane's layout.
            refresh();
        });
        pair->addWidget(button);
        return button;
    };
    grid_ = makeButton(MediaPoolLayout::grid);
    list_ = makeButton(MediaPoolLayout::list);

    row->addWidget(source_);
    // Only the search field has a stretch factor, so it takes the width the other controls leave.
    row->addWidget(search_, 1);
    row->addWidget(sort_);
    row->addWidget(toggle_);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { pane_.setSearch(text.toStdString()); });
    connect(&pane_, &MediaWorkspaceState::sourceChanged, this, &MediaFilterBar::refresh);
    connect(&pane_, &MediaWorkspaceState::searchChanged, this, &MediaFilterBar::refresh);
    connect(&pane_, &MediaWorkspaceState::sortChanged, this, &MediaFilterBar::refresh);
    connect(&pane_, &MediaWorkspaceState::layoutChanged, this, &MediaFilterBar::refresh);
    // A folder renamed renames the source's title.
    connections_.push_back(pane_.mediaModel().mediaDocument.connect([this](const auto&) { refresh(); }));
    // Runs last because refresh() writes to the source, search, sort, grid and list controls,
    // which must all exist. It also gives the source button its first title and symbol.
    refresh();
}

// Reads everything anew from the pane, so any signal may call it, in any order and as often as it
// likes. The title is looked up in the current folders: a source titled Stings gives the
// accessible name "Show Stings", and after a renaming the new name.
void MediaFilterBar::refresh() {
    const std::string sourceTitle = pane_.source().title(pane_.folders());
    source_->setText(menuText(sourceTitle));
    showSymbol(source_, pane_.source().symbol());
    source_->setAccessibleName(QString::fromStdString("Show " + sourceTitle));
    const std::string sortTitle = MediaPaneRules::sortTitle(pane_.sortRaw());
    sort_->setAccessibleName(QString::fromStdString("Sort by " + sortTitle));
    sort_->setToolTip(plainToolTip(
        QString::fromStdString("Sort by " + sortTitle + ". Orders the pool by name, date added, duration or last use.")));
    const QString search = QString::fromStdString(pane_.search());
    // While the operator types, the field's text goes to the pane and its signal comes back here.
    // Setting an equal text again would move the cursor to the end, so only a text that differs,
    // such as one set from elsewhere, is written.
    if (search_->text() != search) search_->setText(search);
    const MediaPoolLayout layout = pane_.layout();
    // No button group ties the pair together, so both are set here. setChecked() does not emit
    // clicked, so this never writes a layout back to the pane.
    grid_->setChecked(layout == MediaPoolLayout::grid);
    list_->setChecked(layout == MediaPoolLayout::list);
}

}  // namespace velmorant
