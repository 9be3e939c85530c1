#pragma once
// Reads a whole small file (settings, presets, the media library), telling "there is no such
// file" apart from a file that is there and cannot be read (no permission, a folder in its
// place, an input/output error).
#include <filesystem>
#include <string>

namespace velmorant {

enum class WholeFileOutcome { read, absent, failed };

/// The file's bytes into `text`; on `failed`, the system's description of the error in
/// `problem`.
WholeFileOutcome readWholeFile(const std::filesystem::path& path, std::string& text, std::string& problem);

}  // namespace velmorant
