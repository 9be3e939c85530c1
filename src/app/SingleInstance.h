#pragma once
// One running application per user and settings suite. The first launch takes a lock file in
// the user's runtime folder and keeps it for its whole run (the kernel lets go of it however the
// process ends, so a killed run never blocks the next launch) and listens on a local socket
// beside it; a socket file a killed run left behind is removed then. A later launch finds the
// lock taken and asks the running one, through the socket, to bring its deck window to the front
// and open the files it was handed; it then ends without building anything. When the running
// one does not answer, the later launch says so and ends too: a second engine would record to
// the same folders and bind the same ports and stream keys.
//
// Main thread only; the running instance answers from the event loop.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Connection.h"

class QLocalServer;

namespace velmorant {

class SingleInstance {
public:
    enum class Launch {
        /// This process is the one instance.
        first,
        /// The running instance took the request: this process ends.
        handedOver,
        /// Another instance holds the lock but did not answer: this process ends, saying so.
        unreachable,
    };
    struct Claim {
        Launch launch = Launch::first;
        /// Set for `first`; none when the lock could not even be tried (then this launch runs
        /// without the guard, and `problem` says why).
        std::unique_ptr<SingleInstance> instance;
        /// What went wrong, for the message or the log; empty when nothing did.
        std::string problem;
    };

    static constexpr std::chrono::milliseconds answerTimeout{10'000};
    static constexpr const char* unreachableTitle = "Velmorant Vazaro is already running";

    /// The files' stem for `user` and the settings suite stored in `settingsFile`:
    /// "velmorant-" and 16 hexadecimal digits.
    static std::string name(uid_t user, const std::filesystem::path& settingsFile);
    /// The user's runtime folder ($XDG_RUNTIME_DIR, made when missing); empty when there is none.
    static std::filesystem::path runtimeFolder();

    /// Becomes the one instance of `name` in `folder`, or hands `files` over to the running
    /// one, waiting at most `timeout` for its answer.
    static Claim claim(const std::filesystem::path& folder, const std::string& name,
                       const std::vector<std::filesystem::path>& files,
                       std::chrono::milliseconds timeout = answerTimeout);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    /// A later launch asked for the deck, handing over its files (absolute paths); called on
    /// the main thread.
    [[nodiscard]] Connection connect(std::function<void(const std::vector<std::filesystem::path>&)> listener) {
        return requested_.connect(std::move(listener));
    }
    const std::filesystem::path& socketPath() const { return socketPath_; }
    /// False when the socket could not be listened on (later launches then cannot reach this one).
    bool listening() const;
    /// Stops answering (the quit is under way): a later launch waits for the lock to come free
    /// and then starts on its own. The lock stays until this instance is gone.
    void stopAnswering();

private:
    SingleInstance(int lockFd, std::filesystem::path lockPath, std::filesystem::path socketPath);
    void listen();
    void answer();

    int lockFd_ = -1;
    std::filesystem::path lockPath_;
    std::filesystem::path socketPath_;
    std::unique_ptr<QLocalServer> server_;
    Signal<const std::vector<std::filesystem::path>&> requested_;
};

}  // namespace velmorant
