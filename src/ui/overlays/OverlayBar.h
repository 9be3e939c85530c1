#pragma once
// The inputs bar's trailing row of overlay slots: the caption "Overlays" and the four tiles,
// and the title editor of the slot whose title is being edited.
#include <array>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "base/WholeModelFor.h"
#include "ui/overlays/OverlayTile.h"

namespace velmorant {

class TitleEditorSheet;
class TitleRenderer;

/// What the bar reads: its tiles' parts, of which the title editor reads Program's overlays and
/// the settings and saves through the overlay commands.
struct OverlayBarSources {
    OverlayTileSources tiles;

    template <class Model>
    static OverlayBarSources of(Model& model) {
        return {OverlayTileSources::of(model)};
    }
};

class OverlayBar final : public QWidget {
public:
    explicit OverlayBar(const OverlayBarSources& sources, QWidget* parent = nullptr);
    template <class Model>
        requires WholeModelFor<Model, OverlayBarSources>
    explicit OverlayBar(Model& model, QWidget* parent = nullptr) : OverlayBar(OverlayBarSources::of(model), parent) {}

    void setCompact(bool compact);
    bool compact() const { return compact_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    OverlayTile* tile(int number) const { return tiles_.at(size_t(number - 1)); }
    /// The slot whose title editor is open; none while it is closed.
    std::optional<int> editingTitle() const { return editingTitle_; }
    TitleEditorSheet* titleSheet() const;
    /// Opens the title editor for slot `number`.
    void editTitle(int number);
    /// The preview's renderer (none: the Qt renderer).
    void setTitleRenderer(std::shared_ptr<const TitleRenderer> renderer) { renderer_ = std::move(renderer); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int spacing = 6;
    void place();

    const OverlayBarSources sources_;
    bool compact_ = false;
    QWidget* caption_ = nullptr;
    std::array<OverlayTile*, 4> tiles_{};
    std::optional<int> editingTitle_;
    QPointer<TitleEditorSheet> sheet_;
    std::shared_ptr<const TitleRenderer> renderer_;
};

}  // namespace velmorant
