// The pool's controls offscreen over a test model and a real library: the search field, the
// folder chip's texts, hover look and drops (synthetic drag events with built mime data), the
// add-to-playlist and move-to-folder menus read without running them, and the still look of a
// snapshot run.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "MediaLibraryFixture.h"
#include "ViewTestSupport.h"
#include "ui/mediaviews/MediaPoolControls.h"
#include "ui/mediaviews/model/MediaTallies.h"

namespace velmorant {
namespace {

using MediaPoolControlsTest = test::MediaLibraryFixture;

TEST(MediaPoolSearchFieldTest, ClearActionFollowsTheText) {
    MediaPoolSearchField field(false);
    field.show();
    EXPECT_EQ(field.placeholderText(), "Search");
    EXPECT_EQ(field.accessibleName(), "Search media by name");
    EXPECT_EQ(field.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(field.clearAction()->toolTip(), "Clear Search");
    EXPECT_FALSE(field.clearAction()->isVisible());
    // Typing goes through key events, so the action has to follow the text by itself. It is hidden
    // for an empty field, shown after "clip", and hidden again once it has cleared the text.
    QTest::keyClicks(&field, "clip");
    EXPECT_TRUE(field.clearAction()->isVisible());
    field.clearAction()->trigger();
    EXPECT_EQ(field.text(), "");
    EXPECT_FALSE(field.clearAction()->isVisible());
    // Typing once more shows that clearing does not hide the action for good.
    QTest::keyClicks(&field, "x");
    EXPECT_TRUE(field.clearAction()->isVisible());
}

TEST_F(MediaPoolControlsTest, ChipTextsStayPlain) {
    // Only a count of 1 takes the singular; 0 and 12 both read "items".
    const std::pair<int, const char*> counts[] = {{1, "F, 1 item"}, {0, "F, 0 items"}, {12, "F, 12 items"}};
    for (const auto& [count, name] : counts) EXPECT_EQ(MediaFolderChip::accessibleNameFor("F", count), name);

    MediaFolderChip chip(*state, MediaFolder{Uuid::random(), "<b>A&B</b>"}, 3, false);
    // Qt reads a single & in button text as a mnemonic mark, so it is doubled here, while the
    // accessible name keeps the folder's name unchanged.
    EXPECT_EQ(chip.text(), "<b>A&&B</b>");
    EXPECT_EQ(chip.accessibleName(), "<b>A&B</b>, 3 items");
    // The tooltip is rich text, so the name's own markup must be escaped or it would be rendered
    // as bold instead of shown.
    EXPECT_EQ(chip.toolTip(),
              "<p style='white-space:pre-wrap'>&lt;b&gt;A&amp;B&lt;/b&gt;. Shows this folder. Drop files or tiles here to put them in it.</p>");
    EXPECT_EQ(chip.accessibleDescription(), "Opens the folder");

    // The name starts with a right-to-left override character and goes on for 10,000 wide letters,
    // so both the width limit and the painting below meet an extreme text.
    MediaFolderChip longName(*state, MediaFolder{Uuid::random(), "\u202E" + std::string(10'000, 'W')}, 1, false);
    EXPECT_LE(longName.sizeHint().width(), 300) << "a long name is elided, not laid out whole";
    EXPECT_FALSE(test::grabbed(longName).isNull());
    QSignalSpy clicked(&chip, &QAbstractButton::clicked);
    // No layout sizes the chip here, so it takes its own hint before the click is aimed at its
    // middle.
    chip.resize(chip.sizeHint());
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
}

/// Sends a drag over `widget`, optionally dropping it; answers whether the drop was accepted.
bool drag(QWidget& widget, const QMimeData& data, bool drop) {
    const QPoint middle = widget.rect().center();
    // The event holds a plain pointer to the mime data, so the caller's object must live until the
    // call returns.
    QDragEnterEvent enter(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &enter);
    QDragMoveEvent move(middle, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Events are sent straight to the widget, so the move and the drop arrive even when the enter
    // was refused. That lets a test drop data the chip has no use for.
    QApplication::sendEvent(&widget, &move);
    // Without a drop the drag is left hanging over the widget: no leave event is sent, and the
    // caller can look at the hover state.
    if (!drop) return enter.isAccepted();
    QDropEvent event(QPointF(middle), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
    return event.isAccepted();
}

TEST_F(MediaPoolControlsTest, HoverTintsTheChipAndLeavingRestoresIt) {
    MediaFolderChip chip(*state, MediaFolder{Uuid::random(), "Show"}, 2, false);
    chip.resize(chip.sizeHint());
    const QPoint probe(chip.width() / 2, 2);  // inside the capsule, clear of the text
    // The idle colour is taken before any drag, as the reference for both the hover change and the
    // return to normal.
    const QColor idle = test::grabbed(chip).pixelColor(probe);

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.mov")});
    ASSERT_TRUE(drag(chip, files, false));
    EXPECT_TRUE(chip.targeted());
    const QColor accent = chip.palette().color(QPalette::Highlight);
    const QColor hovered = test::grabbed(chip).pixelColor(probe);
    EXPECT_FALSE(test::near(hovered, idle, 4));
    // Row 0 at half the width is the top edge, where the border runs. The tolerance is wide, 60,
    // because the edge need not be the pure accent colour.
    const QColor edge = test::grabbed(chip).pixelColor(chip.width() / 2, 0);
    EXPECT_TRUE(test::near(edge, accent, 60)) << "the accent border";

    QDragLeaveEvent leave;
    QApplication::sendEvent(&chip, &leave);
    EXPECT_FALSE(chip.targeted());
    EXPECT_TRUE(test::near(test::grabbed(chip).pixelColor(probe), idle, 2));
}

TEST_F(MediaPoolControlsTest, ChipDropImportsFilesFirstThenMovesTiles) {
    const MediaFolder show = library->addFolder("Show");
    settle();
    // The tile exists only in the library document, while the dropped picture is a real file,
    // since the import has to read it.
    const auto tile = add("Tile");
    const auto file = picture("dropped.png");
    MediaFolderChip chip(*state, show, 0, false);
    chip.resize(chip.sizeHint());
    std::vector<std::function<void()>> later;
    // Replacing defer collects the chip's work in a list, so the test can look at the state
    // between the drop and the work, then run it when it chooses.
    chip.defer = [&](std::function<void()> work) { later.push_back(std::move(work)); };

    QMimeData both;
    both.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    ASSERT_TRUE(drag(chip, both, true));
    EXPECT_FALSE(chip.targeted());
    QMimeData tiles;
    // Dragged tiles travel as text with one id per line. The second id belongs to no asset and
    // must not keep the first from being moved.
    tiles.setText(QString::fromStdString(tile.id.toString() + "\n" + Uuid::random().toString()));
    ASSERT_TRUE(drag(chip, tiles, true));
    QMimeData nothing;
    // A web address is no local file and neither text line is an id, so this drop queues nothing
    // and the list stays at the two earlier drops.
    nothing.setUrls({QUrl("https://example.com/clip.mov")});
    nothing.setText("https://example.com/clip.mov\nsome words");
    drag(chip, nothing, true);
    ASSERT_EQ(later.size(), 2u) << "a drop with nothing usable is dropped at once";
    EXPECT_EQ(state->assetsByID().at(tile.id).folderID, std::nullopt) << "nothing runs before the next turn";

    // The work runs in the order of the drops, the import before the move, and the settle
    // afterwards brings both results into the state.
    for (auto& work : later) work();
    settle();
    EXPECT_EQ(state->assetsByID().at(tile.id).folderID, show.id);
    const auto imported = state->asset(file);
    ASSERT_TRUE(imported);
    EXPECT_EQ(imported->folderID, show.id);
    EXPECT_TRUE(alertTitles().empty()) << "an import from a drop is not announced";
}

TEST_F(MediaPoolControlsTest, ChipDropOfAFileDeletedBeforeTheImportAddsNothing) {
    const MediaFolder show = library->addFolder("Show");
    settle();
    const auto file = picture("gone.png");
    MediaFolderChip chip(*state, show, 0, false);
    std::vector<std::function<void()>> later;
    chip.defer = [&](std::function<void()> work) { later.push_back(std::move(work)); };
    QMimeData data;
    // Both paths exist when they are dropped, and the two URLs together make one piece of work.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string())),
                  QUrl::fromLocalFile(QString::fromStdString(scratch.path().string()))});
    ASSERT_TRUE(drag(chip, data, true));
    // The file goes after the drop but before the work runs, so it is the import that meets the
    // missing path.
    std::filesystem::remove(file);
    ASSERT_EQ(later.size(), 1u);
    later.front()();
    settle();
    EXPECT_FALSE(state->asset(file));
}

TEST_F(MediaPoolControlsTest, TileDropWithoutServicesMovesNothing) {
    const MediaFolder show = library->addFolder("Show");
    settle();
    const auto tile = add("Tile");
    // Services are removed only after the folder and tile are in place, because what is tested is
    // the queued move finding nothing to call.
    state->services.forceSet(nullptr);
    MediaFolderChip chip(*state, show, 0, false);
    std::vector<std::function<void()>> later;
    chip.defer = [&](std::function<void()> work) { later.push_back(std::move(work)); };
    QMimeData tiles;
    tiles.setText(QString::fromStdString(tile.id.toString()));
    drag(chip, tiles, true);
    ASSERT_EQ(later.size(), 1u);
    later.front()();
    settle();
    // The library is asked directly, so the check does not depend on what reached the state.
    EXPECT_EQ(library->assetsByID().at(tile.id).folderID, std::nullopt);
}

std::vector<QString> texts(const QMenu& menu) {
    std::vector<QString> out;
    // Separators become "--", so a single list comparison covers the grouping as well as the texts
    // and their order.
    for (QAction* action : menu.actions()) out.push_back(action->isSeparator() ? "--" : action->text());
    return out;
}

TEST_F(MediaPoolControlsTest, AddToPlaylistMenu) {
    // A count of 0 reads like a count of 1; the wording changes to "the selection" for 3.
    EXPECT_EQ(addToPlaylistHelp(0), "Add to Playlist. Adds it to the end of a playlist.");
    EXPECT_EQ(addToPlaylistHelp(1), "Add to Playlist. Adds it to the end of a playlist.");
    EXPECT_EQ(addToPlaylistHelp(3), "Add to Playlist. Adds the selection to the end of a playlist.");

    const auto a = add("a"), b = add("b"), c = add("c");
    const MediaPlaylist custom = library->addPlaylist("<b>A&B</b>");
    settle();
    const auto preShow = *state->preShowPlaylist();
    // Three items go into the pre-show playlist and none into the custom one, so the counts in the
    // menu differ: (3) and (0).
    state->addToPlaylist({a.id, b.id, c.id}, preShow.id);
    settle();

    QMenu one;
    fillAddToPlaylistMenu(one, *state, state->mediaModel, {a.id});
    std::vector<QString> expected;
    for (const MediaPlaylist& p : MediaPlaylistOrder::sorted(state->mediaModel.mediaDocument().playlists))
        expected.push_back(QString::fromStdString(p.name).replace('&', "&&") + " (" +
                           QString::number(p.items.size()) + ")");
    // The expected list uses the same sort as the model, so the literal first and last entries
    // below pin the text independently. They need two playlists to be different entries.
    ASSERT_GE(expected.size(), 2u);
    EXPECT_EQ(expected.front(), QString::fromStdString(preShow.name) + " (3)");
    EXPECT_EQ(expected.back(), "<b>A&&B</b> (0)");
    expected.push_back("--");
    expected.push_back("Use as Holding Slide");
    EXPECT_EQ(texts(one), expected);
    EXPECT_EQ(one.actions().front()->property("symbol").toString(), "play.square.stack");
    for (QAction* action : one.actions()) EXPECT_FALSE(action->isChecked());

    QMenu three;
    // The ids are deliberately out of the order in which the assets were added: the playlist must
    // end up as c, a, b, which the checks on items 0 and 2 show.
    fillAddToPlaylistMenu(three, *state, state->mediaModel, {c.id, a.id, b.id});
    // Takes off the separator and the holding slide entry, leaving the playlists alone.
    expected.resize(expected.size() - 2);
    EXPECT_EQ(texts(three), expected) << "no holding slide for a selection";
    three.actions().back()->trigger();  // the custom playlist
    settle();
    const auto stored = library->playlist(custom.id);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->items.size(), 3u);
    EXPECT_EQ(stored->items[0].assetID, c.id);
    EXPECT_EQ(stored->items[2].assetID, b.id);

    auto* button = makeAddToPlaylistMenu(*state, state->mediaModel, {a.id}, true, false);
    // Owns the returned button, so it is deleted when the test ends.
    std::unique_ptr<QWidget> owner(button);
    EXPECT_EQ(button->accessibleName(), "Add to Playlist");
    // The menu is filled by hand, so its entries can be read without opening it.
    button->rebuildMenu();
    EXPECT_EQ(texts(*button->builtMenu()).back(), "Use as Holding Slide");
}

TEST_F(MediaPoolControlsTest, MoveToFolderMenu) {
    const auto a = add("a");
    const MediaFolder show = library->addFolder("Show");
    settle();
    QMenu menu;
    fillMoveToFolderMenu(menu, *state, *state, {a.id});
    std::vector<QString> expected{"No Folder", "--"};
    for (const MediaFolder& folder : library->document().folders) expected.push_back(QString::fromStdString(folder.name));
    // "No Folder", the separator and "Show" make three, so a longer list proves that other folders
    // are present.
    EXPECT_GT(expected.size(), 3u) << "the built-in folders are listed";
    EXPECT_EQ(texts(menu), expected);
    for (QAction* action : menu.actions()) EXPECT_FALSE(action->isChecked());
    // "Show" was added last and is therefore the last entry. Triggering the first entry afterwards
    // takes the asset out of its folder again.
    menu.actions().back()->trigger();
    settle();
    EXPECT_EQ(state->assetsByID().at(a.id).folderID, show.id);
    menu.actions().front()->trigger();
    settle();
    EXPECT_EQ(state->assetsByID().at(a.id).folderID, std::nullopt);

    // Without services there are no folders to list, which leaves the fixed entry and its
    // separator.
    state->services.forceSet(nullptr);
    QMenu without;
    fillMoveToFolderMenu(without, *state, *state, {a.id});
    EXPECT_EQ(texts(without), (std::vector<QString>{"No Folder", "--"}));
    without.actions().front()->trigger();  // nothing to call, nothing breaks
}

TEST_F(MediaPoolControlsTest, SnapshotRunDrawsStillControls) {
    // The last argument asks for the still look, which takes neither drops nor focus; the other
    // tests pass false.
    MediaFolderChip chip(*state, MediaFolder{Uuid::random(), "Show"}, 1, true);
    EXPECT_FALSE(chip.acceptDrops());
    EXPECT_EQ(chip.focusPolicy(), Qt::NoFocus);

    bool built = false;
    // The callback would fill the menu. It only sets a flag here, so the click at the end can show
    // that it was never called.
    MediaPoolMenuButton button("Sort. Orders the media.", "Sort", true, [&](QMenu&) { built = true; }, true);
    button.setText("Name");
    EXPECT_EQ(button.menu(), nullptr);
    EXPECT_EQ(button.accessibleName(), "Sort");
    const QImage still = test::grabbed(button);
    EXPECT_EQ(still.height(), 22);
    bool inked = false;
    // The fill is sampled two pixels from the left at mid-height. The scan stops at the first
    // pixel that differs from it by more than 40, which is enough to show that something was drawn
    // on top.
    const QColor fill = still.pixelColor(2, still.height() / 2);
    for (int x = 0; x < still.width() && !inked; ++x)
        for (int y = 0; y < still.height() && !inked; ++y) inked = !test::near(still.pixelColor(x, y), fill, 40);
    EXPECT_TRUE(inked) << "label and chevron are drawn";
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(built);
}

}  // namespace
}  // namespace velmorant
