// The clips pane over a test model: what it shows of the list (empty states, status, cells,
// details), the row menu and the rename sheet read without running them, the clip operations it
// hands to the services, and how it drives its preview (a recording fake playback).
#include "ui/playlists/ClipBrowserView.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "ViewTestSupport.h"
#include "app/WindowRegistry.h"
#include "capture/VideoFrameStore.h"
#include "ui/kit/EmptyStateView.h"
#include "ui/kit/InspectorPane.h"
#include "ui/kit/model/Theme.h"
#include "ui/playlists/ClipTable.h"

namespace velmorant {
namespace {

// Keeps its counts outside the playbacks, because the view makes and drops playbacks as the
// selection changes and the tests still need the totals afterwards.
struct PlaybackLog {
    std::vector<QString> made;
    int plays = 0;
    int pauses = 0;
};

// Plays nothing: play and pause flip the state at once, so a test can read the result without
// waiting for a media backend. It writes to the log by reference, so the log must outlive it.
class FakePlayback final : public ClipPlayback {
public:
    FakePlayback(QString file, PlaybackLog& log) : file_(std::move(file)), log_(log) {}
    const QString& file() const override { return file_; }
    void play() override {
        ++log_.plays;
        state_.playing = true;
    }
    void pause() override {
        ++log_.pauses;
        state_.playing = false;
    }
    void seek(double seconds) override { state_.seconds = seconds; }
    State state() const override { return state_; }
    VideoFrameStore& store() override { return store_; }

private:
    QString file_;
    PlaybackLog& log_;
    State state_;
    VideoFrameStore store_;
};

// The path is built from the name, so a test can expect /clips/Save.mov for Save. The id is
// random, which makes two clips of the same name different clips.
ReplayClip makeClip(const std::string& name) {
    ReplayClip clip;
    clip.id = Uuid::random();
    clip.name = name;
    clip.url = "/clips/" + name + ".mov";
    clip.frameRate = FrameRate(1, 25);
    clip.format.width = 1920;
    clip.format.height = 1080;
    clip.inFrame = 0;
    // Both ends count: frames 0 to 249 are 250 frames, which at 25 fps last 10 s.
    clip.outFrame = 249;
    // Sizes are shown in decimal units, so this reads as 2 MB.
    clip.byteSize = 2'000'000;
    clip.sourceName = "Program";
    clip.inputName = "Camera 1";
    return clip;
}

// A clips view wired to a test model, in which opening, revealing and playing are recorded and not
// carried out. The callbacks hold this object's address, so a Pane has to stay where it was built.
struct Pane {
    explicit Pane(bool compact, bool withServices = true) {
        if (withServices) {
            services = std::make_shared<FakeServices>();
            // The services go into the model before the view is built. Without them the pointer
            // here stays null, so callsNamed is only for panes that have services.
            state->services.set(services);
        }
        ClipBrowserView::Desktop desktop{[this](const QString& target) { opened.push_back(target); },
                                         [this](const QString& file) { revealed.push_back(file); }};
        view = std::make_unique<ClipBrowserView>(
            *state, *state, state->replayModel, state->settings(), compact, nullptr,
            [this](const QString& file) {
                log.made.push_back(file);
                return std::make_unique<FakePlayback>(file, log);
            },
            desktop);
        view->resize(compact ? 400 : 900, compact ? 1000 : 600);
        // The tests ask isVisible, which is false for every child until the window itself is
        // shown.
        view->show();
    }
    // The opening bracket is part of the match, so a longer call name that merely begins with the
    // same word is not counted.
    std::vector<std::string> callsNamed(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& call : services->calls())
            if (call.starts_with(name + "(")) found.push_back(call);
        return found;
    }
    QString cell(int row, int column) const { return view->model()->index(row, column).data().toString(); }

