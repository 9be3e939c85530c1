#pragma once
// The folder of the snapshot test media: "velmorant-snapshot-media" in this user's temporary
// folder. Its files outlive a run so that later runs reuse the movie and the still. Parallel
// runs of other users must not share or plant files in it, so it is made private (0700) and a
// folder that is not a real directory of this user is refused.
#include <filesystem>
#include <string>

#include <QByteArray>
#include <sys/types.h>
#include <unistd.h>

namespace velmorant::DebugSnapshot {

class TestMediaFolder {
public:
    static constexpr const char* folderName = "velmorant-snapshot-media";

    /// This user's temporary folder: $TMPDIR, else $XDG_RUNTIME_DIR, else "/tmp" (unset or
    /// empty variables are passed over).
    static std::filesystem::path temporaryRoot();
    /// `root` / "velmorant-snapshot-media".
    static std::filesystem::path location(const std::filesystem::path& root = temporaryRoot());

    /// Creates the folder (and the folders above it) when absent, mode 0700, and checks that it
    /// is a directory, not a link, owned by `owner`; an own folder readable by others is
    /// narrowed to 0700. False, with the reason in `reason`, when it cannot be used.
    static bool prepare(const std::filesystem::path& folder, std::string* reason = nullptr, uid_t owner = geteuid());
    /// Whether the folder exists as a directory (not a link) owned by `owner`; creates nothing.
    static bool isOwn(const std::filesystem::path& folder, uid_t owner = geteuid());
};

/// Writes `bytes` to `file` under a temporary name in the same folder and renames it into
/// place only when complete, replacing an earlier file; nothing is left behind on failure.
bool writeFileAtomically(const std::filesystem::path& file, const QByteArray& bytes);

}  // namespace velmorant::DebugSnapshot
