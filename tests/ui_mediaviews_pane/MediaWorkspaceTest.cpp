// The assembled Media pane over a test model and a real library in a scratch folder: the header,
// menus and bars as the library changes, the confirmations and the name prompt (read without
// running them), the pane's handlers, requests with two live panes, the pool's file drop, the two
// forms' sizes, one pool query per change, and names that look like markup.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "MediaLibraryFixture.h"
#include "ViewTestSupport.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/InspectorPane.h"
#include "ui/kit/model/Theme.h"
#include "ui/mediaviews/AddFromYouTubeSheet.h"
#include "ui/mediaviews/MediaBrowser.h"
#include "ui/mediaviews/MediaFilterBar.h"
#include "ui/mediaviews/MediaImportSummaryView.h"
#include "ui/mediaviews/MediaPaneBars.h"
#include "ui/mediaviews/MediaPoolControls.h"
#include "ui/mediaviews/pane/MediaWorkspace.h"
#include "ui/playlists/MediaPlaylistSection.h"
#include "ui/playlists/MediaPlayerControls.h"
#include "ui/playlists/MediaPlaylistSection.h"
#include "app/MediaPanels.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"
#include "control/DeckCue.h"
#include "program/ProgramSourceName.h"

namespace velmorant {
namespace {

/// The open panel's stand-in: counts its showings and answers with nothing.
struct CountingPanels final : MediaPanels {
    int shown = 0;
    std::vector<std::filesystem::path> chooseFiles(const OpenPanelRequest&) override {
        // An empty answer is what a cancelled panel gives, so the count can be tested without
        // importing anything.
        ++shown;
        return {};
    }
    bool askRelinkAll(const std::string&, const std::string&) override { return false; }
};

// Compares the whole text, with ellipsis and count, so "Missing (0)" does not match "Missing (1)".
// Gives the first match, or null. The menu has to be built first, which is why callers run
// rebuildMenu() before they look.
QAction* action(QMenu* menu, const QString& text) {
    for (QAction* candidate : menu->actions())
        if (candidate->text() == text) return candidate;
    return nullptr;
}

// Looks through the box's own button list, which holds QAbstractButton pointers; the cast gives
// null for a match that is not a push button.
QPushButton* button(QMessageBox* box, const QString& text) {
    for (QAbstractButton* candidate : box->buttons())
        if (candidate->text() == text) return qobject_cast<QPushButton*>(candidate);
    return nullptr;
}

// Searches nested children as well. A QMessageBox argument goes to the overload above, because its
// exact type is a better match than the base class.
QPushButton* button(QWidget* parent, const QString& text) {
    for (QPushButton* candidate : parent->findChildren<QPushButton*>())
        if (candidate->text() == text) return candidate;
    return nullptr;
}

// Asks the accessibility interface, as a screen reader would, so a name that a widget computes is
// seen too. Without an interface the result is empty. Qt owns the interface, so it is not deleted
// here.
QString accessibleName(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

class MediaWorkspaceTest : public test::MediaLibraryFixture {
protected:
    // The pane has no parent, so the returned pointer owns it. It is shown and given a turn before
    // it is handed over, so sizes and labels can be read at once.
    std::unique_ptr<MediaWorkspace> pane(bool compact, QSize size = {1200, 800},
                                         MediaWorkspace::Options options = MediaWorkspace::standardOptions()) {
        auto made = std::make_unique<MediaWorkspace>(*state, compact, nullptr, std::move(options));
        made->resize(size);
        made->show();
        turn();
        return made;
    }
    /// The library's work, then the model's posts, then the pane's own next turn.
    void turn() {
        settle();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // All edits made by the callback fall into one mutate(), hence one document change, and the
    // turn lets the pane catch up before returning. The query counts below depend on that.
    void mutateAssets(const std::function<void(std::vector<MediaAsset>&)>& change) {
        library->mutate([&](MediaLibrary::Document& document) { change(document.assets); });
        turn();
    }
};

TEST_F(MediaWorkspaceTest, EveryLabelFollowsADocumentChangeWithOnePoolQuery) {
    const MediaFolder show = library->addFolder("Show");
    settle();
    // Clips 0 to 4 go into the folder and 5 to 11 into none: 5 in the folder, 12 in the library.
    for (int i = 0; i < 12; ++i) add("clip " + std::to_string(i), i < 5 ? std::optional<Uuid>(show.id) : std::nullopt);
    auto media = pane(false);
    EXPECT_EQ(media->header()->shownStatus(), "12 items");
    EXPECT_EQ(media->selectionBar()->countLabel()->text(), "12 items");
    // Compared with the document and not with 1, because the library has built-in folders beside
    // "Show".
    ASSERT_EQ(media->folderBar()->folderChips().size(), library->document().folders.size());
    EXPECT_TRUE(media->folderBar()->isVisible());

    // A folder narrows the pool; the header still counts the whole library.
    media->workspace().setSource(MediaPoolSource::folder(show.id));
    turn();
    EXPECT_EQ(media->selectionBar()->countLabel()->text(), "5 items");
    EXPECT_EQ(media->folderBar()->form(), MediaPaneRules::FolderBarForm::header);
    EXPECT_EQ(media->folderBar()->folderName()->text(), "Show");

    // Queries are counted as a difference, so those made while the pane was built and the folder
    // opened do not matter.
    const int before = media->poolQueries();
    mutateAssets([](std::vector<MediaAsset>& assets) {
        assets[0].missing = true;
        assets[1].missing = true;
    });
    EXPECT_EQ(media->poolQueries(), before + 1) << "one query for the whole pane";
    // The folder is still open, yet the header keeps to the whole library: 12 items, not 5.
    EXPECT_EQ(media->header()->shownStatus(), "12 items \u00B7 2 missing");

    // A rename reaches the source menu's title and the folder header in the same change.
    library->renameFolder(show.id, "Opening");
    turn();
    EXPECT_EQ(media->folderBar()->folderName()->text(), "Opening");
    EXPECT_EQ(media->filterBar()->sourceMenu()->text(), "Opening");
    EXPECT_EQ(accessibleName(media->filterBar()->sourceMenu()), "Show Opening");

    // One more asset while three are selected: a query for the prune and one for the rebuild.
    const auto pool = media->pool();
    media->workspace().setSelectedAssets({pool[0].id, pool[1].id, pool[2].id});
    // Read after the selection is set, so a query caused by selecting is not part of the two
    // expected below.
    const int selected = media->poolQueries();
    // Added to the open folder, which grows from 5 to 6 while the three selected assets stay
    // selected: "3 of 6 selected".
    add("late", show.id);
    turn();
    EXPECT_EQ(media->poolQueries(), selected + 2);
    EXPECT_EQ(media->selectionBar()->countLabel()->text(), "3 of 6 selected");
    EXPECT_EQ(accessibleName(media->selectionBar()->countLabel()), "3 selected");
}

TEST_F(MediaWorkspaceTest, SymbolsTakeTheColoursOfAnAppearanceChosenLater) {
    auto media = pane(true);
    // Pairs each button with a name for the failure messages, since one loop checks them all and
    // the line number would not tell which one failed.
    const std::vector<std::pair<const char*, QAbstractButton*>> buttons{
        {"add", media->addMenu()},
        {"source", media->filterBar()->sourceMenu()},
        {"sort", media->filterBar()->sortMenu()},
        {"grid", media->filterBar()->gridButton()},
        {"list", media->filterBar()->listButton()},
        {"preview playlist", media->playlistSection()->previewButton()},
        {"add selected", media->playlistSection()->addSelectedButton()},
    };
    // The lightest well-covered pixel of the symbol: its ink.
    auto ink = [](const QAbstractButton* button) {
        const QImage picture = button->icon().pixmap(QSize(32, 32)).toImage().convertToFormat(QImage::Format_ARGB32);
        // Stays at -1 when no pixel is covered well enough, so a result of 0 or more also proves
        // that a symbol was drawn. The alpha limit of 160 keeps faint edge pixels out of the
        // measure.
        int lightest = -1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const QColor c = picture.pixelColor(x, y); c.alpha() >= 160) lightest = std::max(lightest, c.lightness());
        return lightest;
    };
    // Starts from the pane's own palette, so the roles not set here keep their colours.
    QPalette dark = media->palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button}) dark.setColor(role, QColor(30, 30, 30));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) dark.setColor(role, Qt::white);
    for (const auto& [name, button] : buttons) {
        EXPECT_GE(ink(button), 0) << name << ": a symbol";
        EXPECT_LT(ink(button), 200) << name << ": dark ink at first";
    }
    // An icon does not change with the palette by itself, so each button has to renew its symbol
    // when the change reaches it. The same button objects are measured before and after.
    media->setPalette(dark);
    QCoreApplication::processEvents();
    for (const auto& [name, button] : buttons) EXPECT_GT(ink(button), 230) << name << ": light ink on dark";
}

