/*
 * Picks one of two fixed texts from the capture state passed in, so a caller has to ask again when
 * that state changes.
 */
#include "ui/delay/model/DelayDiskEstimateNoteRules.h"

namespace velmorant {

std::string DelayDiskEstimateNoteRules::buttonHelp(bool captureActive) {
    return captureActive ? "Recording Settings. The drive, codec and buffer change after you stop recording; until "
                           "then, free up space on the drive."
                         : "Recording Settings. Choose another drive (Record to), a smaller codec or a shorter buffer.";
}

}  // namespace velmorant
