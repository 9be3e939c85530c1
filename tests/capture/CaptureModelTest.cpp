#include <gtest/gtest.h>

#include <unordered_set>

#include "base/Json.h"
#include "capture/CaptureConfiguration.h"
#include "capture/CaptureDeviceID.h"
#include "capture/CaptureDeviceInfo.h"
#include "capture/CaptureError.h"
#include "capture/CaptureState.h"
#include "capture/ProviderAvailability.h"
#include "capture/SignalStatus.h"

using namespace velmorant;

namespace {
CaptureFormat hd(VideoColorspace colorspace = VideoColorspace::rec709) {
    return CaptureFormat{1920, 1080, {1001, 60000}, ScanMode::progressive, CapturePixelFormat::yuv422_8bit, colorspace};
}
}  // namespace

TEST(CaptureEnumerations, StoredTextsAreExactAndCaseSensitive) {
    std::vector<std::string_view> manufacturers;
    for (auto m : allCaptureManufacturers) {
        manufacturers.push_back(toString(m));
        EXPECT_EQ(captureManufacturerFromString(toString(m)), m);
    }
    EXPECT_EQ(manufacturers,
              (std::vector<std::string_view>{"blackmagic", "aja", "usb", "network", "ndi", "srt", "mock"}));

    struct Case { CaptureConnection connection; const char *stored, *label; };
    const Case cases[] = {
        {CaptureConnection::sdi, "sdi", "SDI"},
        {CaptureConnection::hdmi, "hdmi", "HDMI"},
        {CaptureConnection::opticalSDI, "opticalSDI", "Optical SDI"},
        {CaptureConnection::component, "component", "Component"},
        {CaptureConnection::composite, "composite", "Composite"},
        {CaptureConnection::sVideo, "sVideo", "S-Video"},
        {CaptureConnection::usb, "usb", "USB input"},
        {CaptureConnection::virtual_, "virtual", "Internal"},
    };
    ASSERT_EQ(std::size(cases), allCaptureConnections.size());
    for (size_t i = 0; i < allCaptureConnections.size(); ++i) {
        EXPECT_EQ(allCaptureConnections[i], cases[i].connection);
        EXPECT_EQ(toString(cases[i].connection), cases[i].stored);
        EXPECT_EQ(label(cases[i].connection), cases[i].label);
        EXPECT_EQ(captureConnectionFromString(cases[i].stored), cases[i].connection);
    }
    for (auto bad : {"AJA", "Aja", "aja ", "", "SDI", "opticalsdi"}) {
        EXPECT_EQ(captureManufacturerFromString(bad), std::nullopt) << bad;
        EXPECT_EQ(captureConnectionFromString(bad), std::nullopt) << bad;
    }
}

TEST(CaptureDeviceID, TextFormJsonAndHash) {
    CaptureDeviceID ndi{CaptureManufacturer::ndi, "Studio A"};
    EXPECT_EQ(ndi.description(), "ndi:Studio A");
    EXPECT_EQ((CaptureDeviceID{CaptureManufacturer::aja, "0x1A:2"}).description(), "aja:0x1A:2");

    auto json = toJson(ndi);
    EXPECT_EQ(json, nlohmann::json::parse(R"({"manufacturer":"ndi","persistentID":"Studio A"})"));
    EXPECT_EQ(captureDeviceIDFromJson(nlohmann::json::parse(json.dump())), ndi);
    auto aja = captureDeviceIDFromJson(nlohmann::json::parse(R"({"manufacturer":"aja","persistentID":"X1"})"));
    EXPECT_EQ(aja, (CaptureDeviceID{CaptureManufacturer::aja, "X1"}));

    for (auto text : {R"({"manufacturer":"AJA","persistentID":"X1"})", R"({"manufacturer":"aja"})",
                      R"({"persistentID":"X1"})", R"({"manufacturer":"aja","persistentID":7})",
                      R"({"manufacturer":null,"persistentID":"X1"})", R"(["aja","X1"])"})
        EXPECT_THROW(captureDeviceIDFromJson(nlohmann::json::parse(text)), JsonDecodeError) << text;

    // Equal IDs hash alike; the family matters, not just the identifier.
    std::unordered_set<CaptureDeviceID> ids{ndi, {CaptureManufacturer::ndi, "Studio A"},
                                            {CaptureManufacturer::srt, "Studio A"}};
    EXPECT_EQ(ids.size(), 2u);
}

