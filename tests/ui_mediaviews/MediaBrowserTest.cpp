// The media browser offscreen over a real library in a scratch folder, with the engines faked:
// clicks and keys through QTest, the corner controls, the context menu read without running it,
// the keyboard record, the empty state, snapshot runs, scrolling to imported media, and pixels
// of the painted tiles and rows.
#include <gtest/gtest.h>

#include <fstream>

#include <fmt/format.h>

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "MediaLibraryFixture.h"
#include "ViewTestSupport.h"
#include "app/AppStateKeyboard.h"
#include "app/MediaPanels.h"
#include "base/Connection.h"
#include "control/qt/DeckKeyFilter.h"
#include "ui/kit/model/Theme.h"
#include "ui/mediaviews/MediaBrowser.h"
#include "ui/mediaviews/MediaGridKeys.h"
#include "ui/mediaviews/model/MediaPoolModel.h"
#include "ui/kit/model/PlainToolTip.h"
#include "ui/mediaviews/model/MediaTake.h"
#include "ui/mediaviews/model/MediaWorkspaceState.h"

namespace velmorant {
namespace {

/// The browser's parent: records the keys that travel on to it.
class KeyHost : public QWidget {
public:
    // Qt key codes in the order they arrive. The list only grows, so a test that checks it whole
    // clears it first.
    std::vector<int> keys;

protected:
    // A key event that a child widget ignores goes on to its parent, so what lands here is what
    // the browser left alone. The base handler isn't called, so the key stops here.
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

/// The open panel's stand-in: counts its showings and chooses nothing.
struct CountingPanels final : MediaPanels {
    // Adds up over the life of the object; a test that goes through both layouts sets it back to 0
    // for each.
    int shown = 0;
    // An empty list is the answer of a panel closed without a choice, so Locate can be pressed
    // without relinking anything.
    std::vector<std::filesystem::path> chooseFiles(const OpenPanelRequest&) override {
        ++shown;
        return {};
    }
    bool askRelinkAll(const std::string&, const std::string&) override { return false; }
};

// Each channel is mixed as over × opacity + under × (1 − opacity) and rounded, and the result is
// opaque. An accent channel of 200 at 0.15 over 40 gives 30 + 34 = 64.
QColor blend(const QColor& over, double opacity, const QColor& under) {
    auto mix = [&](int a, int b) { return int(std::lround(a * opacity + b * (1 - opacity))); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

// The usual path through a test: put assets in the library, hand the pool's list to make, then act
// through clickCell and key or on the view directly. Results are read in three places: the pane
// for selection and anchor, the state for the cue and alerts, and the faked services' call log for
// what was asked of the engine.
class MediaBrowserTest : public test::MediaLibraryFixture {
protected:
    // The base goes first, since the pane is built on the state that the base sets up.
    void SetUp() override {
        MediaLibraryFixture::SetUp();
        pane = std::make_unique<MediaWorkspaceState>(*state, false);
    }
    // Goes from the users to what they use: the host takes the browser with it, then the pane the
    // browser worked on goes, then the cache is shut down, and last the base clears up the state
    // under the pane.
    void TearDown() override {
        host.reset();
        pane.reset();
        cache.shutdown();
        MediaLibraryFixture::TearDown();
    }

    /// An asset whose file exists, so that it can be cued.
    MediaAsset playable(const std::string& name) {
        // The stream is a temporary that closes at the end of this statement, so the file is on
        // disk before add runs. One byte will do: these tests need the file to exist, not to
        // decode.
        std::ofstream(scratch.path() / (name + ".mov")) << "x";
        return add(name);
    }
    /// "Gone", whose file is missing, and "Here", in pool order; the open panel counts its showings.
    std::vector<MediaAsset> missingThenPlayable(const std::shared_ptr<CountingPanels>& panels) {
        // Installed before any browser exists, so that Locate reaches the counting panel and opens
        // no real dialog.
        state->mediaPanels = panels;
        playable("Here");
        // Unlike playable, this writes no file. It is added after "Here" and still comes first in
        // the pool, which is why the tests use row 0 for the missing asset and row 1 for the
        // playable one.
        const MediaAsset gone = add("Gone");
        // Sets the flag in the document directly, so the tests don't depend on when a check for
        // missing files would run.
        library->mutate([&](MediaLibrary::Document& document) {
            for (auto& asset : document.assets)
                if (asset.id == gone.id) asset.missing = true;
        });
        // The list returned below is a copy of the assets, so the missing flag has to have arrived
        // before it is taken.
        settle();
        return pane->poolAssets();
    }
    std::vector<MediaAsset> playables(int count) {
        // Two digits make name order and number order agree, so row i is clip i. Without the zero,
        // "Clip 10" would sort ahead of "Clip 2" and the row numbers in the tests would point at
        // other assets.
        for (int i = 0; i < count; ++i) playable(fmt::format("Clip {:02}", i));
        return pane->poolAssets();
    }

    // Builds a new host window with one browser in it and replaces the previous pair. The browser
    // is laid out and shown when this returns, so cell positions can be used at once.
    MediaBrowser& make(std::vector<MediaAsset> assets, MediaPoolLayout layout = MediaPoolLayout::grid,
                       bool snapshot = false, QSize size = QSize(700, 500), MediaGridKeys* record = nullptr) {
        // The host owns its layout and the browser as Qt children. Resetting it frees both, and
        // the plain browser pointer is then good only after the next make.
        host = std::make_unique<KeyHost>();
        auto* layoutBox = new QVBoxLayout(host.get());
        layoutBox->setContentsMargins(0, 0, 0, 0);
        // Without a record of its own the test gets the fixture's, which keeps focus state from
        // passing between tests through the shared one.
        browser = new MediaBrowser(*pane, snapshot, cache, record ? *record : keys, host.get());
        layoutBox->addWidget(browser);
        // Removal only records the ids. Nothing leaves the library, so a test can ask for several
        // removals over the same assets.
        removing = browser->connectRemove([this](const std::set<Uuid>& ids) { removed.push_back(ids); });
        addingMedia = browser->connectAddMedia([this] { ++addMediaCalls; });
        // Takes the place of running the menu, which would wait for a user and hang the test. Only
        // the texts of the latest menu are kept.
        browser->runMenu = [this](QMenu& menu, QPoint) {
            menus.clear();
            for (QAction* action : menu.actions()) menus.push_back(action->text());
        };
        // The inputs go in before the window shows, so its first layout already has the cells.
        setAssets(std::move(assets), layout);
        host->resize(size);
        host->show();
        // Lets the show, resize and layout events through; before that, cell could return
        // rectangles from an earlier geometry.
        QCoreApplication::processEvents();
        return *browser;
    }
    // Starts from fresh Inputs each time, so an input not set here goes back to its default and
    // nothing carries over from the call before.
    void setAssets(std::vector<MediaAsset> assets, MediaPoolLayout layout = MediaPoolLayout::grid,
                   bool showsAddButton = true) {
        MediaBrowser::Inputs inputs;
        inputs.assets = std::move(assets);
        inputs.layout = layout;
        inputs.emptyTitle = "No Media";
        inputs.emptyDetail = "Add videos, images or sound.";
        inputs.showsAddButton = showsAddButton;
        browser->setInputs(std::move(inputs));
        // A new list or layout moves the cells, so pending events are handled before anyone asks
        // for a position.
        QCoreApplication::processEvents();
    }
    // In viewport coordinates, and so dependent on scrolling. To compare with the screen or with a
    // grabbed picture it must be mapped first.
    QRect cell(int row) const { return browser->view()->visualRect(browser->model()->index(row)); }
    // The centre of the cell is clear of the corner controls, so this counts as a click on the
    // cell itself. The row has to be scrolled into view.
    void clickCell(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(browser->view()->viewport(), Qt::LeftButton, modifiers, cell(row).center());
    }
    // Sent to the view by name, whether or not it has focus. It passes through the application's
    // event filters on the way, which the deck key filter test relies on.
    void key(int key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(browser->view(), Qt::Key(key), modifiers); }
    // Matches the start of each logged call, since its arguments follow the name. The count is a
    // running total until clearCalls, so the tests expect sums and not single steps.
    int cueCalls() const {
        return int(std::count_if(services->calls().begin(), services->calls().end(),
                                 [](const std::string& call) { return call.starts_with("cueMediaInPreview"); }));
    }
    int toggleCalls() const {
        return int(std::count_if(services->calls().begin(), services->calls().end(),
                                 [](const std::string& call) { return call.starts_with("previewMediaTogglePlay"); }));
    }
    // The rows index the given list, which must be the one the browser shows. As the result is a
    // set, the order of the rows doesn't matter.
    std::set<Uuid> ids(const std::vector<MediaAsset>& assets, std::initializer_list<int> rows) {
        std::set<Uuid> out;
        for (int row : rows) out.insert(assets[size_t(row)].id);
        return out;
    }

    // Declared ahead of the host along with the record and the pane. Members are destroyed in
    // reverse order, so these three would outlast the browser even without TearDown.
    ThumbnailImageCache cache{16u << 20};
    MediaGridKeys keys;
    std::unique_ptr<MediaWorkspaceState> pane;
    std::unique_ptr<KeyHost> host;
    // Owned by the host. It is null until the first make, which the tests that loop over layouts
    // use to tell whether to build a browser or only change its inputs.
    MediaBrowser* browser = nullptr;
    // One entry for each request, including requests with an empty set.
    std::vector<std::set<Uuid>> removed;
    std::vector<QString> menus;
    int addMediaCalls = 0;
    Connection removing, addingMedia;
};

// Each step starts from the selection and anchor the step before left, so the order of the clicks
// matters.
TEST_F(MediaBrowserTest, ClicksSelectWithCtrlAndShiftAndAPlainClickCues) {
    const auto assets = playables(6);
    make(assets);
    clickCell(1);
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {1}));
    ASSERT_TRUE(state->mediaPreviewCue());
    EXPECT_EQ(state->mediaPreviewCue()->assetID, assets[1].id);
    EXPECT_EQ(cueCalls(), 1);

    // The range runs from the anchor, row 1, to the clicked row 4, and the anchor stays, so a
    // second Shift click would measure from row 1 again.
    clickCell(4, Qt::ShiftModifier);
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {1, 2, 3, 4}));
    EXPECT_EQ(pane->anchorID(), assets[1].id);
    // Row 2 leaves the selection and still becomes the anchor: the anchor is the last cell acted
    // on and need not be selected.
    clickCell(2, Qt::ControlModifier);
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {1, 3, 4}));
    EXPECT_EQ(pane->anchorID(), assets[2].id);
    EXPECT_EQ(cueCalls(), 1) << "Ctrl and Shift leave Preview alone";

    // Three rows shrink to the one clicked. The cue count stays at 1 because Preview has held this
    // asset since the first click.
    clickCell(1);
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {1}));
    EXPECT_EQ(cueCalls(), 1) << "the asset Preview holds is not cued again";
    // The click also gave the view focus, and the record names the top-level window, not the
    // browser, as the place where that focus is.
    EXPECT_EQ(keys.window(), host.get());
    EXPECT_TRUE(keys.focused());
    EXPECT_EQ(keys.targetID(), assets[1].id);

    // The view's own selection model only mirrors the pane's selection.
    const auto mirrored = browser->view()->selectionModel()->selectedIndexes();
    // Exactly one index, though the view itself received Shift and Ctrl clicks: had it kept a
    // selection of its own, leftover rows would show here.
    ASSERT_EQ(mirrored.size(), 1);
    EXPECT_EQ(mirrored.front().row(), 1);
}

