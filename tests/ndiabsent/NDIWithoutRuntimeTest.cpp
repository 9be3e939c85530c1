// Everything NDI on a machine without the runtime: the wrapper answers neutrally, devices and
// the output refuse to start with the operator's text, the provider starts no finder.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "base/Connection.h"
#include "capture/CaptureError.h"
#include "devices/ndi/NDICaptureDevice.h"
#include "devices/ndi/NDICaptureProvider.h"
#include "devices/ndi/NDIProgramOutput.h"
#include "devices/ndi/NDIRuntime.h"
#include "devices/ndi/VVNDI.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

int calls = 0;
void countVideo(void*, const VVNDIVideo*) { ++calls; }
void countAudio(void*, const VVNDIAudio*) { ++calls; }

TEST(VVNDIWithoutRuntime, EveryFunctionAnswersNeutrally) {
    void* fake = reinterpret_cast<void*>(0x1);  // never dereferenced without a runtime
    EXPECT_STREQ(VVNDIVersion(), "");
    EXPECT_EQ(VVNDIFinderCreate(), nullptr);
    VVNDIFinderDestroy(fake);
    char names[4 * 16];
    std::memset(names, 'x', sizeof names);
    EXPECT_EQ(VVNDIFinderSources(fake, 0, names, 4, 16), 0);
    EXPECT_EQ(names[0], 'x');
    EXPECT_TRUE(VVNDIFinderSourceNames(fake, 0, 4).names.empty());
    EXPECT_EQ(VVNDIReceiverCreate("A (B)", "Velmorant Vazaro"), nullptr);
    VVNDIReceiverDestroy(fake);
    EXPECT_EQ(VVNDIReceiverCapture(fake, 100, nullptr, countVideo, countAudio), VVNDIFrameError);
    EXPECT_EQ(calls, 0);
    VVNDIReceiverSetTally(fake, true, true);
    EXPECT_EQ(VVNDISenderCreate("Program"), nullptr);
    VVNDISenderDestroy(fake);
    const uint8_t pixel[4] = {};
    VVNDISenderVideo(fake, pixel, 1, 1, 4, ndiFourCC('B', 'G', 'R', 'X'), 30000, 1001, 0);
    const float sample[2] = {};
    VVNDISenderAudio(fake, sample, 48000, 2, 1, 0);
    EXPECT_EQ(VVNDISenderConnections(fake), 0);
    EXPECT_EQ(VVNDISenderFullName(fake), "");

    char name[8];
    std::memset(name, 'x', sizeof name);
    VVNDISenderName(fake, name, 0);
    EXPECT_EQ(name[0], 'x');  // capacity 0: untouched
    VVNDISenderName(fake, name, int(sizeof name));
    EXPECT_STREQ(name, "");
}

TEST(NDIWithoutRuntime, DevicesOutputAndProviderReportTheMissingRuntime) {
    test::LogCapture log;
    ASSERT_FALSE(NDIRuntime::loaded());
    EXPECT_TRUE(log.contains(std::string("NDI runtime not loaded: ") + VVNDILoadError()));
    const std::string reason = NDIRuntime::unavailableReason();

    NDICaptureDevice device("STUDIO-PC (Camera 2)");
    try {
        device.start(CaptureConfiguration{});
        FAIL() << "started without a runtime";
    } catch (const CaptureError& error) {
        EXPECT_EQ(error, CaptureError::sdkUnavailable(reason));
    }
    EXPECT_FALSE(device.isCapturing());

    EXPECT_EQ(NDIProgramOutput::create("Velmorant Vazaro"), nullptr);

    NDICaptureProvider provider;
    std::atomic<int> changes{0};
    Connection connection = provider.connectDevicesDidChange([&] { ++changes; });
    provider.startMonitoring();
    EXPECT_EQ(changes.load(), 0);
    provider.beginDiscovery();
    EXPECT_FALSE(provider.isFinderRunning());
    EXPECT_TRUE(provider.isDiscoveryWanted());
    EXPECT_EQ(changes.load(), 2);  // once for the runtime not being there, once for the request
    EXPECT_TRUE(provider.devices().empty());
}

TEST(NDIWithoutRuntime, TheFamilyIsAvailableWhenTheRuntimeFileExistsEvenIfItCannotLoad) {
    test::TemporaryFolder folder;
    const auto present = (folder.path() / "libndi.so.6").string();
    test::writeText(present, "not a library");
    NDICaptureProvider installed(HostClock::system(), 50, {"/nonexistent/libndi.so.6", present});
    EXPECT_EQ(installed.availability(), ProviderAvailability::available());

    NDICaptureProvider missing(HostClock::system(), 50, {"/nonexistent/libndi.so.6"});
    EXPECT_EQ(missing.availability(),
              ProviderAvailability::unavailable("The NDI runtime is missing from this copy of Velmorant Vazaro."));
}

}  // namespace
}  // namespace velmorant
