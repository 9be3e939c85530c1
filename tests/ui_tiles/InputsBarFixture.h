#pragma once
// The inputs bar tests' model: a playlist in Media, and switcher inputs of the four kinds stored
// and rebuilt into the switcher state.
#include <vector>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "app/MediaModel.h"
#include "media/MediaPlaylist.h"
#include "program/SwitcherInputSetting.h"
#include "program/SwitcherState.h"
#include "settings/AppSettings.h"
#include "ui/tiles/model/InputsBarRules.h"

namespace velmorant::test {

class InputsBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        state->settings().inputsStartInPreview.set(false);
        state->mediaModel.mediaDocument.forceSet(MediaDocument{{}, {playlist}});
    }
    /// Input 1, a capture input, a media input of `playlist` and the replay input, stored and
    /// rebuilt into the switcher state.
    void storeFourKinds() {
        state->settings().selectedDeviceID.set(CaptureDeviceID{CaptureManufacturer::usb, "one"});
        state->settings().switcherPrimaryName.set("Cam A");
        std::vector<SwitcherInputSetting> saved(3);
        saved[0].id = Uuid::random(), saved[0].deviceID = {CaptureManufacturer::usb, "cam-2"}, saved[0].name = "Cam B";
        saved[1].id = Uuid::random(), saved[1].deviceID = {CaptureManufacturer::mock, "media:" + playlist.id.toString()},
        saved[1].name = "Walk-in";
        saved[2].id = Uuid::random(), saved[2].deviceID = {CaptureManufacturer::mock, "replay"}, saved[2].name = "Vazaro";
        state->settings().switcherInputs.set(saved);
        state->refreshSwitcherFromSettings();
        ASSERT_EQ(state->switcher().inputs.size(), 4u);
    }
    SwitcherInputState input(size_t index) { return state->switcher().inputs.at(index); }
    /// What a tile of `input` shows in a bar of height `barHeight`, read from the model as the
    /// bar reads it.
    InputTileValues tileValues(const SwitcherInputState& input, double barHeight) {
        AppState& model = *state;
        return InputsBarRules::values(InputsBarRules::TileReads::of(model), input, barHeight);
    }

    MediaPlaylist playlist = [] {
        MediaPlaylist p;
        p.name = "Walk-in";
        p.loopAll = true;
        p.items.resize(2);
        return p;
    }();
    FakeAppState state;
};

}  // namespace velmorant::test
