#pragma once
// The strip of controls above the timeline canvas: the edit tool picker at the left (in Program
// focus only), the replay transport in the middle, and at the right the window picker, the
// framing picker and, while an archive is open, an archive label. `TimelineBarLayout` pins the
// left and right groups to the edges and centres the transport between them; when the bar is
// narrow it takes the first of three tighter forms that fits (compact transport; then symbols
// for the tools and the archive and half the spacing). Main thread.
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include <QLayout>
#include <QWidget>

#include "base/Connection.h"
#include "base/WholeModelFor.h"
#include "timeline/EditTool.h"
#include "ui/kit/model/Theme.h"
#include "ui/overlays/DeckTransportControls.h"
#include "ui/timeline/model/TimelineBarLayoutRule.h"
#include "ui/timeline/model/TimelineFraming.h"
#include "ui/timeline/TimelineWindowPicker.h"

class QButtonGroup;
class QToolButton;

namespace velmorant {

class AppSettings;
class Clocks;
class DelayEditsModel;
class FootageQueries;
class ProgramStatusQueries;
class ReplayActionsModel;
struct DeckSectionState;
struct ProgramState;
struct RecordingState;

/// What the bar reads and what its pickers read: whether Up Next may frame, the footage's rate,
/// the sidebar and the tool, the recording, Program's delay, the replay's archive, the edit's
/// timeline fields, the settings and the clocks; and what its replay transport reads.
struct TimelineBarSources {
    const ProgramStatusQueries& status;
    const FootageQueries& footage;
    DeckSectionState& deck;
    RecordingState& recording;
    ProgramState& program;
    ReplayActionsModel& replay;
    DelayEditsModel& edits;
    AppSettings& settings;
    Clocks& clocks;
    DeckTransportSources transport;

    /// Each part is one of the model's.
    template <class Model>
    static TimelineBarSources of(Model& model) {
        return {model,
                model,
                model,
                model,
                model,
                model.replayModel,
                model.delayEditsModel,
                model.settings(),
                model.clocks,
                DeckTransportSources::of(model)};
    }
};

/// Slot 0 pinned left, 2 pinned right, any other centred between them; each child at its
/// size hint, never shrunk, vertically centred, as TimelineBarLayoutRule places them.
class TimelineBarLayout final : public QLayout {
public:
    explicit TimelineBarLayout(QWidget* parent = nullptr) : QLayout(parent) {}
    ~TimelineBarLayout() override;

    void addWidget(QWidget* widget, int slot);
    void setBarSpacing(int spacing);
    int barSpacing() const { return spacing_; }

    void addItem(QLayoutItem* item) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override { return {0, sizeHint().height()}; }
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(items_.size()); }
    /// How often the children were placed.
    int placements() const { return placements_; }

private:
    std::vector<std::pair<QLayoutItem*, int>> items_;
    int spacing_ = 16;
    int placements_ = 0;
};

class TimelineBar final : public QWidget {
public:
    enum class Variant { a, b, c };

    /// `windowActions` go to the window picker; `onSelectFraming` hears a framing chosen.
    TimelineBar(const TimelineBarSources& sources, TimelineWindowPicker::Actions windowActions,
                std::function<void(TimelineFraming)> onSelectFraming, QWidget* parent = nullptr);
    /// The same over the whole model.
    template <class Model>
        requires WholeModelFor<Model, TimelineBarSources>
    TimelineBar(Model& model, TimelineWindowPicker::Actions windowActions,
                std::function<void(TimelineFraming)> onSelectFraming, QWidget* parent = nullptr)
        : TimelineBar(TimelineBarSources::of(model), std::move(windowActions), std::move(onSelectFraming), parent) {}
    ~TimelineBar() override;

    /// The deck's compact flag: A and B both use the compact transport, the controls are small.
    void setCompact(bool compact);
    /// The framing mode the view computed.
    void setMode(TimelineFramingMode mode);
    TimelineFramingMode mode() const { return mode_; }

    bool isProgramFocus() const;
    Variant variant() const { return variant_; }
    /// The ideal width of a variant with the bar's present content.
    int idealWidth(Variant variant) const;

    TimelineBarLayout* barLayout() const { return layout_; }
    QWidget* toolPicker() const { return tools_; }
    QToolButton* toolButton(EditTool tool) const { return toolButtons_[size_t(tool)]; }
    QToolButton* framingButton(TimelineFraming framing) const;
    TimelineWindowPicker* windowPicker() const { return windowPicker_; }
    DeckTransportControls* transport() const { return transport_; }
    QToolButton* archiveLabel() const { return archive_; }
    QWidget* heading() const { return heading_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshModel();
    void refreshFraming();
    /// The tools' symbols in the primary ink and the archive's in the secondary one.
    void paintSymbols();
    /// Puts the bar in `variant`'s form (no work when it is in it already).
    void applyVariant(Variant variant);
    void chooseVariant();
    /// Measures the three variants' widths from their parts (only after a content change).
    void measure();

    const ProgramStatusQueries& status_;
    DeckSectionState& deck_;
    ReplayActionsModel& replay_;
    std::function<void(TimelineFraming)> onSelectFraming_;
    bool compact_ = false;
    TimelineFramingMode mode_ = TimelineFramingMode::latest;
    /// The appearance the symbols were last drawn for.
    std::optional<ColorScheme> symbolsScheme_;
    Variant variant_ = Variant::a;
    bool formApplied_ = false;
    std::array<int, 3> widths_{};
    bool measured_ = false;
    TimelineBarLayout* layout_;
    QWidget* tools_;
    QButtonGroup* toolGroup_;
    std::array<QToolButton*, 3> toolButtons_{};
    DeckTransportControls* transport_;
    QWidget* right_;
    TimelineWindowPicker* windowPicker_;
    QButtonGroup* framingGroup_;
    QToolButton* upNext_;
    QToolButton* latest_;
    QToolButton* archive_;
    QWidget* heading_;
    ConnectionBag connections_;
};

}  // namespace velmorant
