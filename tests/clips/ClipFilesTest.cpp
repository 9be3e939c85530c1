/*
 * Checks which path an exported movie gets and what the JSON sidecar beside it holds, working in
 * temporary folders. The naming tests hand a folder, a raw name and an extension to
 * ClipExporter::uniqueURL and compare the returned path, placing files first where a collision
 * matters. The sidecar tests start from sampleClip, send it through ClipLibrary::writeSidecar or
 * toJson, and bring it back with replayClipFromJson. The decoding failures each spoil one thing in
 * valid data, so a failed expectation points at that one change.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "base/FileUrl.h"
#include "base/Json.h"
#include "clips/ClipExporter.h"
#include "clips/ClipLibrary.h"
#include "clips/ReplayClip.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

// The parent folder has to exist first: ofstream does not create it, and a failed open would go
// unnoticed here.
void touch(const std::filesystem::path& p) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

TEST(ClipUniqueURL, CleansTheNameIntoOneFileOfTheFolder) {
    test::TemporaryFolder folder;
    // In the first case the slash becomes a dash, the colon becomes a dot and the trailing spaces
    // go, which leaves "a-b. c". For ".." the two dots stay and the extension adds a third. The
    // explicit length 4 keeps the string from ending at its NUL, so both the NUL and the slash are
    // seen and become dashes.
    struct Case {
        std::string name, file;
    } cases[] = {
        {"a/b: c  ", "a-b. c.mov"},
        {"   ", "Clip.mov"},
        {"\t", "Clip.mov"},
        {"../../etc/passwd", "..-..-etc-passwd.mov"},
        {"..", "...mov"},
        {"/", "-.mov"},
        {std::string("a\0/b", 4), "a--b.mov"},
        {"line\nbreak ", "line\nbreak.mov"},  // line breaks are not trimmed
    };
    for (const auto& c : cases) {
        auto url = ClipExporter::uniqueURL(folder.path(), c.name, "mov");
        // A slash that survived the cleaning would add a path component, and the parent would no
        // longer be the folder.
        EXPECT_EQ(url.parent_path(), folder.path()) << c.name;
        EXPECT_EQ(url.filename().string(), c.file) << c.name;
    }
}

TEST(ClipUniqueURL, CountsFromTwoAndTestsOnlyTheMovie) {
    test::TemporaryFolder folder;
    const auto& f = folder.path();
    EXPECT_EQ(ClipExporter::uniqueURL(f, "   ", "mov"), f / "Clip.mov");
    touch(f / "Clip.mov");
    EXPECT_EQ(ClipExporter::uniqueURL(f, "   ", "mov"), f / "Clip 2.mov");
    touch(f / "Clip 2.mov");
    // A blank name falls back to "Clip" and shares its numbering, so the two files made for blank
    // names push this one to 3.
    EXPECT_EQ(ClipExporter::uniqueURL(f, "Clip", "mov"), f / "Clip 3.mov");

    // Only the numbered one exists: the plain name is free.
    test::TemporaryFolder other;
    touch(other.path() / "Goal 2.mov");
    EXPECT_EQ(ClipExporter::uniqueURL(other.path(), "Goal", "mov"), other.path() / "Goal.mov");
    // A leftover sidecar or thumbnail of the base name does not count; a folder does.
    touch(other.path() / "Save.ombrelclip.json");
    touch(other.path() / ".thumbnails" / "Save.jpg");
    EXPECT_EQ(ClipExporter::uniqueURL(other.path(), "Save", "mov"), other.path() / "Save.mov");
    std::filesystem::create_directory(other.path() / "Dir.mov");
    EXPECT_EQ(ClipExporter::uniqueURL(other.path(), "Dir", "mov"), other.path() / "Dir 2.mov");
}

// The name keeps its colon and slash while the URL has the cleaned, numbered form, so a test can
// tell which one a path came from. The thumbnail and marker label stay unset for the tests of
// absent optionals.
ReplayClip sampleClip(const std::filesystem::path& folder) {
    ReplayClip clip;
    clip.id = Uuid::random();
    clip.name = "Goal: 2/3";
    clip.url = folder / "Goal. 2-3 2.mov";
    // Frame duration over timescale: 1001/60000 s a frame, about 59.94 frames a second.
    clip.frameRate = FrameRate(1001, 60000);
    clip.format.width = 1920;
    clip.format.height = 1080;
    clip.format.frameRate = clip.frameRate;
    clip.inFrame = 120;
    clip.outFrame = 479;
    // Whole seconds, because the sidecar drops fractions and the round trip would otherwise not
    // compare equal.
    clip.startDate = Date(std::chrono::seconds(1'740'000'002));
    clip.createdAt = Date(std::chrono::seconds(1'740'000'100));
    clip.sourceName = "Camera A";
    clip.inputName = "Input 1";
    clip.byteSize = 123456789;
    clip.notes = "first half";
    return clip;
}

TEST(ClipSidecar, RoundTripsAndLeavesOutAbsentOptionals) {
    test::TemporaryFolder folder;
    ReplayClip clip = sampleClip(folder.path());
    ClipLibrary::writeSidecar(clip);
    // Named after the movie's base name, whatever the clip's name says.
    const auto sidecar = folder.path() / "Goal. 2-3 2.ombrelclip.json";
    ASSERT_TRUE(std::filesystem::exists(sidecar));
    auto json = Json::readFile(sidecar);
    // contains() is also true for a key that holds null, so an unset optional has to be left out
    // entirely.
    EXPECT_FALSE(json.contains("thumbnailURL"));
    EXPECT_FALSE(json.contains("markerLabel"));
    EXPECT_EQ(json["url"], FileUrl::fromPath(folder.path()) + "/Goal.%202-3%202.mov");
    EXPECT_EQ(json["startDate"], "2025-02-19T21:20:02Z");
    EXPECT_EQ(json["id"], clip.id.toString());
    // Keys sorted at every level.
    std::string text = Json::readText(sidecar);
    // Looked up in the raw text: a parsed nlohmann::json object sorts its own keys and would hide
    // the order they were written in.
    EXPECT_LT(text.find("\"byteSize\""), text.find("\"createdAt\""));
    EXPECT_LT(text.find("\"colorspace\""), text.find("\"frameRate\": {"));
    EXPECT_LT(text.find("\"notes\""), text.find("\"outFrame\""));
    auto back = replayClipFromJson(json);
    EXPECT_EQ(back, clip);
    EXPECT_FALSE(back.thumbnailURL);
    EXPECT_FALSE(back.markerLabel);

    clip.thumbnailURL = folder.path() / ".thumbnails" / "Goal. 2-3 2.jpg";
    clip.markerLabel = "Goal";
    clip.createdAt += std::chrono::milliseconds(700);  // sub-seconds are lost on writing
    auto withAll = replayClipFromJson(toJson(clip));
    EXPECT_EQ(withAll.thumbnailURL, clip.thumbnailURL);
    EXPECT_EQ(withAll.markerLabel, "Goal");
    // 700 ms lies past the half second, so rounding to the nearest second would fail here:
    // 21:21:40.7 has to come back as 21:21:40.
    EXPECT_EQ(withAll.createdAt, Json::truncatedToSeconds(clip.createdAt));
}

TEST(ClipSidecar, DecodesStrictlyAndIgnoresUnknownKeys) {
    test::TemporaryFolder folder;
    const nlohmann::json good = toJson(sampleClip(folder.path()));
    auto extra = good;
    extra["futureKey"] = {1, 2};
    EXPECT_NO_THROW(replayClipFromJson(extra));

    // Values are not converted to fit: "12" is no byte size and 1.5 is not cut down to 1.
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> change;
    } cases[] = {
        {"fractional createdAt", [](auto& j) { j["createdAt"] = "2025-02-19T21:21:40.5Z"; }},
        {"missing notes", [](auto& j) { j.erase("notes"); }},
        {"missing format key", [](auto& j) { j["format"].erase("scanMode"); }},
        {"url not a file URL", [](auto& j) { j["url"] = "/plain/path.mov"; }},
        {"id in wrong form", [](auto& j) { j["id"] = "nope"; }},
        {"byteSize as text", [](auto& j) { j["byteSize"] = "12"; }},
        {"inFrame as float", [](auto& j) { j["inFrame"] = 1.5; }},
        {"not an object", [](auto& j) { j = nlohmann::json::array(); }},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so the changes do not add up.
        auto bad = good;
        c.change(bad);
        // Another exception type, such as one of nlohmann's own, fails this expectation too.
        EXPECT_THROW(replayClipFromJson(bad), JsonDecodeError) << c.what;
    }
}

TEST(ClipSidecar, AFailedWriteIsReportedAndKeepsTheOldSidecar) {
    test::TemporaryFolder folder;
    ReplayClip clip = sampleClip(folder.path());
    ClipLibrary::writeSidecar(clip);
    const auto sidecar = ClipFiles::sidecarURL(clip.url);
    const auto before = Json::readText(sidecar);
    // A folder where the temporary file would go: the write fails before touching the sidecar.
    std::filesystem::create_directory(sidecar.string() + ".tmp");
    clip.notes = "changed";
    EXPECT_THROW(ClipLibrary::writeSidecar(clip), std::filesystem::filesystem_error);
    // Compared as text, so a sidecar that was cut short shows up as well as one with the new
    // notes.
    EXPECT_EQ(Json::readText(sidecar), before);
}

}  // namespace
}  // namespace velmorant
