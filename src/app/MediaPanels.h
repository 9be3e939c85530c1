#pragma once
// The modal questions of the media actions: the open panel and the two-button question after a
// relink. The application shell gives the Qt dialogs (QtMediaPanels); tests give a scripted fake.
// Main thread only.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "media/MediaKind.h"

namespace velmorant {

struct OpenPanelRequest {
    std::string title;
    /// The accepting button.
    std::string prompt;
    /// Shown above the files; empty: none.
    std::string message;
    bool chooseFiles = true;
    bool chooseFolders = false;
    bool multiple = false;
    /// "Movie (*.mov *.mp4 …)", in order; the first is the one selected.
    std::vector<std::string> nameFilters;
    /// Where the panel starts; none: where it was last.
    std::optional<std::filesystem::path> directory;
    bool operator==(const OpenPanelRequest&) const = default;
};

class MediaPanels {
public:
    virtual ~MediaPanels() = default;
    /// The files (and folders) chosen; empty when the panel was cancelled.
    virtual std::vector<std::filesystem::path> chooseFiles(const OpenPanelRequest& request) = 0;
    /// Asks with "Relink All" (the default) and "Not Now"; true for "Relink All".
    virtual bool askRelinkAll(const std::string& message, const std::string& informativeText) = 0;
};

/// The name filters of the media open panel: one per importable type, by the extension table.
std::vector<std::string> importableNameFilters();
/// The name filters of the panel that locates a file of that kind.
std::vector<std::string> nameFiltersFor(MediaKind kind);

}  // namespace velmorant
