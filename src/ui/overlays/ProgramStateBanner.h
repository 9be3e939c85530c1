#pragma once
// The badge beside the Program monitor's title that names what viewers get: icon, bold title,
// a detail where there is room, and the mute icon. The badge itself paints only when the air
// state or its look changes; the texts that follow the clocks or the wall clock live in one
// child leaf (a clock leaf, or a once-a-second elapsed time), so a clock tick repaints the leaf
// alone. The accessible element is the badge: "Program state", the spoken line as its value.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QTimer>

#include "app/ProgramAirState.h"
#include "base/Connection.h"
#include "ui/overlays/UseProgramStateBanner.h"
#include "ui/stage/ProgramBannerView.h"

class QLabel;

namespace velmorant {

class AppSettings;
class ClockLeafBinding;
class ElidingLabel;
struct ProgramState;
struct RecordingState;
struct SwitchingState;

/// What the badge shows, from the model's values; the detail is described, not built.
struct ProgramBannerLook {
    ProgramAirState air = ProgramAirState::live;
    std::string symbol;
    std::string title;
    /// None: the neutral fill.
    std::optional<QColor> fill;
    /// White, black, or none for the primary text colour.
    std::optional<QColor> ink;
    bool innerBorder = false;
    bool muted = false;
    std::string help;

    enum class Detail { none, text, clock, elapsed };
    Detail detail = Detail::none;
    /// The fixed detail text (`text`); elided in the middle when it is a name.
    std::string detailText;
    bool elideMiddle = false;
    /// The date an elapsed detail counts from.
    std::optional<Date> since;
    bool operator==(const ProgramBannerLook&) const = default;
};

class ProgramStateBanner final : public ProgramBannerView {
public:
    ProgramStateBanner(AppState& state, bool compact, std::optional<Date> heldSince, std::optional<Date> bypassSince,
                       QWidget* parent = nullptr);
    ~ProgramStateBanner() override;

    /// The delay has recorded enough and waits for Go To Program.
    static bool ready(const ProgramState& program, const AppSettings& settings);
    /// "2 Cam B" for the live switcher input, else the device's name, else none.
    static std::optional<std::string> liveName(const SwitchingState& switching, const RecordingState& recording);
    static ProgramBannerLook derive(const AppState& state, std::optional<Date> heldSince, std::optional<Date> bypassSince);
    /// The clock-driven detail of `air` (the delay, the build countdown, the replay offset).
    static std::string clockDetail(const AppState& state, ProgramAirState air);
    static std::string helpText(const AppState& state, ProgramAirState air);
    /// The line a screen reader speaks, at `now`.
    static std::string spoken(const AppState& state, ProgramAirState air, std::optional<Date> heldSince, Date now);

    void setCompact(bool compact) override;
    bool compact() const { return compact_; }
    /// The wall clock of the elapsed timers and the spoken line (the system clock unless set).
    void setClock(std::function<Date()> now);

    const ProgramBannerLook& look() const { return look_; }
    /// The full form (with the detail) is shown.
    bool showsDetail() const { return showsDetail_; }
    /// The detail leaf, when the state has one.
    QLabel* detailLeaf() const;
    /// The elapsed-time timer, while an elapsed detail shows.
    const QTimer* elapsedTimer() const { return elapsedLeaf_ ? &elapsedTick_ : nullptr; }
    std::string spokenLine() const;
    int paints() const { return paints_; }
    /// Re-reads the elapsed detail and the spoken line now (the one-second tick).
    void tick();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void datesChanged() override { refresh(); }

private:
    void refresh();
    void rebuildDetail();
    void placeDetail();
    void scheduleTick();
    void showLeafText(ElidingLabel* leaf, const QString& text);
    int formWidth(bool withDetail) const;
    int detailWidth() const;
    QColor inkColor() const;
    QColor backgroundColor() const;
    QFont titleFont() const;

    AppState& state_;
    bool compact_;
    std::function<Date()> now_;
    ProgramBannerLook look_;
    bool derived_ = false;
    bool showsDetail_ = true;
    ElidingLabel* staticLeaf_ = nullptr;
    ElidingLabel* clockLeaf_ = nullptr;
    std::unique_ptr<ClockLeafBinding> clockBinding_;
    ElidingLabel* elapsedLeaf_ = nullptr;
    QTimer elapsedTick_;
    std::unique_ptr<ClockLeafBinding> spokenBinding_;
    std::vector<Connection> connections_;
    int paints_ = 0;
};

}  // namespace velmorant
