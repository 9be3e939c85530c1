#include "app/MediaImportState.h"

namespace velmorant {

void MediaImportState::importStarted() {
    ++active_;
    mediaImport.set(MediaImportProgress{0, 0});
}

void MediaImportState::importProgressed(int64_t done, int64_t total) {
    if (active_ > 0) mediaImport.set(MediaImportProgress{done, total});
}

void MediaImportState::importFinished(MediaImportReport report) {
    if (active_ > 0) --active_;
    if (active_ == 0) mediaImport.set(std::nullopt);
    lastMediaImportReport.set(std::move(report));
}

}  // namespace velmorant
