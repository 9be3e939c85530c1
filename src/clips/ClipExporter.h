#pragma once
// Saves a frame range of a recording series as a clip: the compressed samples of the segment
// movies are copied, never decoded, into a new QuickTime movie in the clip folder, with a JPEG
// thumbnail and the JSON sidecar (see ReplayClip.h). One export at a time, in the order asked,
// on the exporter's own queue.
//
// An export waits (polling every 0.25 s) until every segment file holding the range is
// complete, for at most 2 × the source's segment length + 5 s, and keeps the rolling buffer
// from deleting those segments until it ends, however it ends. A range partly gone from the
// buffer is clamped to what is left. A failure before the movie is complete leaves no movie.
//
// Made by `create` (never destroyed on its own queue); the owner calls `shutdown()`, which
// waits for the export running and those queued. An export cannot be stopped from outside.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include "base/Connection.h"
#include "base/HostTime.h"
#include "base/SerialQueue.h"
#include "base/Uuid.h"
#include "capture/RecordingSeries.h"
#include "clips/ClipExportError.h"
#include "clips/ClipExportRequest.h"
#include "clips/ReplayClip.h"
#include "recording/FrameSource.h"

namespace velmorant {

struct ClipExportProgress {
    Uuid requestID;
    double fraction = 0;  // 0 … 1
    std::string phase;    // "waiting for segment", "copying", "thumbnail", "done"

    bool operator==(const ClipExportProgress&) const = default;
};

using ClipExportResult = std::variant<ReplayClip, ClipExportError>;

class ClipExporter {
public:
    static constexpr const char* queueLabel = "com.torvanel.Ombrel.export";
    static constexpr int64_t pollIntervalNanos = 250'000'000;
    /// Progress "copying" is reported after every this many pictures.
    static constexpr int64_t progressInterval = 30;

    /// An idle exporter reading `source`, saving into `clipDirectory`; waits are timed on `clock`.
    static std::shared_ptr<ClipExporter> create(std::shared_ptr<FrameSource> source,
                                                std::filesystem::path clipDirectory,
                                                HostClock& clock = HostClock::system());
    ~ClipExporter();
    ClipExporter(const ClipExporter&) = delete;
    ClipExporter& operator=(const ClipExporter&) = delete;

    /// Refuses new exports, waits for the queued ones to end and ends every connection.
    /// Idempotent; from any thread but the exporter's queue.
    void shutdown();

    /// Queues the export of `request` from `series` and returns at once. `completion` is
    /// called on the exporter's queue with the clip or the error (not at all after `shutdown`).
    void exportClip(ClipExportRequest request, RecordingSeries series,
                    std::function<void(const ClipExportResult&)> completion);

    /// The clip folder; a change applies to exports that have not started yet (each export
    /// reads it once when it begins).
    std::filesystem::path clipDirectory() const;
    void setClipDirectory(std::filesystem::path directory);

    /// Progress of every export, called on the exporter's queue.
    [[nodiscard]] Connection connectProgress(std::function<void(const ClipExportProgress&)> listener);

    /// A free movie path in `folder` for the clip name `name` (see the source for the rule).
    /// Only the movie's own path is tested; nothing is created. The name never leaves the
    /// folder: path separators and NUL become "-".
    static std::filesystem::path uniqueURL(const std::filesystem::path& folder, const std::string& name,
                                           const std::string& ext);
    /// Decodes the picture at min(1 s, half the movie) and writes it, fitted into 480 × 270,
    /// as "<folder>/.thumbnails/<movie base>.jpg"; absent when no picture could be made or written.
    static std::optional<std::filesystem::path> makeThumbnail(const std::filesystem::path& movie,
                                                              const std::filesystem::path& folder);

private:
    ClipExporter(std::shared_ptr<FrameSource> source, std::filesystem::path clipDirectory, HostClock& clock);
    ClipExportResult run(const ClipExportRequest& request, const RecordingSeries& series);
    ReplayClip copy(const ClipExportRequest& request, const RecordingSeries& series,
                    std::unordered_set<Uuid>& protectedIDs);
    void report(const Uuid& requestID, double fraction, const char* phase);
    void sleepPollInterval();

    std::shared_ptr<FrameSource> source_;
    HostClock& clock_;
    mutable std::mutex lock_;
    std::filesystem::path clipDirectory_;  // under lock_
    bool shutDown_ = false;                // under lock_
    Signal<const ClipExportProgress&> progress_;
    SerialQueue queue_{queueLabel, SerialQueue::Priority::utility};
};

}  // namespace velmorant
