#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QTest>

#include "ViewTestSupport.h"
#include "app/WindowRegistry.h"
#include "ui/frame/StreamControls.h"
#include "ui/kit/CapsuleButton.h"
#include "ui/kit/ElidingLabel.h"

namespace velmorant {
namespace {

using Status = StreamControls::Status;
using namespace std::chrono_literals;

StreamStatus configuredStream(StreamState state) {
    StreamStatus status;
    status.state = std::move(state);
    status.destination = StreamDestinationKind::youtube;
    status.isConfigured = true;
    status.hasKey = true;
    return status;
}

TEST(StreamControlsView, GoLiveIsFilledWithTheOnAirRedInBothAppearances) {
    for (AppearanceMode mode : {AppearanceMode::light, AppearanceMode::dark}) {
        test::FakeAppState model;
        model->stream.set(configuredStream(StreamState::offline()));
        StreamControlsView view(*model, *model, model->clocks, model->settings(), {});
        view.setPalette(WindowRegistry::palette(mode).value_or(QPalette()));
        const QImage image = test::grabbed(view);
        CapsuleButton* goLive = view.goLiveButton();
        ASSERT_TRUE(goLive->isVisibleTo(&view));
        // Left of the symbol, inside the capsule's straight part.
        const QPoint probe = goLive->geometry().topLeft() + QPoint(goLive->height() / 2 + 1, 3);
        EXPECT_TRUE(test::near(image.pixelColor(probe), QColor(192, 0, 19), 3))
            << int(mode) << " " << image.pixelColor(probe).name().toStdString();
        EXPECT_EQ(view.goLiveButton()->toolTip(), "Go Live (Ctrl+Shift+G). Asks first, then streams Program to YouTube Live.");
    }
}

TEST(StreamControlsView, FollowsTheStreamAndItsClock) {
    test::FakeAppState model;
    std::vector<ShelfTab> opened;
    DeckShellActions shell;
    shell.openTab = [&](ShelfTab tab) { opened.push_back(tab); };
    StreamControlsView view(*model, *model, model->clocks, model->settings(), shell);
    view.resize(view.sizeHint());
    view.show();
    EXPECT_TRUE(view.setUpButton()->isVisible());
    EXPECT_FALSE(view.goLiveButton()->isVisible());
    EXPECT_FALSE(view.endStreamButton()->isVisible());
    QTest::mouseClick(view.setUpButton(), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<ShelfTab>{ShelfTab::stream});

    model->stream.set(configuredStream(StreamState::live(Date{})));
    ClocksSnapshot clocks = model->clocks.snapshot();
    clocks.streamElapsedSeconds = 725;
    model->clocks.apply(clocks);
    EXPECT_EQ(view.liveLabel()->text().toStdString(), "Live 0:12:05 \u00B7 YouTube Live");
    EXPECT_EQ(view.statusButton()->accessibleName().toStdString(), "Stream, live for 12 minutes, 5 seconds, YouTube Live");
    EXPECT_TRUE(view.endStreamButton()->isVisible());
    QTest::mouseClick(view.statusButton(), Qt::LeftButton);
    EXPECT_EQ(opened.size(), 2u);

    // Off again: the live text no longer follows the clock.
    model->stream.set(configuredStream(StreamState::offline()));
    clocks.streamElapsedSeconds = 800;
    model->clocks.apply(clocks);
    EXPECT_EQ(view.liveLabel()->text().toStdString(), "Live 0:12:05 \u00B7 YouTube Live");
    EXPECT_TRUE(view.goLiveButton()->isVisible());
    EXPECT_EQ(view.statusLabel()->text(), "YouTube Live");
}

TEST(StreamControlsView, TheDestinationIsElidedAt140WhileItsHelpKeepsTheWholeName) {
    test::FakeAppState model;
    model->stream.set(configuredStream(StreamState::offline()));
    StreamControlsView view(*model, *model, model->clocks, model->settings(), {});
    view.show();
    ElidingLabel* label = view.statusLabel();
    EXPECT_EQ(label->maximumWidth(), 140);
    EXPECT_EQ(label->elideMode(), Qt::ElideRight);
    // The longest text it can be given is cut at its end, on one line.
    const QString longName = QString(1000, 'W');
    label->setText(longName);
    label->resize(label->maximumWidth(), label->height());
    EXPECT_LT(label->shownText().size(), 100);
    EXPECT_TRUE(label->shownText().endsWith(QChar(0x2026)));
    EXPECT_TRUE(view.statusButton()->toolTip().contains("YouTube Live"));
    EXPECT_EQ(view.statusButton()->accessibleName(), "Stream, ready, YouTube Live");
}

}  // namespace
}  // namespace velmorant
