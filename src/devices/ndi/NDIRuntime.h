#pragma once
// Where the NDI runtime is looked for, loading it at most once per process, and the texts the
// operator sees when NDI is missing or cannot start.
#include <filesystem>
#include <string>
#include <vector>

namespace velmorant::NDIRuntime {

inline constexpr const char* libraryFileName = "libndi.so.6";
inline constexpr const char* missingText = "The NDI runtime is missing from this copy of Velmorant Vazaro.";
inline constexpr const char* trademarkSentence = "NDI® is a registered trademark of Vizrt NDI AB.";

/// The application's private library folder: <executable dir>/../lib/velmorant.
std::filesystem::path privateFolder();
/// The private folder's library, then /usr/local/lib, /usr/lib/<multiarch triplet>, /usr/lib.
std::vector<std::string> candidatePaths();

/// Loads the runtime from the candidate paths on first use, once per process, and logs the
/// outcome; never tried again afterwards.
bool loaded();
/// Whether any candidate names an existing file; opens nothing.
bool isInstalled(const std::vector<std::string>& paths = candidatePaths());
/// The missing-runtime text when no candidate file exists, else "NDI could not start: " and the
/// load error.
std::string unavailableReason(const std::vector<std::string>& paths = candidatePaths());

/// The NDI website and its host name, the text of the link after `trademarkSentence`.
std::string website();
std::string websiteHost();

}  // namespace velmorant::NDIRuntime