    test::FakeAppState state;
    std::shared_ptr<FakeServices> services;
    PlaybackLog log;
    std::vector<QString> opened, revealed;
    // Declared last and so destroyed first, while the model, the log and the lists that its
    // callbacks use still exist.
    std::unique_ptr<ClipBrowserView> view;
};

// Separators are listed as a dash, so that positions in this list are the same as positions in
// actions(), which the tests use to trigger entries.
std::vector<QString> entries(const QMenu& menu) {
    std::vector<QString> titles;
    for (QAction* action : menu.actions()) titles.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    return titles;
}

// The point is in the table's viewport coordinates, which is what both the simulated clicks and
// contextMenuAt are given. Column 1 is the name column in both layouts.
QPoint rowPoint(QTableView& table, int row) { return table.visualRect(table.model()->index(row, 1)).center(); }

// With no clips the two layouts differ only in the detail side: the compact one hides that pane,
// the wide one keeps it with a text of its own.
TEST(ClipBrowserView, AnEmptyListShowsNoClipsAndNoStatusInEitherLayout) {
    for (bool compact : {true, false}) {
        Pane pane(compact);
        EXPECT_TRUE(pane.view->noClips()->isVisible());
        EXPECT_EQ(pane.view->noClips()->titleLabel()->text(), QStringLiteral("No Clips"));
        EXPECT_EQ(pane.view->header()->statusView(), nullptr);
        EXPECT_EQ(pane.view->header()->titleLabel()->text(), QStringLiteral("Clips"));
        EXPECT_EQ(pane.view->contextMenuAt(QPoint(20, 20)), nullptr);
        if (compact) {
            EXPECT_FALSE(pane.view->detailPane()->isVisible());
        } else {
            EXPECT_TRUE(pane.view->noSelection()->isVisible());
            EXPECT_EQ(pane.view->noSelection()->titleLabel()->text(), QStringLiteral("No Clip Selected"));
        }
        // The accessible name is checked apart from the tooltip, since the two texts differ and a
        // screen reader needs the short one.
        QAccessibleInterface* openFolder = QAccessible::queryAccessibleInterface(pane.view->openFolderButton());
        ASSERT_NE(openFolder, nullptr);
        EXPECT_EQ(openFolder->text(QAccessible::Name), QStringLiteral("Open clip folder"));
        EXPECT_EQ(pane.view->openFolderButton()->toolTip(),
                  QStringLiteral("Open Folder. Shows the clip folder in the file manager."));
        QTest::mouseClick(pane.view->openFolderButton(), Qt::LeftButton);
        ASSERT_EQ(pane.opened.size(), 1u);
        EXPECT_EQ(pane.opened[0].toStdString(), pane.state->settings().clipDirectoryURL().string());
    }
}

// Fills the list after the view is shown, so each check also proves that the table and the header
// follow the model without being told.
TEST(ClipBrowserView, TheTableFollowsTheListAndTheHeaderCountsClipsAndExports) {
    Pane pane(false);
    ReplayClip goal = makeClip("Goal");
    ReplayClip save = makeClip("Save");
    save.markerLabel = "Penalty";
    // A zero frame duration gives no length to compute, so the duration cell must show a dash
    // where the other clip shows 00:00:10.0.
    save.frameRate.duration = 0;  // a damaged sidecar
    pane.state->clips.set({goal, save});
    EXPECT_FALSE(pane.view->noClips()->isVisible());
    EXPECT_EQ(pane.view->header()->shownStatus(), QStringLiteral("2 clips"));
    // Two default requests are enough, because the header only counts them.
    pane.state->replayModel.pendingExports.set(std::vector<ClipExportRequest>(2));
    EXPECT_EQ(pane.view->header()->shownStatus(), QStringLiteral("2 clips · 2 exporting"));

    std::vector<QString> titles;
    for (int c = 0; c < pane.view->model()->columnCount(); ++c)
        titles.push_back(pane.view->model()->headerData(c, Qt::Horizontal).toString());
    EXPECT_EQ(titles, (std::vector<QString>{"Thumbnail", "Name", "Time", "Duration", "Input", "Date", "Marker", "Size"}));
    EXPECT_EQ(pane.view->table()->horizontalHeader()->sectionSize(0), 100);
    EXPECT_EQ(pane.cell(0, 1), QStringLiteral("Goal"));
    EXPECT_EQ(pane.cell(0, 3), QStringLiteral("00:00:10.0"));
    EXPECT_EQ(pane.cell(0, 4), QStringLiteral("Program · Camera 1"));
    EXPECT_EQ(pane.cell(0, 6), QStringLiteral("—"));
    EXPECT_EQ(pane.cell(0, 7), QStringLiteral("2 MB"));
    EXPECT_EQ(pane.cell(1, 3), QStringLiteral("—"));
    EXPECT_EQ(pane.cell(1, 6), QStringLiteral("Penalty"));

    Pane compact(true);
    compact.state->clips.set({goal, save});
    // The compact table has half of the eight columns. The input or the marker moves into a second
    // line under the name, and the column indexes of time and duration stay 2 and 3.
    EXPECT_EQ(compact.view->model()->columnCount(), 4);
    EXPECT_EQ(compact.view->table()->horizontalHeader()->sectionSize(2), 76);
    EXPECT_EQ(compact.view->table()->horizontalHeader()->sectionSize(3), 84);
    EXPECT_EQ(compact.view->model()->index(0, 1).data(ClipTableModel::secondLineRole).toString(),
              QStringLiteral("Program · Camera 1"));
    // Both clips have the same input, but this one also has a marker, which takes the second line
    // in its place.
    EXPECT_EQ(compact.view->model()->index(1, 1).data(ClipTableModel::secondLineRole).toString(),
              QStringLiteral("Penalty"));
    // Nothing has been selected in this pane: having clips in the list is enough for the compact
    // detail pane to appear.
    EXPECT_TRUE(compact.view->detailPane()->isVisible());
}

// Follows one selected clip through a refresh, a move with a rename, and its removal. The id is
// what the view remembers; the row, the labels and the preview are found again from it after each
// change of the list.
TEST(ClipBrowserView, TheSelectionIsKeptByIdThroughRenameAndTrash) {
    Pane pane(false);
    ReplayClip goal = makeClip("Goal");
    goal.notes = "Top corner";
    ReplayClip save = makeClip("Save");
    pane.state->clips.set({goal, save});
    QTest::mouseClick(pane.view->table()->viewport(), Qt::LeftButton, {}, rowPoint(*pane.view->table(), 1));
    ASSERT_EQ(pane.view->selection(), save.id);
    EXPECT_TRUE(pane.view->details()->isVisible());
    EXPECT_EQ(pane.view->nameLabel()->text(), QStringLiteral("Save"));
    EXPECT_EQ(pane.view->formatLabel()->text().toStdString(), "1920 × 1080 p25 · 250 frames · 2 MB");
    // This clip has no notes, so the label is hidden and does not take up an empty line; Goal has
    // some and shows them at the end.
    EXPECT_FALSE(pane.view->notesLabel()->isVisible());
    ASSERT_EQ(pane.log.made, std::vector<QString>{QStringLiteral("/clips/Save.mov")});

    // A refresh with other clips changed keeps the same player.
    goal.name = "Goal!";
    // Only the other clip changed. The selected file is the same, so no second playback may be
    // made, as that would lose the position in the one being watched.
    pane.state->clips.set({goal, save});
    EXPECT_EQ(pane.log.made.size(), 1u);

    // A new clip at the top and a rename of the selected one: still selected, new movie.
    ReplayClip renamed = save;
    renamed.name = "Great save";
    renamed.url = "/clips/Great save.mov";
    // The clip moves from row 1 to row 2, and its file is another one now, so the selection has to
    // move with it and the preview has to be made anew.
    pane.state->clips.set({makeClip("Newest"), goal, renamed});
    EXPECT_EQ(pane.view->selection(), save.id);
    // If no row were selected, value(0) would give an invalid index with row -1, so the check
    // would fail without a crash.
    EXPECT_EQ(pane.view->table()->selectionModel()->selectedRows().value(0).row(), 2);
    EXPECT_EQ(pane.view->nameLabel()->text(), QStringLiteral("Great save"));
    EXPECT_EQ(pane.log.made.back(), QStringLiteral("/clips/Great save.mov"));
    // Neither selecting a clip nor replacing its movie starts playback.
    EXPECT_EQ(pane.log.plays, 0);

    // Trashed: the id stays, no row is selected and the detail pane has nothing to show.
    pane.state->clips.set({goal});
    EXPECT_EQ(pane.view->selection(), save.id);
    EXPECT_TRUE(pane.view->table()->selectionModel()->selectedRows().isEmpty());
    EXPECT_TRUE(pane.view->noSelection()->isVisible());
    EXPECT_FALSE(pane.view->details()->isVisible());

    // Choosing another clip has to work even though the remembered id is no longer in the list.
    pane.view->select(goal.id);
    QAccessibleInterface* trash = QAccessible::queryAccessibleInterface(pane.view->trashButton());
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->text(QAccessible::Name), QStringLiteral("Move to Trash"));
    EXPECT_EQ(trash->text(QAccessible::Description), QStringLiteral("Moves this clip to the Trash"));
    EXPECT_EQ(pane.view->revealButton()->text(), QStringLiteral("Show in File Manager"));
    EXPECT_TRUE(pane.view->notesLabel()->isVisible());
    EXPECT_EQ(pane.view->notesLabel()->text(), QStringLiteral("Top corner"));
}

