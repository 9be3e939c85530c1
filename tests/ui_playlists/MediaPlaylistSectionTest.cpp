// The playlist panel offscreen over a real media library in a scratch folder, the engines faked:
// which playlist it shows and how its header, menu, prompts and confirmation act; the item list's
// bar, shortcuts, reorders and drops (built mime data in synthetic drop events); cueing without
// cueing twice; the options popover and the item sheet; and the time left of the Program row,
// which repaints that row alone and nothing while the panel is hidden.
#include "ui/playlists/MediaPlaylistSection.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDialog>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "../ui_mediaviews/MediaLibraryFixture.h"
#include "ViewTestSupport.h"
#include "app/AppServices.h"
#include "app/AppState.h"
#include "media/MediaLibrary.h"
#include "ui/kit/Popover.h"
#include "ui/playlists/PlaylistItemSheet.h"
#include "ui/playlists/PlaylistSettingsForm.h"

namespace velmorant {
namespace {

// Writes a separator as a dash, so a test can compare a menu's entries and its grouping as one
// list.
QStringList menuTexts(QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions()) texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// Tests change the library, call settle, and then read the result through the library, the state
// or the section. Reading before settle may find the old document.
class MediaPlaylistSectionTest : public test::MediaLibraryFixture {
protected:
    /// An asset whose file exists, so a cue of it goes through.
    MediaAsset playable(const std::string& name, MediaKind kind = MediaKind::video, double duration = 10) {
        // The file is a .png whatever the kind, so a video asset points at a picture too. That is
        // enough here, since what counts is that the file exists.
        MediaAsset asset;
        asset.name = name;
        asset.kind = kind;
        asset.duration = duration;
        asset.url = picture(name + ".png");
        // Puts the asset straight into the document, with the kind and duration given, instead of
        // importing the file.
        library->mutate([&](MediaLibrary::Document& document) { document.assets.push_back(asset); });
        settle();
        return asset;
    }
    // addPlaylist returns a copy, so the items appended to it reach the library only through
    // update. The result is read back after settling, and its item ids are the ones the section
    // will see.
    MediaPlaylist custom(const std::string& name, const std::vector<MediaAsset>& assets) {
        MediaPlaylist playlist = library->addPlaylist(name);
        for (const auto& asset : assets) playlist.append(asset.id);
        library->update(playlist);
        settle();
        return stored(playlist.id);
    }
    // An unknown id gives a default playlist, with no items and the name "Playlist", rather than
    // an error. Tests of deletion rely on that name to tell that the playlist is gone.
    MediaPlaylist stored(const Uuid& id) {
        for (const auto& playlist : library->document().playlists)
            if (playlist.id == id) return playlist;
        return {};
    }
    // Takes the first pre-show playlist in document order, the same one the section falls back to
    // when its selected id matches nothing.
    MediaPlaylist preShow() {
        for (const auto& playlist : library->document().playlists)
            if (playlist.kind == PlaylistKind::preShow) return playlist;
        return {};
    }
    // Single letters in a known order, so that the result of a move or a removal can be read off
    // the names.
    std::vector<MediaAsset> fiveAssets() {
        std::vector<MediaAsset> assets;
        for (const char* name : {"A", "B", "C", "D", "E"}) assets.push_back(add(name));
        return assets;
    }
    // Row rectangles and drop positions need a view with a size, so the section is sized and shown
    // once its playlist is chosen. A test that uses geometry still has to process events
    // afterwards.
    void showOpen(MediaPlaylistSection& section, const MediaPlaylist& playlist) {
        section.setSelectedPlaylistID(playlist.id);
        section.resize(480, 400);
        section.show();
    }
    int callsStartingWith(const std::string& prefix) {
        int count = 0;
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix; whatever follows it in the recorded call does not matter.
        for (const auto& call : services->calls()) count += call.rfind(prefix, 0) == 0;
        return count;
    }
    // Sends the enter event before the drop, as a real drag would, and to the viewport, which is
    // where an item view takes its drag events. The drop must be accepted even when its data is of
    // no use, so callers with junk data can use this too.
    void dropOn(MediaPlaylistSection& section, QMimeData& data, QPoint at = {10, 10}) {
        QWidget* viewport = section.itemsView()->viewport();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent dropEvent(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropEvent);
        EXPECT_TRUE(dropEvent.isAccepted());
        settle();
    }
    // Names the items in playlist order, repeats included. An item whose asset has left the
    // library shows as "?", so the length still equals the number of items.
    std::vector<std::string> names(const MediaPlaylist& playlist) {
        std::vector<std::string> result;
        const auto assets = state->assetsByID();
        for (const auto& item : playlist.items) {
            auto found = assets.find(item.assetID);
            result.push_back(found == assets.end() ? "?" : found->second.name);
        }
        return result;
    }
};

TEST(MediaPlaylistSectionEmpty, AnEmptyDocumentShowsOnlyTheHeader) {
    test::FakeAppState model;
    // The second argument makes the panel one that can fold. With false it has no fold button and
    // stays open.
    MediaPlaylistSection section(*model, true, nullptr, ThumbnailImageCache::shared(), false);
    EXPECT_EQ(section.playlist(), std::nullopt);
    EXPECT_EQ(section.playlistMenu()->text(), "Playlist");
    EXPECT_EQ(section.playlistMenu()->accessibleName(), "Playlist: none");
    EXPECT_FALSE(section.foldButton()->isHidden());
    EXPECT_TRUE(section.summaryLabel()->isHidden());
    EXPECT_TRUE(section.settingsButton()->isHidden());
    EXPECT_TRUE(section.previewButton()->isHidden());
    // The caption may be hidden itself or through a parent. isVisibleTo covers the parent and
    // works although the section is not on screen.
    EXPECT_TRUE(section.captionLabel()->isHidden() || !section.captionLabel()->isVisibleTo(&section));
    QMenu menu;
    section.buildPlaylistMenu(menu);
    // No playlist is listed above the separator, and with none chosen there is nothing to rename
    // or delete.
    EXPECT_EQ(menuTexts(menu), (QStringList{"—", "New Playlist…"}));
}

// The choice runs in two steps: the playlist with the selected id if the library has it, else the
// first pre-show one. A custom playlist such as Mine is not a fallback, though it exists from the
// start.
TEST_F(MediaPlaylistSectionTest, ShowsTheChosenPlaylistElseTheFirstPreShow) {
    const auto mine = custom("Mine", {});
    MediaPlaylist second;
    second.kind = PlaylistKind::preShow;
    second.name = "Second Pre-Show";
    // Added at the end, so it is the second pre-show playlist in the document and the fallback
    // must pass it over.
    library->mutate([&](MediaLibrary::Document& document) { document.playlists.push_back(second); });
    settle();
    MediaPlaylistSection section(*state, true);
    EXPECT_EQ(section.playlist()->id, preShow().id);
    section.setSelectedPlaylistID(Uuid::random());
    EXPECT_EQ(section.playlist()->id, preShow().id) << "a removed id falls back";
    section.setSelectedPlaylistID(second.id);
    EXPECT_EQ(section.playlist()->name, "Second Pre-Show") << "shown by id though the menu leaves it out";

    QMenu menu;
    section.buildPlaylistMenu(menu);
    EXPECT_FALSE(menuTexts(menu).contains("Second Pre-Show"));
    EXPECT_FALSE(menuTexts(menu).contains("Rename Playlist…")) << "a built-in kind";
    section.setSelectedPlaylistID(mine.id);
    section.buildPlaylistMenu(menu);
    const QStringList texts = menuTexts(menu);
    // Compares the last four entries alone, so the check does not depend on which playlists are
    // listed above them. Rename and Delete appear now because the chosen playlist is a custom one.
    EXPECT_EQ(texts.mid(texts.size() - 4), (QStringList{"—", "New Playlist…", "Rename Playlist…", "Delete Playlist…"}))
        << texts.join("|").toStdString();
    const QList<QAction*> entries = menu.actions();
    auto checked = std::find_if(entries.begin(), entries.end(), [](QAction* a) { return a->isChecked(); });
    ASSERT_NE(checked, entries.end());
    EXPECT_EQ((*checked)->text(), "Mine");
    EXPECT_EQ(section.summaryLabel()->text(), "0 items");
    EXPECT_FALSE(section.previewButton()->isEnabled());
    // This is how a playlist with untouched settings reads: no loop, items advancing by
    // themselves, a cut between them and the last frame held at the end.
    EXPECT_EQ(section.captionLabel()->text(),
              "Preview Playlist, then Take (T) to play it on Program. Plays once · auto-advance · Cut · then holds the "
              "last frame.");
}

TEST_F(MediaPlaylistSectionTest, ANarrowHeaderKeepsTheMenuAndSummaryWholeAndTheCaptionToTwoLines) {
    // The drawer's width: the playlist menu and the summary keep their whole texts, the preview
    // button drops its title first, and the caption is cut to two lines with the whole text kept
    // for the reader.
    const auto mine = custom("Halftime", {playable("A"), playable("B"), playable("C")});
    // Each width gets a new section, so no layout is carried over from the one before. 380 must
    // drop the preview title and 900 must keep it; at 480 either is right as long as a title that
    // is there fits.
    for (const int width : {380, 480, 900}) {
        MediaPlaylistSection section(*state, false);
        section.setSelectedPlaylistID(mine.id);
        section.resize(width, 400);
        section.show();
        QApplication::processEvents();
        QToolButton* menu = section.playlistMenu();
        EXPECT_GE(menu->width(), menu->sizeHint().width()) << width;
        QLabel* summary = section.summaryLabel();
        // A label narrower than its text would be cut off without any change to text(), so the
        // width is measured against the font.
        EXPECT_GE(summary->width(), QFontMetrics(summary->font()).horizontalAdvance(summary->text())) << width;
        QToolButton* preview = section.previewButton();
        if (!section.previewIsIconOnly()) EXPECT_GE(preview->width(), preview->sizeHint().width()) << width;
        if (width == 380) EXPECT_TRUE(section.previewIsIconOnly());
        if (width == 900) EXPECT_FALSE(section.previewIsIconOnly());

        QLabel* caption = section.captionLabel();
        // The accessible name keeps the uncut caption, which makes it the reference for the text
        // on screen.
        const QString whole = caption->accessibleName();
        EXPECT_TRUE(whole.startsWith("Preview Playlist, then Take (T)")) << whole.toStdString();
        const QFontMetrics metrics(caption->font());
        const QMargins margins = caption->contentsMargins();
        // Wraps the shown text again at the label's inner width, in a rectangle too tall to limit
        // it. Height divided by line spacing gives the lines; it is rounded because the last line
        // may lack its leading and come out a little under a whole number.
        const QRect wrapped = metrics.boundingRect(QRect(0, 0, caption->width() - margins.left() - margins.right(), 100000),
                                                   int(Qt::TextWordWrap), caption->text());
        EXPECT_LE(std::lround(double(wrapped.height()) / metrics.lineSpacing()), 2) << width;
        // An uncut caption needs no tool tip. A cut one ends in an ellipsis, and with that one
        // character taken off it must be an exact beginning of the whole text, which the tool tip
        // then holds.
        if (caption->text() == whole) {
            EXPECT_TRUE(caption->toolTip().isEmpty()) << width;
        } else {
            EXPECT_TRUE(caption->text().endsWith(QChar(0x2026))) << width;
            EXPECT_TRUE(whole.startsWith(caption->text().chopped(1))) << width;
            EXPECT_EQ(caption->toolTip(), whole) << width;
        }
    }
}

TEST_F(MediaPlaylistSectionTest, FoldingAndPickingAPlaylist) {
    const auto a = playable("A");
    const auto mine = custom("Mine", {a});
    MediaPlaylistSection folded(*state, true);
    std::vector<bool> expansions;
    auto folding = folded.connectExpandedChanged([&](bool expanded) { expansions.push_back(expanded); });
    folded.setExpanded(false);
    EXPECT_FALSE(folded.isOpen());
    // Folding caps the height of the section itself, so a layout around it cannot stretch the
    // folded panel.
    EXPECT_EQ(folded.maximumHeight(), 36);
    EXPECT_EQ(folded.foldButton()->toolTip(), "Show Playlist. Opens the playlist editor.");
    EXPECT_EQ(folded.foldButton()->accessibleName(), "Show playlist");
    // choosePlaylist is the menu's way in and opens a folded panel as well as selecting.
    // setSelectedPlaylistID, used below, sets the selection.
    folded.choosePlaylist(mine.id);
    EXPECT_TRUE(folded.isOpen()) << "picking a playlist opens the panel";
    // One report for the fold and one for the opening: picking the playlist did not report twice.
    EXPECT_EQ(expansions, (std::vector<bool>{false, true}));
    EXPECT_EQ(folded.foldButton()->toolTip(), "Hide Playlist. Folds the playlist editor away.");

    // The selected item belongs to Mine, so its id would match no row of the pre-show playlist.
    folded.setSelectedItemID(stored(mine.id).items[0].id);
    folded.setSelectedPlaylistID(preShow().id);
    EXPECT_EQ(folded.selectedItemID(), std::nullopt) << "a playlist change clears the item selection";

    MediaPlaylistSection fixed(*state, false);
    // A panel that cannot fold may still be told to. It stays open, since without a fold button
    // the user could not open it again.
    fixed.setExpanded(false);
    EXPECT_TRUE(fixed.isOpen());
    EXPECT_TRUE(fixed.foldButton()->isHidden());
}

TEST_F(MediaPlaylistSectionTest, NamePromptCreatesAndRenamesTrimmedNames) {
    const auto mine = custom("Mine", {});
    MediaPlaylistSection section(*state, true);
    // Records each change of the selected playlist, so the blank name below can be seen to select
    // nothing as well as to create nothing.
    std::vector<std::optional<Uuid>> chosen;
    auto choosing =
        section.connectSelectedPlaylistIDChanged([&](const std::optional<Uuid>& id) { chosen.push_back(id); });
    const size_t before = library->document().playlists.size();

    section.requestNewPlaylist();
    ASSERT_NE(section.nameDialog(), nullptr);
    EXPECT_EQ(section.nameDialog()->windowTitle(), "New Playlist");
    EXPECT_EQ(section.nameField()->placeholderText(), "Name");
    // Spaces and a line break, so trimming leaves an empty name. The field is emptied as well,
    // ready for the next prompt.
    section.nameField()->setText("   \n ");
    section.commitName(MediaPoolNameRequest::newPlaylist());
    settle();
    EXPECT_EQ(library->document().playlists.size(), before) << "a blank name creates nothing";
    EXPECT_EQ(section.nameText(), "");
    EXPECT_TRUE(chosen.empty());

    // Folded first, so that expanded() further down proves that creating a playlist opens the
    // panel.
    section.setExpanded(false);
    // One name for three rules: the outer spaces go, the ampersand must not become a shortcut mark
    // in the button, and the tags must not be read as formatting in a tool tip.
    section.setNameText("  <b>A&B</b>  ");
    section.commitName(MediaPoolNameRequest::newPlaylist());
    settle();
    ASSERT_EQ(library->document().playlists.size(), before + 1);
    EXPECT_EQ(section.playlist()->name, "<b>A&B</b>");
    EXPECT_TRUE(section.expanded());
    EXPECT_EQ(section.playlistMenu()->text(), "<b>A&&B</b>") << "& doubled so it shows as typed";
    // An id that belongs to no asset will do, because only the tool tip is read and nothing is
    // added.
    section.setGridSelection({Uuid::random()});
    EXPECT_EQ(section.addSelectedButton()->toolTip(),
              plainToolTip("Add Selected. Adds the media selected above to the end of <b>A&B</b>."))
        << "a name in a tool tip is plain text";

    section.setSelectedPlaylistID(mine.id);
    section.requestRename();
    EXPECT_EQ(section.nameField()->text(), "Mine");
    section.setNameText("  Renamed  ");
    // The request carries the playlist it was made for, so the rename goes to that id.
    section.commitName(MediaPoolNameRequest::renamePlaylist(mine));
    settle();
    EXPECT_EQ(stored(mine.id).name, "Renamed");

    // A model without services has no library to create in. The commit must then leave the
    // selection empty instead of pointing it at a playlist that does not exist.
    test::FakeAppState bare;
    MediaPlaylistSection offline(*bare, true);
    offline.setNameText("X");
    offline.commitName(MediaPoolNameRequest::newPlaylist());
    EXPECT_EQ(offline.selectedPlaylistID(), std::nullopt) << "without services nothing happens";
}

TEST_F(MediaPlaylistSectionTest, DeletingMovesTheSelectionOnlyWhenItNamedThePlaylist) {
    const auto mine = custom("Mine", {});
    const auto other = custom("Other", {});
    MediaPlaylistSection section(*state, true);
    section.setSelectedPlaylistID(mine.id);
    section.requestDelete();
    ASSERT_NE(section.deleteConfirmation(), nullptr);
    EXPECT_EQ(section.deleteConfirmation()->text(), "Delete the playlist \u201CMine\u201D?");
    EXPECT_EQ(section.deleteConfirmation()->informativeText(), "Its media stays in Media.");
    // Confirms directly, without pressing a button in the message box. The selection named this
    // playlist, so it moves on to the pre-show one.
    section.confirmDelete(mine);
    settle();
    EXPECT_EQ(section.selectedPlaylistID(), preShow().id);

    // With an id that matches nothing, the section shows its fallback while the selection keeps
    // the unknown id. Deleting another playlist must not overwrite it.
    const Uuid gone = Uuid::random();
    section.setSelectedPlaylistID(gone);
    section.confirmDelete(other);
    settle();
    EXPECT_EQ(section.selectedPlaylistID(), gone) << "a fallback-shown deletion leaves the binding";
    EXPECT_EQ(stored(other.id).name, "Playlist") << "gone from the library";
}

TEST_F(MediaPlaylistSectionTest, PreviewCuesTheFirstPlayableItem) {
    auto gone = add("Gone");
    // The asset stays in the library and in its playlists; only the flag tells the section that it
    // cannot be played.
    gone.missing = true;
    library->update(gone);
    settle();
    const auto b = playable("B");
    const auto onlyGone = custom("Only Gone", {gone});
    // The missing item comes first, so the cue has to skip index 0 and name index 1, the item's
    // place in the whole playlist and not among the playable ones.
    const auto mixed = custom("Mixed", {gone, b});
    MediaPlaylistSection section(*state, true);
    section.setSelectedPlaylistID(onlyGone.id);
    EXPECT_FALSE(section.previewButton()->isEnabled()) << "every item's media is missing";
    section.setSelectedPlaylistID(mixed.id);
    EXPECT_TRUE(section.previewButton()->isEnabled());
    section.previewButton()->click();
    settle();
    ASSERT_TRUE(state->mediaPreviewCue().has_value());
    EXPECT_EQ(state->mediaPreviewCue()->assetID, b.id);
    EXPECT_EQ(state->mediaPreviewCue()->itemIndex, 1);
}

TEST_F(MediaPlaylistSectionTest, BarShortcutsAndMenuMoveAndRemoveItems) {
    const auto assets = fiveAssets();
    const auto mine = custom("Mine", assets);
    MediaPlaylistSection section(*state, false);
    showOpen(section, mine);
    // With no item selected there is nothing for these buttons to act on, even though the playlist
    // has five items.
    for (QToolButton* button : {section.moveUpButton(), section.moveDownButton(), section.optionsButton(), section.removeButton()})
        EXPECT_FALSE(button->isEnabled()) << button->accessibleName().toStdString();

    // The third item is C. Moving it down swaps it with D, giving A, B, D, C, E, and the id still
    // selects it in its new row.
    const Uuid third = mine.items[2].id;
    section.setSelectedItemID(third);
    EXPECT_TRUE(section.moveUpButton()->isEnabled());
    EXPECT_EQ(section.moveDownAction()->shortcut(), QKeySequence(Qt::ALT | Qt::CTRL | Qt::Key_Down));
    section.moveDownAction()->trigger();
    settle();
    EXPECT_EQ(names(stored(mine.id)), (std::vector<std::string>{"A", "B", "D", "C", "E"}));
    EXPECT_EQ(section.selectedItemID(), third) << "the selection follows the id";

    QMenu menu;
    section.buildRowMenu(menu, 0);
    EXPECT_EQ(menuTexts(menu), (QStringList{"Show in Preview", "Take to Program", "—", "Move Up", "Move Down", "Item Options…",
                                            "Loop Item", "—", "Remove from Playlist"}));
    // Index 3 is Move Up, since the separator after the first two entries counts as an action.
    EXPECT_FALSE(menu.actions()[3]->isEnabled()) << "Move Up on the first row";
    // Row 3 now holds C, the selected item, and the last entry removes it. The selected id then
    // matches no row, which is why the bar's remove button is disabled although an id is still
    // set.
    section.buildRowMenu(menu, 3);
    menu.actions().last()->trigger();
    settle();
    EXPECT_EQ(stored(mine.id).items.size(), 4u);
    EXPECT_EQ(section.selectedItemID(), third) << "the menu keeps a stale selection";
    EXPECT_FALSE(section.removeButton()->isEnabled());

    const Uuid first = stored(mine.id).items[0].id;
    section.setSelectedItemID(first);
    // Removing through the bar clears the selection, unlike the row menu above. A goes from A, B,
    // D, E and leaves B, D, E.
    section.removeButton()->click();
    settle();
    EXPECT_EQ(section.selectedItemID(), std::nullopt);
    EXPECT_EQ(names(stored(mine.id)), (std::vector<std::string>{"B", "D", "E"}));

    // A is given twice and E is already in the playlist. Both count: the button says 3, and all
    // three are appended in the order of the selection without dropping repeats.
    section.setGridSelection({assets[0].id, assets[0].id, assets[4].id});
    EXPECT_EQ(section.addSelectedButton()->text(), "Add 3 Selected");
    section.addSelectedButton()->click();
    settle();
    EXPECT_EQ(names(stored(mine.id)), (std::vector<std::string>{"B", "D", "E", "A", "A", "E"}));
}

TEST_F(MediaPlaylistSectionTest, EveryRowOffersItsAccessibilityActionsTheEndsIncluded) {
    std::vector<MediaAsset> assets;
    // The files have to exist, since the press action below cues a row in Preview.
    for (const char* name : {"A", "B", "C", "D", "E"}) assets.push_back(playable(name));
    const auto mine = custom("Mine", assets);
    MediaPlaylistSection section(*state, false);
    showOpen(section, mine);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(section.itemsView());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 5);
    QAccessibleInterface* first = list->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    // The name is built from the row number, the asset's name and its length. The value stays
    // empty until the row has a tally to report.
    EXPECT_EQ(first->text(QAccessible::Name), "1, A, 0:10");
    EXPECT_EQ(first->text(QAccessible::Value), "");
    EXPECT_EQ(first->text(QAccessible::Description),
              "Shows it in Preview. Take puts the playlist on Program from this item.");
    ASSERT_NE(first->actionInterface(), nullptr);
    // The actions are matched by these names in doAction below, so a changed word here breaks the
    // calls as well as the list.
    EXPECT_EQ(first->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(), "Move Up", "Move Down", "Item Options"}));

    // Offered at the ends too, where the model leaves the order as it is.
    first->actionInterface()->doAction("Move Up");
    settle();
    EXPECT_EQ(names(stored(mine.id)), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    first->actionInterface()->doAction("Move Down");
    settle();
    EXPECT_EQ(names(stored(mine.id)), (std::vector<std::string>{"B", "A", "C", "D", "E"}));

    // The press shows the row in Preview; its value then names the tally.
    list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    settle();
    ASSERT_TRUE(state->mediaPreviewCue().has_value());
    // The index counts from 0, so this is the third row. The move above touched only the first
    // two, and C is still there.
    EXPECT_EQ(state->mediaPreviewCue()->itemIndex, 2);
    EXPECT_EQ(list->child(2)->text(QAccessible::Value), "Preview");

    list->child(4)->actionInterface()->doAction("Item Options");
    ASSERT_NE(section.itemSheet(), nullptr);
    // The last row was not moved either, so the item from the first reading of the playlist still
    // matches it.
    EXPECT_EQ(section.itemSheet()->item().id, mine.items[4].id);
}