TEST_F(MediaBrowserTest, CornerControlsAndTheRowsBlankEnd) {
    auto panels = std::make_shared<CountingPanels>();
    const auto assets = missingThenPlayable(panels);
    ASSERT_EQ(assets.size(), 2u);
    ASSERT_TRUE(assets[0].missing);
    make(assets);
    // Row 1 is selected so that a press on row 0's controls that also counted as a click on the
    // cell would show as a changed selection.
    pane->setSelectedAssets(ids(assets, {1}));

    const auto layout = MediaTileDelegate::layout(QRectF(cell(0)), assets[0]);
    // The point comes from the delegate's own layout function, so the test follows the control if
    // the tile is rearranged.
    QTest::mouseClick(browser->view()->viewport(), Qt::LeftButton, {}, layout.locate.center().toPoint());
    EXPECT_EQ(panels->shown, 1) << "Locate… opens the panel";
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {1})) << "and is no click on the tile";
    EXPECT_EQ(cueCalls(), 0);

    QTest::mouseClick(browser->view()->viewport(), Qt::LeftButton, {}, layout.menu.center().toPoint());
    ASSERT_FALSE(menus.empty()) << "the add-to-playlist menu";
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {1}));

    // In the list, the blank space before the trailing controls is the row's button.
    setAssets(assets, MediaPoolLayout::list);
    // The point lies 12 to the left of the menu control, at mid-height. The assertion keeps it
    // more than 100 past the start of the title, so that it lies well along the row.
    const auto row = MediaListRowDelegate::layout(QRectF(cell(1)), assets[1]);
    const QPoint blank(int(row.menu.left()) - 12, int(row.row.center().y()));
    ASSERT_GT(blank.x(), row.title.left() + 100);
    QTest::mouseClick(browser->view()->viewport(), Qt::LeftButton, {}, blank);
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {1}));
    // Row 1 was selected beforehand, so the selection proves nothing here. The count going from 0
    // to 1 shows that the click arrived, and arrived once.
    EXPECT_EQ(cueCalls(), 1) << "one click, one cue";
}

