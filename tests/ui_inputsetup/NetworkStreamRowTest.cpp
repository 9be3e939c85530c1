// The input picker's network stream row, the picker over stub families with a scripted link
// check: "Use" and Return, stale answers, the ordinary video's two choices, the YouTube support
// button and a link handed over by another screen.
#include <algorithm>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "InputPickerTestSupport.h"
#include "ui_inputsetup_model/LinkCheckFailures.h"
#include "capture/CaptureDeviceInfo.h"
#include "settings/AppSettings.h"
#include "ui/inputsetup/DeviceListView.h"
#include "ui/inputsetup/NetworkStreamRow.h"
#include "youtube/YouTubeResolveError.h"

namespace velmorant {
namespace {

using Kind = NetworkCheck::Kind;
using E = YouTubeResolveError;

class NetworkStreamRowTest : public test::InputPickerFixture {
protected:
    NetworkStreamRowTest() {
        // The tool check has run: showing the picker starts none.
        model->youTubeSupport.mutate([](YouTubeSupportStatus& support) {
            support.hasChecked = true;
            support.info = YTDLPInfo{};
        });
    }

    std::unique_ptr<DeviceSelectionView> shownView() {
        DeviceSelectionEnvironment environment;
        environment.deckLinkDriver = [] { return std::pair<bool, std::string>{false, ""}; };
        environment.checkLink = [this](const std::string& link, DeviceSelectionEnvironment::CheckDone done) {
            checks.push_back({link, std::move(done)});
            return std::make_shared<YouTubeLiveResolver::Handle>();
        };
        environment.handOver = [this](std::function<void()> work) { handedOver.push_back(std::move(work)); };
        environment.openSettings = [this] { ++settingsOpened; };
        auto view = std::make_unique<DeviceSelectionView>(*model, std::move(environment));
        view->show();
        return view;
    }
    /// Answers check `index` and delivers the answer to the main thread.
    void answer(size_t index, std::exception_ptr error = nullptr) {
        checks.at(index).done(error);
        QCoreApplication::sendPostedEvents();
    }
    static void type(DeviceSelectionView& view, const QString& text) {
        QLineEdit* field = view.deviceList()->networkField();
        field->selectAll();
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
        else QTest::keyClicks(field, text);
    }
    static CaptureDeviceInfo networkDevice(const std::string& url) {
        return {CaptureDeviceID{CaptureManufacturer::network, url}, "example.com", "", "", {CaptureConnection::virtual_}, 2, false};
    }
    std::string source() { return model->settings().networkSourceURL(); }

    struct Check {
        std::string link;
        DeviceSelectionEnvironment::CheckDone done;
    };
    std::vector<Check> checks;
    std::vector<std::function<void()>> handedOver;
    int settingsOpened = 0;
};

TEST_F(NetworkStreamRowTest, TheFieldIsNamedForAssistiveTechnology) {
    auto view = shownView();
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(view->deviceList()->networkField());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(QAccessible::Name), "Network stream address");
    EXPECT_EQ(view->deviceList()->networkRow()->useButton()->toolTip(),
              "Use. Lists this network stream as an input and selects it. YouTube links are checked first.");
}

TEST_F(NetworkStreamRowTest, BlankTextCannotBeUsedAndLeavesARunningCheckAlone) {
    auto view = shownView();
    NetworkStreamRow* row = view->deviceList()->networkRow();
    type(*view, "   ");
    EXPECT_FALSE(row->useButton()->isEnabled());
    type(*view, "youtube.com/watch?v=x");
    row->useButton()->click();
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].link, "https://youtube.com/watch?v=x") << "completed with its scheme";
    EXPECT_EQ(view->networkCheck().kind, Kind::checking);
    EXPECT_FALSE(row->progress()->isHidden());
    // Blanked, the check is dropped and Return starts none.
    type(*view, "  ");
    EXPECT_EQ(view->networkCheck().kind, Kind::idle);
    QTest::keyClick(view->deviceList()->networkField(), Qt::Key_Return);
    EXPECT_EQ(checks.size(), 1u);
    EXPECT_EQ(view->networkCheck().kind, Kind::idle);
}

TEST_F(NetworkStreamRowTest, AnHLSAddressIsUsedAtOnceAndItsDeviceSelectedWhenItArrives) {
    auto view = shownView();
    type(*view, " https://example.com/live/a.m3u8 ");
    QTest::keyClick(view->deviceList()->networkField(), Qt::Key_Return);
    EXPECT_TRUE(checks.empty()) << "no check for a link that is not YouTube's";
    EXPECT_EQ(source(), "https://example.com/live/a.m3u8");
    EXPECT_EQ(view->networkCheck().kind, Kind::idle);
    const CaptureDeviceID expected{CaptureManufacturer::network, "https://example.com/live/a.m3u8"};
    EXPECT_EQ(view->selection().pendingNetworkID, expected);

    list(CaptureManufacturer::network, {stub(networkDevice("https://example.com/live/a.m3u8"))});
    EXPECT_EQ(view->selection().selectedID, expected);
    EXPECT_EQ(view->selection().pendingNetworkID, std::nullopt);

    // An address without a scheme is no stream address: the model refuses it.
    type(*view, "example.com/a.m3u8");
    view->deviceList()->networkRow()->useButton()->click();
    EXPECT_TRUE(checks.empty()) << "never completed to a YouTube link";
    const auto& alerts = model->alertsModel.alerts();
    EXPECT_TRUE(std::any_of(alerts.begin(), alerts.end(),
                            [](const OperatorAlert& alert) { return alert.title == "Enter a full http(s) URL"; }));
    EXPECT_EQ(view->networkCheck().kind, Kind::idle);
    EXPECT_TRUE(view->deviceList()->networkRow()->status()->isHidden());
}

