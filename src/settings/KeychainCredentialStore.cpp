#include <QCoreApplication>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

#include "settings/CredentialStore.h"

namespace velmorant {

namespace {

/// Starts `job` and waits, in a local event loop on this thread, until it has finished.
/// False when there is no application to run the loop (the job is not started then).
bool runToEnd(QKeychain::Job& job) {
    if (!QCoreApplication::instance()) return false;
    job.setAutoDelete(false);
    // A secret must never land in a plain-text settings file when the secret store is absent.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

std::string describe(const QKeychain::Job& job) {
    const std::string text = job.errorString().toStdString();
    return text.empty() ? "error " + std::to_string(int(job.error())) : text;
}

constexpr const char* noApplication = "the secret store can't be reached before the application has started";

bool isValidUtf8(const QByteArray& bytes) {
    QString decoded = QString::fromUtf8(bytes);
    return decoded.toUtf8() == bytes;
}

}  // namespace

void KeychainCredentialStore::store(const std::string& secret, const std::string& account) {
    QKeychain::WritePasswordJob job(QString::fromStdString(service_));
    job.setKey(QString::fromStdString(account));
    job.setTextData(QString::fromUtf8(secret.data(), qsizetype(secret.size())));
    if (!runToEnd(job)) throw CredentialStoreError(int(QKeychain::NoBackendAvailable), noApplication);
    if (job.error() != QKeychain::NoError)
        throw CredentialStoreError(int(job.error()), "The secret store refused the item: " + describe(job) + ".");
}

SecretLookup KeychainCredentialStore::secret(const std::string& account) const {
    QKeychain::ReadPasswordJob job(QString::fromStdString(service_));
    job.setKey(QString::fromStdString(account));
    if (!runToEnd(job)) return SecretLookup::failed(noApplication);
    switch (job.error()) {
    case QKeychain::NoError: {
        const QByteArray bytes = job.binaryData();
        if (!isValidUtf8(bytes)) return SecretLookup::failed("the stored secret is not UTF-8 text");
        return SecretLookup::found(bytes.toStdString());
    }
    case QKeychain::EntryNotFound:
        return SecretLookup::notFound();
    default:
        // Locked, no secret service, access refused: not the same as no secret.
        return SecretLookup::failed(describe(job));
    }
}

void KeychainCredentialStore::remove(const std::string& account) {
    QKeychain::DeletePasswordJob job(QString::fromStdString(service_));
    job.setKey(QString::fromStdString(account));
    runToEnd(job);  // an absent item, or a refusal, is not reported
}

}  // namespace velmorant
