#pragma once
// The frame every stage monitor is drawn in: a one-line header (title, optional subtitle, the
// monitor's trailing controls) above a picture well. The well shows the picture fitted to 16:9
// on the well colour, an optional slate over it, the monitor's overlay on top, the tally border
// and the highlight ring. The frame reads nothing of the model: the owning monitor passes every
// value in, and clock-driven texts as leaf functions that only their leaf re-evaluates.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include "base/Connection.h"
#include "ui/kit/model/Theme.h"
#include "ui/stage/ClockLeaf.h"
#include "ui/stage/MonitorSlate.h"
#include "ui/stage/model/MonitorHeader.h"
#include "ui/stage/model/MonitorTally.h"

class QHBoxLayout;
class QLabel;
class QMenu;

namespace velmorant {

class FitChooser;

/// Opens a context menu of `entries` at `at` (global); nothing without entries or when they
/// add none.
void execContextEntries(QWidget* owner, const std::function<void(QMenu&)>& entries, const QPoint& at);

/// A widget that counts its paints (the tests and the benchmark show what a tick repaints).
template <class Base>
class PaintCounted : public Base {
public:
    using Base::Base;
    int paints() const { return paints_; }

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints_;
        Base::paintEvent(event);
    }

private:
    int paints_ = 0;
};

class MonitorFrame : public QWidget {
public:
    /// The header's texts.
    using Header = MonitorHeader;

    using SubtitleForm = MonitorHeader::SubtitleForm;

    /// `video`, `overlay` and `headerTrailing` may be none; the frame takes them.
    MonitorFrame(Clocks& clocks, Header header, bool compact, QWidget* video, QWidget* overlay,
                 QWidget* headerTrailing, QWidget* parent = nullptr);
    ~MonitorFrame() override;

    /// Height of the header row.
    static int headerHeight(bool compact) { return compact ? 22 : 28; }

    void setHeader(Header header, QWidget* titleAccessory = nullptr);
    const Header& header() const { return header_; }
    void setTally(MonitorTally tally);
    MonitorTally tally() const { return tally_; }
    void setHighlighted(bool highlighted);
    bool highlighted() const { return highlighted_; }
    void setSlate(std::optional<MonitorSlate> slate);
    void setCompact(bool compact);
    /// Replaces the picture (the old one is deleted).
    void setVideo(QWidget* video);

    QWidget* video() const { return video_; }
    QWidget* overlay() const { return overlay_; }
    QWidget* headerTrailing() const { return trailing_; }
    QWidget* well() const;
    QLabel* titleLabel() const { return title_; }
    QWidget* titleAccessory() const { return accessory_; }
    MonitorSlateView* slateView() const { return slateView_; }
    /// None without a subtitle slot.
    FitChooser* subtitleSlot() const { return subtitleSlot_; }
    std::optional<SubtitleForm> shownSubtitleForm() const;
    /// The leaf that shows the live subtitle in the full candidate; none without one.
    ClockLeafText* subtitleLeafText() const { return subtitleLeafText_; }
    const ClockLeafHelp* titleHelpLeaf() const { return titleHelpLeaf_; }
    /// The owner refreshes it when a model value its function reads, other than the clocks, changed.
    ClockLeafHelp* titleHelpLeaf() { return titleHelpLeaf_; }
    /// The picture rectangle inside the well, in the well's coordinates.
    QRectF pictureRect() const;
    /// The corner radius of the well.
    double cornerRadius() const;
    /// The highlight ring's current opacity (0 … 0.9).
    double ringOpacity() const { return ringOpacity_; }
    /// The tally border as it is drawn now: part way to the new tally's while a change eases in
    /// over 0.2 s (at once with reduce motion on, or before the frame is shown).
    std::vector<TallyStroke::Line> shownTallyLines() const;
    /// The running change of tally (tests move it to its end).
    QVariantAnimation& tallyChange() { return tallyChange_; }
    /// Paints of the frame itself, its header and its well (the leaves not counted).
    int framePaints() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    class Well;
    class Decoration;
    friend class Well;
    friend class Decoration;

    void buildHeader(QWidget* titleAccessory);
    QWidget* subtitleCandidate(SubtitleForm form);
    void updateAccessibility();
    void placeWell();

    Clocks& clocks_;
    Header header_;
    bool compact_;
    MonitorTally tally_ = MonitorTally::neutral;
    bool highlighted_ = false;
    double ringOpacity_ = 0;
    std::optional<MonitorSlate> slate_;

    PaintCounted<QWidget>* headerWidget_ = nullptr;
    QHBoxLayout* headerLayout_ = nullptr;
    QLabel* title_ = nullptr;
    QPointer<QWidget> accessory_;
    FitChooser* subtitleSlot_ = nullptr;
    ClockLeafText* subtitleLeafText_ = nullptr;
    ClockLeafHelp* titleHelpLeaf_ = nullptr;
    QWidget* trailing_ = nullptr;
    Well* well_ = nullptr;
    QWidget* video_ = nullptr;
    QWidget* overlay_ = nullptr;
    MonitorSlateView* slateView_ = nullptr;
    Decoration* decoration_ = nullptr;
    QVariantAnimation ring_;
    QVariantAnimation tallyChange_;
    std::vector<TallyStroke::Line> tallyFrom_;
    double tallyProgress_ = 1;
    Connection accessibility_;
    int paints_ = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace velmorant