// Walks the tree from list to cell to control and checks at each level that role, rectangle and
// hit test agree, then presses the controls through their actions.
TEST_F(MediaBrowserTest, EachCellAndItsCornerControlsAreTheirOwnAccessibleElements) {
    auto panels = std::make_shared<CountingPanels>();
    const auto assets = missingThenPlayable(panels);
    ASSERT_EQ(assets.size(), 2u);
    ASSERT_TRUE(assets[0].missing);

    for (const MediaPoolLayout layout : {MediaPoolLayout::grid, MediaPoolLayout::list}) {
        SCOPED_TRACE(layout == MediaPoolLayout::grid ? "grid" : "list");
        // The second pass keeps the same browser, so the elements also have to follow a change of
        // layout.
        if (!browser) make(assets, layout);
        else setAssets(assets, layout);
        // Set again in each pass, because the pass before ends with row 0 selected.
        pane->setSelectedAssets(ids(assets, {1}));
        QCoreApplication::processEvents();
        // The panel and the call log live through both passes; without these resets the second
        // would count the first one's calls.
        panels->shown = 0;
        services->clearCalls();

        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(browser->view());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->role(), QAccessible::List);
        ASSERT_EQ(list->childCount(), 2);
        QAccessibleInterface* missing = list->child(0);
        QAccessibleInterface* here = list->child(1);
        ASSERT_TRUE(missing && here);
        // Compared by pointer: assistive tools hold on to elements, so asking twice must not make
        // a second one.
        EXPECT_EQ(list->child(0), missing) << "the same element each time it is asked";
        EXPECT_EQ(list->indexOfChild(here), 1);
        EXPECT_EQ(here->parent(), list);
        EXPECT_EQ(here->role(), QAccessible::ListItem);
        // Compared with what the model says, not with fixed words, so this test needn't change
        // when the spoken label does.
        EXPECT_EQ(here->text(QAccessible::Name), browser->model()->index(1).data(Qt::AccessibleTextRole).toString());
        EXPECT_TRUE(here->state().selected);
        EXPECT_FALSE(missing->state().selected);
        // Accessible rectangles are in screen coordinates and cell is in viewport coordinates,
        // hence the mapping.
        const QRect cellOnScreen(browser->view()->viewport()->mapToGlobal(cell(1).topLeft()), cell(1).size());
        EXPECT_EQ(here->rect(), cellOnScreen);
        EXPECT_EQ(list->childAt(cellOnScreen.center().x(), cellOnScreen.center().y()), here);

        // The missing file's cell: Locate… first, then the menu; the other only the menu.
        ASSERT_EQ(missing->childCount(), 2);
        // The order is also the one in which a screen reader meets the controls, and the table
        // below depends on it.
        ASSERT_EQ(here->childCount(), 1);
        struct Control {
            QAccessibleInterface* element;
            QAccessible::Role role;
            QString name, help;
        };
        // The name of Locate carries the asset's name, so that several missing files can be told
        // apart by ear; its help is the same for each.
        const Control controls[] = {
            {missing->child(0), QAccessible::Button, "Locate Gone", "Locate. Find the moved file and relink it."},
            {missing->child(1), QAccessible::ButtonMenu, "Add to Playlist", "Add to Playlist. Adds it to the end of a playlist."},
            {here->child(0), QAccessible::ButtonMenu, "Add to Playlist", "Add to Playlist. Adds it to the end of a playlist."},
        };
        for (const Control& c : controls) {
            ASSERT_NE(c.element, nullptr);
            SCOPED_TRACE(c.name.toStdString());
            EXPECT_EQ(c.element->role(), c.role);
            EXPECT_EQ(c.element->text(QAccessible::Name), c.name);
            EXPECT_EQ(c.element->text(QAccessible::Description), c.help);
            EXPECT_TRUE(c.element->parent() == missing || c.element->parent() == here);
            EXPECT_TRUE(c.element->parent()->rect().contains(c.element->rect())) << "it lies inside its cell";
            // The way back: the centre of the control's rectangle must lead to the same element,
            // not to the cell around it.
            EXPECT_EQ(c.element->parent()->childAt(c.element->rect().center().x(), c.element->rect().center().y()),
                      c.element);
            ASSERT_NE(c.element->actionInterface(), nullptr);
            EXPECT_TRUE(c.element->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        }

        // Their actions do what a press on them does, and never click the cell.
        controls[0].element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Counts from the reset above, so 1 means exactly one showing in this layout.
        EXPECT_EQ(panels->shown, 1) << "Locate… opens the panel";
        // Emptied first, as the list would otherwise keep the texts of an earlier menu and the
        // check could pass without a new one.
        menus.clear();
        controls[2].element->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
        EXPECT_FALSE(menus.empty()) << "the add-to-playlist menu";
        EXPECT_EQ(pane->selectedAssets(), ids(assets, {1}));
        EXPECT_EQ(cueCalls(), 0);
        // The cell's own press is a click on it: it selects and cues.
        missing->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The selection moves from row 1 to row 0, so this press did reach the cell, unlike the
        // presses on the controls.
        EXPECT_EQ(pane->selectedAssets(), ids(assets, {0}));
    }
}

