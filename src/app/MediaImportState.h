#pragma once
// The state of the media imports running for the operator: how many run, the progress the
// media workspace shows while any does, and the report of the last one to finish. Every import
// (files and folders, a show project's media, a finished YouTube download) goes through these
// three calls, the only place the count and the progress change. Main thread only.
#include <optional>

#include "app/ModelProperty.h"
#include "media/MediaImport.h"

namespace velmorant {

class MediaImportState {
public:
    /// Shown while at least one import runs: the figures of the import that reported last.
    ModelProperty<std::optional<MediaImportProgress>> mediaImport;
    /// The report of the import that finished last; the summary's dismiss sets it to none.
    ModelProperty<std::optional<MediaImportReport>> lastMediaImportReport;

    /// Imports started and not yet finished (never below 0).
    const int& activeMediaImports() const { return active_; }

    /// An import of at least one item starts.
    void importStarted();
    /// A running import's progress; ignored once no import runs (a report that arrives after
    /// the last one finished must not bring the progress back).
    void importProgressed(int64_t done, int64_t total);
    /// An import finished with `report`; the progress goes when it was the last one.
    void importFinished(MediaImportReport report);

private:
    int active_ = 0;
};

}  // namespace velmorant
