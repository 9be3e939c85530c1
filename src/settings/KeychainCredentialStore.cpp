/*
 * Turns each credential call into one blocking request to KeychainThread and translates the
 * KeychainAnswer that comes back. Reads go through `lookupFrom` and writes through `storeFailure`;
 * both take their wording from `reasonOf`, while a removal drops its answer. The object holds only
 * a constant service name and time bound, but all instances share the one keychain thread, so a
 * request that overruns its bound makes later ones fail as stalled until it is answered.
 */
#include "settings/KeychainCredentialStore.h"

#include <cctype>

#include <QString>

#include <qt6keychain/keychain.h>

#include "settings/KeychainThread.h"

namespace velmorant {

namespace {

// Decoding puts U+FFFD in place of malformed sequences, so bad input does not survive the round
// trip: the single byte FF comes back as the three bytes EF BF BD and the comparison fails.
bool isValidUtf8(const std::string& bytes) {
    const QByteArray raw = QByteArray::fromStdString(bytes);
    return QString::fromUtf8(raw).toUtf8() == raw;
}

std::string seconds(std::chrono::milliseconds timeout) {
    const auto whole = timeout.count() / 1000;
    // Cut to tenths, not rounded, and a zero tenth is left out: 5000 ms gives "5 s", 1550 ms gives
    // "1.5 s".
    const auto tenths = (timeout.count() % 1000) / 100;
    return std::to_string(whole) + (tenths ? "." + std::to_string(tenths) : "") + " s";
}

/// Why there is no usable answer, in words for the operator; empty when the store answered
/// without an error. Never holds the secret.
std::string reasonOf(const KeychainAnswer& answer, std::chrono::milliseconds timeout) {
    // Kinds other than `answered` return at once, because `error` and `errorText` carry meaning
    // only when the store replied.
    switch (answer.kind) {
        case KeychainAnswer::Kind::timedOut: return "the secret store did not answer within " + seconds(timeout);
        case KeychainAnswer::Kind::stalled: return "the secret store has not answered an earlier request yet";
        case KeychainAnswer::Kind::noApplication:
            return "the secret store can't be reached before the application has started";
        case KeychainAnswer::Kind::closed: return "the application is quitting";
        case KeychainAnswer::Kind::answered: break;
    }
    const std::string detail = answer.errorText.empty() ? "" : ": " + answer.errorText;
    switch (QKeychain::Error(answer.error)) {
        case QKeychain::NoError:
        case QKeychain::EntryNotFound: return "";
        case QKeychain::AccessDeniedByUser: return "access to the keyring was refused" + detail;
        case QKeychain::AccessDenied: return "the keyring is locked or refused access" + detail;
        case QKeychain::NoBackendAvailable: return "no secret service is running" + detail;
        case QKeychain::CouldNotDeleteEntry:
        case QKeychain::NotImplemented:
        case QKeychain::OtherError: break;
    }
    // libsecret reports a missing service or bus as a D-Bus error of no kind of its own.
    const std::string& text = answer.errorText;
    if (text.find("org.freedesktop.secrets") != std::string::npos &&
        (text.find("not provided") != std::string::npos || text.find("ServiceUnknown") != std::string::npos))
        return "no secret service is running on the session bus";
    if (text.starts_with("Could not connect") || text.find("autolaunch") != std::string::npos)
        return "there is no session bus to reach the secret store";
    // The store's own text is the last resort, and the bare error number stands in when that text
    // is empty.
    return text.empty() ? "the secret store failed (error " + std::to_string(answer.error) + ")" : text;
}

}  // namespace

SecretLookup KeychainCredentialStore::lookupFrom(const KeychainAnswer& answer, std::chrono::milliseconds timeout) {
    if (answer.kind == KeychainAnswer::Kind::answered) {
        if (answer.error == QKeychain::NoError) {
            if (!isValidUtf8(answer.data)) return SecretLookup::failed("the stored secret is not UTF-8 text");
            return SecretLookup::found(answer.data);
        }
        // Reported only for a true absence: KeychainThread has already changed "not found" into
        // AccessDenied when a matching item sits in a locked collection.
        if (answer.error == QKeychain::EntryNotFound) return SecretLookup::notFound();
    }
    // Locked, no secret service, access refused, no answer: not the same as no secret.
    return SecretLookup::failed(reasonOf(answer, timeout));
}

std::optional<CredentialStoreError> KeychainCredentialStore::storeFailure(const KeychainAnswer& answer,
                                                                          std::chrono::milliseconds timeout) {
    if (answer.kind == KeychainAnswer::Kind::answered) {
        if (answer.error == QKeychain::NoError) return std::nullopt;
        return CredentialStoreError(answer.error, "The secret store refused the item: " + reasonOf(answer, timeout) + ".");
    }
    // No reply came, so there is no qtkeychain code to pass on and one is chosen: OtherError when
    // the store was too slow or is still busy, NoBackendAvailable when the application has not
    // started or is quitting.
    const int status =
        answer.kind == KeychainAnswer::Kind::timedOut || answer.kind == KeychainAnswer::Kind::stalled
            ? int(QKeychain::OtherError)
            : int(QKeychain::NoBackendAvailable);
    std::string reason = reasonOf(answer, timeout);
    // The reason opens the sentence here, so "the application is quitting" becomes "The
    // application is quitting." The cast matters because `toupper` is undefined for negative char
    // values.
    if (!reason.empty()) reason[0] = char(std::toupper(static_cast<unsigned char>(reason[0])));
    return CredentialStoreError(status, reason + ".");
}

void KeychainCredentialStore::store(const std::string& secret, const std::string& account) {
    const KeychainAnswer answer =
        KeychainThread::shared().run(KeychainThread::Operation::write, service_, account, secret, timeout_);
    // A throw after a timeout does not prove that nothing was stored: the job was already posted
    // and may still complete later.
    if (auto failure = storeFailure(answer, timeout_)) throw *failure;
}

SecretLookup KeychainCredentialStore::secret(const std::string& account) const {
    // The bound is passed twice, first to limit the wait and then so that a timeout message can
    // name it.
    return lookupFrom(KeychainThread::shared().run(KeychainThread::Operation::read, service_, account, {}, timeout_),
                      timeout_);
}

void KeychainCredentialStore::remove(const std::string& account) {
    // An absent item, a refusal or no answer is not reported.
    KeychainThread::shared().run(KeychainThread::Operation::remove, service_, account, {}, timeout_);
}

}  // namespace velmorant