// Puts both assets in states that show badges, then asks for help at the centre of each control
// and badge, in both layouts.
TEST_F(MediaBrowserTest, CornerControlsAndBadgesShowTheirOwnHelp) {
    auto panels = std::make_shared<CountingPanels>();
    const auto assets = missingThenPlayable(panels);
    ASSERT_TRUE(assets[0].missing);
    // "Here" is on air and cued in Preview; "Gone" is missing and selected with it.
    putOnProgram(assets[1]);
    // Copies the status, changes one flag and sets it back whole, which keeps what putOnProgram
    // wrote. A showing Output Window is what turns "On Program" into "On Air" here.
    ProgramStatus program = state->program();
    program.outputWindowShowing = true;
    state->program.set(program);
    // Written straight into the state and not through a click, so the cue needs no selection and
    // no engine call.
    state->mediaPreviewCue.set(MediaCue{assets[1].id, std::nullopt, 0, "Here", false});
    for (const MediaPoolLayout layout : {MediaPoolLayout::grid, MediaPoolLayout::list}) {
        SCOPED_TRACE(layout == MediaPoolLayout::grid ? "grid" : "list");
        if (!browser) make(assets, layout);
        else setAssets(assets, layout);
        // With two assets selected the menu's help speaks of "the selection". With one selected,
        // as in the test above, it says "it".
        pane->setSelectedAssets(ids(assets, {0, 1}));
        QCoreApplication::processEvents();
        MediaCellDelegate& cells = *browser->delegate();
        const QRectF gone(cell(0)), here(cell(1));
        const auto hereBadges = cells.badges(here, assets[1], browser->model()->tallies(1));
        // The on-air badge comes first and the Preview badge second; the cases below use these
        // positions.
        ASSERT_EQ(hereBadges.size(), 2u);
        const auto goneBadges = cells.badges(gone, assets[0], browser->model()->tallies(0));
        ASSERT_EQ(goneBadges.size(), 1u);
        // Missing is a fact about the file and not a tally, so the badge has none. The same split
        // leaves the accessible value empty at the end of this test.
        EXPECT_FALSE(goneBadges[0].tally) << "the missing badge";
        auto at = [](const QRectF& rect) { return rect.center().toPoint(); };
        const struct {
            QPoint point;
            QString help;
        } cases[] = {
            {at(cells.partRect(gone, assets[0], MediaCellHit::locate)), "Locate. Find the moved file and relink it."},
            {at(cells.partRect(here, assets[1], MediaCellHit::menu)),
             "Add to Playlist. Adds the selection to the end of a playlist."},
            {at(goneBadges[0].rect),
             "Missing. The file was moved, renamed or is on a drive that isn't connected. Locate\u2026 finds it."},
            {at(hereBadges[0].rect), "On Air. Viewers are seeing this now."},
            {at(hereBadges[1].rect), "In Preview. Take (T) puts it on Program; viewers don't see it until then."},
        };
        // The expected words go through plainToolTip as well, so both sides are compared in the
        // same form.
        for (const auto& c : cases) EXPECT_EQ(browser->helpAt(c.point), plainToolTip(c.help)) << c.help.toStdString();
        // Elsewhere on the cell its own help, and on no cell none.
        const QPoint plain = layout == MediaPoolLayout::grid
                                 ? at(MediaTileDelegate::layout(here, assets[1]).name)
                                 : at(MediaListRowDelegate::layout(here, assets[1]).details);
        EXPECT_EQ(browser->helpAt(plain), browser->model()->index(1).data(Qt::ToolTipRole).toString());
        // Two cells don't fill the viewport, so its last corner lies over no cell.
        EXPECT_TRUE(browser->helpAt(browser->view()->viewport()->rect().bottomRight()).isEmpty());
    }

    // A program badge, and one program-only asset's value for assistive tools.
    program.outputWindowShowing = false;
    // With the window no longer showing and the cue cleared, asset 1 is still on Program but
    // nobody receives it, and its two badges become one.
    state->program.set(program);
    state->mediaPreviewCue.set(std::nullopt);
    QCoreApplication::processEvents();
    const auto badges = browser->delegate()->badges(QRectF(cell(1)), assets[1], browser->model()->tallies(1));
    ASSERT_EQ(badges.size(), 1u);
    EXPECT_EQ(browser->helpAt(badges[0].rect.center().toPoint()),
              plainToolTip("On Program. Nobody receives Program yet (no stream or Output Window)."));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(browser->view());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->child(1)->text(QAccessible::Value), "Program");
    // The missing asset has a badge but no tally, and the value speaks only of tallies.
    EXPECT_EQ(list->child(0)->text(QAccessible::Value), "");
}

