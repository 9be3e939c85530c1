#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "AppTestSupport.h"
#include "app/StateDump.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

using test::readText;

nlohmann::json readDump(const std::filesystem::path& file) { return nlohmann::json::parse(readText(file)); }

const nlohmann::json* named(const nlohmann::json& list, const std::string& key, const std::string& value) {
    for (const auto& item : list)
        if (item.value(key, "") == value) return &item;
    return nullptr;
}

class StateDumpTest : public testing::Test {
protected:
    test::TemporaryFolder folder_;
    std::unique_ptr<AppState> state_ = test::makeState();
    StateDump dump_{folder_.path() / "state.json"};
    std::unique_ptr<QWidget> window_ = std::make_unique<QWidget>();
    QLabel* label_ = new QLabel("Ready", window_.get());
    QPushButton* button_ = new QPushButton("Go To Program", window_.get());
    QSlider* slider_ = new QSlider(window_.get());
    QWidget* painted_ = new QWidget(window_.get());

    void SetUp() override {
        window_->setWindowTitle("Dumped");
        auto* layout = new QVBoxLayout(window_.get());
        for (QWidget* widget : {static_cast<QWidget*>(label_), static_cast<QWidget*>(button_),
                                static_cast<QWidget*>(slider_), painted_})
            layout->addWidget(widget);
        label_->setObjectName("status");
        slider_->setAccessibleName("Volume");
        painted_->setAccessibleName("Timeline, Live");
        painted_->setMinimumSize(20, 20);
        window_->show();
        dump_.watch(*state_);
    }
    void TearDown() override { window_.reset(); }

    void write() {
        dump_.write();
        dump_.waitForWrites();
    }
    int64_t madeCount() const { return std::stoll(readText(dump_.sequenceFile())); }
};

TEST_F(StateDumpTest, HoldsWhatTheOperatorSuiteReads) {
    write();
    const nlohmann::json d = readDump(folder_.path() / "state.json");
    EXPECT_EQ(d["sequence"], 1);
    EXPECT_EQ(madeCount(), 1);
    for (const char* key : {"lastDeckKeyMs", "deck", "switcher", "recording", "editTool", "editIn", "editOut",
                            "timeline", "switcherMedia", "previewMedia", "nextMarkerCategory", "edits", "alerts",
                            "windows", "focus", "controls", "texts", "mainThread"})
        EXPECT_TRUE(d.contains(key)) << key;
    for (const char* key : {"focus", "streamState", "delayState", "delayEnabled", "delaySeconds", "programSource",
                            "captureRunning", "liveFrame", "markers"})
        EXPECT_TRUE(d["deck"].contains(key)) << key;
    for (const char* key : {"inputs", "live", "preview", "transitioning"}) EXPECT_TRUE(d["switcher"].contains(key)) << key;
    for (const char* key : {"widget", "name", "text", "choice", "window"}) EXPECT_TRUE(d["focus"].contains(key)) << key;
    for (const char* key : {"busy", "stalls50", "stalls100", "longestStallMs"})
        EXPECT_TRUE(d["mainThread"].contains(key)) << key;
    ASSERT_NE(named(d["windows"], "title", "Dumped"), nullptr);

    // Controls by name with their middle on screen; texts with their object and window.
    const nlohmann::json* go = named(d["controls"], "name", "Go To Program");
    ASSERT_NE(go, nullptr);
    const QPoint middle = button_->mapToGlobal(button_->rect().center());
    EXPECT_EQ((*go)["x"], middle.x());
    EXPECT_EQ((*go)["y"], middle.y());
    EXPECT_EQ((*go)["width"], button_->width());
    EXPECT_EQ((*go)["enabled"], true);
    EXPECT_EQ((*go)["checked"], false);
    EXPECT_NE(named(d["controls"], "name", "Volume"), nullptr);
    const nlohmann::json* ready = named(d["texts"], "text", "Ready");
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ((*ready)["object"], "status");
    EXPECT_EQ((*ready)["window"], "Dumped");
    EXPECT_NE(named(d["texts"], "text", "Timeline, Live"), nullptr);
    EXPECT_EQ(named(d["texts"], "text", "Go To Program"), nullptr) << "a button is a control, not a text";
}

TEST_F(StateDumpTest, AnUnchangedPictureIsNotWrittenAgainButTheCountMovesOn) {
    write();
    const auto file = folder_.path() / "state.json";
    const std::string first = readText(file);
    write();
    write();
    EXPECT_EQ(dump_.rewrites(), 1);
    EXPECT_EQ(readText(file), first);
    EXPECT_EQ(madeCount(), 3);
    EXPECT_EQ(dump_.walks(), 1);

    // A text that changes is written at the next dump, without walking the widgets again.
    label_->setText("Recording");
    write();
    EXPECT_EQ(dump_.rewrites(), 2);
    EXPECT_EQ(dump_.walks(), 1);
    nlohmann::json d = readDump(file);
    EXPECT_EQ(d["sequence"], 4);
    EXPECT_NE(named(d["texts"], "text", "Recording"), nullptr);
    EXPECT_EQ(named(d["texts"], "text", "Ready"), nullptr);

    // So is a hidden control.
    button_->hide();
    write();
    EXPECT_EQ(named(readDump(file)["controls"], "name", "Go To Program"), nullptr);
}

TEST_F(StateDumpTest, WidgetsAddedAreWalkedAndWidgetsDeletedLeave) {
    write();
    auto* added = new QPushButton("End Stream", window_.get());
    added->show();
    write();
    EXPECT_EQ(dump_.walks(), 2);
    EXPECT_NE(named(readDump(folder_.path() / "state.json")["controls"], "name", "End Stream"), nullptr);

    delete added;
    delete slider_;
    write();
    const nlohmann::json d = readDump(folder_.path() / "state.json");
    EXPECT_EQ(named(d["controls"], "name", "End Stream"), nullptr);
    EXPECT_EQ(named(d["controls"], "name", "Volume"), nullptr);

    // A window that closes leaves the dump with its widgets.
    window_->hide();
    write();
    EXPECT_EQ(named(readDump(folder_.path() / "state.json")["controls"], "name", "Go To Program"), nullptr);
}

}  // namespace
}  // namespace velmorant
