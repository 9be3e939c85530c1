/*
 * Lists the recording drives on a background thread and hands each result to a callback on the
 * main thread, once at the start and again on mount changes. Posted work holds a weak token, so a
 * result that arrives after the loader is gone is dropped.
 */
#include "ui/recordings/DriveListLoader.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include "recording/UnmountWatcher.h"

namespace velmorant {

DriveListLoader::DriveListLoader(std::function<void(std::vector<RecordingDrive>)> apply, Environment environment)
    : apply_(std::move(apply)), environment_(std::move(environment)) {
    // Only functions left empty are filled in, so a caller can replace any one of the three.
    if (!environment_.lister) environment_.lister = [] { return RecordingDrives::available(); };
    if (!environment_.postToMain)
        environment_.postToMain = [](std::function<void()> work) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
        };
    if (!environment_.runInBackground)
        environment_.runInBackground = [](std::function<void()> work) {
            QThreadPool::globalInstance()->start(std::move(work));
        };
}

// The watcher's thread is joined first, so no mount change is posted after this.
DriveListLoader::~DriveListLoader() { watcher_.reset(); }

void DriveListLoader::start() {
    // An empty path turns watching off. A repeated start keeps the existing watcher and only loads
    // again.
    if (!watcher_ && !environment_.mountInfoPath.empty()) {
        // The watcher's thread only posts: the load itself starts on the main thread.
        auto reload = [weak = std::weak_ptr<Token>(alive_), this, post = environment_.postToMain] {
            post([weak, this] {
                if (weak.lock()) load();
            });
        };
        watcher_ = std::make_unique<UnmountWatcher>(reload, environment_.mountInfoPath.string(), reload);
    }
    load();
}

void DriveListLoader::load() {
    // Numbers are given out in starting order, which deliver uses to tell old results from new.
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
    // Background loads can finish out of order: if load 2 arrives first, load 1 is dropped when it
    // comes, and the newer list stays.
    if (number <= applied_) return;
    applied_ = number;
    apply_(std::move(drives));
}

bool DriveListLoader::isWatchingMounts() const { return watcher_ && watcher_->isWatching(); }

}  // namespace velmorant