// The counts run through the whole test: three arrow steps make three cues, and the later Return
// on another asset makes the fourth.
TEST_F(MediaBrowserTest, KeysWalkCueRemoveAndSelectAll) {
    const auto assets = playables(5);
    make(assets, MediaPoolLayout::list);

    // With no anchor and no selection there is nothing to cue, so the key answers with an alert
    // and not with silence.
    key(Qt::Key_Return);
    EXPECT_EQ(alertTitles().back(), "Nothing selected");
    EXPECT_EQ(state->alertsModel.alerts().back().detail,
              "Click a tile or use the arrow keys, then press Return to cue it.");

    key(Qt::Key_Down);
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {0})) << "no anchor: the first";
    key(Qt::Key_Down);
    key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {2})) << "Ctrl+arrow walks like an arrow";
    // One cue for each of the three steps, rows 0, 1 and 2. The cue follows the arrow even with
    // Ctrl held, while a Ctrl click leaves Preview alone.
    EXPECT_EQ(cueCalls(), 3);
    ASSERT_TRUE(state->mediaPreviewCue());
    EXPECT_EQ(state->mediaPreviewCue()->assetID, assets[2].id);

    key(Qt::Key_Return);
    EXPECT_EQ(toggleCalls(), 1) << "Return on the asset Preview holds plays or pauses it";
    key(Qt::Key_Space);
    EXPECT_EQ(toggleCalls(), 2);
    // Moves the key target without touching the selection, so the two differ: the target is row 4
    // and the selection is still row 2.
    pane->setAnchorID(assets[4].id);
    key(Qt::Key_Return);
    EXPECT_EQ(cueCalls(), 4);
    EXPECT_EQ(state->mediaPreviewCue()->assetID, assets[4].id) << "Return on another asset cues it";
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {2})) << "and leaves the selection";

    // Drops anything recorded so far, so that the comparison of the whole list below sees the next
    // key alone.
    host->keys.clear();
    key(Qt::Key_A);
    EXPECT_EQ(host->keys, std::vector<int>{Qt::Key_A}) << "a without Ctrl goes on";
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {0, 1, 2, 3, 4}));

    // Delete passes the whole selection, hidden ids too; Backspace an empty one too.
    const Uuid hidden = add("Hidden").id;
    // The hidden asset is in the library but not in the browser, whose inputs weren't set again.
    // Its id must still be passed on.
    pane->setSelectedAssets({assets[1].id, hidden});
    key(Qt::Key_Delete);
    pane->setSelectedAssets({});
    // An empty selection also reaches the handler, as an empty set, so whoever connects to removal
    // has to cope with one.
    key(Qt::Key_Backspace);
    ASSERT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0], (std::set<Uuid>{assets[1].id, hidden}));
    EXPECT_EQ(removed[1], std::set<Uuid>{});
}

TEST_F(MediaBrowserTest, KeysOnAnEmptyPoolChangeNothing) {
    make({});
    EXPECT_TRUE(browser->showsEmptyPage());
    // With no anchor an arrow goes to the first row, and here there is no first row to go to.
    for (int k : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up}) key(k);
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(pane->selectedAssets().empty());
    EXPECT_EQ(cueCalls(), 0);
}

TEST_F(MediaBrowserTest, ContextMenuActsOnTheClickedAssetOrTheWholeSelection) {
    const auto assets = playables(4);
    // The name holds tags and an ampersand, the characters a menu or label could take as markup or
    // as a mnemonic.
    const Uuid custom = library->addPlaylist("Show <b>A&B</b>").id;
    settle();
    make(assets);
    // Leaves row 1 out, so the first menu below opens outside the selection and the second, on row
    // 3, inside it.
    pane->setSelectedAssets(ids(assets, {0, 2, 3}));
    // Separators are left out, so the expected lists hold entries only and don't change with the
    // grouping.
    auto texts = [](const QMenu& menu) {
        std::vector<QString> out;
        for (QAction* action : menu.actions())
            if (!action->isSeparator()) out.push_back(action->text());
        return out;
    };
    // Needs the exact text, including the ellipsis and doubled ampersands, and returns null if
    // there is none.
    auto find = [](const QMenu& menu, const QString& text) -> QAction* {
        for (QAction* action : menu.actions())
            if (action->text() == text) return action;
        return nullptr;
    };

    {
        QMenu menu;
        browser->buildContextMenu(menu, assets[1]);
        // The asset is neither missing nor a favourite, so the list has no Locate and offers to
        // add it to the favourites. Both variants come up further down.
        EXPECT_EQ(texts(menu),
                  (std::vector<QString>{"Show in Preview", "Take to Program", "Add to Playlist", "Use as Holding Slide",
                                        "Add to Favorites", "Move to Folder", "Show in File Manager",
                                        "Remove from Media\u2026"}));
        // Triggering the action runs its handler without the menu ever being shown.
        find(menu, "Remove from Media\u2026")->trigger();
        ASSERT_EQ(removed.size(), 1u);
        EXPECT_EQ(removed[0], ids(assets, {1})) << "outside the selection: the asset alone";
        EXPECT_EQ(pane->selectedAssets(), ids(assets, {0, 2, 3}));
    }
    {
        QMenu menu;
        browser->buildContextMenu(menu, assets[3]);
        find(menu, "Remove from Media\u2026")->trigger();
        // The same entry on a selected asset passes the whole selection, so the clicked asset
        // decides between one id and three.
        EXPECT_EQ(removed[1], ids(assets, {0, 2, 3}));
        QMenu* playlists = find(menu, "Add to Playlist")->menu();
        ASSERT_TRUE(playlists);
        std::vector<QString> titles = texts(*playlists);
        ASSERT_FALSE(titles.empty());
        // In a menu text Qt takes a single & as the mark of a mnemonic and draws && as one, so A&B
        // has to be passed as A&&B to read right.
        EXPECT_EQ(titles.back(), "Show <b>A&&B</b>") << "names alone, no counts, no mnemonic";
        find(*playlists, "Show <b>A&&B</b>")->trigger();
        settle();
        std::vector<Uuid> added;
        for (const auto& playlist : state->mediaModel.mediaDocument().playlists)
            if (playlist.id == custom)
                for (const auto& item : playlist.items) added.push_back(item.assetID);
        // The selection is a set of random ids with no useful order, so rows 0, 2, 3 can only come
        // out in this order if the browser follows the pool.
        EXPECT_EQ(added, (std::vector<Uuid>{assets[0].id, assets[2].id, assets[3].id})) << "in display order";
    }

    // One favourite and one missing asset, so that the loop below meets both forms of each entry.
    library->setFavorite(assets[2].id, true);
    const MediaAsset gone = add("Gone");
    library->mutate([&](MediaLibrary::Document& document) {
        for (auto& asset : document.assets)
            if (asset.id == gone.id) asset.missing = true;
    });
    settle();
    for (const auto& asset : pane->poolAssets()) {
        QMenu menu;
        browser->buildContextMenu(menu, asset);
        const auto all = texts(menu);
        EXPECT_EQ(std::count(all.begin(), all.end(), "Locate\u2026"), asset.missing ? 1 : 0) << asset.name;
        // The two counts must differ, so a menu can't show both entries or neither. The next check
        // says which one it is.
        EXPECT_NE(std::count(all.begin(), all.end(), "Add to Favorites"),
                  std::count(all.begin(), all.end(), "Remove from Favorites"));
        EXPECT_EQ(std::count(all.begin(), all.end(), "Remove from Favorites"), asset.isFavorite ? 1 : 0);
    }
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {0, 2, 3})) << "building a menu selects nothing";

    // Every entry is plain text, the folders of its Move to Folder submenu too.
    library->addFolder("Bumpers");
    settle();
    QMenu menu;
    browser->buildContextMenu(menu, assets[0]);
    QMenu* folders = find(menu, "Move to Folder")->menu();
    ASSERT_TRUE(folders);
    ASSERT_TRUE(find(*folders, "Bumpers"));
    for (QMenu* each : {&menu, folders})
        for (QAction* action : each->actions()) EXPECT_TRUE(action->icon().isNull()) << action->text().toStdString();
}

