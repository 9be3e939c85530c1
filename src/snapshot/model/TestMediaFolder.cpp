/*
 * Sets up and checks the private directory for test media, and writes files so that readers see
 * either the old or the complete new content. `prepare` creates first and examines afterwards, so
 * a directory that was already there passes the same tests as a new one. `isOwn` repeats the type
 * and owner tests without changing anything. The file writer does not check the folder, which is
 * left to its callers.
 */
#include "snapshot/model/TestMediaFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <QSaveFile>
#include <QString>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorant::DebugSnapshot {

namespace {

std::filesystem::path fromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

void setReason(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
}

}  // namespace

std::filesystem::path TestMediaFolder::temporaryRoot() {
    for (const char* name : {"TMPDIR", "XDG_RUNTIME_DIR"})
        if (auto root = fromEnvironment(name); !root.empty()) return root;
    return "/tmp";
}

std::filesystem::path TestMediaFolder::location(const std::filesystem::path& root) { return root / folderName; }

bool TestMediaFolder::prepare(const std::filesystem::path& folder, std::string* reason, uid_t owner) {
    std::error_code error;
    // The error is not read: if a parent is missing, `mkdir` below fails and supplies the reason.
    if (folder.has_parent_path()) std::filesystem::create_directories(folder.parent_path(), error);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        setReason(reason, "cannot create " + folder.string() + ": " + std::strerror(errno));
        return false;
    }
    struct stat info{};
    // `lstat` describes a link itself, not its target, so a link fails the directory test. This
    // must come before `chmod`, which follows links.
    if (::lstat(folder.c_str(), &info) != 0) {
        setReason(reason, "cannot examine " + folder.string() + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        setReason(reason, folder.string() + " is not a folder");
        return false;
    }
    if (info.st_uid != owner) {
        setReason(reason, folder.string() + " belongs to another user");
        return false;
    }
    // Any bit for group or others triggers the change: 0755 & 0077 is 0055, while 0700 gives 0.
    if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        setReason(reason, "cannot make " + folder.string() + " private: " + std::strerror(errno));
        return false;
    }
    return true;
}

bool TestMediaFolder::isOwn(const std::filesystem::path& folder, uid_t owner) {
    struct stat info{};
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == owner;
}

bool writeFileAtomically(const std::filesystem::path& file, const QByteArray& bytes) {
    QSaveFile out(QString::fromStdString(file.string()));
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    // Until `commit` renames the temporary file, an earlier `file` stays untouched.
    return out.commit();
}

}  // namespace velmorant::DebugSnapshot
