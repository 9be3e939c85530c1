#pragma once
// Moving a recording session's folder to the desktop's Trash, behind an interface the recordings
// pane's tests replace.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace velmorant {

/// Moves files and folders to the desktop's Trash.
class Trasher {
public:
    virtual ~Trasher() = default;
    /// None when `path` is in the Trash now, else the reason it is not; never deletes.
    virtual std::optional<std::string> moveToTrash(const std::filesystem::path& path) = 0;
    /// The freedesktop.org Trash (the home trash, or the volume's own `.Trash-<uid>`).
    static std::shared_ptr<Trasher> system();
};

}  // namespace velmorant
