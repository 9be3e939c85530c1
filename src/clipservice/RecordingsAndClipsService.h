#pragma once
// The two lists the operator keeps of the disk, the recording sessions and the saved clips, and
// what is done with clips: exports of a frame range, copies, deletions and renames.
//
// The lists are read on one listing queue (folder listings, sizes and JSON never hold up the
// main thread) and published in one main-thread task each; a recordings scan asked for while
// one waits only replaces the waiting request, so a slow disk never piles scans up. The clip
// library and the show's exporter follow the clip folder setting as it changes; the clips of a
// new folder are loaded when the owner next asks for it, at its own pace. Exports run on their exporters' queues, copies on a copy queue; their
// outcomes come back in main-thread tasks that hold the service weakly.
//
// Main thread, except `snapshot()`, which any thread may read. Snapshots, alerts and the end of
// each export request are emitted on the main thread.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/Connection.h"
#include "base/MainHop.h"
#include "base/Snapshot.h"
#include "base/Uuid.h"
#include "capture/RecordingSeries.h"
#include "clips/ClipExporter.h"
#include "clipservice/RecordingsAndClipsSnapshot.h"

namespace velmorant {

class ClipLibrary;
class FrameSource;
class MainExecutor;
class RecordingEngine;
class RecordingsAndClipsSettings;
class SerialQueue;

class RecordingsAndClipsService final {
public:
    struct Environment {
        /// Where the listings and the outcomes are brought; outlives the service.
        MainExecutor* mainExecutor = nullptr;
        /// The show's recording: its exporter reads it, and a scan asks it for the session in
        /// progress.
        std::shared_ptr<RecordingEngine> recorder;
        /// What the lists are read from; outlives the service.
        RecordingsAndClipsSettings* settings = nullptr;
    };

    /// Runs one export on an exporter; the completion may come on any thread.
    using ExportRunner = std::function<void(ClipExporter&, const ClipExportRequest&, const RecordingSeries&,
                                            std::function<void(const ClipExportResult&)>)>;
    /// A camera angle's own recording, and the angle's name as the operator knows it (none when
    /// the angle is not listed).
    struct AngleSource {
        std::shared_ptr<FrameSource> source;
        RecordingSeries series;
        std::optional<std::string> name;
    };
    /// The recordings an export request may come from, in the order they are tried.
    struct ExportSources {
        /// The open earlier recording's exporter and series; both null while none is open.
        ClipExporter* archiveExporter = nullptr;
        const RecordingSeries* archiveSeries = nullptr;
        /// The show's current series; null while nothing records.
        std::function<std::shared_ptr<const RecordingSeries>()> liveSeries;
        /// The camera angle that serves a request of the show's series; asked only for such a
        /// request, none when the show's own recording serves it.
        std::function<std::optional<AngleSource>()> angle;
        /// Empty: the exporter's own `exportClip`.
        ExportRunner runExport;
    };

    static constexpr const char* listingQueueLabel = "com.torvanel.Velmorant.engine.listings";
    static constexpr const char* copyQueueLabel = "com.torvanel.Ombrel.clipcopy";
    static constexpr const char* retireQueueLabel = "com.torvanel.Velmorant.engine.clipexporters";

    /// Makes the show's exporter and the clip library over the clip folder; lists nothing yet.
    static std::shared_ptr<RecordingsAndClipsService> create(Environment environment);
    ~RecordingsAndClipsService();
    RecordingsAndClipsService(const RecordingsAndClipsService&) = delete;
    RecordingsAndClipsService& operator=(const RecordingsAndClipsService&) = delete;

    /// The lists now; never null.
    std::shared_ptr<const RecordingsAndClipsSnapshot> snapshot() const { return snapshot_.load(); }
    /// `listener` hears each snapshot published (its `change` tells what changed).
    [[nodiscard]] Connection connectSnapshot(
        std::function<void(const std::shared_ptr<const RecordingsAndClipsSnapshot>&)> listener);
    [[nodiscard]] Connection connectAlert(std::function<void(const ClipsAlert&)> listener);
    /// `listener` hears the id of each export request that ended: refused, failed or saved
    /// (before the alert and the saved clip are published).
    [[nodiscard]] Connection connectExportEnded(std::function<void(const Uuid&)> listener);

