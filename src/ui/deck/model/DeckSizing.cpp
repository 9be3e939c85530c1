/*
 * Turns handle movements into clamped sizes, kept both in sizes_ and in the store. In a drag,
 * anchor() fixes the starting size and holds the key at the first move, write() records each move,
 * and release() ends the hold; steps and resets call write() alone. Each drag needs its matching
 * end call, or the destructor, to release its key. The store is kept by reference and must outlive
 * this object.
 */
#include "ui/deck/model/DeckSizing.h"

#include <algorithm>

#include "settings/DefaultsStore.h"

namespace velmorant {

namespace {
using Keys = DeckStoredSizes;

double stageClamp(double value, double limit) {
    // The limit is applied last, so it wins over the 160 minimum if it is ever the smaller.
    return std::min(std::max(value, DeckLayout::minimumStageHeight), limit);
}
double inputsClamp(double value) {
    return std::min(std::max(value, DeckLayout::minimumInputsHeight), DeckLayout::maximumInputsHeight);
}
double mixerClamp(double value, double deckWidth) {
    return std::min(std::max(value, DeckLayout::minimumMixerWidth), DeckRules::mixerMaximumWidth(deckWidth));
}
}  // namespace

DeckSizing::DeckSizing(DefaultsStore& store) : store_(store), sizes_(DeckStoredSizes::read(store)) {}

DeckSizing::~DeckSizing() {
    // A drag cut short by the deck closing still reaches the file.
    release(dragStartHeight_, Keys::stageHeightKey);
    release(inputsDragStart_, Keys::inputsHeightKey);
    release(mixerDragStart_, Keys::mixerWidthKey);
}

void DeckSizing::reload() { sizes_ = DeckStoredSizes::read(store_); }

// The copy and the store change together, so sizes() is current without a reload().
void DeckSizing::write(const char* key, double& field, double value) {
    field = value;
    store_.set(key, value);
}

// Later calls ignore `current`, which by then follows the drag itself. The hold comes before the
// caller's write(), so the first move is held too.
double DeckSizing::anchor(std::optional<double>& start, const char* key, double current) {
    if (!start) {
        start = current;
        store_.holdWrites(key);
    }
    return *start;
}

void DeckSizing::release(std::optional<double>& start, const char* key) {
    // Without a running drag nothing is released, so an end call without a move, or a second one,
    // does nothing.
    if (!start) return;
    start.reset();
    store_.releaseWrites(key);
}

void DeckSizing::stageDrag(double dy, double measured, double limit) {
    // `dy` counts from the start of the drag: from 300 with a limit of 338, a dy of 100 stores
    // 338, and moving back to a dy of 20 stores 320.
    const double start = anchor(dragStartHeight_, Keys::stageHeightKey, measured);
    write(Keys::stageHeightKey, sizes_.chosenStageHeight, stageClamp(start + dy, limit));
}
void DeckSizing::stageEnd() { release(dragStartHeight_, Keys::stageHeightKey); }
void DeckSizing::stageStep(double d, double measured, double limit) {
    write(Keys::stageHeightKey, sizes_.chosenStageHeight, stageClamp(measured + d, limit));
}
void DeckSizing::stageReset() { write(Keys::stageHeightKey, sizes_.chosenStageHeight, 0); }

void DeckSizing::inputsDrag(double dy, bool compact) {
    const double current = DeckRules::inputsHeight(sizes_.chosenInputsHeight, compact);
    const double start = anchor(inputsDragStart_, Keys::inputsHeightKey, current);
    write(Keys::inputsHeightKey, sizes_.chosenInputsHeight, inputsClamp(start + dy));
}
void DeckSizing::inputsEnd() { release(inputsDragStart_, Keys::inputsHeightKey); }
void DeckSizing::inputsStep(double d, bool compact) {
    // Stepping from the shown height makes the automatic 0 work: a regular deck showing 72 goes to
    // 82 for a step of 10.
    write(Keys::inputsHeightKey, sizes_.chosenInputsHeight,
          inputsClamp(DeckRules::inputsHeight(sizes_.chosenInputsHeight, compact) + d));
}
void DeckSizing::inputsReset() { write(Keys::inputsHeightKey, sizes_.chosenInputsHeight, 0); }

void DeckSizing::mixerDrag(double dx, double deckWidth) {
    // The shown width is the anchor, since a stored 700 shows as 608 on a deck of 1000 and the
    // first move should start from there.
    const double shown = DeckRules::mixerShownWidth(sizes_.mixerWidth, deckWidth);
    const double start = anchor(mixerDragStart_, Keys::mixerWidthKey, shown);
    write(Keys::mixerWidthKey, sizes_.mixerWidth, mixerClamp(start - dx, deckWidth));
}
void DeckSizing::mixerEnd() { release(mixerDragStart_, Keys::mixerWidthKey); }
void DeckSizing::mixerStep(double d, double deckWidth) {
    write(Keys::mixerWidthKey, sizes_.mixerWidth,
          mixerClamp(DeckRules::mixerShownWidth(sizes_.mixerWidth, deckWidth) + d, deckWidth));
}
// A stored 0 would be shown as the minimum of 150, so the automatic width is written out.
void DeckSizing::mixerReset() { write(Keys::mixerWidthKey, sizes_.mixerWidth, DeckStoredSizes::automaticMixerWidth); }

}  // namespace velmorant