/// The colour of the most opaque pixel of a button's symbol.
QColor symbolInk(const QPushButton& button) {
    // Finds the ink from the drawn icon, as a button does not tell the colour its symbol was made
    // with. Pixels at the edges of the shape are partly transparent, so the most opaque one is the
    // surest sample; an empty picture gives transparent.
    const QImage image = button.icon().pixmap(28).toImage();
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor pixel = image.pixelColor(x, y); pixel.alpha() > best.alpha()) best = pixel;
    return best;
}

TEST(ClipBrowserView, TheDetailsAndTheStatusTakeTheInksOfTheAppearanceShown) {
    // The window takes its appearance after the pane is built, and may change it later: a light
    // window must not keep the dark inks (pale grey texts, white symbols on light buttons).
    Pane pane(false);
    pane.state->clips.set({makeClip("Goal")});
    // A row is selected so that the details are on screen, with their labels and buttons.
    QTest::mouseClick(pane.view->table()->viewport(), Qt::LeftButton, {}, rowPoint(*pane.view->table(), 0));
    ASSERT_TRUE(pane.view->details()->isVisible());
    // Light comes twice, so a change is tried in both directions and not only away from the first
    // appearance.
    for (const AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark, AppearanceMode::light}) {
        pane.view->setPalette(*WindowRegistry::palette(mode));
        const ColorScheme scheme = mode == AppearanceMode::dark ? ColorScheme::dark : ColorScheme::light;
        // The list includes the texts of the two empty states, which are hidden now. They must
        // change too, or they would come up in the old ink when shown later.
        const std::vector<QWidget*> secondaries{pane.view->formatLabel(), pane.view->pathLabel(),
                                                pane.view->header()->statusView(),
                                                pane.view->noSelection()->descriptionLabel(),
                                                pane.view->noClips()->descriptionLabel()};
        for (QWidget* secondary : secondaries)
            EXPECT_EQ(secondary->palette().color(QPalette::WindowText), Theme::secondary(scheme));
        EXPECT_EQ(pane.view->trashButton()->palette().color(QPalette::ButtonText),
                  Theme::inkColor(Theme::Role::destructive, scheme));
        // rgb() leaves the alpha out, so a symbol drawn slightly transparent still matches. These
        // symbols are pictures and take no colour from the palette by themselves; they have to be
        // made again for each appearance.
        for (const QPushButton* button : {pane.view->revealButton(), pane.view->exportButton()})
            EXPECT_EQ(symbolInk(*button).rgb(), Theme::primary(scheme).rgb()) << button->text().toStdString();
    }
}