TEST_F(NetworkStreamRowTest, ALiveLinkIsAppliedOnlyWhileItsAnswerIsCurrent) {
    auto view = shownView();
    type(*view, "https://www.youtube.com/watch?v=live1");
    view->deviceList()->networkRow()->useButton()->click();
    type(*view, "https://www.youtube.com/watch?v=live2");
    EXPECT_EQ(view->networkCheck().kind, Kind::idle) << "an edit drops the check at once";
    answer(0);
    EXPECT_EQ(source(), "") << "the late answer applies nothing";

    view->deviceList()->networkRow()->useButton()->click();
    view->deviceList()->networkRow()->useButton()->click();
    ASSERT_EQ(checks.size(), 3u);
    answer(1);
    EXPECT_EQ(source(), "") << "only the second press counts";
    EXPECT_EQ(view->networkCheck().kind, Kind::checking);
    answer(2);
    EXPECT_EQ(source(), "https://www.youtube.com/watch?v=live2");
    EXPECT_EQ(view->networkCheck().kind, Kind::live);
    EXPECT_EQ(view->deviceList()->networkRow()->statusText()->text(), "Found the live stream.");

    // Closed while checking: nothing is applied.
    type(*view, "https://www.youtube.com/watch?v=live3");
    view->deviceList()->networkRow()->useButton()->click();
    view->reject();
    answer(3);
    EXPECT_EQ(source(), "https://www.youtube.com/watch?v=live2");
}

TEST_F(NetworkStreamRowTest, FailuresSayWhyAndAMissingToolLeadsToSupport) {
    auto view = shownView();
    NetworkStreamRow* row = view->deviceList()->networkRow();
    type(*view, "https://youtu.be/private");
    row->useButton()->click();
    answer(0, failure(E::privateVideo()));
    EXPECT_EQ(source(), "");
    EXPECT_EQ(row->statusText()->text().toStdString(), E::privateVideo().errorDescription());
    EXPECT_TRUE(row->supportButton()->isHidden());

    type(*view, "https://youtu.be/soon");
    row->useButton()->click();
    answer(1, failure(E::needsTool()));
    EXPECT_EQ(source(), "https://youtu.be/soon") << "applied anyway";
    ASSERT_FALSE(row->supportButton()->isHidden());
    row->supportButton()->click();
    EXPECT_EQ(model->settings().defaults()->object("settingsSection"), nlohmann::json("capture"));
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_TRUE(view->isVisible()) << "the picker stays";
}

TEST_F(NetworkStreamRowTest, AnOrdinaryVideoPlaysHereOrBecomesAnInputOfItsOwnAfterThePickerHasGone) {
    model->settings().networkSourceURL.set("https://example.com/keep.m3u8");
    auto view = shownView();
    NetworkStreamRow* row = view->deviceList()->networkRow();
    type(*view, "https://youtu.be/video");
    row->useButton()->click();
    answer(0, failure(E::notLive()));
    EXPECT_EQ(view->networkCheck().kind, Kind::video);
    EXPECT_EQ(source(), "https://example.com/keep.m3u8");
    ASSERT_FALSE(row->playHereButton()->isHidden());
    row->playHereButton()->click();
    EXPECT_EQ(source(), "https://youtu.be/video");
    EXPECT_EQ(row->statusText()->text(), "Plays here: it downloads once when recording starts, then runs on a loop.");

    model->settings().networkSourceURL.set("https://example.com/keep.m3u8");
    row->useButton()->click();
    answer(1, failure(E::notLive()));
    row->addAsInputButton()->click();
    EXPECT_FALSE(view->isVisible());
    EXPECT_FALSE(model->isYouTubeInputSheetPresented()) << "not before the picker has gone";
    ASSERT_EQ(handedOver.size(), 1u);
    handedOver[0]();
    EXPECT_EQ(model->youTubeInputPrefill(), "https://youtu.be/video");
    EXPECT_TRUE(model->isYouTubeInputSheetPresented());
    EXPECT_EQ(source(), "https://example.com/keep.m3u8");
}

TEST_F(NetworkStreamRowTest, AHandedOverLinkIsTrimmedAndAnEmptyOneStillFocusesTheField) {
    model->settings().networkSourceURL.set("https://example.com/a.m3u8");
    list(CaptureManufacturer::network, {stub(networkDevice("https://example.com/a.m3u8"))});
    model->deviceSheetNetworkPrefill.set("  https://example.com/a.m3u8 \n");
    model->deviceSheetPrefersNetwork.set(true);
    auto view = shownView();
    EXPECT_EQ(view->deviceList()->networkField()->text(), "https://example.com/a.m3u8");
    EXPECT_EQ(view->selection().selectedID, (CaptureDeviceID{CaptureManufacturer::network, "https://example.com/a.m3u8"}))
        << "the saved source's device is selected at once";
    EXPECT_TRUE(checks.empty()) << "handed over, neither applied nor checked";

    model->deviceSheetNetworkPrefill.set("");
    model->deviceSheetPrefersNetwork.set(true);
    EXPECT_EQ(view->deviceList()->networkField()->text(), "https://example.com/a.m3u8");
    EXPECT_EQ(view->selection().networkFocusRequest, 2);
}

}  // namespace
}  // namespace velmorant
