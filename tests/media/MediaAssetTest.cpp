#include <gtest/gtest.h>

#include <chrono>

#include "base/Json.h"
#include "media/MediaAsset.h"
#include "media/MediaFolder.h"
#include "media/MediaKind.h"
#include "media/SoundBackground.h"

namespace velmorant {
namespace {

using nlohmann::json;

TEST(MediaAsset, NameAndURLAloneReadWithEveryDefault) {
    const auto before = Json::truncatedToSeconds(std::chrono::system_clock::now());
    auto a = mediaAssetFromJson(json{{"name", "Opener"}, {"url", "file:///media/Opener.mov"}});
    const auto after = std::chrono::system_clock::now();
    EXPECT_EQ(a.name, "Opener");
    EXPECT_EQ(a.url, "/media/Opener.mov");
    EXPECT_EQ(a.kind, MediaKind::video);
    EXPECT_EQ(a.duration, 10.0);
    EXPECT_EQ(a.width, 0);
    EXPECT_EQ(a.height, 0);
    EXPECT_EQ(a.frameRate, 0.0);
    EXPECT_FALSE(a.hasAudio);
    EXPECT_FALSE(a.bookmark);
    EXPECT_FALSE(a.thumbnailURL);
    EXPECT_FALSE(a.folderID);
    EXPECT_FALSE(a.isFavorite);
    EXPECT_FALSE(a.lastUsed);
    EXPECT_FALSE(a.missing);
    EXPECT_EQ(a.byteSize, 0);
    EXPECT_FALSE(a.id.isNil());
    EXPECT_GE(a.dateAdded.date(), before);
    EXPECT_LE(a.dateAdded.date(), after);
    // A second read makes a fresh id.
    EXPECT_NE(mediaAssetFromJson(json{{"name", "Opener"}, {"url", "file:///media/Opener.mov"}}).id, a.id);
}

TEST(MediaAsset, NullTakesTheDefaultExceptForNameAndURL) {
    json j{{"name", "A"}, {"url", "file:///a.mov"}, {"duration", nullptr}, {"kind", nullptr}, {"folderID", nullptr}};
    auto a = mediaAssetFromJson(j);
    EXPECT_EQ(a.duration, 10.0);
    EXPECT_EQ(a.kind, MediaKind::video);
    EXPECT_FALSE(a.folderID);
}

TEST(MediaAsset, WholeNumbersWrittenWithAFractionReadAsIntegers) {
    const auto asset = mediaAssetFromJson(
        json::parse(R"({"name": "A", "url": "file:///a.mov", "width": 1920.0, "height": 1080.0, "byteSize": 1e6})"));
    EXPECT_EQ(asset.width, 1920);
    EXPECT_EQ(asset.height, 1080);
    EXPECT_EQ(asset.byteSize, 1000000);
    for (const char* text : {R"({"name": "A", "url": "file:///a.mov", "height": 1080.25})",
                             R"({"name": "A", "url": "file:///a.mov", "byteSize": 1e19})"})
        EXPECT_THROW(mediaAssetFromJson(json::parse(text)), JsonDecodeError) << text;
}

TEST(MediaAsset, BadFieldsFailTheRecord) {
    const json good{{"name", "A"}, {"url", "file:///a.mov"}};
    struct Case {
        const char* what;
        json patch;
    };
    const Case cases[] = {
        {"kind movie", {{"kind", "movie"}}},
        {"kind not a string", {{"kind", 1}}},
        {"url missing", {{"url", nullptr}}},
        {"name null", {{"name", nullptr}}},
        {"url not a file URL", {{"url", "https://example.com/a.mov"}}},
        {"url relative", {{"url", "a.mov"}}},
        {"bad UUID", {{"id", "not-a-uuid"}}},
        {"bad folder UUID", {{"folderID", "1234"}}},
        {"duration as text", {{"duration", "10"}}},
        {"width as float", {{"width", 19.5}}},
        {"hasAudio as number", {{"hasAudio", 1}}},
        {"fractional-second date", {{"dateAdded", "2025-03-01T18:30:05.250Z"}}},
        {"date without zone", {{"lastUsed", "2025-03-01T18:30:05"}}},
        {"bookmark not Base64", {{"bookmark", "***"}}},
    };
    for (const auto& c : cases) {
        json j = good;
        for (auto& [k, v] : c.patch.items()) j[k] = v;
        EXPECT_THROW(mediaAssetFromJson(j), JsonDecodeError) << c.what;
    }
    EXPECT_THROW(mediaAssetFromJson(json{{"name", "A"}}), JsonDecodeError);
    EXPECT_THROW(mediaAssetFromJson(json::array()), JsonDecodeError);
}

TEST(MediaAsset, WritesOnlyPresentOptionalsAndAlwaysMissing) {
    MediaAsset a;
    a.name = "A";
    a.url = "/a.mov";
    auto j = toJson(a);
    for (const char* key : {"bookmark", "thumbnailURL", "folderID", "lastUsed"}) EXPECT_FALSE(j.contains(key)) << key;
    ASSERT_TRUE(j.contains("missing"));
    EXPECT_EQ(j["missing"], false);
    EXPECT_EQ(j["id"], a.id.toString());
}

TEST(MediaAsset, EveryFieldRoundTripsExactly) {
    MediaAsset a;
    a.name = "Intro – café";
    a.url = "/media/Shows/Ünïcode name #1 (final) 100%.mov";
    a.bookmark = std::vector<uint8_t>{0, 1, 2, 250, 251, 255, 7};
    a.kind = MediaKind::image;
    a.duration = 7.25;
    a.width = 1080;
    a.height = 1920;
    a.frameRate = 30000.0 / 1001.0;
    a.hasAudio = true;
    a.thumbnailURL = "/cache/thumbs/abc.jpg";
    a.folderID = MediaFolder::clips().id;
    a.isFavorite = true;
    // Set with sub-second precision: kept in whole seconds, as the file stores it.
    a.dateAdded = std::chrono::system_clock::now();
    a.lastUsed = std::chrono::system_clock::now() + std::chrono::milliseconds(1500);
    a.byteSize = 123'456'789'012;
    a.missing = true;
    const auto j = toJson(a);
    EXPECT_EQ(j["url"], "file:///media/Shows/%C3%9Cn%C3%AFcode%20name%20%231%20%28final%29%20100%25.mov");
    auto back = mediaAssetFromJson(json::parse(j.dump()));
    EXPECT_EQ(back, a);
    EXPECT_EQ(std::hash<MediaAsset>()(back), std::hash<MediaAsset>()(a));
    back.isFavorite = false;
    EXPECT_NE(back, a);
}

TEST(MediaAsset, UUIDsAreWrittenUpperCaseAndReadInEitherCase) {
    auto a = mediaAssetFromJson(json{{"id", "abcdef01-2345-4678-89ab-cdef01234567"}, {"name", "A"}, {"url", "file:///a"}});
    EXPECT_EQ(toJson(a)["id"], "ABCDEF01-2345-4678-89AB-CDEF01234567");
}

TEST(MediaKind, ClassifiesByExtensionWithoutRegardToCase) {
    struct Case {
        const char* name;
        std::optional<MediaKind> kind;
    };
    const Case cases[] = {
        {"/x/clip.MOV", MediaKind::video}, {"/x/clip.mov", MediaKind::video},  {"/x/a.Mp4", MediaKind::video},
        {"/x/b.m2ts", MediaKind::video},   {"/x/song.mp3", MediaKind::audio},  {"/x/a.WAV", MediaKind::audio},
        {"/x/a.flac", MediaKind::audio},   {"/x/still.heic", MediaKind::image}, {"/x/p.JPeG", MediaKind::image},
        {"/x/p.webp", MediaKind::image},   {"/x/notes.txt", std::nullopt},     {"/x/noextension", std::nullopt},
        {"/x/trailingdot.", std::nullopt}, {"/x/.mov", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(kindFor(c.name), c.kind) << c.name;
    EXPECT_EQ(mediaKindFromString("movie"), std::nullopt);
    EXPECT_EQ(mediaKindFromString("audio"), MediaKind::audio);
}

TEST(MediaKind, ImportableTypesAreTheDialogFiltersInOrder) {
    const auto& types = importableTypes();
    ASSERT_EQ(types.size(), 16u);
    EXPECT_EQ(types.front().name, "Movie");
    EXPECT_EQ(types[7].filter(), "HEIC (*.heic)");
    EXPECT_EQ(types.back().name, "MPEG-4 audio");
    // Every extension of the filters classifies as a media kind.
    for (const auto& t : types)
        for (const auto& e : t.extensions) EXPECT_TRUE(kindFor("/a." + e)) << e;
}

TEST(MediaFolder, BuiltInsHaveFixedIdentitiesAndNames) {
    const char* names[] = {"Pre-Show", "Sponsors", "Graphics", "Clips", "Post-Show"};
    const auto& folders = MediaFolder::builtIn();
    ASSERT_EQ(folders.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(folders[i].id.toString(), "00000000-0000-0000-0000-00000000000" + std::to_string(i + 1));
        EXPECT_EQ(folders[i].name, names[i]);
        EXPECT_TRUE(folders[i].isBuiltIn);
    }
    EXPECT_EQ(MediaFolder::postShow(), folders[4]);
}

TEST(MediaFolder, EveryKeyIsRequired) {
    const json full = toJson(MediaFolder::graphics());
    EXPECT_EQ(mediaFolderFromJson(full), MediaFolder::graphics());
    for (const char* key : {"id", "name", "isBuiltIn"}) {
        json j = full;
        j.erase(key);
        EXPECT_THROW(mediaFolderFromJson(j), JsonDecodeError) << key;
    }
}

TEST(SoundBackground, ReadsExactlyOneCase) {
    EXPECT_EQ(soundBackgroundFromJson(json::parse(R"({"black":{}})")), SoundBackground::black());
    const auto id = Uuid::random();
    EXPECT_EQ(soundBackgroundFromJson(json{{"picture", {{"assetID", id.toString()}}}}), SoundBackground::picture(id));
    // Keys other than the three are not counted.
    EXPECT_EQ(soundBackgroundFromJson(json::parse(R"({"lastPicture":{},"other":1})")), SoundBackground::lastPicture());
    for (const char* text : {"{}", R"({"black":{},"lastPicture":{}})"}) {
        try {
            soundBackgroundFromJson(json::parse(text));
            ADD_FAILURE() << text;
        } catch (const JsonDecodeError& e) {
            EXPECT_NE(std::string(e.what()).find("Invalid number of keys found, expected one."), std::string::npos);
        }
    }
    EXPECT_THROW(soundBackgroundFromJson(json::parse(R"({"picture":{}})")), JsonDecodeError);
    EXPECT_NE(std::hash<SoundBackground>()(SoundBackground::picture(id)),
              std::hash<SoundBackground>()(SoundBackground::picture(Uuid::random())));
}

}  // namespace
}  // namespace velmorant
