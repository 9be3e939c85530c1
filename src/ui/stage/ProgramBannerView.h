#pragma once
// The Program state banner beside the Program monitor's title, as the monitor sees it: it hands
// the banner the compact flag and when the hold and the bypass now shown began. The banner
// itself is built above the stage, which cannot link it; the application registers its maker
// (`setProgramBannerMaker`) before any window is built, and without one the monitor shows an
// empty banner.
#include <functional>
#include <optional>

#include <QWidget>

#include "base/Json.h"

namespace velmorant {

class AppState;

class ProgramBannerView : public QWidget {
public:
    ProgramBannerView(std::optional<Date> heldSince, std::optional<Date> bypassSince, QWidget* parent = nullptr)
        : QWidget(parent), heldSince_(heldSince), bypassSince_(bypassSince) {}
    void setHeldSince(std::optional<Date> since);
    void setBypassSince(std::optional<Date> since);
    std::optional<Date> heldSince() const { return heldSince_; }
    std::optional<Date> bypassSince() const { return bypassSince_; }
    virtual void setCompact(bool) {}

protected:
    /// One of the two dates changed.
    virtual void datesChanged() {}

private:
    std::optional<Date> heldSince_, bypassSince_;
};

using ProgramBannerMaker = std::function<ProgramBannerView*(AppState& state, bool compact, std::optional<Date> heldSince,
                                                            std::optional<Date> bypassSince)>;
/// Sets the maker of every Program monitor's banner made afterwards (none: the empty banner).
void setProgramBannerMaker(ProgramBannerMaker maker);
/// The registered banner, else an empty one.
ProgramBannerView* makeProgramBanner(AppState& state, bool compact, std::optional<Date> heldSince,
                                     std::optional<Date> bypassSince);

}  // namespace velmorant
