/*
 * Loads the drive list on a worker and hands it to the `apply` callback through the main-thread
 * poster. Mount events, the poll timer and direct calls all end in the same numbered load, and
 * delivery compares that number with the last one applied. The loader's state is touched only on
 * the calling thread and in posted closures; workers get copies of the functions they need.
 */
#include "ui/recordings/model/DriveListLoader.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>

#include "recording/UnmountWatcher.h"

namespace velmorant {

namespace {

class MountTableEvents : public VolumeEvents {
public:
    // One callback fills both callback parameters of the watcher, so whichever it calls, the same
    // reload follows.
    MountTableEvents(const std::filesystem::path& path, const Changed& changed) : watcher_(changed, path.string(), changed) {}
    bool isWatching() const { return watcher_.isWatching(); }

private:
    UnmountWatcher watcher_;
};

}  // namespace

std::unique_ptr<VolumeEvents> VolumeEvents::mountTable(const std::filesystem::path& mountInfoPath, Changed changed) {
    auto events = std::make_unique<MountTableEvents>(mountInfoPath, changed);
    // With null here `start()` keeps no watcher, and only the poll and direct calls load again.
    if (!events->isWatching()) return nullptr;
    return events;
}

DriveListLoader::DriveListLoader(std::function<void(std::vector<RecordingDrive>)> apply, Environment environment)
    : apply_(std::move(apply)), environment_(std::move(environment)) {
    // Empty hooks are filled once here, so later code calls them unchecked. Only `volumeEvents`
    // may stay empty, when the path is empty too.
    if (!environment_.lister) environment_.lister = [] { return RecordingDrives::available(); };
    if (!environment_.postToMain)
        environment_.postToMain = [](std::function<void()> work) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
        };
    if (!environment_.volumeEvents && !environment_.mountInfoPath.empty())
        environment_.volumeEvents = [path = environment_.mountInfoPath](VolumeEvents::Changed changed) {
            return VolumeEvents::mountTable(path, std::move(changed));
        };
    if (!environment_.runInBackground)
        environment_.runInBackground = [](std::function<void()> work) {
            QThreadPool::globalInstance()->start(std::move(work));
        };
}

// The watch ends first (its thread joined), so no mount change is posted after this.
DriveListLoader::~DriveListLoader() { stop(); }

void DriveListLoader::start() {
    if (!running_) {
        running_ = true;
        if (environment_.volumeEvents) {
            // Events may come on any thread: they only post, and the load starts on the main thread.
            watcher_ = environment_.volumeEvents([weak = std::weak_ptr<Token>(alive_), this, post = environment_.postToMain] {
                post([weak, this] {
                    // An event can still be queued when `stop()` runs; checking `running_` here
                    // drops it.
                    if (weak.lock() && running_) load();
                });
            });
        }
        if (environment_.pollMilliseconds > 0) {
            poll_ = std::make_unique<QTimer>();
            poll_->setInterval(environment_.pollMilliseconds);
            QObject::connect(poll_.get(), &QTimer::timeout, [this] { load(); });
            poll_->start();
        }
    }
    load();
}

void DriveListLoader::stop() {
    // Cleared first, so events already posted start no load. Results of earlier loads check only
    // the token and still land.
    running_ = false;
    watcher_.reset();
    poll_.reset();
}

void DriveListLoader::load() {
    // Numbered at the request, not at completion, so the number gives the order of starting.
    const uint64_t number = ++started_;
    environment_.runInBackground([weak = std::weak_ptr<Token>(alive_), this, number, lister = environment_.lister,
                                  post = environment_.postToMain] {
        auto drives = lister();
        post([weak, this, number, drives = std::move(drives)]() mutable {
            if (weak.lock()) deliver(number, std::move(drives));
        });
    });
}

void DriveListLoader::deliver(uint64_t number, std::vector<RecordingDrive> drives) {
    // If load 2 lands before load 1, `applied_` is 2 and the older list of load 1 is dropped.
    // Landing in order, both are applied.
    if (number <= applied_) return;
    applied_ = number;
    apply_(std::move(drives));
}

bool DriveListLoader::isWatchingMounts() const { return watcher_ != nullptr; }

}  // namespace velmorant
