#pragma once
// The operator's three deck sizes (stage height, input tiles height, docked mixer width): the
// handles' actions clamp them and store them in the interface defaults. A drag moves from the
// size the area had when the drag began (its anchor lives from the first change to the end);
// while a drag runs the key is held in memory, so the settings file is written once when the
// drag ends instead of at every move. Steps and resets write through at once. A reset stores the
// automatic value (0, 0, 380) rather than removing the key. Main thread only.
#include <optional>

#include "ui/deck/model/DeckLayout.h"

namespace velmorant {

class DefaultsStore;

class DeckSizing {
public:
    explicit DeckSizing(DefaultsStore& store);
    ~DeckSizing();
    DeckSizing(const DeckSizing&) = delete;
    DeckSizing& operator=(const DeckSizing&) = delete;

    const DeckStoredSizes& sizes() const { return sizes_; }
    /// Reads the stored values again (other views write the mixer's placement and collapse).
    void reload();

    // The stage: `measured` is the stage's height as laid out, `limit` the stage limit now.
    void stageDrag(double dy, double measured, double limit);
    void stageEnd();
    void stageStep(double d, double measured, double limit);
    void stageReset();

    void inputsDrag(double dy, bool compact);
    void inputsEnd();
    void inputsStep(double d, bool compact);
    void inputsReset();

    // The mixer: dragging to the left (negative dx) widens it.
    void mixerDrag(double dx, double deckWidth);
    void mixerEnd();
    void mixerStep(double d, double deckWidth);
    void mixerReset();

    std::optional<double> dragStartHeight() const { return dragStartHeight_; }
    std::optional<double> inputsDragStart() const { return inputsDragStart_; }
    std::optional<double> mixerDragStart() const { return mixerDragStart_; }

private:
    void write(const char* key, double& field, double value);
    /// Sets the anchor at the first change of a drag (holding the key) and returns it.
    double anchor(std::optional<double>& start, const char* key, double current);
    void release(std::optional<double>& start, const char* key);

    DefaultsStore& store_;
    DeckStoredSizes sizes_;
    std::optional<double> dragStartHeight_, inputsDragStart_, mixerDragStart_;
};

}  // namespace velmorant
