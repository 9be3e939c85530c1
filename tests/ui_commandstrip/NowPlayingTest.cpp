/*
 * Builds a real NowPlaying widget over a fake application state and checks what it shows, what it
 * tells a screen reader and what its menus offer. The fixture puts media on Program and fills in
 * the media status; the tests then change the model or the view's step and read the outcome back
 * from the view's child widgets. Services stay out of the model until a test installs them, so the
 * view can be driven with and without an engine to call. The free helpers flatten menus and
 * accessibility texts into strings, and PaintCounter records which widgets repaint.
 */
#include <gtest/gtest.h>

#include <map>

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include "ViewTestSupport.h"
#include "app/MediaPlayButton.h"
#include "ui/commandstrip/NowPlaying.h"
#include "ui/commandstrip/NowPlayingTime.h"
#include "ui/kit/ElidingLabel.h"

namespace velmorant {
namespace {

// Asks the accessibility interface, the way a screen reader does, so the expected texts cover what
// is spoken and not just what is drawn.
QString read(QWidget* widget, QAccessible::Text kind) { return QAccessible::queryAccessibleInterface(widget)->text(kind); }

// Only a separator without text becomes "--". A separator that carries a text is listed by that
// text, as a section title would be.
QStringList texts(const QMenu* menu) {
    QStringList result;
    for (QAction* action : menu->actions()) result << (action->isSeparator() && action->text().isEmpty() ? "--" : action->text());
    return result;
}

// Returns the first action whose text matches exactly, or null when there is none. Callers that
// dereference the result therefore also require the menu text to stay as written.
QAction* action(const QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

/// Counts the paint events of every widget below a root.
class PaintCounter final : public QObject {
public:
    // Watches the widgets that exist at this moment. A child created later is not counted, so
    // construct the counter once the view is complete.
    explicit PaintCounter(QWidget* root) {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>()) w->installEventFilter(this);
    }
    // Reading with [] adds a zero entry for a widget that has not painted, which leaves total()
    // unchanged.
    std::map<QObject*, int> paints;
    int total() const {
        int n = 0;
        for (const auto& [_, count] : paints) n += count;
        return n;
    }

protected:
    // Returning false lets the event go on to its widget, so counting doesn't suppress the
    // painting it counts.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints[watched];
        return false;
    }
};

class NowPlayingTest : public ::testing::Test {
protected:
    // The baseline for the tests: 210 seconds read as 3:30, and a volume of 0.5 is the "50 %"
    // choice.
    void SetUp() override {
        model->program.mutate([](ProgramStatus& status) { status.source = ProgramSource::media; });
        playing("Opening Titles", 210, 0.5f);
    }

    // Starts from a fresh MediaStatus, so whatever isn't a parameter here falls back to its
    // default, including an asset ID or playlist kind that a test set before.
    void playing(std::string name, double duration, float volume, bool muted = false, int items = 3, bool hasNext = true,
                 bool isPlaying = true) {
        MediaStatus status;
        status.player.assetName = std::move(name);
        status.player.duration = duration;
        status.player.volume = volume;
        status.player.isMuted = muted;
        status.player.isPlaying = isPlaying;
        status.itemCount = items;
        status.hasNextItem = hasNext;
        model->media.set(status);
    }

    // Changes a copy of the current snapshot, so the other clocks keep their values when it is
    // applied.
    void position(double seconds) {
        ClocksSnapshot next = model->clocks.snapshot();
        next.mediaPosition = seconds;
        model->clocks.apply(next);
    }

