#pragma once
// The folder chooser: a file dialog for folders only, starting in a given folder, with the
// accept button "Choose". The dialog runs modally; tests hand in their own way of running it.
#include <filesystem>
#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace velmorant::FolderPicker {

/// Runs the dialog and answers its result code (QDialog::Accepted or Rejected).
using Runner = std::function<int(QFileDialog&)>;

/// The chosen folder; none when the operator cancels (the caller keeps its folder).
std::optional<std::filesystem::path> chooseDirectory(const std::filesystem::path& startingAt, QWidget* parent = nullptr,
                                                     const Runner& run = {});

}  // namespace velmorant::FolderPicker
