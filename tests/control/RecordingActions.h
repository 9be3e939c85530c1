#pragma once
// The model's operator actions recorded as text into a call list ("reviewStep 3",
// "switcherCut"), for the deck operations', the keys' and the menus' tests. A test that needs a
// call to change its model too overrides that call and records through this one.
#include <string>
#include <vector>

#include "control/OperatorActions.h"

namespace velmorant::test {

class RecordingActions : public OperatorActions {
public:
    explicit RecordingActions(std::vector<std::string>& calls) : calls(calls) {}

    void enterReview() override { calls.push_back("enterReview"); }
    void exitReview() override { calls.push_back("exitReview"); }
    void reviewTogglePlayPause() override { calls.push_back("reviewTogglePlayPause"); }
    void reviewShuttleReverse() override { calls.push_back("reviewShuttleReverse"); }
    void reviewShuttleForward() override { calls.push_back("reviewShuttleForward"); }
    void reviewStep(int64_t frames) override { calls.push_back("reviewStep " + std::to_string(frames)); }
    void reviewSeek(int64_t toFrame) override { calls.push_back("reviewSeek " + std::to_string(toFrame)); }
    void reviewSetSpeed(ReplaySpeed speed) override { calls.push_back("reviewSetSpeed " + std::to_string(int(speed))); }
    void shuttleReverse() override { calls.push_back("shuttleReverse"); }
    void shuttleForward() override { calls.push_back("shuttleForward"); }
    void seekRelative(double seconds) override { calls.push_back("seekRelative " + std::to_string(int(seconds))); }
    void selectReplayAngle(int64_t number) override { calls.push_back("selectReplayAngle " + std::to_string(number)); }

    void addMarker(std::optional<MarkerCategory> category) override {
        calls.push_back("addMarker " + std::string(category ? toString(*category) : "next"));
    }
    void setNextMarkerCategory(MarkerCategory category) override {
        calls.push_back("nextMarkerCategory " + std::string(toString(category)));
    }
    void markIn() override { calls.push_back("markIn"); }
    void markOut() override { calls.push_back("markOut"); }
    void saveClip(std::optional<std::string>) override { calls.push_back("saveClip"); }
    void markProblem() override { calls.push_back("markProblem"); }
    void jumpToProblem(int direction) override { calls.push_back("jumpToProblem " + std::to_string(direction)); }

    void setEditIn() override { calls.push_back("setEditIn"); }
    void setEditOut() override { calls.push_back("setEditOut"); }
    void saveEditSelectionAsClip() override { calls.push_back("saveEditSelectionAsClip"); }
    void removeSelection(std::optional<std::string>) override { calls.push_back("removeSelection"); }
    void rippleDeleteSelection() override { calls.push_back("rippleDeleteSelection"); }
    void setEditTool(EditTool tool) override { calls.push_back(std::string(rawValue(tool)) + "Tool"); }

    void switcherPreview(const Uuid&) override { calls.push_back("switcherPreview"); }
    void switcherPreview(int64_t number) override { calls.push_back("switcherPreview " + std::to_string(number)); }
    void switcherCut() override { calls.push_back("switcherCut"); }
    void switcherCut(int64_t number) override { calls.push_back("switcherCut " + std::to_string(number)); }
    void switcherAuto() override { calls.push_back("switcherAuto"); }
    void takeMediaThroughSwitcher(bool transition) override {
        calls.push_back(transition ? "takeMediaThroughSwitcher(transition)" : "takeMediaThroughSwitcher(cut)");
    }
    void switcherMediaTogglePlay() override { calls.push_back("switcherMediaTogglePlay"); }
    void switcherMediaStep(double seconds) override {
        calls.push_back("switcherMediaStep " + std::to_string(int(seconds)));
    }
    void previewMediaTogglePlay() override { calls.push_back("previewMediaTogglePlay"); }
    void previewMediaStep(double seconds) override {
        calls.push_back("previewMediaStep " + std::to_string(int(seconds)));
    }
    void takeMediaPreview() override { calls.push_back("takeMediaPreview"); }

    void setProgramSource(ProgramSource source, const std::optional<TransitionStyle>& transition) override {
        calls.push_back("setProgramSource " + std::to_string(int(source)) + (transition ? " given" : " configured"));
    }
    void confirmPendingProgramSource() override { calls.push_back("confirmPendingProgramSource"); }
    void deckHoldProgram() override { calls.push_back("deckHoldProgram"); }
    void deckResumeProgram() override { calls.push_back("deckResumeProgram"); }

    std::vector<std::string>& calls;
};

}  // namespace velmorant::test
