#include <gtest/gtest.h>

#include "base/Json.h"
#include "settings/DefaultsStore.h"
#include "support/TestSupport.h"
#include "ui/deck/model/DeckSizing.h"

namespace velmorant {
namespace {

using Keys = DeckStoredSizes;

double stored(const DefaultsStore& store, const char* key) { return store.object(key)->get<double>(); }

TEST(DeckSizing, DragsMoveFromTheSizeAtTheStartOfTheDrag) {
    InMemoryDefaultsStore store;
    DeckSizing sizing(store);
    // The handles report totals since the drag began: 5, 12, 30 ends at start + 30.
    double measured = 300;  // the stage grows under the drag; the anchor stays
    for (double dy : {5.0, 12.0, 30.0}) {
        sizing.stageDrag(dy, measured, 700);
        measured = 300 + dy;
    }
    EXPECT_EQ(stored(store, Keys::stageHeightKey), 330);
    EXPECT_EQ(sizing.dragStartHeight(), 300);
    sizing.stageEnd();
    EXPECT_FALSE(sizing.dragStartHeight());
    // A new drag starts from the stage's measured height then.
    sizing.stageDrag(-500, 330, 700);
    EXPECT_EQ(stored(store, Keys::stageHeightKey), 160) << "never below 160";
    sizing.stageDrag(900, 330, 700);
    EXPECT_EQ(stored(store, Keys::stageHeightKey), 700) << "never above the limit";
    sizing.stageEnd();

    for (double dy : {5.0, 12.0, 30.0}) sizing.inputsDrag(dy, false);
    EXPECT_EQ(stored(store, Keys::inputsHeightKey), 72 + 30);
    sizing.inputsEnd();
    sizing.inputsDrag(500, true);
    EXPECT_EQ(stored(store, Keys::inputsHeightKey), 200);
    sizing.inputsEnd();

    // Dragging the mixer's handle to the left widens it.
    for (double dx : {-5.0, -12.0, -50.0}) sizing.mixerDrag(dx, 1600);
    EXPECT_EQ(stored(store, Keys::mixerWidthKey), 430);
    sizing.mixerEnd();
    sizing.mixerDrag(-400, 600);
    EXPECT_EQ(stored(store, Keys::mixerWidthKey), 208) << "at most W − 392";
    sizing.mixerEnd();
}

TEST(DeckSizing, StepsAndResets) {
    InMemoryDefaultsStore store;
    DeckSizing sizing(store);
    struct Case {
        std::function<void()> act;
        const char* key;
        double expected;
    };
    const Case cases[] = {
        {[&] { sizing.stageStep(24, 300, 700); }, Keys::stageHeightKey, 324},
        {[&] { sizing.stageStep(-24, 170, 700); }, Keys::stageHeightKey, 160},
        {[&] { sizing.stageStep(24, 690, 700); }, Keys::stageHeightKey, 700},
        {[&] { sizing.stageReset(); }, Keys::stageHeightKey, 0},
        {[&] { sizing.inputsStep(24, true); }, Keys::inputsHeightKey, 82},   // from 58 compact
        {[&] { sizing.inputsStep(-24, false); }, Keys::inputsHeightKey, 58}, // from the chosen 82
        {[&] { sizing.inputsReset(); }, Keys::inputsHeightKey, 0},
        {[&] { sizing.mixerStep(24, 1600); }, Keys::mixerWidthKey, 404},
        {[&] { sizing.mixerStep(-24, 1600); }, Keys::mixerWidthKey, 380},
        {[&] { sizing.mixerStep(-400, 1600); }, Keys::mixerWidthKey, 150},
        {[&] { sizing.mixerReset(); }, Keys::mixerWidthKey, 380},
    };
    int line = 0;
    for (const Case& c : cases) {
        c.act();
        // A reset writes the automatic value; it does not remove the key.
        ASSERT_TRUE(store.object(c.key)) << line;
        EXPECT_EQ(stored(store, c.key), c.expected) << "case " << line;
        ++line;
    }
    EXPECT_EQ(sizing.sizes().mixerWidth, 380);
}

TEST(DeckSizing, ADragWritesTheSettingsFileOnceWhenItEnds) {
    test::TemporaryFolder folder;
    const auto path = folder.path() / "suite.json";
    JsonFileDefaultsStore store(path);
    store.set("showProject.appRunning", true);
    {
        DeckSizing sizing(store);
        for (double dx : {-5.0, -12.0, -30.0}) {
            sizing.mixerDrag(dx, 1600);
            EXPECT_FALSE(Json::readFile(path).contains(Keys::mixerWidthKey)) << "no write while dragging";
        }
        EXPECT_EQ(sizing.sizes().mixerWidth, 410);
        EXPECT_EQ(stored(store, Keys::mixerWidthKey), 410) << "readers see the value at once";
        // Other keys still write through during the drag.
        store.set("showProject.appRunning", false);
        EXPECT_EQ(Json::readFile(path).at("showProject.appRunning"), false);
        sizing.mixerEnd();
        EXPECT_EQ(Json::readFile(path).at(Keys::mixerWidthKey), 410);

        // Steps write through at once; a drag cut short by the deck going away is saved.
        sizing.stageStep(24, 300, 700);
        EXPECT_EQ(Json::readFile(path).at(Keys::stageHeightKey), 324);
        sizing.inputsDrag(40, false);
    }
    EXPECT_EQ(Json::readFile(path).at(Keys::inputsHeightKey), 112);
}

}  // namespace
}  // namespace velmorant
