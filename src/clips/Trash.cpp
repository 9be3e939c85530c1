#include "clips/Trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "base/FileError.h"
#include "base/FileUrl.h"

namespace velmorant {

namespace {

using std::filesystem::path;

std::optional<struct stat> statOf(const path& p, bool follow = true) {
    struct stat st {};
    if ((follow ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) != 0) return std::nullopt;
    return st;
}

/// A trash folder made or checked: a real folder (not a link) owned by us, with "files" and "info".
bool prepareTrash(const path& trash, bool create) {
    if (create) {
        std::error_code ec;
        std::filesystem::create_directories(trash.parent_path(), ec);
        ::mkdir(trash.c_str(), 0700);
    }
    auto st = statOf(trash, false);
    if (!st || !S_ISDIR(st->st_mode) || st->st_uid != ::getuid()) return false;
    for (const char* sub : {"files", "info"}) {
        ::mkdir((trash / sub).c_str(), 0700);
        auto s = statOf(trash / sub, false);
        if (!s || !S_ISDIR(s->st_mode)) return false;
    }
    return true;
}

/// The folder at the top of the file system holding `item` (its mount point).
path topDirectory(const path& item, dev_t device) {
    path top = item.parent_path();
    while (top.has_relative_path()) {
        auto st = statOf(top.parent_path());
        if (!st || st->st_dev != device) break;
        top = top.parent_path();
    }
    return top;
}

}  // namespace

bool moveWithoutReplacing(const path& from, const path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS) throwFileError("cannot move", from, errno);
    // A file system without RENAME_NOREPLACE: a hard link is never made over an existing name.
    auto st = statOf(from, false);
    if (!st || !S_ISREG(st->st_mode)) throwFileError("cannot move", from, st ? EINVAL : errno);
    if (::link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return false;
        throwFileError("cannot move", from, errno);
    }
    if (::unlink(from.c_str()) != 0) {
        int err = errno;
        ::unlink(to.c_str());
        throwFileError("cannot move", from, err);
    }
    return true;
}

path FreedesktopTrash::homeTrashFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return path(data) / "Trash";
    const char* home = std::getenv("HOME");
    return path(home ? home : "/") / ".local/share/Trash";
}

FreedesktopTrash::FreedesktopTrash(path homeTrash) : homeTrash_(std::move(homeTrash)) {}

std::string FreedesktopTrash::infoText(const path& item, std::time_t deletionDate) {
    std::tm local {};
    ::localtime_r(&deletionDate, &local);
    return fmt::format("[Trash Info]\nPath={}\nDeletionDate={:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}\n",
                       FileUrl::escapePath(item), local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour, local.tm_min, local.tm_sec);
}

path FreedesktopTrash::trashItem(const path& given) {
    const path item = std::filesystem::absolute(given).lexically_normal();
    auto st = statOf(item, false);
    if (!st) throwFileError("cannot move to the Trash", item, errno);
    if (!item.has_filename()) throwFileError("cannot move to the Trash", item, EINVAL);

    // The home trash for files on its file system, else the trash at the top of the file's own.
    path trash;
    path infoPath;  // as the info file records it
    prepareTrash(homeTrash_, true);
    auto home = statOf(homeTrash_, false);
    if (home && home->st_dev == st->st_dev && prepareTrash(homeTrash_, false)) {
        trash = homeTrash_;
        infoPath = item;
    } else {
        const path top = topDirectory(item, st->st_dev);
        const std::string uid = std::to_string(::getuid());
        auto shared = statOf(top / ".Trash", false);
        if (shared && S_ISDIR(shared->st_mode) && (shared->st_mode & S_ISVTX) && prepareTrash(top / ".Trash" / uid, true))
            trash = top / ".Trash" / uid;
        else if (prepareTrash(top / (".Trash-" + uid), true))
            trash = top / (".Trash-" + uid);
        else
            throwFileError("no Trash on the file system of", item, EXDEV);
        infoPath = item.lexically_relative(top);
    }

    const std::string stem = item.stem().string(), extension = item.extension().string();
    const std::string info = infoText(infoPath, std::time(nullptr));
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? item.filename().string() : fmt::format("{} {}{}", stem, n, extension);
        const path infoFile = trash / "info" / (name + ".trashinfo");
        int fd = ::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            throwFileError("cannot write the Trash information of", item, errno);
        }
        bool written = ::write(fd, info.data(), info.size()) == ssize_t(info.size());
        int err = errno;
        written = (::fsync(fd) == 0) && written;
        ::close(fd);
        if (!written) {
            ::unlink(infoFile.c_str());
            throwFileError("cannot write the Trash information of", item, err ? err : EIO);
        }
        try {
            const path target = trash / "files" / name;
            if (moveWithoutReplacing(item, target)) return target;
        } catch (...) {
            ::unlink(infoFile.c_str());
            throw;
        }
        ::unlink(infoFile.c_str());  // a file of that name without info: leave it, take another name
    }
    throwFileError("cannot move to the Trash", item, EEXIST);
}

}  // namespace velmorant