TEST_F(MediaWorkspaceTest, SourceSortAndLayoutControls) {
    // Neither stored value matches a choice: "size" is no sort order and "List" has the wrong
    // case. They are stored before the pane is made, so it starts from them and must fall back to
    // Name and to the grid.
    state->settings().defaults()->set(MediaWorkspaceState::sortKey, "size");
    state->settings().defaults()->set(MediaWorkspaceState::layoutKey, "List");
    auto media = pane(false);
    MediaFilterBar& bar = *media->filterBar();
    EXPECT_EQ(accessibleName(bar.sortMenu()), "Sort by Name");
    bar.sortMenu()->rebuildMenu();
    // The button falls back to Name, but the stored value matches no item, so no item may carry a
    // check mark.
    for (QAction* item : bar.sortMenu()->builtMenu()->actions()) EXPECT_FALSE(item->isChecked()) << item->text().toStdString();
    EXPECT_TRUE(bar.gridButton()->isChecked()) << "\"List\" is not \"list\"";
    EXPECT_EQ(accessibleName(bar.layoutToggle()), "View as");

    media->workspace().setSource(MediaPoolSource::missing());
    turn();
    bar.sourceMenu()->rebuildMenu();
    // The count is part of the item's text; this library is empty, so it is 0.
    QAction* missing = action(bar.sourceMenu()->builtMenu(), "Missing (0)");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isChecked());
    // inputs() is what the pane has handed to the browser, so the empty state can be checked
    // without reading it off the screen.
    EXPECT_EQ(media->browser()->inputs().emptyTitle, "Nothing Missing");
    EXPECT_FALSE(media->browser()->inputs().showsAddButton);

    // Choosing from the sort menu stores the raw value.
    action(bar.sortMenu()->builtMenu(), "Duration")->trigger();
    // The stored text is the raw value "duration", not the title "Duration" that the menu shows.
    EXPECT_EQ(state->settings().defaults()->object(MediaWorkspaceState::sortKey)->get<std::string>(), "duration");
    EXPECT_EQ(accessibleName(bar.sortMenu()), "Sort by Duration");

    // Under a preset layout the toggle still writes the stored text, and the preset still shows.
    MediaWorkspace::Options preset = MediaWorkspace::standardOptions();
    // Set in this pane's options alone; the stored layout is still the unusable "List" until the
    // click below replaces it.
    preset.preset.layout = MediaPoolLayout::grid;
    auto snapshot = pane(false, {1200, 800}, preset);
    QTest::mouseClick(snapshot->filterBar()->listButton(), Qt::LeftButton);
    EXPECT_EQ(state->settings().defaults()->object(MediaWorkspaceState::layoutKey)->get<std::string>(), "list");
    EXPECT_TRUE(snapshot->filterBar()->gridButton()->isChecked());
}

