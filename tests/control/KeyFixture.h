/*
 * Turns key-driven model actions into text a test can compare, while three plain flags answer the
 * const queries. Because the deck and these actions append to one list, a test can check the order
 * of calls across both. The flags are set from outside; no action here changes them, and the
 * queries leave no entry.
 */
#pragma once
// The model actions the keys reach beyond the deck's, recorded into the fake deck's call list.
#include <string>
#include <vector>

#include "DeckFixture.h"
#include "control/DeckKeyboard.h"

namespace velmorant::test {

class FakeKeyActions final : public DeckKeyActions {
public:
    // The list is borrowed by reference, so the FakeDeck must outlive this object.
    explicit FakeKeyActions(FakeDeck& deck) : calls(deck.calls) {}
    bool switcherCanSwitch() const override { return canSwitch; }
    bool switcherMediaIsOnPreviewMonitor() const override { return switcherMedia; }
    bool hasEditSelection() const override { return selection; }
    void selectReplayAngle(int n) override { calls.push_back("selectReplayAngle " + std::to_string(n)); }
    void switcherPreviewNumber(int n) override { calls.push_back("switcherPreview " + std::to_string(n)); }
    void switcherCutNumber(int n) override { calls.push_back("switcherCut " + std::to_string(n)); }
    void switcherAuto() override { calls.push_back("switcherAuto"); }
    // An empty category records "addMarker next"; otherwise the category's own text follows the
    // name.
    void addMarker(std::optional<MarkerCategory> c) override {
        calls.push_back("addMarker " + std::string(c ? toString(*c) : "next"));
    }
    void setNextMarkerCategory(MarkerCategory c) override {
        calls.push_back("nextMarkerCategory " + std::string(toString(c)));
    }
    void markProblem() override { calls.push_back("markProblem"); }
    void jumpToProblem(int d) override { calls.push_back("jumpToProblem " + std::to_string(d)); }
    void confirmPendingProgramSource() override { calls.push_back("confirmPendingProgramSource"); }
    void previewMediaTogglePlay() override { calls.push_back("previewMediaTogglePlay"); }
    // The cast cuts toward zero: -5.0 records "previewMediaStep -5", while 0.5 and -0.5 both
    // record 0.
    void previewMediaStep(double s) override { calls.push_back("previewMediaStep " + std::to_string(int(s))); }
    void switcherMediaTogglePlay() override { calls.push_back("switcherMediaTogglePlay"); }
    void switcherMediaStep(double s) override { calls.push_back("switcherMediaStep " + std::to_string(int(s))); }
    void rippleDeleteSelection() override { calls.push_back("rippleDeleteSelection"); }
    void removeSelection() override { calls.push_back("removeSelection"); }
    void choosePointerTool() override { calls.push_back("pointerTool"); }
    void chooseRangeTool() override { calls.push_back("rangeTool"); }
    void chooseBladeTool() override { calls.push_back("bladeTool"); }

    std::vector<std::string>& calls;
    // These start false, so a test must switch on each condition before the key that depends on
    // it.
    bool canSwitch = false;
    bool switcherMedia = false;
    bool selection = false;
};

}  // namespace velmorant::test
