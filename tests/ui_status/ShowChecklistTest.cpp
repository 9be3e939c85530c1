// The show checklist's sheet over a test model: the Output row following the displays while open,
// the buttons' follow-ups, the delay figure changing without laying the sheet out again, and the
// ready mark's colour in both appearances.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "LibraryAssets.h"
#include "ViewTestSupport.h"
#include "app/MediaModel.h"
#include "media/MediaAsset.h"
#include "settings/AppSettings.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"
#include "ui/outputs/FakeScreenDirectory.h"
#include "ui/status/ShowChecklist.h"

namespace velmorant {
namespace {

using test::grabbed;
using test::near;

class ShowChecklistSheet : public testing::Test {
protected:
    std::unique_ptr<ShowChecklist> makeSheet() {
        auto sheet = std::make_unique<ShowChecklist>(
            *model, [this](std::optional<ChecklistFollowUp> followUp) { closes.push_back(followUp); }, nullptr,
            [this] { ++settingsOpened; }, &screens);
        return sheet;
    }
    static std::vector<std::string> rowIDs(const ShowChecklist& sheet) {
        std::vector<std::string> ids;
        for (const ChecklistRow& row : sheet.rows()) ids.push_back(row.id);
        return ids;
    }

    test::FakeAppState model;
    FakeScreenDirectory screens{{DisplayInfo{"eDP-1", "Built-in", QRect(0, 0, 1920, 1080), true}}};
    std::vector<std::optional<ChecklistFollowUp>> closes;
    int settingsOpened = 0;
};

TEST_F(ShowChecklistSheet, TheOutputRowFollowsTheDisplaysWhileOpen) {
    auto sheet = makeSheet();
    sheet->show();
    EXPECT_EQ(rowIDs(*sheet), (std::vector<std::string>{"input", "picture", "drive", "delay", "stream"}));
    EXPECT_EQ(sheet->button("output"), nullptr);
    EXPECT_EQ(sheet->width(), 440);
    const int fiveRows = sheet->height();
    screens.plug(DisplayInfo{"HDMI-1", "Projector", QRect(1920, 0, 1920, 1080), false});
    EXPECT_EQ(rowIDs(*sheet), (std::vector<std::string>{"input", "picture", "drive", "delay", "output", "stream"}));
    EXPECT_EQ(sheet->rows()[4].value, "Projector connected \u00B7 Output Window off");
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->button("output") != nullptr && sheet->height() > fiveRows; }));
    EXPECT_EQ(sheet->width(), 440);
    screens.unplug("HDMI-1");
    EXPECT_EQ(rowIDs(*sheet), (std::vector<std::string>{"input", "picture", "drive", "delay", "stream"}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(ShowChecklistSheet, TheHoldingLineFollowsTheLibraryWhileOpen) {
    model->settings().programDelayEnabled.set(true);
    auto sheet = makeSheet();
    const auto holding = [&] { return sheet->rows()[3].holding.value_or(HoldingLine{}).text; };
    EXPECT_EQ(holding(), "No holding slide (viewers see the first frame while it builds)");

    MediaAsset slide = test::libraryAsset("Opening Slate", MediaKind::image);
    MediaPlaylist playlist;
    playlist.name = "Holding";
    playlist.kind = PlaylistKind::holding;
    playlist.append(slide.id);
    model->mediaModel.mediaDocument.forceSet(MediaDocument{{slide}, {playlist}});
    EXPECT_EQ(holding(), "Holding slide: Opening Slate");

    slide.missing = true;
    model->mediaModel.mediaDocument.forceSet(MediaDocument{{slide}, {playlist}});
    EXPECT_EQ(holding(), "Holding slide missing: Opening Slate");
    EXPECT_TRUE(sheet->rows()[3].holding->caution);
}

TEST_F(ShowChecklistSheet, ButtonsActOrCloseWithTheirFollowUp) {
    auto sheet = makeSheet();
    sheet->show();
    QTest::mouseClick(sheet->button("input"), Qt::LeftButton);
    QTest::mouseClick(sheet->button("drive"), Qt::LeftButton);
    QTest::mouseClick(sheet->button("stream"), Qt::LeftButton);
    QTest::mouseClick(sheet->button("done"), Qt::LeftButton);
    EXPECT_EQ(closes, (std::vector<std::optional<ChecklistFollowUp>>{
                          ChecklistFollowUp::selectInput(), ChecklistFollowUp::open(ShelfTab::recordings),
                          ChecklistFollowUp::open(ShelfTab::stream), std::nullopt}));
    QTest::mouseClick(sheet->button("delay"), Qt::LeftButton);
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(model->settings().defaults()->object("settingsSection"), nlohmann::json("programDelay"));
    EXPECT_EQ(closes.size(), 4u) << "the delay row leaves the sheet open";
    EXPECT_TRUE(sheet->button("done")->isDefault());
    EXPECT_FALSE(sheet->button("picture")->isEnabled()) << "no input chosen";
}

TEST_F(ShowChecklistSheet, TheDelayFigureChangesWithoutLayingOutTheSheet) {
    model->settings().programDelayEnabled.set(true);
    auto sheet = makeSheet();
    sheet->show();
    QLabel* figure = sheet->delayValueLabel();
    ASSERT_NE(figure, nullptr);
    EXPECT_TRUE(figure->text().endsWith(" behind live")) << figure->text().toStdString();
    const int rebuilds = sheet->rebuilds();
    for (int tick = 1; tick <= 3; ++tick) {
        ClocksSnapshot clocks = model->clocks.snapshot();
        clocks.recordedSeconds = tick;
        clocks.delayFrames = tick * 30;
        model->clocks.apply(clocks);
    }
    EXPECT_EQ(sheet->rebuilds(), rebuilds);
    EXPECT_EQ(sheet->delayValueLabel(), figure);
}

TEST_F(ShowChecklistSheet, EachRowIsReadWithItsValueAndNote) {
    model->settings().programDelayEnabled.set(true);
    auto sheet = makeSheet();
    const auto spoken = [&](const char* row) {
        QWidget* cell = sheet->findChild<QWidget*>(row);
        if (!cell) return std::string("<no row>");
        QWidget* text = cell->findChild<QWidget*>("text");
        return text ? text->accessibleName().toStdString() : std::string("<no text>");
    };
    EXPECT_EQ(spoken("input"), "Input, Not selected");
    QLabel* figure = sheet->delayValueLabel();
    ASSERT_NE(figure, nullptr);
    ASSERT_FALSE(figure->text().isEmpty());
    // The live figure is read as shown, then the advice under it.
    EXPECT_EQ(spoken("delay"),
              "Delay, " + figure->text().toStdString() + ", Long delay? Set it before you start recording.");
}

TEST_F(ShowChecklistSheet, TheHeaderAndFooterFollowASwitchOfAppearance) {
    auto sheet = makeSheet();
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        QPalette palette = sheet->palette();
        palette.setColor(QPalette::Window, scheme == ColorScheme::dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xEC, 0xEC, 0xEC));
        sheet->setPalette(palette);
        ASSERT_EQ(colorSchemeOf(sheet.get()), scheme);
        for (const char* name : {"subtitle", "footnote"}) {
            auto* label = sheet->findChild<QLabel*>(name);
            ASSERT_NE(label, nullptr) << name;
            EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::secondary(scheme)) << name;
        }
    }
}