TEST_F(MediaWorkspaceTest, AddMenuAnswersItsKeysAndNamesTheFolder) {
    auto panels = std::make_shared<CountingPanels>();
    // Replaces the panels before any key is pressed, since a real open panel would wait for a
    // person. The test keeps its own reference to read the count.
    state->mediaPanels = panels;
    const MediaFolder show = library->addFolder("Show");
    settle();
    auto media = pane(false);
    media->activateWindow();
    // Qt matches shortcuts against the active window, so without this wait the key press could go
    // nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(media.get()));
    // Sent before this test has rebuilt the Add menu, so the key must work without the menu being
    // opened first.
    QTest::keyClick(media.get(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(panels->shown, 1);

    media->addMenu()->rebuildMenu();
    QMenu* menu = media->addMenu()->builtMenu();
    QAction* addMedia = action(menu, "Add Media\u2026");
    ASSERT_NE(addMedia, nullptr);
    EXPECT_TRUE(addMedia->toolTip().contains("whole folders.")) << addMedia->toolTip().toStdString();
    media->workspace().setSource(MediaPoolSource::folder(show.id));
    // The folder's name enters the help text when the menu is rebuilt. The QMenu pointer taken
    // earlier is used again below, so rebuilding has to refill that menu and not replace it.
    media->addMenu()->rebuildMenu();
    EXPECT_TRUE(action(menu, "Add Media\u2026")->toolTip().contains("whole folders to Show.")) << "";
    for (QAction* item : menu->actions())
        if (item != addMedia) EXPECT_TRUE(item->shortcut().isEmpty());

    action(menu, "Add from YouTube\u2026")->trigger();
    ASSERT_NE(media->youTubeSheet(), nullptr);
    // The sheet takes its folder from the source that is open when it is asked for.
    EXPECT_EQ(media->youTubeSheet()->folderID(), show.id);
    EXPECT_FALSE(media->youTubeSheet()->asInput());
}

TEST_F(MediaWorkspaceTest, NamePromptsStartFromTheirOwnText) {
    const MediaFolder show = library->addFolder("Show");
    settle();
    auto media = pane(false);
    media->workspace().setSource(MediaPoolSource::folder(show.id));
    turn();
    media->folderBar()->folderActions()->rebuildMenu();
    action(media->folderBar()->folderActions()->builtMenu(), "Rename Folder\u2026")->trigger();
    // trigger() has returned while the prompt is still up, so the prompt runs no event loop of its
    // own. That is what lets the test read it and close it.
    ASSERT_NE(media->nameDialog(), nullptr);
    EXPECT_EQ(media->nameDialog()->windowTitle(), "Rename Folder");
    EXPECT_EQ(media->nameField()->text(), "Show");
    EXPECT_EQ(media->nameField()->placeholderText(), "Name");
    EXPECT_NE(button(media->nameDialog(), "Rename"), nullptr);
    media->nameDialog()->reject();
    // Checked before any turn: the request is cleared as the dialog closes, not on a later pass of
    // the event loop.
    EXPECT_EQ(media->workspace().nameRequest(), std::nullopt) << "closing clears the request";
    turn();

    media->addMenu()->rebuildMenu();
    action(media->addMenu()->builtMenu(), "New Folder\u2026")->trigger();
    ASSERT_NE(media->nameDialog(), nullptr);
    EXPECT_EQ(media->nameDialog()->windowTitle(), "New Folder");
    EXPECT_EQ(media->nameField()->text(), "") << "a cancelled rename leaves nothing behind";
    // The spaces around the name are typed on purpose: the folder looked for below is exactly
    // "Ads", so they must be trimmed on the way.
    QTest::keyClicks(media->nameField(), "  Ads ");
    QTest::mouseClick(button(media->nameDialog(), "Create"), Qt::LeftButton);
    turn();
    EXPECT_EQ(media->workspace().nameRequest(), std::nullopt);
    const auto folders = library->document().folders;
    EXPECT_TRUE(std::any_of(folders.begin(), folders.end(), [](const MediaFolder& f) { return f.name == "Ads"; }));
    EXPECT_EQ(media->workspace().source(), MediaPoolSource::folder(show.id)) << "the new folder is not opened";
}

TEST_F(MediaWorkspaceTest, FolderActionsAndTheDeleteConfirmation) {
    const MediaFolder builtIn = MediaFolder::preShow();
    auto media = pane(false);
    media->workspace().setSource(MediaPoolSource::folder(builtIn.id));
    turn();
    ASSERT_EQ(media->folderBar()->form(), MediaPaneRules::FolderBarForm::header);
    media->folderBar()->folderActions()->rebuildMenu();
    QMenu* menu = media->folderBar()->folderActions()->builtMenu();
    // A built-in folder can be renamed and filled but not deleted.
    EXPECT_FALSE(action(menu, "Delete Folder\u2026")->isEnabled());
    EXPECT_TRUE(action(menu, "Rename Folder\u2026")->isEnabled());
    EXPECT_TRUE(action(menu, "Add Media Here\u2026")->isEnabled());

    const MediaFolder doomed = library->addFolder("F");
    settle();
    for (int i = 0; i < 5; ++i) add("f" + std::to_string(i), doomed.id);
    media->workspace().setSource(MediaPoolSource::folder(doomed.id));
    turn();
    // The menu was last built for the built-in folder, where Delete is off, so it is built again
    // for the new one.
    media->folderBar()->folderActions()->rebuildMenu();
    action(media->folderBar()->folderActions()->builtMenu(), "Delete Folder\u2026")->trigger();
    QMessageBox* box = media->folderDeletionDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Delete the folder \u201CF\u201D?");
    // The number comes from the five assets added to this folder above.
    EXPECT_EQ(box->informativeText(), "Its 5 items move to All Media. Files stay on disk.");
    ASSERT_NE(button(box, "Cancel"), nullptr);
    QTest::mouseClick(button(box, "Delete Folder"), Qt::LeftButton);
    turn();
    EXPECT_EQ(media->workspace().folderToDelete(), std::nullopt);
    // The deleted folder was the open source, so the pane has to move to one that still exists.
    EXPECT_EQ(media->workspace().source(), MediaPoolSource::all());
    const auto folders = library->document().folders;
    EXPECT_EQ(std::find(folders.begin(), folders.end(), doomed), folders.end());
    EXPECT_EQ(media->header()->shownStatus(), "5 items") << "the items stay in All Media";
    // Header and pool agree at 5: deleting the folder took no asset out of the library.
    EXPECT_EQ(media->pool().size(), 5u);
}

// Runs on the bare fake state and not on the library fixture, so no engine is there to carry out a
// deletion or supply folders.
TEST(MediaWorkspaceWithoutEngines, ChipsHoldNewFolderAloneAndDeletionStillLeavesTheFolder) {
    test::FakeAppState state;
    MediaWorkspace media(*state, false);
    media.resize(900, 600);
    media.show();
    EXPECT_EQ(media.folderBar()->form(), MediaPaneRules::FolderBarForm::chips);
    EXPECT_TRUE(media.folderBar()->folderChips().empty());
    EXPECT_TRUE(media.folderBar()->newFolderButton()->isVisibleTo(&media));
    EXPECT_EQ(accessibleName(media.folderBar()->newFolderButton()), "New folder");

    // An id that belongs to no folder. Since nothing can delete it, leaving the source can only
    // come from the pane's own handling of the confirmation.
    const Uuid gone = Uuid::random();
    media.workspace().setSource(MediaPoolSource::folder(gone));
    media.workspace().setFolderToDelete(MediaFolder{gone, "F"});
    media.workspace().confirmFolderDeletion();
    EXPECT_EQ(media.workspace().source(), MediaPoolSource::all()) << "no engines: the pool still leaves the folder";

    // Nothing to play: both buttons are off.
    EXPECT_FALSE(media.bottomBar()->preShowButton()->isEnabled());
    EXPECT_FALSE(media.bottomBar()->postShowButton()->isEnabled());
}

TEST_F(MediaWorkspaceTest, SelectionBarCountsActsAndExplainsABlockedRemoval) {
    for (int i = 0; i < 12; ++i) add("clip " + std::to_string(i));
    auto media = pane(false);
    MediaSelectionBar& bar = *media->selectionBar();
    EXPECT_EQ(bar.countLabel()->text(), "12 items");
    // Nothing is selected yet, so all four controls that act on a selection are off.
    for (QWidget* member : std::initializer_list<QWidget*>{bar.playlistMenu(), bar.folderMenu(), bar.moreMenu(),
                                                           bar.removeButton()})
        EXPECT_FALSE(member->isEnabled());

    const MediaAsset onProgram = media->pool()[0];
    putOnProgram(onProgram);
    media->workspace().setSelectedAssets({onProgram.id});
    turn();
    // The button stays on so that its help can give the reason; requestRemove() is what refuses a
    // blocked asset.
    EXPECT_TRUE(bar.removeButton()->isEnabled()) << "a reason does not disable the button";
    EXPECT_TRUE(bar.removeButton()->toolTip().contains("is on Program")) << bar.removeButton()->toolTip().toStdString();
    EXPECT_EQ(accessibleName(bar.removeButton()), "Remove from Media");

    // Narrow: the playlist and folder menus fall back to their icons; wide: their labels.
    media->resize(1200, 800);
    turn();
    EXPECT_FALSE(bar.iconOnly());
    EXPECT_EQ(bar.playlistMenu()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    // 300 points is too narrow for the labels, while the 1200 point pane above has room for them.
    // The bar needs a selection here too.
    auto drawer = pane(true, {300, 900});
    drawer->workspace().setSelectedAssets({onProgram.id});
    turn();
    EXPECT_TRUE(drawer->selectionBar()->iconOnly());
    EXPECT_EQ(drawer->selectionBar()->folderMenu()->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

TEST_F(MediaWorkspaceTest, BottomBarPlaysThePlaylistAsItIsAtTheClick) {
    const MediaAsset opener = add("opener");
    auto media = pane(false);
    // Asserted because the pre-show playlist is dereferenced two lines down.
    ASSERT_TRUE(state->preShowPlaylist());
    EXPECT_FALSE(media->bottomBar()->preShowButton()->isEnabled()) << "an empty pre-show";
    // The playlist is filled after the pane was made, so the button must follow the model and not
    // what it read at the start.
    state->addToPlaylist({opener.id}, state->preShowPlaylist()->id);
    turn();
    ASSERT_TRUE(media->bottomBar()->preShowButton()->isEnabled());
    // Drops the calls made during setup, so the first call left is the one the click caused.
    services->clearCalls();
    QTest::mouseClick(media->bottomBar()->preShowButton(), Qt::LeftButton);
    const auto& calls = services->calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().rfind("playPlaylist(", 0), 0u) << calls.front();
}

// A playlist the operator starts from the bottom bar takes Program in place of a delay cued to
// take it when ready, unless Program already shows media (then the cue stays for after it).
TEST_F(MediaWorkspaceTest, BottomBarPlaylistsDropTheDelayCueUnlessMediaIsOnProgram) {
    const MediaAsset opener = add("opener");
    auto media = pane(false);
    state->addToPlaylist({opener.id}, state->preShowPlaylist()->id);
    turn();
    struct Case {
        ProgramSource program;
        bool cueAfter;
    };
    for (const Case& c : {Case{ProgramSource::live, false}, Case{ProgramSource::replay, false},
                          Case{ProgramSource::media, true}}) {
        // Copies the current status and changes its source alone, so the cases differ in nothing
        // else.
        ProgramStatus program = state->program();
        program.source = c.program;
        state->program.set(program);
        // Set again for every case, because the case before may have dropped it.
        DeckCue::shared().delayCued.set(true);
        QTest::mouseClick(media->bottomBar()->preShowButton(), Qt::LeftButton);
        EXPECT_EQ(DeckCue::shared().delayCued(), c.cueAfter) << programSourceName(c.program);
    }
    // The cue is shared by the whole process and the last case leaves it set, so it is cleared
    // before other tests run.
    DeckCue::shared().reset();
}

// The Remove button's help says why the selection cannot go as soon as Program or Preview takes
// a selected asset, and drops the reason when they let it go, with the selection unchanged.
TEST_F(MediaWorkspaceTest, RemoveHelpFollowsProgramAndPreviewForAnUnchangedSelection) {
    add("clip a");
    add("clip b");
    auto media = pane(false);
    // Taken from the pool and not by name, so the test does not depend on which clip is listed
    // first.
    const MediaAsset asset = media->pool()[0];
    media->workspace().setSelectedAssets({asset.id});
    turn();
    QToolButton* remove = media->selectionBar()->removeButton();
    ASSERT_FALSE(remove->toolTip().contains("is on Program")) << remove->toolTip().toStdString();

    // The test takes no turn from here on: each help text is read right after the change, so it
    // has to be updated by the notification itself.
    putOnProgram(asset);
    EXPECT_TRUE(remove->toolTip().contains("is on Program")) << remove->toolTip().toStdString();

    ProgramStatus program = state->program();
    // Only the source is changed and the rest of the status stays as it was, so the source alone
    // has to end the reason.
    program.source = ProgramSource::live;
    state->program.set(program);
    EXPECT_TRUE(remove->toolTip().contains("Takes the selection out of Media")) << remove->toolTip().toStdString();

    MediaCue cue;
    cue.assetID = asset.id;
    cue.name = asset.name;
    state->mediaPreviewCue.set(cue);
    EXPECT_TRUE(remove->toolTip().contains("is cued in Preview")) << remove->toolTip().toStdString();
    state->mediaPreviewCue.set(std::nullopt);
    EXPECT_TRUE(remove->toolTip().contains("Takes the selection out of Media")) << remove->toolTip().toStdString();
}

TEST_F(MediaWorkspaceTest, ImportReportsSelectTheirAssetsAndTheSummaryStaysPlain) {
    const MediaAsset a = add("a"), b = add("b"), c = add("c"), d = add("d");
    auto media = pane(false);
    media->workspace().setSelectedAssets({d.id});
    // The report lists b first, so b becomes the anchor although a was added to the library first.
    // The earlier selection of d is replaced, not extended.
    state->lastMediaImportReport.set(MediaImportReport{{b.id, a.id, c.id}, {}, "Added 3 items.", {}});
    EXPECT_EQ(media->workspace().selectedAssets(), (std::set<Uuid>{a.id, b.id, c.id}));
    EXPECT_EQ(media->workspace().anchorID(), b.id);
    // A report with no added assets must not clear the selection.
    state->lastMediaImportReport.set(MediaImportReport{{}, {}, "Nothing added.", {}});
    EXPECT_EQ(media->workspace().selectedAssets(), (std::set<Uuid>{a.id, b.id, c.id})) << "nothing added: unchanged";

    // A summary that reads like markup shows as text, cut after four lines.
    MediaImportSummaryView& summary = *media->importSummary();
    std::string text = "<b>A&B</b>";
    // Sixty pieces of 21 characters and 110 digits, after the 10 characters in front, make 1380
    // characters, far more than four lines hold.
    for (int i = 0; i < 60; ++i) text += " skipped file number " + std::to_string(i);
    state->lastMediaImportReport.set(MediaImportReport{{a.id}, {}, text, {}});
    turn();
    EXPECT_EQ(summary.reportLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(summary.reportLabel()->text().startsWith("<b>A&B</b>"));
    EXPECT_TRUE(summary.reportLabel()->text().endsWith(QChar(0x2026))) << summary.reportLabel()->text().toStdString();
    // Four lines of the label's own font, with 4 pixels of slack for rounding and margins.
    EXPECT_LE(summary.reportLabel()->height(), 4 * summary.reportLabel()->fontMetrics().lineSpacing() + 4);

    // Dismissing the report keeps a YouTube row; with nothing left the strip takes no room.
    YouTubeImportJob job;
    // A job whose phase is empty still needs a caption; the row shows "Starting" for it.
    job.phase = "";
    state->youTubeImport.set(job);
    QTest::mouseClick(summary.reportDismissButton(), Qt::LeftButton);
    EXPECT_EQ(state->lastMediaImportReport(), std::nullopt);
    EXPECT_TRUE(summary.youTubeRow()->isVisible());
    EXPECT_EQ(summary.youTubeLabel()->text(), "YouTube: Starting\u2026");
    EXPECT_TRUE(summary.cancelButton()->isVisible());
    QTest::mouseClick(summary.showButton(), Qt::LeftButton);
    EXPECT_NE(media->youTubeSheet(), nullptr);
    EXPECT_EQ(state->youTubeImport(), job) << "Show never changes the job";
    // reject() is virtual, so a call through QDialog still runs an override in the sheet.
    static_cast<QDialog*>(media->youTubeSheet())->reject();
    // The report is already dismissed, so the job is the last thing that keeps the strip open.
    state->youTubeImport.set(std::nullopt);
    turn();
    EXPECT_FALSE(summary.isVisible());
    EXPECT_FALSE(media->workspace().showYouTube());
}

TEST_F(MediaWorkspaceTest, TheSummaryCaptionsAreSecondaryAndTheReportPrimary) {
    const MediaAsset a = add("a");
    auto media = pane(false);
    MediaImportSummaryView& summary = *media->importSummary();
    // None done of five, shown as "Adding 1 of 5" because the label names the file in hand.
    state->mediaImport.set(MediaImportProgress{0, 5});
    YouTubeImportJob job;
    job.phase = "Downloading";
    state->youTubeImport.set(job);
    turn();
    // The expected colour is worked out for the scheme the view has now, so the test holds in a
    // light and in a dark appearance.
    const QColor secondary = Theme::secondary(colorSchemeOf(&summary));
    EXPECT_EQ(summary.progressLabel()->text(), "Adding 1 of 5\u2026");
    EXPECT_EQ(summary.progressLabel()->palette().color(QPalette::WindowText), secondary);
    EXPECT_EQ(summary.youTubeLabel()->text(), "YouTube: Downloading");
    EXPECT_EQ(summary.youTubeLabel()->palette().color(QPalette::WindowText), secondary);

    // Progress is cleared before the report is set, the order in which an import ends.
    state->mediaImport.set(std::nullopt);
    state->lastMediaImportReport.set(MediaImportReport{{a.id}, {}, "Added 1 item.", {}});
    turn();
    EXPECT_NE(summary.reportLabel()->palette().color(QPalette::WindowText), secondary) << "the summary reads as primary";
}

TEST_F(MediaWorkspaceTest, ARequestIsCarriedOutOnceByThePaneOnScreen) {
    auto window = pane(false);
    auto drawer = std::make_unique<MediaWorkspace>(*state, true);  // kept alive, never shown
    const Uuid postShow = state->postShowPlaylist()->id;
    // Folded first, so that the check further down proves a playlist request unfolds the panel.
    drawer->workspace().setPlaylistExpanded(false);

    state->showPlaylistInMedia(postShow);
    // Read without a turn: the visible pane has carried out the request and cleared it before the
    // call returned. Clearing it is what keeps another pane from doing it again.
    EXPECT_EQ(state->mediaPoolRequest(), std::nullopt);
    EXPECT_EQ(window->workspace().selectedPlaylistID(), postShow);
    EXPECT_EQ(drawer->workspace().selectedPlaylistID(), std::nullopt) << "the hidden drawer did nothing";

    state->requestAddFromYouTube();
    EXPECT_NE(window->youTubeSheet(), nullptr);
    EXPECT_EQ(drawer->youTubeSheet(), nullptr) << "one sheet, by the pane on screen";
    static_cast<QDialog*>(window->youTubeSheet())->reject();
    turn();

    // With no pane on screen the request waits for the next pane to come on screen.
    window->hide();
    state->showPlaylistInMedia(postShow);
    // The request stays in the shared state until a pane can take it, so it is not lost while none
    // is visible.
    ASSERT_NE(state->mediaPoolRequest(), std::nullopt);
    drawer->resize(360, 900);
    drawer->show();
    // Coming on screen is enough to pick up the waiting request; no turn is needed.
    EXPECT_EQ(state->mediaPoolRequest(), std::nullopt);
    EXPECT_EQ(drawer->workspace().selectedPlaylistID(), postShow);
    EXPECT_TRUE(drawer->workspace().playlistExpanded());

    // The shelf's kept-alive drawer is inactive while another tab shows: it leaves requests alone.
    drawer->setActive(false);
    state->requestAddFromYouTube();
    EXPECT_EQ(drawer->youTubeSheet(), nullptr);
    // Becoming active picks up the request left waiting above, as coming on screen does.
    drawer->setActive(true);
    EXPECT_NE(drawer->youTubeSheet(), nullptr);
    static_cast<QDialog*>(drawer->youTubeSheet())->reject();
}

TEST_F(MediaWorkspaceTest, AYouTubeSheetThatOutlivesItsPaneClosesWithoutReachingIt) {
    // The sheet belongs to the pane's window, so a pane inside a window can go before it.
    QWidget window;
    window.resize(1200, 800);
    auto media = std::make_unique<MediaWorkspace>(*state, false, &window);
    window.show();
    turn();
    state->requestAddFromYouTube();
    // QPointer turns null when the sheet is deleted, so the checks below can tell a closed sheet
    // from a destroyed one.
    const QPointer<AddFromYouTubeSheet> sheet = media->youTubeSheet();
    ASSERT_NE(sheet, nullptr);
    // Since the window is the parent, destroying the pane does not destroy the sheet.
    ASSERT_EQ(sheet->parentWidget(), &window);

    media.reset();
    // The pane is gone, so a handler of the sheet that still pointed to it would use freed memory
    // here.
    static_cast<QDialog*>(sheet.data())->reject();
    turn();
    // processEvents() does not carry out deleteLater() when called from outside an event loop, so
    // such deletions are sent by hand. Otherwise the next check would pass even with a deletion
    // waiting.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(sheet, nullptr) << "the sheet stays with its window";
    EXPECT_FALSE(sheet->isVisible());

    // A pane that stays releases its sheet and clears the request when the sheet closes.
    auto kept = std::make_unique<MediaWorkspace>(*state, false, &window);
    kept->show();
    turn();
    state->requestAddFromYouTube();
    const QPointer<AddFromYouTubeSheet> second = kept->youTubeSheet();
    ASSERT_NE(second, nullptr);
    static_cast<QDialog*>(second.data())->reject();
    turn();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Null, not just hidden: a pane that is still alive has its sheet deleted on closing. Compare
    // the first sheet, which stayed because its pane was gone.
    EXPECT_EQ(second, nullptr);
    EXPECT_FALSE(kept->workspace().showYouTube());
}

TEST_F(MediaWorkspaceTest, AFolderDeletedInTheOtherPaneReturnsThisOneToAllMedia) {
    const MediaFolder folder = library->addFolder("F");
    settle();
    add("x", folder.id);
    auto window = pane(false);
    auto drawer = pane(true, {360, 900});
    // Both panes have the folder open, but the deletion is confirmed in the drawer alone. The
    // window pane can learn of it only through the shared state.
    window->workspace().setSource(MediaPoolSource::folder(folder.id));
    drawer->workspace().setSource(MediaPoolSource::folder(folder.id));
    drawer->workspace().setFolderToDelete(folder);
    drawer->workspace().confirmFolderDeletion();
    turn();
    EXPECT_EQ(window->workspace().source(), MediaPoolSource::all());
    EXPECT_EQ(window->folderBar()->form(), MediaPaneRules::FolderBarForm::chips);
}

TEST_F(MediaWorkspaceTest, RemovalConfirmationRemovesOnlyWhatMayGo) {
    const MediaAsset a = add("a"), b = add("b"), c = add("c");
    auto media = pane(false);
    // Blocks one of the three: the question counts 3 items, while the button offers to remove the
    // 2 that may go.
    putOnProgram(a);
    media->workspace().setSelectedAssets({a.id, b.id, c.id});
    media->workspace().requestRemove({a.id, b.id, c.id});
    QMessageBox* box = media->removalDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Remove 3 items from Media?");
    // The singular "It" matches the single blocked asset.
    EXPECT_TRUE(box->informativeText().endsWith("It stays in Media.")) << box->informativeText().toStdString();
    QPushButton* remove = button(box, "Remove 2 from Media");
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    turn();
    EXPECT_EQ(media->workspace().pendingRemoval(), std::nullopt);
    // Each count is 0 or 1, so a sum of 0 means that both are gone.
    EXPECT_EQ(state->assetsByID().count(b.id) + state->assetsByID().count(c.id), 0u);
    // The removed assets leave the selection too; the blocked one stays selected.
    EXPECT_EQ(media->workspace().selectedAssets(), std::set<Uuid>{a.id});

    media->workspace().requestRemove({a.id});
    EXPECT_EQ(media->removalDialog(), nullptr) << "every asset blocked: refused, no dialog";

    state->lastMediaImportReport.set(std::nullopt);
    const MediaAsset d = add("d");
    media->workspace().requestRemove({d.id});
    ASSERT_NE(media->removalDialog(), nullptr);
    // With one asset and nothing blocked the button carries no number.
    EXPECT_NE(button(media->removalDialog(), "Remove from Media"), nullptr);
    media->removalDialog()->reject();
    EXPECT_EQ(media->workspace().pendingRemoval(), std::nullopt);
}

// The caller owns the result and has to keep it while drag events refer to it, because they store
// a bare pointer.
std::unique_ptr<QMimeData> files(const std::vector<std::filesystem::path>& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& path : paths) urls << QUrl::fromLocalFile(QString::fromStdString(path.string()));
    data->setUrls(urls);
    return data;
}

TEST_F(MediaWorkspaceTest, TheDropGoesToTheFolderOfItsMoment) {
    const MediaFolder folder = library->addFolder("F");
    settle();
    auto media = pane(false);
    MediaPoolColumn& column = *media->poolColumn();
    std::vector<std::function<void()>> later;
    // Holds back the work that the pane puts off, so the test can change the source between the
    // drop and the import and then run the work itself.
    media->workspace().defer = [&](std::function<void()> work) { later.push_back(std::move(work)); };

    // Tiles dragged as text are not the pool's to take.
    QMimeData tiles;
    // Text with an id and no URLs, so there is no file in it to import.
    tiles.setText(QString::fromStdString(Uuid::random().toString()));
    QDragEnterEvent tileEnter(QPoint(50, 300), Qt::CopyAction, &tiles, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&column, &tileEnter);
    EXPECT_FALSE(tileEnter.isAccepted());
    EXPECT_FALSE(media->workspace().dropTargeted());

    const auto red = picture("red.png");
    auto data = files({red});
    QDragEnterEvent enter(QPoint(50, 300), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&column, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(column.highlight()->isVisible());
    EXPECT_EQ(column.highlightTitle()->text(), "Drop to Import");
    EXPECT_EQ(column.highlightDetail()->text(), "Into Media");
    // Laid over the whole column: the dashed frame 6 points in from its edges, the card centred.
    auto& highlight = static_cast<MediaPoolDropHighlight&>(*column.highlight());
    // Applies a pending layout now, so the rectangles are final before they are read.
    highlight.layout()->activate();
    EXPECT_EQ(highlight.geometry(), column.rect());
    EXPECT_EQ(highlight.frameRect(), QRectF(column.rect()).adjusted(6, 6, -6, -6));
    // The column's centre is a whole number, rounded down: a width of 100 gives 49 where the exact
    // centre is 50. Hence the tolerance of 1.
    EXPECT_NEAR(highlight.cardRect().center().x(), column.rect().center().x(), 1);
    EXPECT_NEAR(highlight.cardRect().center().y(), column.rect().center().y(), 1);
    // The highlight covers the whole column and must not take mouse events from what lies under
    // it.
    EXPECT_TRUE(highlight.testAttribute(Qt::WA_TransparentForMouseEvents));
    QDragLeaveEvent leave;
    QApplication::sendEvent(&column, &leave);
    EXPECT_FALSE(column.highlight()->isVisible());

    media->workspace().setSource(MediaPoolSource::folder(folder.id));
    QDragEnterEvent again(QPoint(50, 300), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&column, &again);
    EXPECT_EQ(column.highlightDetail()->text(), "Into F");
    QDropEvent drop(QPointF(50, 300), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&column, &drop);
    // Changed after the drop but before the held work runs. If the folder were read when the
    // import starts, the file would end up in no folder.
    media->workspace().setSource(MediaPoolSource::all());
    // One drop puts off exactly one piece of work; this also guards front() below.
    ASSERT_EQ(later.size(), 1u);
    later.front()();
    ASSERT_TRUE(test::waitFor([&] {
        turn();
        return state->mediaModel.mediaDocument().assets.size() == 1;
    }, 60'000));
    EXPECT_EQ(state->mediaModel.mediaDocument().assets.front().folderID, folder.id);

    MediaWorkspace::Options snapshot = MediaWorkspace::standardOptions();
    // A pane made for a snapshot takes no drops at all.
    snapshot.snapshot = true;
    auto still = pane(false, {1200, 800}, snapshot);
    EXPECT_FALSE(still->poolColumn()->acceptDrops());
}

TEST_F(MediaWorkspaceTest, FormsKeepTheirSizes) {
    auto media = pane(false, {1200, 800});
    ASSERT_NE(media->rightColumn(), nullptr);
    EXPECT_EQ(media->rightColumn()->width(), MediaWorkspace::rightColumnWidth);
    // QRect counts the last pixel as its right edge, so a column that reaches the end of 1200
    // pixels ends at 1199.
    EXPECT_EQ(media->rightColumn()->geometry().right(), 1199);
    EXPECT_EQ(media->playlistSection()->parentWidget(), media->rightColumn());
    EXPECT_LT(media->poolColumn()->geometry().right(), media->rightColumn()->x());
    const QImage picture = media->grab().toImage();
    // grab() gives device pixels: at a ratio of 2 the picture is 2400 wide. A wider result would
    // mean the contents had pushed the pane past its size.
    EXPECT_EQ(picture.width(), 1200 * int(picture.devicePixelRatio()));

    auto drawer = pane(true, {360, 900});
    EXPECT_EQ(drawer->rightColumn(), nullptr);
    EXPECT_EQ(drawer->paneHeight(), 900);
    // Worked out with the pane's own rule from the same playlists, selection and height, then
    // rounded to whole pixels as the section is.
    const int expected = int(std::lround(MediaPaneRules::playlistHeight(
        state->mediaModel.mediaDocument().playlists, drawer->workspace().selectedPlaylistID(), 900)));
    EXPECT_EQ(drawer->playlistSection()->height(), expected);
    EXPECT_EQ(drawer->playlistHeight(), 171) << "an empty pre-show";

    // Folding frees the panel's height; the fold state outlives the pane.
    drawer->workspace().setPlaylistExpanded(false);
    turn();
    // QWIDGETSIZE_MAX is Qt's value for no limit, so the height fixed for the unfolded panel has
    // been lifted.
    EXPECT_EQ(drawer->playlistSection()->maximumHeight(), QWIDGETSIZE_MAX);
    // The first drawer is gone before the next is made, so the fold state must come from what was
    // stored and not from a living pane.
    drawer.reset();
    auto next = pane(true, {360, 900});
    EXPECT_FALSE(next->workspace().playlistExpanded());
    EXPECT_FALSE(next->playlistSection()->expanded());
}

TEST_F(MediaWorkspaceTest, NamesThatLookLikeMarkupStayText) {
    const MediaFolder folder = library->addFolder("<b>A&B</b>");
    settle();
    add("x", folder.id);
    auto media = pane(false);
    media->workspace().setSource(MediaPoolSource::folder(folder.id));
    turn();
    EXPECT_EQ(media->folderBar()->folderName()->textFormat(), Qt::PlainText);
    EXPECT_EQ(media->folderBar()->folderName()->text(), "<b>A&B</b>");
    // In button text Qt reads a single & as the mark for a shortcut letter, so it is doubled to
    // show as one. The folder label above is plain text and keeps the name as it is.
    EXPECT_EQ(media->filterBar()->sourceMenu()->text(), "<b>A&&B</b>") << "no mnemonic";
    EXPECT_EQ(media->browser()->inputs().emptyTitle, "Empty Folder");
    media->workspace().setFolderToDelete(folder);
    // Setting the folder opens the confirmation at once, without a turn, as rejecting it clears
    // the folder at once.
    ASSERT_NE(media->folderDeletionDialog(), nullptr);
    EXPECT_EQ(media->folderDeletionDialog()->textFormat(), Qt::PlainText);
    EXPECT_EQ(media->folderDeletionDialog()->text(), "Delete the folder \u201C<b>A&B</b>\u201D?");
    media->folderDeletionDialog()->reject();
    EXPECT_EQ(media->workspace().folderToDelete(), std::nullopt);
}

TEST_F(MediaWorkspaceTest, ThePlayerControlsPlayPutsMediaOnProgramThroughTheModel) {
    auto media = pane(false);
    ASSERT_NE(media->playerControls(), nullptr);
    // Program must not show media beforehand, or Play would have nothing to switch.
    ASSERT_NE(state->program().source, ProgramSource::media);
    services->clearCalls();
    media->playerControls()->playButton()->click();
    ASSERT_FALSE(services->calls().empty()) << "Play reached the engines";
    const std::string call = services->calls().back();
    // The last call is checked, so calls made before the switch do not matter. rfind at position 0
    // tests how it begins, and the next line looks for the source in its arguments.
    EXPECT_EQ(call.rfind("setProgramSource(", 0), 0u) << call;
    EXPECT_NE(call.find("media"), std::string::npos) << call;
}

}  // namespace
}  // namespace velmorant