    /// Lists the recording root's sessions on the listing queue; a root that cannot be listed
    /// publishes nothing.
    void scanRecordings();
    /// Loads the clip folder on the listing queue.
    void reloadClips();
    /// Loads the clip folder again when it changed since this was last called; its owner paces
    /// it (the clips shown change at most that often).
    void reloadClipsIfFolderChanged();
    /// Waits until the scans and loads asked for so far have read the disk; their lists are then
    /// posted to the main thread, not yet published.
    void waitForListings();

    /// Exports `request` from the first of `sources` whose series it names: the open earlier
    /// recording (into the clip folder of now), the selected camera angle (on an exporter of its
    /// own for this one export, the angle's name added to the clip's), else the show. A request
    /// of none of them ends at once with a warning.
    void exportClip(const ClipExportRequest& request, const ExportSources& sources);
    /// Copies a clip's movie to `destination` on the copy queue and tells the outcome.
    void exportClipCopy(const ReplayClip& clip, const std::filesystem::path& destination);
    /// Waits until the copies asked for so far are done and their outcome is posted.
    void waitForClipCopies();
    /// Moves a clip to the trash and takes it out of the list; a failure only warns.
    void deleteClip(const ReplayClip& clip);
    /// Renames a clip's files and its entry in the list; a failure only warns.
    void renameClip(const ReplayClip& clip, const std::string& to);

    /// The exporter of the show's recording.
    ClipExporter* liveExporter() const { return liveExporter_.get(); }

    /// Outcomes of exports and copies that arrive from now on change nothing; the lists still
    /// arrive. For an owner that is quitting.
    void stopReporting() { reporting_ = false; }
    /// Stops following the settings, lets the exports end, waits for the listing, copy and
    /// exporter queues, ends the listeners' connections and refuses further work. Idempotent;
    /// main thread.
    void shutdown();

private:
    explicit RecordingsAndClipsService(Environment environment);
    void followClipFolder();
    SerialQueue& listingQueue();
    /// Runs one export; its outcome comes back to `exportFinished` on the main thread.
    void run(ClipExporter& exporter, const ClipExportRequest& request, const RecordingSeries& series,
             const ExportRunner& runner);
    void exportFinished(const Uuid& requestID, const ClipExportResult& result);
    /// Lets an exporter finish and go off the main thread.
    void retire(std::shared_ptr<ClipExporter> exporter);
    void alert(ClipsAlert::Severity severity, std::string title, std::string detail);
    /// A new snapshot made by `edit` from the current one, marked with `change`.
    void publish(RecordingsAndClipsSnapshot::Change change,
                 const std::function<void(RecordingsAndClipsSnapshot&)>& edit);
    /// Whether a main-thread task of this service may still act, and report.
    bool mayReport() const { return !shutDown_ && reporting_; }

    struct ScanRequest {
        std::filesystem::path root;
        std::optional<std::filesystem::path> current;
    };
    /// The recordings scan asked for and not yet started: the waiting scan takes the newest.
    struct PendingScan {
        std::mutex lock;
        std::optional<ScanRequest> request;  // under lock
    };

    Environment environment_;
    Snapshot<RecordingsAndClipsSnapshot> snapshot_;
    Signal<const std::shared_ptr<const RecordingsAndClipsSnapshot>&> snapshots_;
    Signal<const ClipsAlert&> alerts_;
    Signal<const Uuid&> exportsEnded_;
    bool shutDown_ = false;
    bool reporting_ = true;
    /// How the listings, exports and copies reach the main thread; ends at shutdown.
    MainHop hop_;
    /// The clip folder changed and its clips are not yet asked for.
    bool clipFolderChanged_ = false;

    std::shared_ptr<ClipExporter> liveExporter_;
    std::shared_ptr<ClipLibrary> library_;
    /// The exporters made for one camera-angle export each, by request.
    std::map<Uuid, std::shared_ptr<ClipExporter>> angleExporters_;
    const std::shared_ptr<PendingScan> pendingScan_ = std::make_shared<PendingScan>();
    /// Each made on first use. Their closures hold what they read and post through the hop.
    std::shared_ptr<SerialQueue> listingQueue_, copyQueue_, retireQueue_;
    // Last: it ends first, before the state its listener touches.
    ConnectionBag settingsConnections_;
};

}  // namespace velmorant
