#pragma once
// The one thread on which this process talks to the desktop's secret store through qtkeychain.
//
// qtkeychain runs every job through a process-wide executor, a QObject that lives on the thread
// that started the first job and that connects to each job's `finished` and `destroyed`
// signals. A job made on another thread reaches the executor through queued calls that carry
// the job's address; a job that is gone by the time the executor's thread takes them (a job on
// a caller's stack, destroyed when the caller's own event loop returned) is then disconnected
// after its death, which ends the process. So every job is made, started and deleted here, on
// one thread with its own event loop, on the heap with auto-delete, and reports through
// `finished`; callers on any thread wait for the answer, up to a bound, without running an
// event loop of their own.
//
// The executor can't be moved to another thread, so this thread is started once, lazily, and
// never again after `shutdown()`: a later request fails at once.
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QObject;
class QThread;

namespace velmorant {

/// What the secret store answered to one request, or why there is no answer.
struct KeychainAnswer {
    enum class Kind {
        /// The store answered; `error` and `errorText` say how.
        answered,
        /// No answer within the caller's bound (the request may still be under way).
        timedOut,
        /// An earlier request is still unanswered past its bound; this one was not sent.
        stalled,
        /// There is no application object, so no event loop can run the store's jobs.
        noApplication,
        /// The store was shut down (the application is quitting).
        closed,
    };
    Kind kind = Kind::answered;
    /// qtkeychain's error code (`QKeychain::Error`), 0 for none.
    int error = 0;
    /// The store's own text for `error`; never holds the secret.
    std::string errorText;
    /// The bytes read, for a read that found an item.
    std::string data;
};

class KeychainThread {
public:
    enum class Operation { read, write, remove };

    /// The label of every item this process writes, stream keys and SRT passphrases alike.
    static constexpr const char* itemLabel = "Velmorant stream key";

    /// The process's one keychain thread (made on first use, never destroyed).
    static KeychainThread& shared();

    /// Runs one job on the keychain thread and waits up to `timeout` for its answer. Any thread
    /// but the keychain thread; never runs an event loop on the calling thread. `secret` is
    /// the data of a write and unused otherwise.
    KeychainAnswer run(Operation operation, const std::string& service, const std::string& account,
                       const std::string& secret, std::chrono::milliseconds timeout);

    /// Refuses new requests, answers the waiting ones with `closed`, and ends the thread (a job
    /// still under way is left unfinished; it is never answered). Idempotent; called when the
    /// application object goes away.
    void shutdown();

    KeychainThread(const KeychainThread&) = delete;
    KeychainThread& operator=(const KeychainThread&) = delete;

private:
    struct Request;
    KeychainThread() = default;
    ~KeychainThread() = default;
    /// Starts the thread when it hasn't been; false once shut down. Holds `lock_`.
    bool startLocked();
    void post(const std::shared_ptr<Request>& request, Operation operation, const std::string& service,
              const std::string& account, const std::string& secret);
    void finish(const std::shared_ptr<Request>& request, KeychainAnswer answer);

    std::mutex lock_;
    QThread* thread_ = nullptr;
    /// Lives on the keychain thread: the receiver of posted jobs and of their answers.
    QObject* context_ = nullptr;
    bool closed_ = false;
    /// Requests given up by their callers and not answered yet.
    int64_t overdue_ = 0;
    /// Requests sent and not answered yet, for `shutdown()` to answer.
    std::vector<std::shared_ptr<Request>> pending_;
};

}  // namespace velmorant
