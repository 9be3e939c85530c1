// Until the recording setup and toolbar renders exist, both runs say so and end with code 1.
#include <cstdio>

#include "snapshot/SnapshotComposites.h"

namespace velmorant {

int runRecordingSetupSnapshot(AppState&, const SnapshotArgs&) {
    std::fprintf(stderr, "snapshot: the recording setup render is not part of this build\n");
    return 1;
}

int runToolbarSnapshot(AppState&, const SnapshotArgs&) {
    std::fprintf(stderr, "snapshot: the toolbar render is not part of this build\n");
    return 1;
}

}  // namespace velmorant