TEST_F(MediaBrowserTest, ShowInPreviewSelectsAloneAndCues) {
    const auto assets = playables(3);
    make(assets);
    pane->setSelectedAssets(ids(assets, {0, 1}));
    QMenu menu;
    browser->buildContextMenu(menu, assets[2]);
    // Show in Preview is the first entry, as the full list in the test above shows.
    menu.actions().front()->trigger();
    // The selection of two is replaced, while Remove on an asset outside the selection leaves the
    // selection as it is.
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {2}));
    EXPECT_EQ(state->mediaPreviewCue()->assetID, assets[2].id);
}

TEST_F(MediaBrowserTest, EmptyStateSnapshotAndColumns) {
    make({});
    EXPECT_TRUE(browser->showsEmptyPage());
    EXPECT_TRUE(browser->addButton()->isVisibleTo(browser));
    QTest::mouseClick(browser->addButton(), Qt::LeftButton);
    EXPECT_EQ(addMediaCalls, 1);
    setAssets({}, MediaPoolLayout::list, false);
    EXPECT_TRUE(browser->showsEmptyPage());
    EXPECT_FALSE(browser->addButton()->isVisibleTo(browser));
    // A copy of the current inputs with one field changed, so the list layout and the absent add
    // button stay as they were.
    MediaBrowser::Inputs named = browser->inputs();
    named.emptyTitle = "No Media in <b>A&B</b>";
    browser->setInputs(named);
    // Stays false when no label has the text too, so a label that was changed fails the test just
    // like one in rich text.
    bool shownPlain = false;
    for (const QLabel* label : browser->emptyPage()->findChildren<QLabel*>())
        if (label->text() == "No Media in <b>A&B</b>") shownPlain = label->textFormat() == Qt::PlainText;
    EXPECT_TRUE(shownPlain) << "a folder's name is shown as it is written";

    const auto assets = playables(20);
    // The old browser goes before the new one is built. Left to make, the new host would be
    // created first and the old one released only on assignment.
    host.reset();
    // Snapshot mode, at a width where three tiles fit, and tall enough that row 5, clicked below,
    // is in view.
    make(assets, MediaPoolLayout::grid, true, QSize(498, 1400));
    EXPECT_FALSE(browser->showsEmptyPage());
    EXPECT_EQ(browser->view()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(browser->view()->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(browser->columns(), 3);
    // Renders the browser once, so the cells have been laid out before their positions are
    // compared.
    browser->grab();
    EXPECT_EQ(cell(1).top(), cell(0).top());
    EXPECT_EQ(cell(2).top(), cell(0).top());
    EXPECT_GT(cell(3).top(), cell(0).top()) << "three tiles to a row at 498 points";
    // Row 3 starts the second line: lower than row 0, with the same left edge.
    EXPECT_EQ(cell(3).left(), cell(0).left());

    clickCell(5);
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {5})) << "a snapshot still selects and cues";
    EXPECT_EQ(state->mediaPreviewCue()->assetID, assets[5].id);
    EXPECT_FALSE(keys.focused()) << "and takes no focus";
}

// Makes the pool much taller than the window, then sets two import reports: one that added nothing
// and one that did.
TEST_F(MediaBrowserTest, AnImportScrollsItsFirstAddedAssetIntoView) {
    const auto assets = playables(40);
    make(assets, MediaPoolLayout::grid, false, QSize(700, 300));
    const QModelIndex last = browser->model()->index(39);
    // Checks the starting point: if the last tile were already in view, the test would pass
    // without any scrolling.
    ASSERT_FALSE(browser->view()->visualRect(last).intersects(browser->view()->viewport()->rect()));
    state->lastMediaImportReport.set(MediaImportReport{{}, {}, "Skipped 1.", {}});
    EXPECT_EQ(browser->view()->verticalScrollBar()->value(), 0) << "nothing added, nothing scrolls";
    // The report names row 39 before row 0, which is already in view. The view must go by the
    // order of the report; by display order it would stay at the top.
    state->lastMediaImportReport.set(MediaImportReport{{assets[39].id, assets[0].id}, {}, "Added 2 items.", {}});
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser->view()->visualRect(last).intersects(browser->view()->viewport()->rect()));
}

