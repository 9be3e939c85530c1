#pragma once
// The sheet in which the operator writes an overlay slot's title: layout, two lines, the accent
// of a lower third, and a preview drawn by the same renderer that draws titles over Program.
// Nothing reaches the slot before Save.
#include <functional>
#include <memory>
#include <vector>

#include <QDialog>
#include <QWidget>

#include "base/Connection.h"
#include "program/TitleContent.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmorant {

class AppSettings;
class SegmentedControl;
class TitleRenderer;
struct OverlayContent;
struct ProgramState;

/// The title at half the size Program draws it, over a grey gradient; a new 960 × 540 picture
/// per redraw.
class TitlePreview final : public QWidget {
public:
    explicit TitlePreview(std::shared_ptr<const TitleRenderer> renderer, QWidget* parent = nullptr);
    void setTitle(TitleContent title);
    const TitleContent& title() const { return title_; }
    /// The renderer's picture of `title` at 960 × 540 as an image; null when it gives none.
    QImage render() const;
    QSize sizeHint() const override { return {480, 270}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const TitleRenderer> renderer_;
    TitleContent title_;
};

class TitleEditorSheet final : public QDialog {
public:
    /// Puts the saved title into slot `number`.
    using SaveTitle = std::function<void(int number, const OverlayContent& content)>;
    /// The slot is read from `settings` as the sheet opens; `program` says whether it is on air.
    /// `renderer` draws the preview (none: the Qt renderer of Program's titles).
    TitleEditorSheet(ProgramState& program, const AppSettings& settings, SaveTitle saveTitle, int number,
                     std::shared_ptr<const TitleRenderer> renderer = nullptr, QWidget* parent = nullptr);

    /// Shows the sheet window-modally without blocking.
    void present();

    int number() const { return number_; }
    const TitleContent& title() const { return title_; }
    SegmentedControl* layoutPicker() const { return layout_; }
    QLineEdit* line1Field() const { return line1_; }
    QLineEdit* line2Field() const { return line2_; }
    QComboBox* colourPicker() const { return colour_; }
    TitlePreview* preview() const { return preview_; }
    /// The on-air note (shown only while the slot is on air).
    QLabel* onAirNote() const { return onAirNote_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

    void save();

private:
    void setTitle(TitleContent title);
    void applyTemplate();

    ProgramState& program_;
    SaveTitle saveTitle_;
    int number_;
    TitleContent title_;
    SegmentedControl* layout_ = nullptr;
    QLineEdit* line1_ = nullptr;
    QLineEdit* line2_ = nullptr;
    QLabel* colourLabel_ = nullptr;
    QComboBox* colour_ = nullptr;
    TitlePreview* preview_ = nullptr;
    QWidget* onAirNoteRow_ = nullptr;
    QLabel* onAirNote_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    std::vector<Connection> connections_;
};

}  // namespace velmorant
