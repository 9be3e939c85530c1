#pragma once
// The inputs bar's trailing row of overlay slots: the caption "Overlays" and the four tiles,
// and the title editor of the slot whose title is being edited.
#include <array>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

namespace velmorant {

class AppState;
class OverlayTile;
class TitleEditorSheet;
class TitleRenderer;

class OverlayBar final : public QWidget {
public:
    explicit OverlayBar(AppState& state, QWidget* parent = nullptr);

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

    AppState& state_;
    bool compact_ = false;
    QWidget* caption_ = nullptr;
    std::array<OverlayTile*, 4> tiles_{};
    std::optional<int> editingTitle_;
    QPointer<TitleEditorSheet> sheet_;
    std::shared_ptr<const TitleRenderer> renderer_;
};

}  // namespace velmorant
