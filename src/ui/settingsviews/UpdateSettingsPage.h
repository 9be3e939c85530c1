#pragma once
// The Updates page of the settings window: what `deriveUpdateSettings` makes of the update
// controller and the model, shown as three sections (the installed version, the feed's host, the
// last check and the line of an update held back; "Automatic Updates" with the switch and the
// operator's check, or why there are none; "What's New" from the release notes). The switch and
// the button act on the model's `UpdateController`.
//
// The settings window lists it as its "Updates" page and gives it the settings and the model's
// update state (and the notes, the compiled-in ones by default).
#include <vector>

#include <QWidget>

#include "app/ReleaseNote.h"
#include "app/UpdateSettingsContent.h"
#include "base/Connection.h"
#include "base/Json.h"

namespace velmorant {

class AppSettings;
struct UpdateState;

class UpdateSettingsPage final : public QWidget {
public:
    UpdateSettingsPage(AppSettings& settings, UpdateState& updates,
                       std::vector<ReleaseNote> notes = ReleaseNote::bundledOnce(), QWidget* parent = nullptr);

    /// Reads the controller and the model again, as each showing of the page does, and redraws
    /// the rows when what they show changed.
    void refresh();
    const UpdateSettingsContent& content() const { return content_; }
    /// The automatic-check switch's value as last read from the updater (on without a controller).
    bool automatic() const { return automatic_; }

    /// The page's inputs from the settings and the model's update state.
    static UpdateSettingsInput inputs(const AppSettings& settings, const UpdateState& updates,
                                      const std::vector<ReleaseNote>& notes);
    /// A check's date as the page shows it: the abbreviated date and the short time, local.
    static std::string lastCheckedText(Date date);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* build();

    AppSettings& settings_;
    UpdateState& updates_;
    const std::vector<ReleaseNote> notes_;
    UpdateSettingsContent content_;
    bool automatic_ = true;
    QWidget* body_ = nullptr;
    ConnectionBag model_;
};

}  // namespace velmorant
