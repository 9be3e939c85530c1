#pragma once
// A pending name prompt: renaming or creating a folder or playlist.
#include <string>
#include <variant>

#include "media/MediaFolder.h"
#include "media/MediaPlaylist.h"

namespace velmorant {

struct MediaPoolNameRequest {
    struct NewFolder {
        bool operator==(const NewFolder&) const = default;
    };
    struct NewPlaylist {
        bool operator==(const NewPlaylist&) const = default;
    };
    std::variant<MediaFolder, MediaPlaylist, NewFolder, NewPlaylist> what;

    static MediaPoolNameRequest renameFolder(MediaFolder folder) { return {std::move(folder)}; }
    static MediaPoolNameRequest renamePlaylist(MediaPlaylist playlist) { return {std::move(playlist)}; }
    static MediaPoolNameRequest newFolder() { return {NewFolder{}}; }
    static MediaPoolNameRequest newPlaylist() { return {NewPlaylist{}}; }

    /// "folder-<ID>", "playlist-<ID>", "newFolder", "newPlaylist".
    std::string id() const;
    /// "Rename Folder", "Rename Playlist", "New Folder", "New Playlist".
    std::string promptTitle() const;
    /// "Rename" or "Create".
    std::string confirmTitle() const;
    bool operator==(const MediaPoolNameRequest&) const = default;
};

}  // namespace velmorant
