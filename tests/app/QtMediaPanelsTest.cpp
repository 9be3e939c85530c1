// The Add Media dialog as the operator uses it: a name or path typed into the file name field
// and accepted gives that file, wherever the dialog is showing, like a file clicked in it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

#include "app/QtMediaPanels.h"
#include "support/TestSupport.h"

namespace velmorant {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

OpenPanelRequest addMedia(const fs::path& shown) {
    OpenPanelRequest request;
    request.title = "Add Media";
    request.prompt = "Add";
    request.chooseFiles = request.chooseFolders = request.multiple = true;
    request.nameFilters = {"Media (*.mov *.mp4 *.png)"};
    request.directory = shown;
    return request;
}

/// Runs the dialog; once it shows its folder, `act` works on it and then it is accepted.
std::vector<fs::path> choose(const OpenPanelRequest& request, std::function<void(QFileDialog&)> act) {
    QTimer poll;
    poll.setInterval(10);
    int ticks = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* list = dialog->findChild<QListView*>("listView");
        // The folder is read on a thread of the file system model: wait until its files are
        // listed, and give up (nothing chosen) after a generous minute.
        if (!list || !list->model() || list->model()->rowCount(list->rootIndex()) == 0) {
            if (++ticks > 6000) {
                poll.stop();
                dialog->reject();
            }
            return;
        }
        poll.stop();
        act(*dialog);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    poll.start();
    return QtMediaPanels().chooseFiles(request);
}

void typeInto(QFileDialog& dialog, const QString& text) {
    auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->setText(text);
}

class TypedPaths : public testing::Test {
protected:
    test::TemporaryFolder folder;
    fs::path shown = folder.path() / "Shown";
    fs::path other = folder.path() / "Other";
    void SetUp() override {
        touch(shown / "here.mov");
        touch(shown / "sub" / "below.mov");
        touch(other / "there.mp4");
    }
};

TEST_F(TypedPaths, ATypedPathGivesThatFileWhereverTheDialogShows) {
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", folder.path().c_str(), 1);
    struct Case {
        const char* what;
        QString typed;
        fs::path expected;
    } cases[] = {
        {"a name in the folder shown", "here.mov", shown / "here.mov"},
        {"a path into a folder below", "sub/below.mov", shown / "sub" / "below.mov"},
        {"an absolute path elsewhere", QString::fromStdString((other / "there.mp4").string()), other / "there.mp4"},
        {"a path from the home folder", "~/Other/there.mp4", other / "there.mp4"},
    };
    for (const Case& c : cases) {
        const auto chosen = choose(addMedia(shown), [&](QFileDialog& dialog) { typeInto(dialog, c.typed); });
        ASSERT_EQ(chosen.size(), 1u) << c.what;
        EXPECT_EQ(fs::weakly_canonical(chosen[0]), fs::weakly_canonical(c.expected)) << c.what;
    }
    if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

TEST_F(TypedPaths, AFileClickedInTheDialogIsGivenAsItWas) {
    const auto chosen = choose(addMedia(shown), [&](QFileDialog& dialog) {
        auto* list = dialog.findChild<QListView*>("listView");
        const QModelIndex root = list->rootIndex();
        for (int row = 0; row < list->model()->rowCount(root); ++row) {
            const QModelIndex index = list->model()->index(row, 0, root);
            if (index.data().toString() == "here.mov")
                list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    });
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(fs::weakly_canonical(chosen[0]), fs::weakly_canonical(shown / "here.mov"));
}

}  // namespace
}  // namespace velmorant