TEST(ClipBrowserView, TheRowMenuActsOnTheClickedRowsClip) {
    Pane pane(false);
    const ReplayClip goal = makeClip("Goal");
    const ReplayClip save = makeClip("Save");
    pane.state->clips.set({goal, save});
    pane.view->select(goal.id);

    // Below the last row: no menu.
    EXPECT_EQ(pane.view->contextMenuAt(QPoint(40, pane.view->table()->viewport()->height() - 2)), nullptr);

    // Goal is selected but the menu is opened over Save. All that follows must act on Save, since
    // going by the selection would reveal, export or trash the wrong clip.
    auto menu = pane.view->contextMenuAt(rowPoint(*pane.view->table(), 1));  // not the selected row
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entries(*menu), (std::vector<QString>{"Rename…", "Show in File Manager", "Export…", "-", "Move to Trash"}));
    // The entries are triggered by position: 1 reveals, 2 exports, 3 is the separator and 4
    // trashes.
    menu->actions()[1]->trigger();
    EXPECT_EQ(pane.revealed, std::vector<QString>{QStringLiteral("/clips/Save.mov")});
    menu->actions()[2]->trigger();
    EXPECT_EQ(pane.callsNamed("exportClipCopy").size(), 1u);

    // Trash at once, without a question; the services take the clip out of the list.
    menu->actions()[4]->trigger();
    // One call straight after the click means that nothing was asked in between.
    EXPECT_EQ(pane.callsNamed("deleteClip").size(), 1u);
    EXPECT_EQ(pane.view->renameSheet(), nullptr);

    // A row's primary action (double click) opens the movie.
    Q_EMIT pane.view->table()->doubleClicked(pane.view->model()->index(0, 2));
    EXPECT_EQ(pane.opened, std::vector<QString>{QStringLiteral("/clips/Goal.mov")});
}

