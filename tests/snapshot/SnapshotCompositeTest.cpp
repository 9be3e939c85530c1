#include <gtest/gtest.h>

#include <fstream>

#include <QImageReader>

#include "SnapshotTestSupport.h"
#include "snapshot/model/SnapshotArgs.h"
#include "snapshot/flag/DebugSnapshot.h"

namespace velmorant::test {
namespace {

using namespace SnapshotComposite;
using Arguments = std::vector<std::string>;

TEST(SnapshotArguments, ValueFollowsTheFirstExactOccurrence) {
    struct Case {
        Arguments arguments;
        std::string flag;
        std::optional<std::string> value;
    };
    const std::vector<Case> cases{
        {{"velmorant", "--snapshot", "out.png"}, "--snapshot", "out.png"},
        {{"velmorant", "--snapshot", "a.png", "--snapshot", "b.png"}, "--snapshot", "a.png"},
        {{"velmorant", "--snapshot"}, "--snapshot", std::nullopt},
        {{"velmorant", "--snapshot", "a.png", "--snapshot"}, "--snapshot", "a.png"},
        // Only whole, case-sensitive arguments are the flag.
        {{"velmorant", "--snapshot=out.png"}, "--snapshot", std::nullopt},
        {{"velmorant", "--SNAPSHOT", "out.png"}, "--snapshot", std::nullopt},
        // A value is taken as it stands, even when it is another flag.
        {{"velmorant", "--size", "--start"}, "--size", "--start"},
        {{"velmorant"}, "--size", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DebugSnapshot::value(c.flag, c.arguments), c.value) << c.flag << " in " << c.arguments.size() << " args";
    }
    EXPECT_TRUE(DebugSnapshot::hasArgument({"velmorant", "--size", "--start"}, "--start"));
    EXPECT_FALSE(DebugSnapshot::hasArgument({"velmorant", "--started"}, "--start"));
}

TEST(SnapshotArguments, DecimalNumbersReadWholeOrNotAtAll) {
    EXPECT_EQ(decimalNumber("900"), 900.0);
    EXPECT_EQ(decimalNumber("12.5"), 12.5);
    EXPECT_EQ(decimalNumber("1e3"), 1000.0);
    EXPECT_EQ(decimalNumber("-4"), -4.0);
    for (const char* text : {"", " 900", "900 ", "+9", "9px", "abc", "1600X1000"})
        EXPECT_EQ(decimalNumber(text), std::nullopt) << '"' << text << '"';
}

TEST(SnapshotArguments, RecordingSetupWinsOverToolbarAndBothNeedAnOutputFlag) {
    struct Case {
        Arguments arguments;
        SingleView view;
    };
    const std::vector<Case> cases{
        {{"v", "--snapshot", "o.png", "--recording-ui", "--shell-ui"}, SingleView::recordingSetup},
        {{"v", "--shell-ui", "--recording-ui", "--snapshot", "o.png"}, SingleView::recordingSetup},
        {{"v", "--snapshot", "o.png", "--shell-ui"}, SingleView::toolbar},
        {{"v", "--snapshot", "o.png"}, SingleView::none},
        // Without "--snapshot" the application starts as usual.
        {{"v", "--recording-ui"}, SingleView::none},
        {{"v", "--shell-ui", "o.png"}, SingleView::none},
        // "--snapshot" last still selects the mode; the run itself then ends with exit code 1.
        {{"v", "--recording-ui", "--snapshot"}, SingleView::recordingSetup},
    };
    for (const Case& c : cases) EXPECT_EQ(singleView(c.arguments), c.view);
}

TEST(SnapshotColours, SchemesGiveTheirCanvasAndPanelGreys) {
    EXPECT_EQ(colorScheme(AppearanceMode::dark), ColorScheme::dark);
    EXPECT_EQ(colorScheme(AppearanceMode::light), ColorScheme::light);
    EXPECT_EQ(canvasColor(ColorScheme::dark).rgb() & 0xFFFFFF, 0x1E1E1Eu);
    EXPECT_EQ(canvasColor(ColorScheme::light).rgb() & 0xFFFFFF, 0xECECECu);
    EXPECT_EQ(panelColor(ColorScheme::dark).rgb() & 0xFFFFFF, 0x2B2B2Bu);
    EXPECT_EQ(panelColor(ColorScheme::light).rgb() & 0xFFFFFF, 0xF6F6F6u);
    // "system" follows the application's palette.
    {
        ScopedAppearance dark(ColorScheme::dark);
        EXPECT_EQ(colorScheme(AppearanceMode::system), ColorScheme::dark);
    }
    {
        ScopedAppearance light(ColorScheme::light);
        EXPECT_EQ(colorScheme(AppearanceMode::system), ColorScheme::light);
    }
}

TEST(SnapshotWrites, WrittenFilesReadBack) {
    TemporaryFolder folder;
    std::vector<std::string> lines;
    Writes writes([&](const std::string& line) { lines.push_back(line); });
    QImage image(40, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x12, 0x34, 0x56));
    const auto png = folder.path() / "shot.png";
    ASSERT_TRUE(writes.png(image, png));
    ASSERT_TRUE(writes.text("capture=NOT CAPTURING\n", png.string() + ".txt"));
    EXPECT_FALSE(writes.anyFailed());
    EXPECT_EQ(writes.exitCode(), 0);
    EXPECT_TRUE(lines.empty());

    QImageReader reader(QString::fromStdString(png.string()));
    EXPECT_EQ(reader.format(), "png");
    const QImage back = reader.read();
    EXPECT_EQ(back.size(), QSize(40, 20));
    EXPECT_EQ(rgbAt(back, 5, 5), 0x123456u);
    std::ifstream text(png.string() + ".txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(text), {}), "capture=NOT CAPTURING\n");
}

TEST(SnapshotWrites, EachFailedWriteIsOneErrorLineAndExitCodeTwo) {
    TemporaryFolder folder;
    std::vector<std::string> lines;
    Writes writes([&](const std::string& line) { lines.push_back(line); });
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    const auto missing = folder.path() / "no such folder" / "shot.png";
    EXPECT_FALSE(writes.png(image, missing));
    EXPECT_FALSE(writes.text("x\n", missing.string() + ".txt"));
    EXPECT_TRUE(writes.anyFailed());
    EXPECT_EQ(writes.exitCode(), writeFailedExitCode);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(missing.string()), std::string::npos);
    EXPECT_NE(lines[1].find(missing.string() + ".txt"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

    // An image the renderer did not give is a failed write too, and leaves no file.
    const auto empty = folder.path() / "empty.png";
    EXPECT_FALSE(writes.png(QImage(), empty));
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(empty));
}

TEST(SnapshotRender, DrawsAtOnePixelPerPointAndLeavesUnpaintedAreasTransparent) {
    QWidget outer;
    outer.setFixedSize(30, 20);
    auto* inner = new QWidget(&outer);
    inner->setGeometry(0, 0, 10, 20);
    setBackground(*inner, QColor(0x2B, 0x2B, 0x2B));
    const QImage image = render(outer);
    EXPECT_EQ(image.size(), QSize(30, 20));
    EXPECT_EQ(image.devicePixelRatio(), 1.0);
    EXPECT_EQ(rgbAt(image, 2, 2), 0x2B2B2Bu);
    EXPECT_EQ(qAlpha(image.pixel(25, 10)), 0);
    EXPECT_FALSE(outer.isVisible());
}

}  // namespace
}  // namespace velmorant::test
