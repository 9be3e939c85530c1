#pragma once
// The badge beside the Program monitor's title that names what viewers get: icon, bold title,
// a detail where there is room, and the mute icon. The badge itself paints only when the air
// state or its look changes; the texts that follow the clocks or the wall clock live in one
// child leaf (a clock leaf, or a once-a-second elapsed time), so a clock tick repaints the leaf
// alone. The accessible element is the badge: "Program state", the spoken line as its value.
// What it shows comes from ProgramStateBannerRules.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QTimer>

#include "base/Connection.h"
#include "ui/overlays/UseProgramStateBanner.h"
#include "ui/overlays/model/ProgramStateBannerRules.h"
#include "ui/stage/ProgramBannerView.h"

class QLabel;

namespace velmorant {

class ClockLeafBinding;
class ElidingLabel;

class ProgramStateBanner final : public ProgramBannerView {
public:
    ProgramStateBanner(const ProgramStateBannerSources& sources, bool compact, std::optional<Date> heldSince,
                       std::optional<Date> bypassSince, QWidget* parent = nullptr);
    /// The same over a model that is all of the sources' parts (the application's).
    template <class Model>
    ProgramStateBanner(Model& model, bool compact, std::optional<Date> heldSince, std::optional<Date> bypassSince,
                       QWidget* parent = nullptr)
        : ProgramStateBanner(ProgramStateBannerSources::of(model), compact, heldSince, bypassSince, parent) {}
    ~ProgramStateBanner() override;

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

    const ProgramStateBannerSources sources_;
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
