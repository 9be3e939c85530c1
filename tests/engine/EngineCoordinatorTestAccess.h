/*
 * Gives tests a way to the coordinator's non-public steps. Each call goes to the coordinator
 * passed in, and its effects are then read through that coordinator's public services or the
 * model. Nothing is stored here, so calls depend on one another only through the coordinator's own
 * state.
 */
#pragma once
// The coordinator's own reactions and steps that tests call directly, where reaching them
// through the engines would take a running capture or player. One forwarding call per member;
// the coordinator names this type as its friend.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/EngineCoordinator.h"

namespace velmorant {

// The friend declaration refers to this exact name and namespace, so renaming or moving the struct
// closes the access.
struct EngineCoordinatorTestAccess {
    static void captureStateChanged(EngineCoordinator& coordinator, const CaptureState& state) {
        coordinator.captureStateChanged(state);
    }
    static void captureWarning(EngineCoordinator& coordinator, const std::string& message) {
        coordinator.captureWarning(message);
    }
    static void seriesChanged(EngineCoordinator& coordinator, const std::optional<RecordingSeries>& series) {
        coordinator.seriesChanged(series);
    }
    static void playlistEnded(EngineCoordinator& coordinator, const Uuid& playlistID) {
        coordinator.playlistEnded(playlistID);
    }
    static bool playHoldingAutomatically(EngineCoordinator& coordinator, const MediaPlaylist& playlist, int startAt) {
        return coordinator.playHoldingAutomatically(playlist, startAt);
    }
    // The device pointer is taken by value and moved on, so a caller that wants to keep the device
    // passes a copy.
    static std::shared_ptr<Switcher> makeSwitcher(EngineCoordinator& coordinator, std::shared_ptr<CaptureDevice> primary,
                                                  const CaptureConfiguration& configuration) {
        return coordinator.makeSwitcher(std::move(primary), configuration);
    }
    static bool wantsReplayInput(EngineCoordinator& coordinator) { return coordinator.wantsReplayInput(); }
    static void syncReplayInput(EngineCoordinator& coordinator) { coordinator.syncReplayInput(); }
    static void chooseDefaultReplayAngle(EngineCoordinator& coordinator) { coordinator.chooseDefaultReplayAngle(); }
    static void replayReachedLive(EngineCoordinator& coordinator) { coordinator.replayReachedLive(); }
    // The index may be null: the estimate then counts no bytes as already written.
    static void updateEstimateInputs(EngineCoordinator& coordinator, const EngineStatus& status,
                                     const SegmentIndex* index) {
        coordinator.updateEstimateInputs(status, index);
    }
    static void keepFinishedRecording(EngineCoordinator& coordinator, const std::filesystem::path& folder) {
        coordinator.keepFinishedRecording(folder);
    }
    // Reads a member directly instead of calling a method. The returned pointer shares ownership,
    // so the recorder stays alive as long as the test holds it.
    static std::shared_ptr<ProgramRecorder> programRecorder(EngineCoordinator& coordinator) {
        return coordinator.replayDelay_.programRecorder;
    }
    static double statusNow(const EngineCoordinator& coordinator) { return coordinator.statusNow(); }
    // The snapshot is passed by reference for the coordinator to write into, so a test can inspect
    // it afterwards.
    static void publishStreamAndMedia(EngineCoordinator& coordinator, double now, ClocksSnapshot& clocks) {
        coordinator.publishStreamAndMedia(now, clocks);
    }
};

}  // namespace velmorant
