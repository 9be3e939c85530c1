#include "app/QtMediaPanels.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

namespace velmorant {

namespace {

// QFileDialog has no mode for files and folders together: in the non-native dialog the views
// are told to select either, and Accept takes whatever is selected.
class FilesAndFoldersDialog final : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        QStringList chosen;
        if (auto* list = findChild<QListView*>("listView"))
            for (const QModelIndex& index : list->selectionModel()->selectedRows()) chosen << filePath(index);
        if (chosen.isEmpty())
            if (auto* tree = findChild<QTreeView*>("treeView"))
                for (const QModelIndex& index : tree->selectionModel()->selectedRows()) chosen << filePath(index);
        if (chosen.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        chosen_ = chosen;
        done(QDialog::Accepted);
    }

    QStringList chosen() const { return chosen_.isEmpty() ? selectedFiles() : chosen_; }

private:
    // A path typed into the name field selects its file wherever it lies (in a folder below,
    // elsewhere, from the home folder), so the selection is not always in the folder shown: the
    // model's own path of the file is the one to take.
    QString filePath(const QModelIndex& index) const {
        const QString path = index.data(QFileSystemModel::FilePathRole).toString();
        return path.isEmpty() ? directory().absoluteFilePath(index.data().toString()) : path;
    }
    QStringList chosen_;
};

}  // namespace

std::vector<std::filesystem::path> QtMediaPanels::chooseFiles(const OpenPanelRequest& request) {
    FilesAndFoldersDialog dialog(QApplication::activeWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.prompt));
    if (request.chooseFiles) dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    else {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    }
    if (request.chooseFiles && request.chooseFolders) {
        for (auto* view : dialog.findChildren<QAbstractItemView*>())
            view->setSelectionMode(request.multiple ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
    }
    QStringList filters;
    for (const std::string& filter : request.nameFilters) filters << QString::fromStdString(filter);
    if (!filters.isEmpty()) dialog.setNameFilters(filters);
    if (request.directory) dialog.setDirectory(QString::fromStdString(request.directory->string()));
    if (!request.message.empty())
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* label = new QLabel(QString::fromStdString(request.message), &dialog);
            label->setWordWrap(true);
            grid->addWidget(label, grid->rowCount(), 0, 1, grid->columnCount());
        }
    if (dialog.exec() != QDialog::Accepted) return {};
    std::vector<std::filesystem::path> urls;
    for (const QString& file : dialog.chosen()) urls.emplace_back(file.toStdString());
    return urls;
}

bool QtMediaPanels::askRelinkAll(const std::string& message, const std::string& informativeText) {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Question);
    box.setText(QString::fromStdString(message));
    box.setInformativeText(QString::fromStdString(informativeText));
    QPushButton* relinkAll = box.addButton("Relink All", QMessageBox::AcceptRole);
    box.addButton("Not Now", QMessageBox::RejectRole);
    box.setDefaultButton(relinkAll);
    box.exec();
    return box.clickedButton() == relinkAll;
}

}  // namespace velmorant