// Two browsers in two windows share one record, which must name the window that has focus and be
// cleared only from there.
TEST_F(MediaBrowserTest, TheRecordFollowsTheBrowserThatHasFocusAcrossWindows) {
    const auto assets = playables(3);
    make(assets);
    MediaBrowser* first = browser;
    KeyHost otherWindow;
    // Built on the same pane, cache and record as the first, so only the window tells the two
    // apart.
    auto* second = new MediaBrowser(*pane, false, cache, keys, &otherWindow);
    second->setInputs(first->inputs());
    otherWindow.show();

    // Selects two rows without an anchor, so the browser has to choose the key target itself.
    pane->setSelectedAssets(ids(assets, {2, 1}));
    first->focusPool();
    EXPECT_TRUE(keys.hasFocusIn(host.get()));
    EXPECT_EQ(keys.targetID(), assets[1].id) << "the first selected in display order";
    // No focus event here: moving the anchor alone has to update the record.
    pane->setAnchorID(assets[2].id);
    EXPECT_EQ(keys.targetID(), assets[2].id) << "follows the key target";

    second->focusPool();
    EXPECT_TRUE(keys.hasFocusIn(&otherWindow));
    // Sent by hand, as if the first browser heard of its loss of focus late, after the second had
    // written its window into the record.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(first->view(), &out);
    EXPECT_TRUE(keys.hasFocusIn(&otherWindow)) << "the other window's browser leaves the record alone";
    // The same event clears the record when it comes from the browser whose window the record
    // names.
    QCoreApplication::sendEvent(second->view(), &out);
    EXPECT_FALSE(keys.focused());

    second->focusPool();
    // Resigning gives up Qt's focus too; otherwise the view would go on receiving keys that the
    // record says are not its own.
    keys.resignIn(&otherWindow);
    EXPECT_FALSE(keys.focused());
    EXPECT_FALSE(second->view()->hasFocus());
    // Deleting a child takes it off its parent's list, so otherWindow doesn't free it again.
    delete second;
}

// The filter and the grid both want Space and the arrows, and the shared record decides between
// them. The counts show that a key went to one of them and not to both.
TEST_F(MediaBrowserTest, TheDeckKeyFilterLeavesSpaceAndTheArrowsToTheGridAsTheRecordSays) {
    const auto assets = playables(3);
    // The hooks are static functions that read the process-wide record, so the browser has to
    // write to that one and not to the fixture's.
    MediaGridKeys& shared = MediaGridKeys::shared();
    make(assets, MediaPoolLayout::list, false, QSize(500, 400), &shared);
    DeckKeyFilter::Hooks hooks;
    hooks.isMediaGrid = &MediaGridKeys::isFocusedGrid;
    // Evaluated at each call from the state as it is then, so the answer changes as soon as
    // Preview or the target does.
    hooks.mediaGridSpaceCues = [this] { return MediaGridKeys::focusedGridSpaceCues(mediaTallyInputs(*state, *state, *state).previewCue); };
    DeckKeyFilter filter(makeDeckKeyboard(*state), host.get(), hooks);
    filter.install();
    // Qt gives a widget keyboard focus only in an active window, so activation is waited for
    // before focus is set, and both before the first key.
    host->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    browser->view()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->view()->hasFocus(); }));
    ASSERT_TRUE(MediaGridKeys::hasFocus(host.get()));

    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {1})) << "the arrows walk the grid";
    // Down twice goes to row 0 and then to row 1, with a cue for each.
    EXPECT_EQ(cueCalls(), 2);

    // Preview holds the target from the pool: Space is the transport's, once.
    key(Qt::Key_Space);
    // One toggle, though the filter and the grid could each have answered Space; two would mean
    // both did.
    EXPECT_EQ(toggleCalls(), 1);
    EXPECT_EQ(cueCalls(), 2);
    // Another target: Space cues it in the grid.
    pane->setAnchorID(assets[2].id);
    // The target is now row 2 while Preview holds row 1, so the key goes to the grid and raises
    // the cues from 2 to 3.
    key(Qt::Key_Space);
    EXPECT_EQ(cueCalls(), 3);
    EXPECT_EQ(state->mediaPreviewCue()->assetID, assets[2].id);
    EXPECT_EQ(toggleCalls(), 1);

    // Without the record the deck takes the arrows, though the view keeps Qt's focus.
    shared.setFocused(false);
    key(Qt::Key_Down);
    EXPECT_EQ(pane->selectedAssets(), ids(assets, {1}));
    EXPECT_EQ(cueCalls(), 3);
    host.reset();
    // The record was cleared above, and taking the browser down must not set it again, since it
    // outlives this test.
    EXPECT_FALSE(shared.focused());
}