TEST_F(MediaPlaylistSectionTest, DropsReorderAsOneMoveAndAddFilesAndMedia) {
    const auto assets = fiveAssets();
    const auto mine = custom("Mine", assets);
    MediaPlaylistSection section(*state, false);
    showOpen(section, mine);
    QApplication::processEvents();

    // Row 0 dragged below the last row: the destination is the item count.
    std::unique_ptr<QMimeData> rows(section.itemsView()->itemsModel().mimeData({section.itemsView()->itemsModel().index(0)}));
    const QRect last = section.itemsView()->visualRect(section.itemsView()->itemsModel().index(4));
    // A destination is a gap between rows, counted before the dragged row is taken out. Below the
    // fifth row that is 5, not 4, and A lands at the end.
    EXPECT_EQ(section.itemsView()->dropDestination(QPoint(10, last.bottom() + 20)), 5);
    dropOn(section, *rows, QPoint(10, last.bottom() + 20));
    EXPECT_EQ(names(stored(mine.id)), (std::vector<std::string>{"B", "C", "D", "E", "A"}));

    // Media dragged from the pane, then a drop with nothing usable.
    QMimeData ids;
    // Dragged media travels as text with one asset id per line. The same id twice adds two items,
    // so five become seven.
    ids.setText(QString::fromStdString(assets[2].id.toString() + "\n" + assets[2].id.toString()));
    dropOn(section, ids);
    EXPECT_EQ(names(stored(mine.id)).size(), 7u);
    QMimeData junk;
    // A web address is not a local file, and neither line of the text is an id: one is far too
    // long and the other malformed.
    junk.setUrls({QUrl("https://example.com/a.mp4")});
    junk.setText(QString(10'000, QChar('x')) + "\nnot-a-uuid");
    dropOn(section, junk);
    EXPECT_EQ(names(stored(mine.id)).size(), 7u) << "nothing usable adds nothing but is still accepted";
    QMimeData deleted;
    // This id is well formed, so it gets past the parsing and has to be turned away because the
    // library has no such asset.
    deleted.setText(QString::fromStdString(Uuid::random().toString()));
    dropOn(section, deleted);
    EXPECT_EQ(names(stored(mine.id)).size(), 7u) << "ids of assets no longer in Media add nothing";

    // Files: imported, then appended to the playlist that took the drop.
    const auto file = picture("Dropped.png");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    dropOn(section, files);
    // The selection changes after the drop and before the import is waited for. The new item must
    // still go to the playlist that took the drop, not to the one now on screen.
    section.setSelectedPlaylistID(preShow().id);
    // The import ends at some later time, so the test polls, settling on each try, until the seven
    // items have become eight or a minute has passed.
    test::waitFor([&] {
        settle();
        return stored(mine.id).items.size() == 8;
    }, 60'000);
    EXPECT_EQ(names(stored(mine.id)).back(), "Dropped");
    EXPECT_TRUE(preShow().items.empty());
}

TEST_F(MediaPlaylistSectionTest, DropHighlightFollowsTheDragAndSnapshotRunsTakeNoDrops) {
    const auto mine = custom("Mine", {add("A")});
    MediaPlaylistSection section(*state, false);
    section.setSelectedPlaylistID(mine.id);
    section.resize(480, 300);
    section.show();
    QMimeData data;
    // The id names no asset, yet the highlight appears: while the drag is over the list, the form
    // of the data decides, not whether the drop will add anything.
    data.setText(QString::fromStdString(Uuid::random().toString()));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(section.itemsView()->viewport(), &enter);
    EXPECT_TRUE(section.dropHighlight()->isVisible());
    EXPECT_EQ(section.dropHighlight()->text(), "Add to Mine");
    QDragLeaveEvent leave;
    QApplication::sendEvent(section.itemsView()->viewport(), &leave);
    EXPECT_FALSE(section.dropHighlight()->isVisible());

    // The last argument makes a section for snapshots. Its list takes no drops and has no
    // selection of its own.
    MediaPlaylistSection snapshot(*state, false, nullptr, ThumbnailImageCache::shared(), true);
    snapshot.setSelectedPlaylistID(mine.id);
    EXPECT_FALSE(snapshot.itemsView()->acceptDrops());
    EXPECT_EQ(snapshot.itemsView()->contextMenuPolicy(), Qt::DefaultContextMenu);
    EXPECT_EQ(snapshot.itemsView()->selectionMode(), QAbstractItemView::NoSelection);
    // As the view cannot select here, the chosen row is marked through the delegate's tint
    // instead.
    snapshot.setSelectedItemID(mine.items[0].id);
    EXPECT_EQ(snapshot.itemsView()->delegate().tintedItem, mine.items[0].id) << "the selected row is tinted";
}

TEST_F(MediaPlaylistSectionTest, ClickingARowCuesItOnceAndAMissingRowOnlyThroughTheSelection) {
    const auto a = playable("A");
    // This item is marked missing, so its row can be selected but not cued.
    auto gone = add("Gone");
    gone.missing = true;
    library->update(gone);
    settle();
    const auto mine = custom("Mine", {a, gone});
    MediaPlaylistSection section(*state, false);
    section.setSelectedPlaylistID(mine.id);
    section.resize(480, 300);
    section.show();
    QApplication::processEvents();
    auto* view = section.itemsView();

    // Forgets the calls made while setting up, so the counts below come from the clicks alone.
    services->clearCalls();
    // One click both changes the selection and counts as a click on the row, and either could cue.
    // The count of 1 shows that they do not both do it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->itemsModel().index(0)).center());
    settle();
    EXPECT_EQ(section.selectedItemID(), mine.items[0].id);
    EXPECT_EQ(callsStartingWith("cueMediaInPreview"), 1) << "the click and the selection cue once between them";
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->itemsModel().index(0)).center());
    settle();
    EXPECT_EQ(callsStartingWith("cueMediaInPreview"), 1) << "a row already in Preview is not cued again";

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->itemsModel().index(1)).topLeft() + QPoint(30, 5));
    settle();
    EXPECT_EQ(section.selectedItemID(), mine.items[1].id) << "a missing row is selected";
    EXPECT_EQ(callsStartingWith("cueMediaInPreview"), 1) << "its file cannot be played: the model says so instead";
    // The user learns of the failed cue from an alert, as no cue call was made.
    EXPECT_FALSE(alertTitles().empty());

    const auto& model = view->itemsModel();
    // A missing file is added to the end of the spoken row, which otherwise keeps its form of
    // number, name and length.
    EXPECT_EQ(model.data(model.index(1), Qt::AccessibleTextRole).toString(), "2, Gone, 0:10, missing");
    EXPECT_EQ(model.data(model.index(1), Qt::AccessibleDescriptionRole).toString(),
              "Shows it in Preview. Take puts the playlist on Program from this item.");
}

