// The network stream row over the real model and its network provider: a short HLS stream that
// ffmpeg wrote, served on 127.0.0.1, is used from the picker; its device is listed and selected.
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "settings/AppSettings.h"
#include "support/LoopbackHTTPServer.h"
#include "ViewTestSupport.h"
#include "support/TestSupport.h"
#include "ui/inputsetup/DeviceListView.h"
#include "ui/inputsetup/DeviceSelectionView.h"

namespace velmorant {
namespace {

TEST(NetworkStreamEndToEnd, AServedHLSStreamBecomesTheSelectedNetworkDevice) {
    if (std::system("command -v ffmpeg > /dev/null 2>&1") != 0) {
        if (std::getenv("CI")) FAIL() << "ffmpeg is missing";
        GTEST_SKIP() << "ffmpeg is missing";
    }
    test::TemporaryFolder folder;
    const std::filesystem::path playlist = folder.path() / "live.m3u8";
    test::commandOutput("ffmpeg -v error -nostdin -y -f lavfi -i testsrc=size=320x180:rate=25:duration=2 "
                        "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -threads 2 -f hls -hls_time 1 "
                        "-hls_list_size 0 '" + playlist.string() + "' 2>&1");
    ASSERT_TRUE(std::filesystem::exists(playlist));
    test::LoopbackHTTPServer server;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        server.route("/" + entry.path().filename().string(), {200, test::readText(entry.path()), {}});

    test::FakeAppState model;
    model->youTubeSupport.mutate([](YouTubeSupportStatus& support) {
        support.hasChecked = true;
        support.info = YTDLPInfo{};
    });
    DeviceSelectionEnvironment environment;
    environment.deckLinkDriver = [] { return std::pair<bool, std::string>{false, ""}; };
    environment.checkLink = [](const std::string&, DeviceSelectionEnvironment::CheckDone) -> std::shared_ptr<YouTubeLiveResolver::Handle> {
        ADD_FAILURE() << "an HLS address is never checked";
        return nullptr;
    };
    DeviceSelectionView view(*model, std::move(environment));
    view.show();

    const std::string address = server.url("/live.m3u8");
    QLineEdit* field = view.deviceList()->networkField();
    field->selectAll();
    QTest::keyClicks(field, QString::fromStdString(address));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(model->settings().networkSourceURL(), address);
    const CaptureDeviceID expected{CaptureManufacturer::network, address};
    ASSERT_TRUE(test::waitFor([&] {
        model.drain();
        QCoreApplication::processEvents();
        return view.selection().selectedID == expected;
    })) << "the network device was listed and selected";
    EXPECT_EQ(view.networkDeviceID(), expected);
    EXPECT_EQ(view.selection().pendingNetworkID, std::nullopt);
}

}  // namespace
}  // namespace velmorant
