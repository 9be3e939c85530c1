#pragma once
// What the software-update controller asks of the updater that checks a feed of releases, and
// what the updater asks back (its delegate). The application's own updater reads a JSON feed
// over HTTP(S) (FeedUpdaterBackend); tests use a fake.
#include <optional>
#include <string>
#include <string_view>

#include "app/ReleaseNote.h"
#include "base/Json.h"

namespace velmorant {

/// Why a check ended or was refused: a domain, a code and a text for the operator.
struct UpdateError {
    std::string domain;
    int code = 0;
    std::string description;
    bool operator==(const UpdateError&) const = default;

    /// The updater's own errors.
    static constexpr std::string_view updaterDomain = "Velmorant.Updater";
    /// The outcome that the feed holds no newer version.
    static constexpr int noUpdateCode = 1001;
    static UpdateError noUpdate() { return {std::string(updaterDomain), noUpdateCode, "You're up to date."}; }
    bool isNoUpdate() const { return domain == updaterDomain && code == noUpdateCode; }
};

enum class UpdateCheckKind {
    /// The operator asked.
    userInitiated = 0,
    /// A scheduled check: at launch and every interval.
    background = 1,
};

class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    /// None to go ahead; an error refuses the check.
    virtual std::optional<UpdateError> mayPerformUpdateCheck(UpdateCheckKind kind) = 0;
    /// The feed was read, with this many releases.
    virtual void didFinishLoading(size_t items) = 0;
    /// The check ended without an update to show (also when there is no newer version).
    virtual void didAbortWithError(const UpdateError& error) = 0;
    /// Whether the updater may show an update that a scheduled check found.
    virtual bool shouldHandleShowingScheduledUpdate() = 0;
    /// An update is about to be handled: shown by the updater itself, or left to the application.
    virtual void willHandleShowingUpdate(bool handleShowing, const ReleaseNote& update) = 0;
    /// The updater's cycle for an update ended.
    virtual void willFinishUpdateSession() = 0;
};

class UpdaterBackend {
public:
    virtual ~UpdaterBackend() = default;
    void setDelegate(UpdaterDelegate* delegate) { delegate_ = delegate; }

    /// Starts the updater; the reason when it cannot.
    virtual std::optional<std::string> start() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual void setUpdateCheckInterval(double seconds) = 0;
    virtual std::string feedURL() const = 0;
    virtual std::optional<Date> lastUpdateCheckDate() const = 0;
    /// A check the operator asked for.
    virtual void checkForUpdates() = 0;

protected:
    UpdaterDelegate* delegate_ = nullptr;
};

}  // namespace velmorant