TEST_F(MediaPlaylistSectionTest, OptionsPopoverAndItemSheetWriteThePlaylist) {
    const auto a = playable("A");
    const auto still = playable("Still", MediaKind::image, 6);
    const auto mine = custom("Mine", {a, still});
    MediaPlaylistSection section(*state, false);
    section.setSelectedPlaylistID(mine.id);
    section.show();

    section.toggleSettings();
    ASSERT_NE(section.settingsPopover(), nullptr);
    // The form is looked up inside the popover and worked through its own widgets, so these checks
    // cover the path from a control to the stored playlist.
    auto* form = section.settingsPopover()->findChild<PlaylistSettingsForm*>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->titleLabel()->text(), "Mine Settings");
    form->loopToggle()->click();
    settle();
    EXPECT_TRUE(stored(mine.id).loopAll);
    // A playlist that loops does not reach an end, so the choice of what to do there is disabled.
    EXPECT_FALSE(form->endPicker()->isEnabled());
    form->transitionPicker()->setCurrentIndex(1);
    // Setting the index in code does not make a combo box emit activated, which stands for the
    // user's choice. The test emits it itself.
    form->transitionPicker()->activated(1);
    settle();
    // A newly chosen dissolve starts at half a second, and the stepper for its length appears.
    EXPECT_EQ(stored(mine.id).transition, TransitionStyle::dissolve(0.5));
    EXPECT_FALSE(form->stepper()->isHidden());
    EXPECT_EQ(form->stepper()->label()->text(), "0.5 s");
    // Settling after each click lets the next one start from the stored value. The way from 0.5 to
    // 3 is 2.5 s, so 20 clicks get there with any step of 0.125 s or more, and the rest must not
    // go beyond 3.
    for (int i = 0; i < 20; ++i) {
        form->stepper()->upButton()->click();
        settle();
    }
    EXPECT_EQ(stored(mine.id).transition, TransitionStyle::dissolve(3));

    // The playlist goes while the popover and a sheet are open.
    section.editItem(stored(mine.id).items[0]);
    ASSERT_NE(section.itemSheet(), nullptr);
    // The popover's form and the sheet both stay in use after the playlist is removed, so neither
    // may depend on it still being in the library.
    auto* sheet = section.itemSheet();
    library->removePlaylist(mine.id);
    settle();
    EXPECT_FALSE(form->shown().present) << "the form of a deleted playlist is empty";
    sheet->durationField()->setText("5");
    // Applying finds no playlist to write to. The sheet must still finish, leaving no item in
    // editing.
    sheet->applyButton()->click();
    settle();
    EXPECT_EQ(section.editingItem(), std::nullopt);
}

