/*
 * Checks the name comparison and the device directory that are built on Qt. The comparison is
 * tried alone and then as the sort order of a fake device list. The directory is held against what
 * QMediaDevices reports on the machine running the test, so no particular device is assumed and a
 * machine without any also passes.
 */
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>

#include "audio/AudioDevices.h"
#include "audio/qt/LocalizedCompare.h"
#include "audio/qt/QtAudioOutputDirectory.h"
#include "audio/support/FakeAudioOutputDirectory.h"
#include "support/QtApplicationEnvironment.h"

using namespace velmorant;

namespace {

// Qt Multimedia's device list needs an application object, not a GUI one.
[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new test::QtApplicationEnvironment<QCoreApplication>);

}  // namespace

TEST(LocalizedStandardCompare, NumbersInsideNamesCompareByValue) {
    EXPECT_LT(localizedStandardCompare("Speaker 2", "Speaker 10"), 0);
    EXPECT_GT(localizedStandardCompare("Speaker 10", "Speaker 9"), 0);
    // Plain text order would put "HDMI" first, since capitals sort before small letters.
    EXPECT_LT(localizedStandardCompare("analog", "HDMI"), 0);  // case does not decide first
    EXPECT_EQ(localizedStandardCompare("Speaker", "Speaker"), 0);

    auto directory = std::make_shared<test::FakeAudioOutputDirectory>();
    // With the fake's plain text order "Speaker 10" would come before "Speaker 2". The two devices
    // named "Speaker 2" compare equal, and the one added first is listed first.
    directory->order = localizedStandardCompare;
    directory->add("ten", "Speaker 10");
    directory->add("two", "Speaker 2");
    directory->add("two-again", "Speaker 2");
    directory->add("zone", "zone 1");
    std::vector<std::string> uids;
    for (const auto& output : AudioDevices(directory).outputs()) uids.push_back(output.uid);
    EXPECT_EQ(uids, (std::vector<std::string>{"two", "two-again", "ten", "zone"}));
}

TEST(QtAudioOutputDirectory, AgreesWithQtMultimediaOnWhateverDevicesThisMachineHas) {
    auto directory = std::make_shared<QtAudioOutputDirectory>();
    AudioDevices devices(directory);
    const auto qtOutputs = QMediaDevices::audioOutputs();
    EXPECT_EQ(devices.allDevices().size(), size_t(qtOutputs.size()));
    for (const QAudioDevice& d : qtOutputs) {
        // The uid of a device is Qt's own id for it, as text.
        auto id = devices.deviceID(d.id().toStdString());
        ASSERT_TRUE(id.has_value());
        // Handles stay the same from one query to the next.
        EXPECT_EQ(devices.deviceID(d.id().toStdString()), id);
        // A device without a description has no Qt name to compare with, so it is passed over.
        if (!d.description().isEmpty()) {
            EXPECT_EQ(devices.string(*id, AudioDeviceProperty::name), d.description().toStdString());
        }
    }
    EXPECT_EQ(devices.defaultOutput().has_value(), !QMediaDevices::defaultAudioOutput().isNull());
    EXPECT_EQ(devices.deviceID("no such device"), std::nullopt);
    // A handle that belongs to no device gives no value rather than an error.
    EXPECT_EQ(devices.string(9999, AudioDeviceProperty::uid), std::nullopt);
    if (qtOutputs.isEmpty()) {
        EXPECT_TRUE(devices.outputs().empty());
    }
}

TEST(QtAudioOutputDirectory, ObserversHearOfChangesUntilTheyAreReleased) {
    QtAudioOutputDirectory directory;
    int calls = 0;
    auto connection = directory.observeChanges([&] { ++calls; });
    // Emits Qt's own signal by hand to stand for a device change. The handler has run by the next
    // line, without a turn of the event loop.
    Q_EMIT directory.mediaDevices().audioOutputsChanged();
    EXPECT_EQ(calls, 1);
    connection.disconnect();
    Q_EMIT directory.mediaDevices().audioOutputsChanged();
    // Gives a queued call the chance to arrive, so the unchanged count shows that nothing was left
    // pending after the disconnect.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
}
