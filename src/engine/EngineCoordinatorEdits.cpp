// Edits on the delayed Program: the operator's removals, restores, redo and kill of the last
// seconds, made by the delay channel on its edit list, which tells the figures and the
// operator's alerts that the coordinator copies into the model. Main thread.
#include "delaychannel/DelayChannelService.h"
#include "engine/EngineCoordinator.h"

namespace velmorant {

void EngineCoordinator::applyRemoval(int64_t from, int64_t to, const std::string& reason) {
    delayChannel_->applyRemoval(from, to, reason);
}

int64_t EngineCoordinator::applyRestore(int64_t from, int64_t to, const std::string& reason) {
    return delayChannel_->applyRestore(from, to, reason);
}

void EngineCoordinator::redoEdit() { delayChannel_->redoEdit(); }

void EngineCoordinator::syncEditStatus() { delayChannel_->syncEditStatus(); }

void EngineCoordinator::killLast(double seconds) { delayChannel_->killLast(seconds); }

}  // namespace velmorant