// The sheet closes after Return, Escape and an empty name, and also when there are no services. It
// does not judge the name: whatever was typed goes on unchanged.
TEST(ClipBrowserView, TheRenameSheetPassesTheNameAsTypedAndAlwaysCloses) {
    Pane pane(false);
    const ReplayClip goal = makeClip("Goal");
    pane.state->clips.set({goal});
    // This first time the sheet is opened through the menu; the later rounds call startRename
    // directly.
    pane.view->contextMenuAt(rowPoint(*pane.view->table(), 0))->actions()[0]->trigger();
    RenameClipSheet* sheet = pane.view->renameSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isPresented());
    EXPECT_EQ(sheet->field()->text(), QStringLiteral("Goal"));
    EXPECT_EQ(sheet->field()->placeholderText(), QStringLiteral("Name"));
    EXPECT_TRUE(sheet->renameButton()->isDefault());
    EXPECT_EQ(sheet->renameButton()->text(), QStringLiteral("Rename"));
    EXPECT_EQ(sheet->cancelButton()->text(), QStringLiteral("Cancel"));

    // The field opens with the old name in it, so it is selected for the typing to replace it and
    // not add to it.
    sheet->field()->selectAll();
    QTest::keyClicks(sheet->field(), QStringLiteral("  A/B: <b>A&B</b> "));
    QTest::keyClick(sheet->field(), Qt::Key_Return);  // submitting the field renames
    auto renames = pane.callsNamed("renameClip");
    ASSERT_EQ(renames.size(), 1u);
    // The recorded call has its text in quotes. Searching with the quotes included shows that the
    // spaces at both ends were kept and that the markup was not escaped.
    EXPECT_NE(renames[0].find("\"  A/B: <b>A&B</b> \""), std::string::npos) << renames[0];
    EXPECT_EQ(pane.view->renaming(), std::nullopt);
    EXPECT_EQ(pane.view->renameSheet(), nullptr);

    // Escape closes without a call; an empty name still goes to the services, which ignore it.
    pane.view->startRename(goal);
    // The sheet is asked for again in each round, because the pointer from the first round belongs
    // to a sheet that has closed.
    QTest::keyClick(pane.view->renameSheet()->field(), Qt::Key_Escape);
    EXPECT_EQ(pane.view->renameSheet(), nullptr);
    EXPECT_EQ(pane.callsNamed("renameClip").size(), 1u);
    pane.view->startRename(goal);
    pane.view->renameSheet()->field()->selectAll();
    // Backspace deletes the selected name, which leaves the field empty.
    QTest::keyClick(pane.view->renameSheet()->field(), Qt::Key_Backspace);
    QTest::mouseClick(pane.view->renameSheet()->renameButton(), Qt::LeftButton);
    ASSERT_EQ(pane.callsNamed("renameClip").size(), 2u);
    EXPECT_NE(pane.callsNamed("renameClip")[1].find("\"\""), std::string::npos);

    // Without services nothing is asked, and the sheet still closes.
    Pane bare(false, false);
    bare.state->clips.set({goal});
    bare.view->startRename(goal);
    QTest::mouseClick(bare.view->renameSheet()->renameButton(), Qt::LeftButton);
    EXPECT_EQ(bare.view->renameSheet(), nullptr);
    EXPECT_EQ(bare.view->renaming(), std::nullopt);
    // With no services to ask, both calls must return without effect, and the clip is still in the
    // list afterwards.
    bare.view->trash(goal);
    bare.view->exportCopy(goal);
    EXPECT_EQ(bare.state->clips().size(), 1u);
}

TEST(ClipBrowserView, HidingThePanePausesThePreviewAndShowingItStartsNothing) {
    Pane pane(true);
    const ReplayClip goal = makeClip("Goal");
    pane.state->clips.set({goal});
    pane.view->select(goal.id);
    // Ends the test here if no playback was made, since the lines below read its state through
    // this pointer.
    ASSERT_NE(pane.view->player()->playback(), nullptr);
    QTest::mouseClick(pane.view->player()->playButton(), Qt::LeftButton);
    EXPECT_EQ(pane.log.plays, 1);
    pane.view->setActive(false);
    // At least one pause is required and not exactly one, as a repeated pause does no harm; the
    // state on the next line is what counts.
    EXPECT_GE(pane.log.pauses, 1);
    EXPECT_FALSE(pane.view->player()->playback()->state().playing);
    pane.view->setActive(true);
    // Still one play: after the pane is back, only the user starts the movie again. The single
    // entry in the log below shows that the playback itself was kept.
    EXPECT_EQ(pane.log.plays, 1);
    EXPECT_EQ(pane.log.made.size(), 1u);

    // However tall the shelf, the compact preview stays within 220 px.
    pane.view->resize(600, 1000);
    // Qt delivers layout changes through posted events, so they have to run before the new height
    // can be read.
    QCoreApplication::processEvents();
    EXPECT_LE(pane.view->player()->height(), ClipBrowserView::compactPreviewMaxHeight);
    // The lower bound makes sure that the limit does not squeeze the preview down to next to
    // nothing.
    EXPECT_GT(pane.view->player()->height(), 100);
}

}  // namespace
}  // namespace velmorant
