#include "ui/kit/FolderPicker.h"

#include <QFileDialog>

namespace velmorant::FolderPicker {

std::optional<std::filesystem::path> chooseDirectory(const std::filesystem::path& startingAt, QWidget* parent,
                                                     const Runner& run) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, "Choose");
    dialog.setDirectory(QString::fromStdString(startingAt.string()));
    const int result = run ? run(dialog) : dialog.exec();
    if (result != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return std::filesystem::path(chosen.first().toStdString());
}

}  // namespace velmorant::FolderPicker
