// The holding slide's views over a model: the thumbnail's badge and spoken label, the holding
// section's texts, warning and switches, the chooser menu, and the picker sheet over a real media
// library of pictures made by ffmpeg (answered by clicks and keys, never `exec()`).
#include <filesystem>

#include <gtest/gtest.h>

#include "PageTestSupport.h"
#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "media/MediaLibrary.h"
#include "media/ThumbnailService.h"
#include "support/ColourPictures.h"
#include "support/TestSupport.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/EmptyStateView.h"
#include "ui/kit/SettingsRows.h"
#include "ui/kit/model/Theme.h"
#include "ui/playlists/HoldingMediaPicker.h"
#include "ui/settingsviews/HoldingSettingsSection.h"
#include "ui/playlists/HoldingSlide.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"
#include "control/RecordingActions.h"

namespace velmorant {
namespace {

using test::libraryAsset;

/// A library document (no engines) whose Holding playlist plays `holding`, in order.
void publish(AppState& state, const std::vector<MediaAsset>& assets, const std::vector<Uuid>& holding,
             bool loopAll = false) {
    // Builds the playlist anew at each call, so a second call replaces the whole document and adds
    // nothing to the first.
    MediaPlaylist playlist;
    playlist.name = "Holding";
    playlist.kind = PlaylistKind::holding;
    playlist.loopAll = loopAll;
    // An id given twice is appended twice, which lets a test make a playlist longer than its
    // number of assets.
    for (const Uuid& id : holding) playlist.append(id);
    state.mediaModel.mediaDocument.forceSet(MediaDocument{assets, {playlist}});
}

TEST(HoldingViewsTest, TheThumbnailTipShowsTheSlideNameAsItStands) {
    test::FakeAppState state;
    // The name contains what looks like markup. Qt may treat such a tool tip as rich text, so the
    // test compares the text as shown, where the tags and the ampersand must still be readable.
    const MediaAsset marked = libraryAsset("<i>Slate</i> & Co", MediaKind::image, 10);
    publish(*state, {marked}, {marked.id});
    HoldingThumbnail thumbnail(*state, state->mediaModel, *state, QSize(112, 63));
    EXPECT_EQ(test::shownToolTip(thumbnail.toolTip()), "Holding slide: <i>Slate</i> & Co.");
}

TEST(HoldingViewsTest, AMissingSlideWearsTheCautionBadgeAndSaysSo) {
    test::FakeAppState state;
    // The last argument marks the asset as missing. An audio item is announced as a holding video,
    // while the image in the test above is a holding slide.
    const MediaAsset sound = libraryAsset("X", MediaKind::audio, 10, true);
    publish(*state, {sound}, {sound.id});
    HoldingThumbnail thumbnail(*state, state->mediaModel, *state, QSize(112, 63));
    EXPECT_EQ(thumbnail.accessibleName(), "Holding video: X, missing");
    EXPECT_EQ(thumbnail.toolTip(), "Holding video: X. Missing: use Locate\u2026 in Media.");
    // Asks Qt's accessibility interface as well, since that is what a screen reader gets, and not
    // just the widget's property.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&thumbnail);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), "Holding video: X, missing");

    const QRect badge = thumbnail.badgeRect();
    ASSERT_FALSE(badge.isEmpty());
    // A point 2 pixels inside the badge's left edge at half its height, where the badge shows its
    // plain fill. It is kept because the rectangle is empty once the badge is gone, and the same
    // point must then show the well.
    const QPoint probe(badge.left() + 2, badge.center().y());
    EXPECT_TRUE(test::near(test::grabbed(thumbnail).pixelColor(probe), Theme::caution()));

    // Found again: no badge, the well shows there.
    MediaAsset found = sound;
    // A copy with the same id and only the missing mark changed, so the badge must follow the mark
    // and not a different slide.
    found.missing = false;
    publish(*state, {found}, {found.id});
    EXPECT_TRUE(thumbnail.badgeRect().isEmpty());
    EXPECT_EQ(thumbnail.accessibleName(), "Holding video: X");
    EXPECT_TRUE(test::near(test::grabbed(thumbnail).pixelColor(probe), Theme::well()));
}

TEST(HoldingViewsTest, TheSectionShowsTheSlideItsDetailAndTheWarningByWhatElsePlays) {
    test::FakeAppState state;
    HoldingSettingsSection section(*state);
    EXPECT_EQ(section.nameLabel()->text(), "No holding slide");
    EXPECT_EQ(section.detailLabel()->text(), "Viewers see the first recorded frame, frozen, while the delay builds.");
    EXPECT_FALSE(section.warning()->isVisibleTo(&section));
    EXPECT_EQ(section.group()->header()->text(), "While the delay builds");
    EXPECT_EQ(section.group()->footer()->text(), "Viewers see this instead of a frozen first frame while the delay fills.");

    // 95 seconds should read as 1:35. The name has tags and an ampersand, which a label could take
    // for formatting.
    const MediaAsset gone = libraryAsset("<b>A&B</b>", MediaKind::video, 95, true);
    const MediaAsset spare = libraryAsset("Spare", MediaKind::image);
    // The spare picture is in the library but not in the playlist, so nothing else can play, and
    // the warning says that Delay stays on Program.
    publish(*state, {gone, spare}, {gone.id});
    EXPECT_EQ(section.nameLabel()->text(), "<b>A&B</b>");
    // With plain text set, the label does not guess from the tags that the name is rich text.
    EXPECT_EQ(section.nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(section.detailLabel()->text(), "Video \u00b7 1:35");
    ASSERT_TRUE(section.warning()->isVisibleTo(&section));
    EXPECT_TRUE(section.warning()->text().startsWith("<b>A&B</b> is missing, so Delay stays on Program"));

    // The spare is listed twice, giving three entries from two assets; "first of 3" therefore
    // counts entries. The slide is still missing, but now there is a next item, so the warning
    // changes its wording.
    publish(*state, {gone, spare}, {gone.id, spare.id, spare.id}, true);
    EXPECT_EQ(section.detailLabel()->text(), "Video \u00b7 1:35 \u00b7 first of 3 in the Holding playlist");
    EXPECT_TRUE(section.warning()->text().startsWith("<b>A&B</b> is missing; the next item in the Holding playlist"));

    // Announcements of the same library change nothing shown and redraw nothing.
    const int section0 = section.applied(), thumbnail0 = section.thumbnail()->applied();
    const MediaDocument same = state->mediaModel.mediaDocument();
    // The same document is announced 100 times. Both counters must stand still, the section's and
    // that of the thumbnail inside it.
    for (int i = 0; i < 100; ++i) state->mediaModel.mediaDocument.forceSet(same);
    EXPECT_EQ(section.applied(), section0);
    EXPECT_EQ(section.thumbnail()->applied(), thumbnail0);
}

TEST(HoldingViewsTest, TheSectionActsThroughTheActionsAndWritesTheSettingsOfItsSources) {
    test::FakeAppState state;
    std::vector<std::string> calls;
    // Notes the name of each action asked for in `calls` and does not carry it out on the model.
    test::RecordingActions actions(calls);
    const HoldingSettingsSectionSources model = HoldingSettingsSectionSources::of(*state);
    // Takes every source from the model except the actions, which are the recording ones. This
    // shows that the section uses the actions it is given and does not reach for the model's own.
    HoldingSettingsSection section({actions, model.media, model.engines, model.mediaModel, model.settings});
    const auto sidebar = state->sidebar();
    // If the sidebar already stood on Media, finding it unchanged after the click would prove
    // nothing.
    ASSERT_NE(sidebar, SidebarItem::media);
    section.editButton()->click();
    EXPECT_EQ(calls, std::vector<std::string>{"showHoldingPlaylistInMedia"});
    EXPECT_EQ(state->sidebar(), sidebar) << "the model's own action was not asked";

    // This switch starts on, so one click stores false.
    section.holdToggle()->click();
    EXPECT_FALSE(state->settings().holdWhileBuilding());
    EXPECT_FALSE(section.showAfterToggle()->isEnabled());
    // The count is still the one from the edit button.
    EXPECT_EQ(calls.size(), 1u) << "the switches write the settings, they ask no action";
}

TEST(HoldingViewsTest, TheSecondSwitchWaitsForTheFirst) {
    test::FakeAppState state;
    AppSettings& s = state->settings();
    HoldingSettingsSection section(*state);
    EXPECT_TRUE(section.showAfterToggle()->isEnabled());
    section.holdToggle()->click();
    EXPECT_FALSE(s.holdWhileBuilding());
    EXPECT_FALSE(section.showAfterToggle()->isEnabled());
    // A disabled switch still shows its own value and does not drop to off, so nothing is lost
    // when the first switch comes on again.
    EXPECT_TRUE(section.showAfterToggle()->isChecked()) << "its value stays";
    EXPECT_TRUE(s.showAfterHolding());
    EXPECT_EQ(section.showDescription()->text(), "Applies when the holding slide comes on automatically.");
    // Switched on through the setting and not by a click, so the section has to follow a change
    // made elsewhere.
    s.holdWhileBuilding.set(true);
    EXPECT_TRUE(section.showAfterToggle()->isEnabled());
    EXPECT_EQ(section.showDescription()->text(), HoldingSettingsSection::showDescription(true));
}

TEST(HoldingViewsTest, FromMediaNeedsAPresentAssetAndOpensThePicker) {
    test::FakeAppState state;
    // Declared before the menu on purpose. The menu is its child but lives on the stack, so it
    // must be destroyed first and leave its parent; otherwise the window would try to delete it.
    QWidget window;
    HoldingChooserMenu menu(*state, *state, state->mediaModel, "Choose Slide or Video\u2026", &window);
    // The spoken name drops the ellipsis that the button's title ends with.
    EXPECT_EQ(menu.accessibleName(), "Choose Slide or Video");
    EXPECT_EQ(menu.toolTip(), "Choose Slide or Video. Choose what viewers see while the delay builds.");
    EXPECT_FALSE(menu.fromMedia()->isEnabled());
    EXPECT_TRUE(menu.fromFile()->isEnabled());
    // Two assets, both missing: a library that is not empty does not enable the entry.
    publish(*state, {libraryAsset("a", MediaKind::image, 1, true), libraryAsset("b", MediaKind::video, 1, true)}, {});
    EXPECT_FALSE(menu.fromMedia()->isEnabled());
    // One present asset among the missing ones is enough.
    publish(*state, {libraryAsset("a", MediaKind::image, 1, true), libraryAsset("c", MediaKind::video)}, {});
    EXPECT_TRUE(menu.fromMedia()->isEnabled());

    // The picker is modal to this window, so the window is put on screen before the picker opens.
    window.show();
    menu.fromMedia()->trigger();
    // The picker is used through a pointer from here on, so the test stops if none was opened.
    ASSERT_TRUE(menu.isPickerPresented());
    HoldingMediaPickerSheet* picker = menu.picker();
    EXPECT_EQ(picker->windowModality(), Qt::WindowModal);
    EXPECT_EQ(picker->size(), QSize(420, 460));
    EXPECT_TRUE(picker->isVisible());
    picker->cancelButton()->click();
    EXPECT_FALSE(menu.isPickerPresented());
}

/// The model over a real media library in a scratch folder, its documents reaching the model as
/// the coordinator hands them on.
class HoldingPickerTest : public ::testing::Test {
protected:
    // The order matters: the library's documents are connected to the model before the first
    // `settle()`, so the model has them from the start, and the services are in place before any
    // picture is added. Each test begins with Red, Green and Blue in the library.
    void SetUp() override {
        ASSERT_FALSE(test::colourPictures().empty());
        library = std::make_shared<MediaLibrary>(scratch.path() / "library",
                                                 std::make_shared<ThumbnailService>(scratch.path() / "thumbs"),
                                                 test::mainExecutor());
        documents = library->connectChange([this](const MediaLibrary::Document& document) {
            state->mediaModel.mediaDocument.forceSet(MediaDocument{document.assets, document.playlists});
        });
        // The services get a plain pointer. The fixture's shared pointer owns the library and has
        // to keep it alive while the model uses it.
        services->library = library.get();
        state->services.forceSet(services);
        settle();
        red = add("Red", "red");
        green = add("Green", "green");
        blue = add("Blue", "blue");
    }
    // The library stops first, so no new work starts. What it had already queued then runs while
    // the fixture's members still exist, and the connection is cut last.
    void TearDown() override {
        library->shutdown();
        test::mainExecutor().drain();
        documents.disconnect();
    }
    // Waits for the library's background work first and then runs what that work queued for the
    // main thread. The other way round, results queued during the wait would not have reached the
    // model yet.
    void settle() {
        library->waitForPendingWork();
        test::mainExecutor().drain();
    }
    // Copies the colour's picture into the scratch folder and adds it to the library as a present
    // image. It settles before returning, so the model already knows the asset whose id it gives
    // back.
    Uuid add(const std::string& name, const std::string& colour) {
        const auto file = scratch.path() / "media" / (colour + ".png");
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(test::colourPictures() / (colour + ".png"), file,
                                   std::filesystem::copy_options::overwrite_existing);
        MediaAsset asset;
        asset.name = name;
        asset.url = file;
        asset.kind = MediaKind::image;
        library->mutate([&](MediaLibrary::Document& document) { document.assets.push_back(asset); });
        settle();
        return asset.id;
    }
    // Replaces the items of the holding playlist the library already has. It does not create one,
    // so without such a playlist nothing would change. An empty list leaves the playlist without a
    // slide.
    void holding(const std::vector<Uuid>& assets) {
        library->mutate([&](MediaLibrary::Document& document) {
            for (auto& playlist : document.playlists)
                if (playlist.kind == PlaylistKind::holding) {
                    playlist.items.clear();
                    for (const Uuid& id : assets) playlist.append(id);
                }
        });
        settle();
    }
    // The slide the model now regards as the holding one, or no value if there is none.
    std::optional<Uuid> first() {
        const auto asset = state->holdingFirstAsset();
        return asset ? std::optional<Uuid>(asset->id) : std::nullopt;
    }
    // Finds the asset's row in what the sheet lists at the moment and clicks its centre. The click
    // goes to the viewport, because that is where Qt's item views receive the mouse. An asset
    // hidden by a search is reported as a failure.
    void clickRow(HoldingMediaPickerSheet& sheet, const Uuid& id) {
        for (size_t row = 0; row < sheet.listed().size(); ++row)
            if (sheet.listed()[row].id == id) {
                const QRect rect = sheet.list()->visualRect(sheet.list()->model()->index(int(row), 0));
                QTest::mouseClick(sheet.list()->viewport(), Qt::LeftButton, {}, rect.center());
                return;
            }
        ADD_FAILURE() << "not listed";
    }

    // Declared first, so it is destroyed last and the files outlive the library and the model that
    // use them.
    test::TemporaryFolder scratch;
    test::FakeAppState state;
    std::shared_ptr<MediaLibrary> library;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    Connection documents;
    Uuid red, green, blue;
};

TEST_F(HoldingPickerTest, OpensOnTheCurrentSlideAndReturnChoosesTheSelectedOne) {
    holding({green});
    HoldingMediaPickerSheet sheet(*state, *state, state->mediaModel);
    // The sheet lives on the stack, so Qt must not delete it on closing. The result is also read
    // after it has closed.
    sheet.setAttribute(Qt::WA_DeleteOnClose, false);
    sheet.show();
    EXPECT_EQ(sheet.selection(), green);
    EXPECT_TRUE(sheet.chooseButton()->isEnabled());
    std::vector<std::string> names;
    for (const auto& a : sheet.listed()) names.push_back(a.name);
    // Sorted by name, since the pictures were added in the order Red, Green, Blue.
    EXPECT_EQ(names, (std::vector<std::string>{"Blue", "Green", "Red"}));
    const QModelIndex current = sheet.list()->currentIndex();
    ASSERT_TRUE(current.isValid());
    EXPECT_EQ(current.data(Qt::DisplayRole).toString(), "Green");
    // The current slide is marked in the row's spoken description too, and not by its looks alone.
    EXPECT_EQ(current.data(Qt::AccessibleDescriptionRole).toString(), "Current holding slide");

    // Return with the current slide selected sets it again: nothing changes, the sheet closes.
    QTest::keyClick(sheet.searchField(), Qt::Key_Return);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
    // The choice is carried out by the library in the background, so the model can be asked only
    // after this.
    settle();
    EXPECT_EQ(first(), green);

    HoldingMediaPickerSheet again(*state, *state, state->mediaModel);
    again.setAttribute(Qt::WA_DeleteOnClose, false);
    again.show();
    clickRow(again, red);
    EXPECT_EQ(again.selection(), red);
    // A search that hides the selected row keeps it chosen.
    QTest::keyClicks(again.searchField(), "blu");
    // Only Blue matches "blu", so the chosen Red is no longer among the rows.
    ASSERT_EQ(again.listed().size(), 1u);
    EXPECT_EQ(again.selection(), red);
    EXPECT_TRUE(again.chooseButton()->isEnabled());
    QTest::keyClick(again.searchField(), Qt::Key_Return);
    settle();
    // Return chose the selected Red and not Blue, the one row the search had left in view.
    EXPECT_EQ(first(), red);
}

TEST_F(HoldingPickerTest, EscapeChangesNothingAndWithoutASlideChooseWaitsForAClick) {
    // An empty playlist means there is no current slide for the sheet to select when it opens.
    holding({});
    HoldingMediaPickerSheet sheet(*state, *state, state->mediaModel);
    sheet.setAttribute(Qt::WA_DeleteOnClose, false);
    sheet.show();
    EXPECT_FALSE(sheet.selection());
    EXPECT_FALSE(sheet.chooseButton()->isEnabled());
    clickRow(sheet, blue);
    EXPECT_TRUE(sheet.chooseButton()->isEnabled());
    // Blue is selected by now, so Escape has a choice to throw away.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    settle();
    // The playlist is still empty: selecting a row alone stores nothing.
    EXPECT_EQ(first(), std::nullopt);

    HoldingMediaPickerSheet searching(*state, *state, state->mediaModel);
    searching.setAttribute(Qt::WA_DeleteOnClose, false);
    searching.show();
    // None of the three names contains "zz", so the list gives way to the empty state, whose text
    // quotes the search.
    QTest::keyClicks(searching.searchField(), "zz");
    EXPECT_TRUE(searching.showsEmptyState());
    EXPECT_EQ(searching.emptyState()->titleLabel()->text(), "No Results");
    EXPECT_EQ(searching.emptyState()->descriptionLabel()->text(), "Nothing in Media matches \u201czz\u201d.");

    // A double click chooses at once.
    searching.searchField()->clear();
    // Clearing the search has to bring the rows back, or there would be nothing to double-click.
    ASSERT_FALSE(searching.showsEmptyState());
    const int row = 0;
    const QRect rect = searching.list()->visualRect(searching.list()->model()->index(row, 0));
    // An invalid rectangle would mean that the row does not exist and the clicks would miss.
    ASSERT_TRUE(rect.isValid());
    // The first click of the pair presses the row, the second arrives as the double click.
    QTest::mousePress(searching.list()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseRelease(searching.list()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(searching.list()->viewport(), Qt::LeftButton, {}, rect.center());
    // Accepted by the double click alone, without the Choose button or Return.
    EXPECT_EQ(searching.result(), QDialog::Accepted);
    settle();
    EXPECT_EQ(first(), blue) << "Blue is listed first";
}

}  // namespace
}  // namespace velmorant
