#pragma once
// Moving files to the desktop's Trash, where the operator can still take them back.
#include <ctime>
#include <filesystem>
#include <string>

namespace velmorant {

/// Moves `from` to `to` with rename(2), never replacing a file at `to`: false when `to` is
/// taken. Throws std::filesystem::filesystem_error for any other failure.
bool moveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

class Trash {
public:
    virtual ~Trash() = default;
    /// Moves the file at `item` into the Trash and returns its place there. Throws
    /// std::filesystem::filesystem_error when it cannot (the file is then where it was).
    virtual std::filesystem::path trashItem(const std::filesystem::path& item) = 0;
};

/// The freedesktop.org Trash: the home trash "$XDG_DATA_HOME/Trash" (else
/// "~/.local/share/Trash") with "files/" and "info/<name>.trashinfo", and for a file on another
/// file system the trash at the top of that file system ("$topdir/.Trash/$uid" when the
/// administrator made a sticky ".Trash" there, else "$topdir/.Trash-$uid"). Files are moved,
/// never copied.
///
/// Safe against what is already in the Trash: the info file is created exclusively first (so
/// its name is reserved), the file is renamed into "files/" without replacing anything there,
/// and a taken name gets " 2", " 3" … before its extension. Paths in info files are escaped as
/// the freedesktop.org Trash format asks (percent-escapes of RFC 2396).
class FreedesktopTrash final : public Trash {
public:
    /// "$XDG_DATA_HOME/Trash", or "$HOME/.local/share/Trash" when XDG_DATA_HOME is unset or
    /// not absolute.
    static std::filesystem::path homeTrashFolder();

    explicit FreedesktopTrash(std::filesystem::path homeTrash = homeTrashFolder());
    std::filesystem::path trashItem(const std::filesystem::path& item) override;

    /// The contents of an info file: "[Trash Info]", "Path=" + the escaped path,
    /// "DeletionDate=" + local time as "YYYY-MM-DDThh:mm:ss".
    static std::string infoText(const std::filesystem::path& path, std::time_t deletionDate);

private:
    std::filesystem::path homeTrash_;
};

}  // namespace velmorant
