#pragma once
// The displays as Qt's screens report them. Qt's own order need not start with the primary
// screen; this list does. Screen additions, removals, a new primary and geometry changes are
// gathered into one notice delivered from the event loop.
#include <vector>

#include <QObject>
#include <QTimer>

#include "ui/outputs/model/ScreenDirectory.h"

class QScreen;

namespace velmorant {

class QScreenDirectory : public QObject, public ScreenDirectory {
public:
    /// Needs a QGuiApplication.
    QScreenDirectory();
    ~QScreenDirectory() override;

    std::vector<DisplayInfo> displays() const override;
    bool placeFullScreen(QWidget& window, const DisplayInfo& display) override;
    [[nodiscard]] Connection connectChanged(std::function<void()> listener) override;

    /// The display of one screen, by `ScreenDirectory::describe`.
    static DisplayInfo describe(const QScreen& screen, bool isPrimary);
    using ScreenDirectory::describe;
    /// Qt's screens with the primary one first.
    static std::vector<QScreen*> screensPrimaryFirst();

private:
    void watch(QScreen* screen);
    void changed();

    QTimer coalesce_;
    Signal<> changed_;
};

}  // namespace velmorant