TEST_F(ShowChecklistSheet, TheReadyMarkTakesTheColourOfTheAppearance) {
    EngineStatus engine = model->engine();
    engine.deviceID = CaptureDeviceID{};
    engine.deviceName = "Camera 1";
    model->engine.set(engine);
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        SCOPED_TRACE(scheme == ColorScheme::dark ? "dark" : "light");
        auto sheet = makeSheet();
        QPalette palette = sheet->palette();
        palette.setColor(QPalette::Window, scheme == ColorScheme::dark ? QColor(0x1E, 0x1E, 0x1E) : QColor(0xEC, 0xEC, 0xEC));
        palette.setColor(QPalette::WindowText, scheme == ColorScheme::dark ? Qt::white : Qt::black);
        sheet->setPalette(palette);
        QCoreApplication::processEvents();  // the rows redrawn for the new appearance replace the old
        ASSERT_EQ(colorSchemeOf(sheet.get()), scheme);
        auto* mark = sheet->findChild<QLabel*>("inputMark");
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->text(), SymbolIcon::text("checkmark.circle.fill"));
        const QColor expected = ShowChecklist::symbolColor(ChecklistStatus::ready, scheme);
        EXPECT_TRUE(near(expected, scheme == ColorScheme::dark ? Theme::program() : QColor(28, 110, 48), 0));
        const QImage image = grabbed(*mark);
        bool found = false;
        for (int y = 0; y < image.height() && !found; ++y)
            for (int x = 0; x < image.width() && !found; ++x) found = near(image.pixelColor(x, y), expected, 12);
        EXPECT_TRUE(found);
    }
}

}  // namespace
}  // namespace velmorant
