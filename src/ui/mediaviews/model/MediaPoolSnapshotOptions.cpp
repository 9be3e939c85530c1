/*
 * Keeps one set of options for the process in a function-local static, built at first use and
 * shared by getter and setter.
 */
#include "ui/mediaviews/model/MediaPoolSnapshotOptions.h"

#include <utility>

namespace velmorant::DebugSnapshot {

namespace {
MediaPoolSnapshotOptions& storage() {
    static MediaPoolSnapshotOptions options;
    return options;
}
}  // namespace

const MediaPoolSnapshotOptions& mediaPoolOptions() { return storage(); }

void setMediaPoolOptions(MediaPoolSnapshotOptions options) { storage() = std::move(options); }

}  // namespace velmorant::DebugSnapshot