    test::FakeAppState model;
    // Created but not yet given to the model. A test that expects calls has to set it on
    // model->services first.
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
};

TEST_F(NowPlayingTest, eachStepChoosesItsForm) {
    // One model fills all five state parameters. The play button's action comes in as a callback,
    // so a click ends in deckMediaPlayPause on that same model.
    NowPlaying view(*model, *model, *model, *model, *model, model->clocks, [this] { deckMediaPlayPause(*model); },
                    StripStep::full);
    view.show();
    struct Case {
        StripStep step;
        bool wide, volumeRow, more, icon;
    };
    // Five steps map onto three looks. Folding hides just the volume row and brings the More
    // button, while the wide form stays; from nowPlayingIcon on, the icon button replaces it all.
    for (const Case& c : {Case{StripStep::full, true, true, false, false},
                          Case{StripStep::nowPlayingFolds, true, false, true, false},
                          Case{StripStep::markIcon, true, false, true, false},
                          Case{StripStep::nowPlayingIcon, false, false, false, true},
                          Case{StripStep::smallControls, false, false, false, true}}) {
        view.setStep(c.step);
        const int raw = StripSteps::rawValue(c.step);
        EXPECT_EQ(view.wideForm()->isVisible(), c.wide) << raw;
        EXPECT_EQ(view.volumeRow()->isVisible(), c.volumeRow) << raw;
        EXPECT_EQ(view.moreButton()->isVisible(), c.more) << raw;
        EXPECT_EQ(view.iconButton()->isVisible(), c.icon) << raw;
    }
}

// The same "then" text has to stay reachable in each form: beside the time when unfolded, in the
// More menu when folded, and in the icon's menu and tooltip at the end.
TEST_F(NowPlayingTest, thenTextFollowsTheTimeUnfoldedAndLeadsTheMoreMenuFolded) {
    // Program plays a custom playlist that goes on to its next item.
    MediaStatus status = model->media();
    // Edits a copy of the fixture's status instead of calling playing(), which would reset these
    // playlist fields.
    status.player.assetID = Uuid::random();
    status.playlistKind = PlaylistKind::custom;
    status.autoAdvances = true;
    model->media.set(status);
    const std::optional<std::string> then = model->mediaThenDescription();
    // Stops the test here if the model has no text, since the next line dereferences the optional.
    ASSERT_TRUE(then.has_value());
    const QString thenText = QString::fromStdString(*then);

    NowPlaying view(*model, *model, *model, *model, *model, model->clocks, [this] { deckMediaPlayPause(*model); },
                    StripStep::full);
    view.show();
    EXPECT_TRUE(view.thenLabel()->isVisible());
    // The separator belongs to the label's own text, so hiding the label leaves no stray dot
    // behind.
    EXPECT_EQ(view.thenLabel()->text(), " \u00B7 " + thenText);
    EXPECT_EQ(view.titleColumn()->maximumWidth(), 170);
    EXPECT_EQ(view.titleColumn()->toolTip(), "Opening Titles \u00B7 " + thenText);
    EXPECT_EQ(read(&view, QAccessible::Name), "Now Playing");
    EXPECT_EQ(read(&view, QAccessible::Value), "Opening Titles. " + thenText);

    view.setStep(StripStep::nowPlayingFolds);
    EXPECT_FALSE(view.thenLabel()->isVisible());
    // The title column gives up 60 pixels of its limit when folded, from 170 to 110.
    EXPECT_EQ(view.titleColumn()->maximumWidth(), 110);
    EXPECT_EQ(texts(view.moreMenu()), (QStringList{thenText, "--", "Mute Media", "Volume", "100 %", "75 %", "50 %", "25 %"}));
    EXPECT_EQ(view.moreButton()->toolTip(), thenText + " \u00B7 Volume");
    EXPECT_EQ(read(view.moreButton(), QAccessible::Name), "Then and volume");

    view.setStep(StripStep::nowPlayingIcon);
    EXPECT_EQ(view.iconButton()->toolTip(), "Now Playing: Opening Titles \u00B7 " + thenText);
    // No position has been applied, so the time line reads 0:00 with all 210 seconds, 3:30, still
    // left. The first entries repeat the name, time and "then" text that the icon form has no room
    // to show.
    EXPECT_EQ(texts(view.iconMenu()),
              (QStringList{"Opening Titles", "0:00 \u00B7 \u22123:30", thenText, "--", "Pause Media", "Previous Item",
                           "Next Item", "--", "Mute Media", "Volume", "100 %", "75 %", "50 %", "25 %"}));
}

TEST_F(NowPlayingTest, withoutThenTextOrNameOnlyTheNameIsSaid) {
    // An empty name falls back to "Media", and a duration of 0 means unknown, so no remaining time
    // can be given.
    playing("", 0, 1.0f);
    ASSERT_FALSE(model->mediaThenDescription().has_value());
    NowPlaying view(*model, *model, *model, *model, *model, model->clocks, [this] { deckMediaPlayPause(*model); },
                    StripStep::full);
    view.show();
    EXPECT_EQ(view.nameLabel()->text(), "Media");
    EXPECT_FALSE(view.thenLabel()->isVisible());
    EXPECT_EQ(view.titleColumn()->toolTip(), "Media");
    EXPECT_EQ(view.moreButton()->toolTip(), "Volume");
    EXPECT_EQ(view.iconButton()->toolTip(), "Now Playing: Media");
    EXPECT_EQ(read(&view, QAccessible::Value), "Media");
    // Without a "then" text the menu starts directly with the mute entry; no leading separator is
    // left over.
    EXPECT_EQ(texts(view.moreMenu()), (QStringList{"Mute Media", "Volume", "100 %", "75 %", "50 %", "25 %"}));
    EXPECT_EQ(texts(view.iconMenu()).first(), "Media");
    // Without a duration only the position shows, in the room of "0:00:00".
    EXPECT_EQ(view.time()->shownTemplate(), "0:00:00");
    position(65);
    EXPECT_EQ(view.time()->shownText(), "1:05");
}

// Mute button, slider, spoken value and both menus must agree after each change of the player's
// status, including for volumes outside 0 to 1.
TEST_F(NowPlayingTest, volumeControlsFollowThePlayer) {
    NowPlaying view(*model, *model, *model, *model, *model, model->clocks, [this] { deckMediaPlayPause(*model); },
                    StripStep::full);
    view.show();
    struct Case {
        float volume;
        bool muted;
        const char* muteTitle;
        bool sliderEnabled;
        int sliderValue;
        const char* spoken;
        const char* checkedChoice;  // none: ""
    };
    // The slider runs from 0 to 1000 and the spoken value in whole percent: 0.125 gives 125, and
    // 12.5 rounds to 13 percent. NaN counts as 0 and 4.0 is held at 1000. Muting disables the
    // slider but keeps its value, so the level survives unmuting.
    for (const Case& c : {Case{0.125f, false, "Mute Media", true, 125, "13 percent", ""},
                          Case{0.6f, false, "Mute Media", true, 600, "60 percent", ""},
                          Case{0.75f, false, "Mute Media", true, 750, "75 percent", "75 %"},
                          Case{0.5f, true, "Unmute Media", false, 500, "50 percent", "50 %"},
                          Case{std::nanf(""), false, "Mute Media", true, 0, "0 percent", ""},
                          Case{4.0f, false, "Mute Media", true, 1000, "100 percent", "100 %"}}) {
        playing("Opening Titles", 210, c.volume, c.muted);
        SCOPED_TRACE(c.spoken);
        EXPECT_EQ(view.muteButton()->text(), c.muteTitle);
        EXPECT_EQ(view.muteButton()->toolTip(), c.muteTitle);
        EXPECT_EQ(view.volumeSlider()->isEnabled(), c.sliderEnabled);
        EXPECT_EQ(view.volumeSlider()->value(), c.sliderValue);
        EXPECT_EQ(read(view.volumeSlider(), QAccessible::Name), "Media volume");
        EXPECT_EQ(read(view.volumeSlider(), QAccessible::Value), c.spoken);
        for (const QMenu* menu : {view.moreMenu(), view.iconMenu()}) {
            // The menu entry keeps the title "Mute Media" and shows the state as a check mark,
            // whereas the button changes its title to "Unmute Media".
            EXPECT_EQ(action(menu, "Mute Media")->isChecked(), c.muted);
            QString checked;
            for (const char* choice : {"100 %", "75 %", "50 %", "25 %"})
                if (action(menu, choice)->isChecked()) checked = choice;
            EXPECT_EQ(checked, c.checkedChoice);
        }
    }
}

// Previous and next have separate conditions. With two items and no next one, previous stays
// enabled while next is disabled; a single item without a next one disables both.
TEST_F(NowPlayingTest, transportFollowsThePlaylistAndThePlayer) {
    NowPlaying view(*model, *model, *model, *model, *model, model->clocks, [this] { deckMediaPlayPause(*model); },
                    StripStep::full);
    view.show();
    struct Case {
        int items;
        bool hasNext, isPlaying;
        bool previous, next;
        const char* play;
    };
    for (const Case& c : {Case{3, true, true, true, true, "Pause Media"}, Case{1, false, false, false, false, "Play Media"},
                          Case{2, false, true, true, false, "Pause Media"}}) {
        playing("Opening Titles", 210, 1, false, c.items, c.hasNext, c.isPlaying);
        SCOPED_TRACE(c.items);
        EXPECT_EQ(view.previousButton()->isEnabled(), c.previous);
        EXPECT_EQ(view.nextButton()->isEnabled(), c.next);
        EXPECT_EQ(view.playButton()->text(), c.play);
        EXPECT_EQ(view.playButton()->toolTip(), QString::fromStdString(mediaPlayHelp(*model)));
        EXPECT_EQ(action(view.iconMenu(), "Previous Item")->isEnabled(), c.previous);
        EXPECT_EQ(action(view.iconMenu(), "Next Item")->isEnabled(), c.next);
        // Lookup is by title, so finding the action proves that the menu entry follows play and
        // pause like the button.
        EXPECT_TRUE(action(view.iconMenu(), c.play));
    }
    EXPECT_EQ(view.previousButton()->toolTip(), "Previous Item");
    EXPECT_EQ(view.nextButton()->toolTip(), "Next Item. Plays the next item in the playlist.");
}

TEST_F(NowPlayingTest, withoutServicesThePlayerActionsDoNothing) {
    NowPlaying view(*model, *model, *model, *model, *model, model->clocks, [this] { deckMediaPlayPause(*model); },
                    StripStep::full);
    view.show();
    // Nothing to reach: each returns quietly.
    QTest::mouseClick(view.muteButton(), Qt::LeftButton);
    // Would be a volume of 0.1 if it reached a player, and the menu choice below would be 0.25.
    view.volumeSlider()->setValue(100);
    action(view.iconMenu(), "Next Item")->trigger();
    action(view.moreMenu(), "25 %")->trigger();
    // Still the fixture's 0.5: the controls don't write the wanted volume into the media status
    // themselves.
    EXPECT_EQ(model->media().player.volume, 0.5f);

    // Play and pause go through the model: with services the toggle reaches the engine.
    model->services.set(services);
    QTest::mouseClick(view.playButton(), Qt::LeftButton);
    EXPECT_EQ(services->calls().back(), "mediaTogglePlayPause()");
}

// The position changes all the time during playback, so an update must stay confined to the time
// widget.
TEST_F(NowPlayingTest, aPositionChangeRepaintsTheTimeAlone) {
    NowPlaying view(*model, *model, *model, *model, *model, model->clocks, [this] { deckMediaPlayPause(*model); },
                    StripStep::full);
    view.resize(view.sizeHint());
    view.show();
    // The first exposure paints the whole view. Those paints have to be over before the counter is
    // installed, or they would count as caused by the position.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    const QSize before = view.time()->sizeHint();

    PaintCounter counter(&view);
    position(42.6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints[view.time()] > 0; }));
    // Gives any other pending repaint the chance to arrive, so that the comparison of the totals
    // below would catch it.
    QCoreApplication::processEvents();
    // The elapsed part drops the fraction, 42.6 to 0:42, and the two parts add up to 3:30.
    EXPECT_EQ(view.time()->shownText(), "0:42 \u00B7 \u22122:48");
    // Speech rounds to the nearest second instead: 42.6 becomes 43, and the 167.4 seconds left
    // become 2 minutes, 47 seconds.
    EXPECT_EQ(read(view.time(), QAccessible::Name), "43 seconds played, 2 minutes, 47 seconds left");
    EXPECT_EQ(counter.total(), counter.paints[view.time()]);
    // The width comes from the template: the digits advancing never ask for a new layout.
    EXPECT_EQ(view.time()->sizeHint(), before);
}

}  // namespace
}  // namespace velmorant
