/*
 * Moves a path to the Trash through QFile and turns the outcome into nothing on success or a
 * reason on failure.
 */
#include "ui/recordings/model/Trasher.h"

#include <QFile>
#include <QString>

namespace velmorant {

namespace {

class SystemTrasher final : public Trasher {
public:
    std::optional<std::string> moveToTrash(const std::filesystem::path& path) override {
        QFile file(QString::fromStdString(path.string()));
        if (file.moveToTrash()) return std::nullopt;
        QString error = file.errorString();
        // A failure carries a readable reason even when Qt supplies no text.
        if (error.isEmpty()) error = QStringLiteral("The Trash could not take this folder.");
        return error.toStdString();
    }
};

}  // namespace

std::shared_ptr<Trasher> Trasher::system() { return std::make_shared<SystemTrasher>(); }

}  // namespace velmorant