TEST_F(MediaBrowserTest, TheProgramTallyTurnsToOnAirWithEveryWayOfGoingOnAir) {
    const auto assets = playables(2);
    make(assets);
    putOnProgram(assets[1]);
    QCoreApplication::processEvents();
    // The starting point: on Program with nobody receiving it. Each way below has to lead away
    // from this and back to it.
    ASSERT_EQ(browser->model()->tallies(1), std::vector{MediaCueTally::program});
    // Each entry turns one output on or off by replacing its whole status, so the ways don't
    // depend on one another.
    const struct {
        const char* way;
        std::function<void(bool)> set;
    } ways[] = {
        {"an extra stream", [&](bool on) {
             ExtraStreamStatus extra;
             // Turned off, the list still holds one stream, in its default state. The tally must
             // therefore look at the state of the stream and not at whether there is one.
             if (on) extra.state = StreamState::live(Date{});
             state->extraStreams.set({extra});
         }},
        {"the hardware output", [&](bool on) {
             HardwareOutputStatus output;
             output.state = on ? HardwareOutputStatus::State::running : HardwareOutputStatus::State::off;
             state->hardwareOutput.set(output);
         }},
        {"an NDI output with a receiver", [&](bool on) {
             NDIOutputStatus output;
             output.state = on ? OutputState::running() : OutputState::off();
             // State and receiver count change together, so this covers a running output that
             // somebody receives and one that is off with nobody.
             output.receivers = on ? 1 : 0;
             state->ndiOutput.set(output);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        way.set(true);
        ASSERT_TRUE(state->programIsOnAir());
        // No events are handled between the change and this check, so the model's answer has to be
        // up to date as soon as the state is set.
        EXPECT_EQ(browser->model()->tallies(1), std::vector{MediaCueTally::onAir});
        // Turned off again before the next entry, so that each way is shown to be enough by
        // itself.
        way.set(false);
        EXPECT_EQ(browser->model()->tallies(1), std::vector{MediaCueTally::program});
    }
}

TEST_F(MediaBrowserTest, PaintsSelectionOnAirBadgeMissingBadgeAndTheRowsWell) {
    const auto assets = playables(3);
    // The name sorts after the clips, so the missing asset is row 3 and rows 0 to 2 keep their
    // numbers.
    const MediaAsset gone = add("Zz Gone");
    library->mutate([&](MediaLibrary::Document& document) {
        for (auto& asset : document.assets)
            if (asset.id == gone.id) asset.missing = true;
    });
    settle();
    const auto all = pane->poolAssets();
    ASSERT_TRUE(all[3].missing);
    make(all, MediaPoolLayout::grid, false, QSize(700, 600));
    // Gives each tile one thing to show: row 0 is selected, row 1 on air, row 3 missing, and row 2
    // stays plain for comparison.
    pane->setSelectedAssets(ids(all, {0}));
    putOnProgram(all[1]);
    ProgramStatus program = state->program();
    program.outputWindowShowing = true;
    state->program.set(program);
    ASSERT_TRUE(state->programIsOnAir());

    const QImage picture = browser->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // Takes a point in the viewport and maps it to the browser, which is what was grabbed. Points
    // serve as pixel positions, which holds at a device pixel ratio of 1.
    auto at = [&](QPointF point) {
        return picture.pixelColor(browser->view()->viewport()->mapTo(browser, point.toPoint()));
    };
    const QColor accent = browser->view()->palette().color(QPalette::Highlight);
    // The background is read from the picture itself, near the corner of the cell, so the tint is
    // checked against what was really painted beneath it.
    const QColor base = at(QPointF(cell(0).topLeft()) + QPointF(2, 2));
    const auto tile = MediaTileDelegate::layout(QRectF(cell(0)), all[0]);
    // 4 in from the tile's left edge, at the height of the name: clear of the outline, so only the
    // 15 percent tint lies over the background.
    EXPECT_TRUE(test::near(at(QPointF(tile.tile.left() + 4, tile.name.center().y())), blend(accent, 0.15, base), 3));
    // 1 in from the edge falls on the selection's outline, which has the full accent colour.
    EXPECT_TRUE(test::near(at(QPointF(tile.tile.left() + 1, tile.well.center().y())), accent, 3));
    const auto plain = MediaTileDelegate::layout(QRectF(cell(2)), all[2]);
    EXPECT_TRUE(test::near(at(QPointF(plain.tile.left() + 4, plain.name.center().y())), base, 1)) << "no tint";

    const auto onAir = MediaTileDelegate::layout(QRectF(cell(1)), all[1]);
    const QSizeF badge = MediaCellPainting::cueBadgeSize(MediaCueTally::onAir);
    // The badge sits 4 in from the well's right and top edges. With a right edge of 200 and a
    // badge 50 wide it starts at 146, and 4.5 further in, 150.5, meets its fill ahead of the text.
    // The colour must match exactly.
    EXPECT_EQ(at(QPointF(onAir.well.right() - 4 - badge.width() + 4.5, onAir.well.top() + 4 + badge.height() / 2))
                  .rgb(),
              QColor(192, 0, 19).rgb());

    const auto missing = MediaTileDelegate::layout(QRectF(cell(3)), all[3]);
    // The missing badge sits at the other end, 4 in from the well's left edge. The height of the
    // on-air badge serves here to find the middle.
    EXPECT_TRUE(test::near(at(missing.well.topLeft() + QPointF(4 + 3.5, 4 + badge.height() / 2)), Theme::caution(), 2));

    // The list row's well: 64 × 36 at x = 12.
    setAssets(all, MediaPoolLayout::list);
    const QImage list = browser->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRect row = cell(2);
    const int y = browser->view()->viewport()->mapTo(browser, row.center()).y();
    // Maps the left edge of the row into the grabbed picture, so the offsets below count from the
    // row and not from the window.
    const int x0 = browser->view()->viewport()->mapTo(browser, QPoint(row.left(), 0)).x();
    for (int x : {12, 75}) EXPECT_TRUE(test::near(list.pixelColor(x0 + x, y - 12), Theme::well(), 2)) << x;
    for (int x : {11, 76}) EXPECT_FALSE(test::near(list.pixelColor(x0 + x, y - 12), Theme::well(), 2)) << x;
    const auto rowLayout = MediaListRowDelegate::layout(QRectF(row), all[2]);
    // The layout function must give the same rectangle the pixels showed: half of the height 36 is
    // 18, so the well is centred on the row.
    EXPECT_EQ(rowLayout.well, QRectF(row.left() + 12, rowLayout.row.center().y() - 18, 64, 36));
}

}  // namespace
}  // namespace velmorant
