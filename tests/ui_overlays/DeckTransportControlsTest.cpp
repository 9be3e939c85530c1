// The replay transport over a test model: shown and enabled with the footage and the cue, the
// compact form, the play button following the model without a click, the speed pop-up, and
// clicks reaching the deck verbs (a step with Alt held passes the refusal).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "ui/overlays/DeckTransportControls.h"

namespace velmorant {
namespace {

void recorded(AppState& state, bool recording) {
    state.engine.mutate([&](EngineStatus& status) {
        status.hasFrames = recording;
        status.seriesID = recording ? std::optional<Uuid>(Uuid::random()) : std::nullopt;
    });
}

struct TransportFixture {
    test::FakeAppState model;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    QWidget host;
    DeckTransportControls* controls;
    TransportFixture() {
        model->services.set(services);
        recorded(*model, true);
        model->sidebar.set(SidebarItem::replay);
        controls = new DeckTransportControls(*model, false, &host);
        host.show();
        QApplication::processEvents();
        services->clearCalls();
    }
};

TEST(DeckTransportControls, HiddenWhileMediaIsCuedAndDisabledWithoutARecording) {
    TransportFixture f;
    EXPECT_FALSE(f.controls->isHidden());
    MediaCue cue;
    cue.name = "Intro";
    f.model->mediaPreviewCue.set(cue);
    EXPECT_TRUE(f.controls->isHidden());
    f.model->mediaPreviewCue.set(std::nullopt);
    EXPECT_FALSE(f.controls->isHidden());

    recorded(*f.model, false);
    const auto shown = f.controls->shownControls();
    ASSERT_EQ(shown.size(), 6u);
    for (QWidget* control : shown) EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    recorded(*f.model, true);
    for (QWidget* control : f.controls->shownControls()) EXPECT_TRUE(control->isEnabled());
}

TEST(DeckTransportControls, CompactShowsFourControls) {
    TransportFixture f;
    f.controls->setCompact(true);
    const auto shown = f.controls->shownControls();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0]->accessibleName(), "Shuttle Reverse");
    EXPECT_EQ(shown[1]->accessibleName(), "Play");
    EXPECT_EQ(shown[2]->accessibleName(), "Shuttle Forward");
    EXPECT_EQ(shown[3], f.controls->speedPicker());
}

TEST(DeckTransportControls, ThePlayButtonFollowsTheModelWithoutAClick) {
    TransportFixture f;
    QToolButton* middle = f.controls->button(DeckTransportControls::playPause);
    EXPECT_EQ(middle->toolTip(), "Play (Space)");
    f.model->replay.mutate([](ReplayStatus& s) { s.isPlaying = true; });
    EXPECT_EQ(middle->toolTip(), "Pause (Space or K)");
    EXPECT_EQ(middle->accessibleName(), "Pause");
    f.model->replay.mutate([](ReplayStatus& s) { s.isPlaying = false; });
    EXPECT_EQ(middle->toolTip(), "Play (Space)");
    EXPECT_EQ(middle->accessibleName(), "Play");
}

TEST(DeckTransportControls, TheSpeedPopUpListsTheTenSpeedsAndFollowsTheModel) {
    TransportFixture f;
    TransportSpeedPicker* picker = f.controls->speedPicker();
    const QStringList expected = {"\u22124\u00D7", "\u22122\u00D7", "\u22121\u00D7", "\u22120.5\u00D7", "0.25\u00D7",
                                  "0.5\u00D7",     "1\u00D7",       "2\u00D7",       "4\u00D7",         "8\u00D7"};
    ASSERT_EQ(picker->count(), expected.size());
    for (int i = 0; i < picker->count(); ++i) EXPECT_EQ(picker->itemText(i), expected[i]);
    EXPECT_EQ(picker->toolTip(), "Playback Speed (J, L)");
    EXPECT_EQ(picker->accessibleName(), "Speed");

    f.model->replay.mutate([](ReplayStatus& s) { s.speed = ReplaySpeed::quadruple; });
    EXPECT_EQ(picker->currentText(), "4\u00D7");
    picker->activated(3);
    EXPECT_NE(std::find(f.services->calls().begin(), f.services->calls().end(), "setSpeed(" + title(ReplaySpeed::reverseHalf) + ")"),
              f.services->calls().end());
}

TEST(DeckTransportControls, ClicksReachTheDeckVerbs) {
    TransportFixture f;
    QTest::mouseClick(f.controls->button(DeckTransportControls::shuttleForward), Qt::LeftButton);
    // One shuttle press: the speed moves once along its ladder and playback starts.
    EXPECT_EQ(std::count_if(f.services->calls().begin(), f.services->calls().end(),
                            [](const std::string& c) { return c.starts_with("setSpeed("); }),
              1);
}

TEST(DeckTransportControls, AStepWithAltHeldStepsAnAiringReplay) {
    TransportFixture f;
    // The replay is on Program and in replay mode: a plain step is refused.
    f.model->program.mutate([](ProgramStatus& s) { s.source = ProgramSource::replay; });
    f.model->alertsModel.alerts.set({});
    f.services->clearCalls();
    const bool providerBefore = bool(f.model->altKeyHeld);
    QToolButton* step = f.controls->button(DeckTransportControls::stepForward);
    QTest::mouseClick(step, Qt::LeftButton);
    EXPECT_TRUE(f.services->calls().empty());
    ASSERT_FALSE(f.model->alertsModel.alerts().empty());
    EXPECT_EQ(f.model->alertsModel.alerts().back().title, "Vazaro is on Program");

    QTest::mouseClick(step, Qt::LeftButton, Qt::AltModifier);
    EXPECT_NE(std::find(f.services->calls().begin(), f.services->calls().end(), "step(1)"), f.services->calls().end());
    // The keyboard's own state answers again after the click.
    EXPECT_EQ(bool(f.model->altKeyHeld), providerBefore);
}

}  // namespace
}  // namespace velmorant
