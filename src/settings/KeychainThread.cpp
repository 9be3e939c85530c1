#include "settings/KeychainThread.h"

#include <algorithm>
#include <condition_variable>
#include <utility>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <qt6keychain/keychain.h>

namespace velmorant {

struct KeychainThread::Request {
    std::condition_variable answered;
    bool done = false;
    bool givenUp = false;
    KeychainAnswer answer;
};

namespace {

/// How long quitting waits for the thread's event loop to end; its jobs are asynchronous, so
/// the loop ends at once unless the system is stuck.
constexpr unsigned long shutdownWaitMs = 2000;

void shutdownSharedThread() { KeychainThread::shared().shutdown(); }

/// How long the locked-item check waits for the Secret Service.
constexpr int lockCheckTimeoutMs = 2000;

/// The items of `service` and `account` the Secret Service holds: first those that can be read,
/// then those in a locked collection (listed without unlocking them). Both empty when the service
/// can't be asked. On the keychain thread.
std::pair<QList<QDBusObjectPath>, QList<QDBusObjectPath>> searchItems(const QString& service, const QString& account) {
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    // The attributes qtkeychain gives each item: the account as "user", the service as "server".
    QMap<QString, QString> attributes{{QStringLiteral("user"), account}, {QStringLiteral("server"), service}};
    search << QVariant::fromValue(attributes);
    const QDBusMessage reply = QDBusConnection::sessionBus().call(search, QDBus::Block, lockCheckTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) return {};
    return {qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0)),
            qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1))};
}

/// True when the Secret Service holds an item of `service` and `account` in a locked
/// collection. libsecret answers a read of such an item as "not found" when the unlock prompt
/// can't be shown or is dismissed; taken for "no secret", an SRT input set up with a
/// passphrase would open unencrypted.
bool lockedItemExists(const QString& service, const QString& account) {
    return !searchItems(service, account).second.isEmpty();
}

/// Gives the written item of `service` and `account` the label the keyring's own windows show.
/// qtkeychain labels it "service:account" on every write; a label that can't be set leaves
/// the secret stored all the same.
void labelWrittenItem(const QString& service, const QString& account) {
    for (const QDBusObjectPath& item : searchItems(service, account).first) {
        QDBusMessage set = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), item.path(),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Set"));
        set << QStringLiteral("org.freedesktop.Secret.Item") << QStringLiteral("Label")
            << QVariant::fromValue(QDBusVariant(QString::fromUtf8(KeychainThread::itemLabel)));
        QDBusConnection::sessionBus().call(set, QDBus::Block, lockCheckTimeoutMs);
    }
}

}  // namespace

KeychainThread& KeychainThread::shared() {
    // Never destroyed: a request may come from any thread until the process ends.
    static KeychainThread* const thread = new KeychainThread;
    return *thread;
}

bool KeychainThread::startLocked() {
    if (closed_) return false;
    if (thread_) return true;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("com.torvanel.Velmorant.keychain"));
    context_ = new QObject;
    context_->moveToThread(thread_);
    thread_->start();
    qDBusRegisterMetaType<QMap<QString, QString>>();
    // The thread must end before the application object does, whoever made that object.
    qAddPostRoutine(shutdownSharedThread);
    return true;
}

KeychainAnswer KeychainThread::run(Operation operation, const std::string& service, const std::string& account,
                                   const std::string& secret, std::chrono::milliseconds timeout) {
    KeychainAnswer refused;
    auto request = std::make_shared<Request>();
    std::unique_lock guard(lock_);
    if (!QCoreApplication::instance()) {
        refused.kind = KeychainAnswer::Kind::noApplication;
        return refused;
    }
    if (!startLocked()) {
        refused.kind = KeychainAnswer::Kind::closed;
        return refused;
    }
    if (overdue_ > 0) {
        // Jobs run one after another: this one would wait behind the one that hangs.
        refused.kind = KeychainAnswer::Kind::stalled;
        return refused;
    }
    pending_.push_back(request);
    post(request, operation, service, account, secret);
    if (!request->answered.wait_for(guard, timeout, [&] { return request->done; })) {
        request->givenUp = true;
        ++overdue_;
        refused.kind = KeychainAnswer::Kind::timedOut;
        return refused;
    }
    return std::move(request->answer);
}

void KeychainThread::post(const std::shared_ptr<Request>& request, Operation operation, const std::string& service,
                          const std::string& account, const std::string& secret) {
    QMetaObject::invokeMethod(
        context_,
        [this, request, operation, service = QString::fromStdString(service),
         account = QString::fromStdString(account), secret = QByteArray::fromStdString(secret)] {
            QKeychain::Job* job = nullptr;
            switch (operation) {
                case Operation::read: job = new QKeychain::ReadPasswordJob(service); break;
                case Operation::write: {
                    auto* write = new QKeychain::WritePasswordJob(service);
                    write->setTextData(QString::fromUtf8(secret));
                    job = write;
                    break;
                }
                case Operation::remove: job = new QKeychain::DeletePasswordJob(service); break;
            }
            job->setKey(account);
            job->setAutoDelete(true);
            // A secret must never land in a plain-text settings file when the store is absent.
            job->setInsecureFallback(false);
            QObject::connect(job, &QKeychain::Job::finished, context_, [this, request, operation](QKeychain::Job* done) {
                KeychainAnswer answer;
                answer.error = int(done->error());
                answer.errorText = done->errorString().toStdString();
                if (operation == Operation::read && done->error() == QKeychain::NoError)
                    answer.data = static_cast<QKeychain::ReadPasswordJob*>(done)->binaryData().toStdString();
                if (operation == Operation::read && done->error() == QKeychain::EntryNotFound &&
                    lockedItemExists(done->service(), done->key())) {
                    answer.error = int(QKeychain::AccessDenied);
                    answer.errorText.clear();
                }
                if (operation == Operation::write && done->error() == QKeychain::NoError)
                    labelWrittenItem(done->service(), done->key());
                finish(request, std::move(answer));
            });
            job->start();
        },
        Qt::QueuedConnection);
}

void KeychainThread::finish(const std::shared_ptr<Request>& request, KeychainAnswer answer) {
    std::lock_guard guard(lock_);
    if (request->done) return;
    request->done = true;
    std::erase(pending_, request);
    if (request->givenUp) {
        --overdue_;
        return;
    }
    request->answer = std::move(answer);
    request->answered.notify_all();
}

void KeychainThread::shutdown() {
    QThread* thread = nullptr;
    {
        std::lock_guard guard(lock_);
        if (closed_) return;
        closed_ = true;
        for (const auto& request : pending_) {
            request->done = true;
            request->answer.kind = KeychainAnswer::Kind::closed;
            request->answered.notify_all();
        }
        pending_.clear();
        thread = thread_;
    }
    if (!thread) return;
    thread->quit();
    // Jobs left unfinished stay allocated: the store's callbacks may still point at them, and
    // with the thread's loop gone nothing calls them. The thread object is let go only once it
    // has ended.
    if (thread->wait(QDeadlineTimer(shutdownWaitMs))) delete thread;
}

}  // namespace velmorant