TEST_F(MediaPlaylistSectionTest, TheOptionsAndTheCaptionFollowTheProgramDelaySetting) {
    auto mine = custom("Mine", {playable("A")});
    // With this end action both the picker's entry and the captions carry the word that changes
    // with the setting.
    mine.endAction = PlaylistEndAction::backToDelay;
    library->update(mine);
    settle();
    MediaPlaylistSection section(*state, false);
    section.setSelectedPlaylistID(mine.id);
    section.show();
    section.toggleSettings();
    ASSERT_NE(section.settingsPopover(), nullptr);
    auto* form = section.settingsPopover()->findChild<PlaylistSettingsForm*>();
    ASSERT_NE(form, nullptr);
    // Goes there and back, so a change is seen in both directions whichever value the setting had
    // at first.
    for (const bool delayed : {true, false, true}) {
        const QString word = delayed ? "Delay" : "Input";
        state->settings().programDelayEnabled.set(delayed);
        // The form and the caption are open already and are not rebuilt by the test, so they have
        // to pick up the change when events run.
        QCoreApplication::processEvents();
        EXPECT_EQ(form->endPicker()->itemText(1), "Go back to " + word);
        EXPECT_TRUE(form->captionLabel()->text().endsWith("back to " + word + ".")) << form->captionLabel()->text().toStdString();
        // The whole caption, however it is cut to fit.
        EXPECT_TRUE(section.captionLabel()->accessibleName().contains("then back to " + word))
            << section.captionLabel()->accessibleName().toStdString();
    }
}

