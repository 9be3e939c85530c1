/*
 * Derives the id and the prompt's texts from the index of the variant's alternative, so reordering
 * the alternatives means changing the cases, `titles` and the test for below 2, which separates
 * renaming from creating.
 */
#include "ui/mediaviews/model/MediaPoolNameRequest.h"

namespace velmorant {

std::string MediaPoolNameRequest::id() const {
    switch (what.index()) {
        case 0: return "folder-" + std::get<MediaFolder>(what).id.toString();
        case 1: return "playlist-" + std::get<MediaPlaylist>(what).id.toString();
        case 2: return "newFolder";
        default: return "newPlaylist";
    }
}

std::string MediaPoolNameRequest::promptTitle() const {
    static const char* const titles[] = {"Rename Folder", "Rename Playlist", "New Folder", "New Playlist"};
    return titles[what.index()];
}

std::string MediaPoolNameRequest::confirmTitle() const { return what.index() < 2 ? "Rename" : "Create"; }

}  // namespace velmorant
