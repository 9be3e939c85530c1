// The pool query: source filter, name search and the stable sorts, as one table of cases over a
// small library.
#include <gtest/gtest.h>

#include <chrono>

#include <QLocale>

#include "ui/mediaviews/model/MediaPool.h"

namespace velmorant {
namespace {

using namespace std::chrono_literals;

const Uuid folderA = Uuid::random();
// Used as a folder id but put on no asset and in no folder list, so it stands for a deleted
// folder.
const Uuid folderGone = Uuid::random();
// Read once and cut to whole seconds. Two assets given the same age therefore get exactly the same
// date, which the cases for equal dates rely on.
const Date now = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::system_clock::now());

// The edits run from left to right after the defaults, so each can replace a field set above, such
// as the url. Without an edit an asset is 100 hours old and has no last use.
MediaAsset asset(std::string name, auto&&... edits) {
    MediaAsset a;
    a.name = std::move(name);
    a.url = "/media/" + a.name + ".mov";
    a.dateAdded = now - 100h;
    (edits(a), ...);
    return a;
}

std::vector<std::string> assetNames(const std::vector<MediaAsset>& assets) {
    std::vector<std::string> out;
    for (const auto& a : assets) out.push_back(a.name);
    return out;
}

struct QueryCase {
    const char* what;
    std::vector<MediaAsset> library;
    MediaPoolSource source;
    std::string search;
    MediaPoolSort sort;
    std::vector<std::string> expected;
};

// GoogleTest finds this function through the argument's namespace, so it has to stay beside
// QueryCase. Failures then print the description rather than the raw bytes of the struct.
void PrintTo(const QueryCase& c, std::ostream* os) { *os << c.what; }

class MediaPoolQueryTable : public ::testing::TestWithParam<QueryCase> {
protected:
    // Name order and case rules can depend on the default locale, so it is fixed before each case
    // to keep the results the same on every machine.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

// Runs each case three times, without keys, with matching keys and with keys of another list. The
// keys may save work but must not change the result.
TEST_P(MediaPoolQueryTable, AdmitsAndOrders) {
    const QueryCase& c = GetParam();
    const auto before = assetNames(c.library);
    EXPECT_EQ(assetNames(MediaPoolQuery::assets(c.library, c.source, c.search, c.sort)), c.expected) << c.what;
    EXPECT_EQ(assetNames(c.library), before) << "the input is not changed";
    // Made from the same list in the same order, as the query expects of keys it is given.
    const MediaPoolNameKeys keys(c.library);
    EXPECT_EQ(assetNames(MediaPoolQuery::assets(c.library, c.source, c.search, c.sort, &keys)), c.expected)
        << c.what << ", with the keys made beforehand";
    // One entry longer than the library, so the lengths differ even for an empty library and the
    // query has to fall back to the names themselves.
    const MediaPoolNameKeys otherList(std::vector<MediaAsset>(c.library.size() + 1));
    EXPECT_EQ(assetNames(MediaPoolQuery::assets(c.library, c.source, c.search, c.sort, &otherList)), c.expected)
        << c.what << ", keys of another list are not used";
}

// The helpers below return edits for asset(). They capture by value because the returned lambda
// outlives the call and its parameters.
auto inFolder(const Uuid& id) { return [id](MediaAsset& a) { a.folderID = id; }; }
auto usedAgo(std::chrono::hours ago) { return [ago](MediaAsset& a) { a.lastUsed = WholeSecondDate(now - ago); }; }
auto lasting(double seconds) { return [seconds](MediaAsset& a) { a.duration = seconds; }; }
auto addedAgo(std::chrono::hours ago) { return [ago](MediaAsset& a) { a.dateAdded = now - ago; }; }
auto favourite = [](MediaAsset& a) { a.isFavorite = true; };
auto gone = [](MediaAsset& a) { a.missing = true; };
auto fileNamed(std::string file) { return [file](MediaAsset& a) { a.url = "/media/" + file; }; }

// Blank ends of a search are trimmed, but inner spaces, accents and direction marks count, so a
// mark inside the word prevents a match. Names compare digits by value: Clip 2, clip 3, Clip 10,
// where plain text order would put 10 first. The other sorts fall back to the name on equal
// values. NaN needs a place of its own at the end, since it compares false with every number and
// would leave the sort without a valid order. The test names use the index because GoogleTest
// allows no spaces in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, MediaPoolQueryTable,
    ::testing::Values(
        QueryCase{"a blank search keeps the whole source",
                  {asset("b"), asset("a")}, MediaPoolSource::all(), " \n\t ", MediaPoolSort::name, {"a", "b"}},
        QueryCase{"the search is trimmed and case is ignored",
                  {asset("My Clip 2"), asset("Other")}, MediaPoolSource::all(), " clip ", MediaPoolSort::name,
                  {"My Clip 2"}},
        QueryCase{"inner spaces count",
                  {asset("Clip  2")}, MediaPoolSource::all(), "clip 2", MediaPoolSort::name, {}},
        QueryCase{"diacritics count",
                  {asset("Caf\u00E9"), asset("Cafe")}, MediaPoolSource::all(), "caf\u00C9", MediaPoolSort::name,
                  {"Caf\u00E9"}},
        QueryCase{"long names and right-to-left marks are searched as they are",
                  {asset(std::string(10'000, 'x') + "clip"), asset("\u200Fclip\u200F"), asset("c\u200Flip")},
                  MediaPoolSource::all(), "CLIP", MediaPoolSort::name,
                  {"\u200Fclip\u200F", std::string(10'000, 'x') + "clip"}},
        QueryCase{"the file name is never searched",
                  {asset("Opening", fileNamed("clip.mov"))}, MediaPoolSource::all(), "clip", MediaPoolSort::name, {}},
        QueryCase{"a folder that no longer exists admits nothing",
                  {asset("a", inFolder(folderA)), asset("b")}, MediaPoolSource::folder(folderGone), "",
                  MediaPoolSort::name, {}},
        QueryCase{"folderless assets are never under a folder",
                  {asset("a", inFolder(folderA)), asset("b")}, MediaPoolSource::folder(folderA), "",
                  MediaPoolSort::name, {"a"}},
        QueryCase{"favourites and missing",
                  {asset("a", favourite), asset("b", gone), asset("c")}, MediaPoolSource::favorites(), "",
                  MediaPoolSort::name, {"a"}},
        QueryCase{"missing", {asset("a", favourite), asset("b", gone)}, MediaPoolSource::missing(), "",
                  MediaPoolSort::name, {"b"}},
        QueryCase{"recent has no age limit",
                  {asset("old", usedAgo(24h * 366)), asset("never")}, MediaPoolSource::recent(), "",
                  MediaPoolSort::name, {"old"}},
        QueryCase{"last used: dated first, newest first, undated after by name",
                  {asset("z never"), asset("old", usedAgo(48h)), asset("a never"), asset("new", usedAgo(1h))},
                  MediaPoolSource::all(), "", MediaPoolSort::lastUsed, {"new", "old", "a never", "z never"}},
        QueryCase{"last used: equal dates by name",
                  {asset("b", usedAgo(2h)), asset("a", usedAgo(2h))}, MediaPoolSource::all(), "",
                  MediaPoolSort::lastUsed, {"a", "b"}},
        QueryCase{"names: digits by value, case ignored",
                  {asset("Clip 10"), asset("clip 3"), asset("Clip 2")}, MediaPoolSource::all(), "",
                  MediaPoolSort::name, {"Clip 2", "clip 3", "Clip 10"}},
        QueryCase{"equal names keep library order",
                  {asset("Same", lasting(1)), asset("same", lasting(2)), asset("Same", lasting(3))},
                  MediaPoolSource::all(), "", MediaPoolSort::name, {"Same", "same", "Same"}},
        QueryCase{"duration: longest first, equal by name, NaN last",
                  {asset("nan", lasting(NAN)), asset("b", lasting(10)), asset("long", lasting(60)),
                   asset("a", lasting(10))},
                  MediaPoolSource::all(), "", MediaPoolSort::duration, {"long", "a", "b", "nan"}},
        QueryCase{"date added: newest first, equal by name",
                  {asset("old", addedAgo(10h)), asset("b", addedAgo(1h)), asset("a", addedAgo(1h))},
                  MediaPoolSource::all(), "", MediaPoolSort::dateAdded, {"a", "b", "old"}}),
    [](const ::testing::TestParamInfo<QueryCase>& info) { return "Case" + std::to_string(info.index); });

// Stored texts match exactly, including case: List with a capital is unknown and falls back to the
// grid. Unknown sorts fall back to the name.
TEST(MediaPoolStoredValues, UnknownTextsReadAsTheDefaults) {
    EXPECT_EQ(mediaPoolSortFromRaw("size"), MediaPoolSort::name);
    EXPECT_EQ(mediaPoolSortFromRaw("lastUsed"), MediaPoolSort::lastUsed);
    EXPECT_EQ(mediaPoolLayoutFromRaw("List"), MediaPoolLayout::grid);
    EXPECT_EQ(mediaPoolLayoutFromRaw("list"), MediaPoolLayout::list);
}

TEST(MediaPoolSourceTitles, FolderTitleFallsBackWhenTheFolderIsGone) {
    // Only folderA is listed, so the title of folderGone has to come from the fallback.
    const std::vector<MediaFolder> folders{MediaFolder{folderA, "B-Roll"}};
    EXPECT_EQ(MediaPoolSource::folder(folderA).title(folders), "B-Roll");
    EXPECT_EQ(MediaPoolSource::folder(folderGone).title(folders), "Folder");
    EXPECT_EQ(MediaPoolSource::recent().title(folders), "Recently Used");
    EXPECT_EQ(MediaPoolSource::folder(folderA), MediaPoolSource::folder(folderA));
    // Two folder sources are equal only when their ids are, so switching between folders counts as
    // a change of source.
    EXPECT_NE(MediaPoolSource::folder(folderA), MediaPoolSource::folder(folderGone));
}

}  // namespace
}  // namespace velmorant