TEST_F(MediaPlaylistSectionTest, ItemSheetAppliesOnReturnAndWritesNothingOnEscape) {
    const auto a = playable("A", MediaKind::video, 10);
    const auto still = playable("Still", MediaKind::image, 6);
    auto mine = custom("Mine", {a, still});
    // Stands in as the parent of the sheets. Each sheet lives in its own block and is gone before
    // the next one is made.
    QWidget window;
    {
        PlaylistItemSheet sheet(*state, state->mediaModel, mine.id, mine.items[0], &window);
        sheet.present();
        // Fills the fields first, so Escape has something to throw away. The whole playlist is
        // compared afterwards, which covers fields not touched here too.
        sheet.startField()->setText("12");
        sheet.durationField()->setText("inf");
        sheet.loopToggle()->setChecked(true);
        QTest::keyClick(&sheet, Qt::Key_Escape);
        settle();
        EXPECT_EQ(stored(mine.id), mine) << "Escape writes nothing";
    }
    {
        PlaylistItemSheet sheet(*state, state->mediaModel, mine.id, mine.items[0], &window);
        sheet.present();
        EXPECT_EQ(sheet.footerLabel()->text(),
                  "Play for 0 plays to the end of the file (0:10). Start at and Play for are this item's In and Out.");
        // Both numbers are beyond what the sheet allows: the file is 10 s long, and 90000 s is
        // more than a day.
        sheet.startField()->setText("12");
        sheet.durationField()->setText("90000");
        sheet.loopToggle()->setChecked(true);
        sheet.nameField()->setText(" Intro");
        // Return is pressed inside a text field, not on the Apply button, and must apply the sheet
        // from there.
        QTest::keyClick(sheet.durationField(), Qt::Key_Return);
        settle();
    }
    const auto first = stored(mine.id).items[0];
    // The time to play is cut to 86,400 s, which is 24 × 60 × 60. The start of 12 is pulled back
    // to 9.9, a tenth of a second before the end of the file, so there is something left to play.
    EXPECT_EQ(first.durationOverride, 86'400);
    ASSERT_TRUE(first.inPoint.has_value());
    EXPECT_NEAR(*first.inPoint, 9.9, 1e-9);
    EXPECT_TRUE(first.loop);
    // The name belongs to the asset, so it changes in Media and not just in this item. Its leading
    // space is kept, unlike in a playlist's name, which is trimmed.
    EXPECT_EQ(state->assetsByID().at(a.id).name, " Intro");
    {
        // Reads the item again, because the sheet before this one changed the playlist.
        PlaylistItemSheet sheet(*state, state->mediaModel, mine.id, stored(mine.id).items[1], &window);
        EXPECT_EQ(sheet.startField(), nullptr) << "an image has no start";
        EXPECT_EQ(sheet.durationLabel()->text(), "Hold for");
        EXPECT_EQ(sheet.durationField()->text(), "6");
        sheet.applyButton()->click();
        settle();
    }
    // The field was filled from the asset's own 6 s. Applying without touching it stores that
    // number as the item's override.
    EXPECT_EQ(stored(mine.id).items[1].durationOverride, 6);
}

TEST_F(MediaPlaylistSectionTest, TheProgramRowsTimeLeftRepaintsThatRowAloneAndNothingWhileHidden) {
    std::vector<MediaAsset> assets;
    for (const char* name : {"A", "B", "C"}) assets.push_back(add(name));
    const auto mine = custom("Mine", assets);
    MediaPlaylistSection section(*state, false);
    section.setSelectedPlaylistID(mine.id);
    section.resize(480, 300);
    section.show();
    ProgramStatus program = state->program();
    program.source = ProgramSource::media;
    state->program.set(program);
    // The row on Program is found through these player fields, which together name the playlist,
    // the second row and its asset. With the clock at the start, the full 10 s are left.
    MediaStatus media = state->media();
    media.player.playlistID = mine.id;
    media.player.itemIndex = 1;
    media.player.assetID = assets[1].id;
    media.player.duration = 10;
    state->media.set(media);
    QApplication::processEvents();
    auto& delegate = section.itemsView()->delegate();
    // The text begins with the true minus sign, U+2212, and not with a hyphen.
    EXPECT_EQ(section.itemsView()->itemsModel().remaining(), "\u22120:10");
    const int resets = section.itemsView()->itemsModel().resetCount();

    // Runs events inside each tick, so a change or repaint caused by it has happened before the
    // next check.
    auto tick = [&](double position) {
        ClocksSnapshot next = state->clocks.snapshot();
        next.mediaPosition = position;
        state->clocks.apply(next);
        QApplication::processEvents();
    };
    ASSERT_EQ(section.itemsView()->itemsModel().programRow(), 1);
    // Keeps the first and last row of each change. A report that covered the whole list would show
    // as 0 to 2 instead of 1 to 1.
    std::vector<std::pair<int, int>> changed;
    QObject::connect(&section.itemsView()->itemsModel(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& first, const QModelIndex& last) { changed.emplace_back(first.row(), last.row()); });
    tick(3);
    // 10 s less the position of 3 s leaves 7 s.
    EXPECT_EQ(section.itemsView()->itemsModel().remaining(), "\u22120:07");
    EXPECT_EQ(changed, (std::vector<std::pair<int, int>>{{1, 1}})) << "a tick touches the Program row alone";

    section.hide();
    const int paints = delegate.paints;
    changed.clear();
    // These ticks run from 4 to 8.9 s. The time left would pass through several whole seconds, so
    // a panel that still followed the clock would have to change its text.
    for (int i = 0; i < 50; ++i) tick(4 + i * 0.1);
    EXPECT_EQ(delegate.paints, paints);
    EXPECT_TRUE(changed.empty()) << "a hidden panel does not follow the clock";
    // The count was taken before the first tick, so this covers the ticks while the panel was
    // shown as well as those while it was hidden.
    EXPECT_EQ(section.itemsView()->itemsModel().resetCount(), resets) << "ticks never rebuild the rows";
}

}  // namespace
}  // namespace velmorant