TEST(CaptureConfiguration, JsonRoundTripAndStrictDecoding) {
    CaptureConfiguration c{CaptureConnection::virtual_, hd(), true, 8, 24};
    auto json = toJson(c);
    EXPECT_EQ(json["connection"], "virtual");
    EXPECT_EQ(json["audioBitDepth"], 24);
    EXPECT_EQ(captureConfigurationFromJson(nlohmann::json::parse(json.dump())), c);

    for (auto key : {"connection", "format", "autoDetectFormat", "audioChannels", "audioBitDepth"}) {
        auto missing = json;
        missing.erase(key);
        EXPECT_THROW(captureConfigurationFromJson(missing), JsonDecodeError) << key;
    }
    struct Bad { const char* key; nlohmann::json value; };
    for (const auto& b : {Bad{"connection", "SDI"}, Bad{"autoDetectFormat", 1}, Bad{"audioChannels", 2.5},
                          Bad{"audioBitDepth", "24"}, Bad{"format", nlohmann::json::object()}}) {
        auto bad = json;
        bad[b.key] = b.value;
        EXPECT_THROW(captureConfigurationFromJson(bad), JsonDecodeError) << b.key;
    }

    auto otherColour = c;
    otherColour.format.colorspace = VideoColorspace::rec2020;
    EXPECT_NE(otherColour, c);
}

TEST(CaptureDeviceInfo, EqualityAndHashCoverEveryField) {
    CaptureDeviceInfo a{{CaptureManufacturer::blackmagic, "A1"}, "DeckLink 8K", "8K Pro", "PCIe",
                        {CaptureConnection::sdi, CaptureConnection::hdmi}, 16, true};
    auto b = a;
    b.maxAudioChannels = 8;
    EXPECT_EQ(a.id, b.id);
    EXPECT_NE(a, b);
    auto reordered = a;
    reordered.inputs = {CaptureConnection::hdmi, CaptureConnection::sdi};
    EXPECT_NE(a, reordered);
    std::unordered_set<CaptureDeviceInfo> infos{a, b, reordered, a};
    EXPECT_EQ(infos.size(), 3u);
}

TEST(CaptureError, MessagesAreExact) {
    struct Case { CaptureError error; CaptureError::Kind kind; const char* message; };
    const Case cases[] = {
        {CaptureError::sdkUnavailable("library not found"), CaptureError::Kind::sdkUnavailable,
         "The device's driver (SDK) is unavailable: library not found"},
        {CaptureError::unsupportedFormat("720p50"), CaptureError::Kind::unsupportedFormat, "Unsupported format: 720p50"},
        {CaptureError::startFailed("Not connected"), CaptureError::Kind::startFailed,
         "Recording could not start: Not connected"},
        {CaptureError::hardware("DMA timeout"), CaptureError::Kind::hardware, "Hardware error: DMA timeout"},
        {CaptureError::deviceNotFound(), CaptureError::Kind::deviceNotFound, "The input device is no longer connected."},
        {CaptureError::deviceBusy(), CaptureError::Kind::deviceBusy, "The input device is in use by another application."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.kind(), c.kind);
        EXPECT_EQ(c.error.message(), c.message);
        EXPECT_STREQ(c.error.what(), c.message);
    }
    // Thrown and caught as the shared operator error, the text is kept.
    try {
        throw CaptureError::startFailed("x");
    } catch (const OperatorError& e) {
        EXPECT_EQ(e.message(), "Recording could not start: x");
    }
}

TEST(CaptureModelEquality, PayloadsTakePart) {
    EXPECT_NE(CaptureError::deviceBusy(), CaptureError::deviceNotFound());
    EXPECT_NE(CaptureError::hardware("a"), CaptureError::hardware("b"));
    EXPECT_EQ(CaptureError::hardware("a"), CaptureError::hardware("a"));
    EXPECT_NE(CaptureError::hardware("a"), CaptureError::startFailed("a"));

    EXPECT_NE(SignalStatus::locked(hd(VideoColorspace::rec709)), SignalStatus::locked(hd(VideoColorspace::rec2020)));
    EXPECT_EQ(SignalStatus::locked(hd()), SignalStatus::locked(hd()));
    EXPECT_EQ(SignalStatus(), SignalStatus::unknown());
    EXPECT_NE(SignalStatus::unknown(), SignalStatus::noSignal());
    EXPECT_EQ(SignalStatus::noSignal().format(), std::nullopt);

    EXPECT_EQ(ProviderAvailability::unavailable("x"), ProviderAvailability::unavailable("x"));
    EXPECT_NE(ProviderAvailability::unavailable("x"), ProviderAvailability::unavailable("y"));
    EXPECT_NE(ProviderAvailability::unavailable(""), ProviderAvailability::available());
}

TEST(CaptureState, ActiveStatesAndErrorText) {
    struct Case { CaptureState state; bool active; };
    const Case cases[] = {{CaptureState::error("Hardware error: x"), false},
                          {CaptureState::idle(), false},
                          {CaptureState::starting(), true},
                          {CaptureState::capturing(), true},
                          {CaptureState::reconnecting(), true}};
    for (const auto& c : cases) EXPECT_EQ(c.state.isActive(), c.active) << int(c.state.kind());
    EXPECT_EQ(CaptureState(), CaptureState::idle());
    EXPECT_EQ(CaptureState::error("Hardware error: x").message(), "Hardware error: x");
    EXPECT_NE(CaptureState::error("a"), CaptureState::error("b"));
}
