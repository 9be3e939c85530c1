#pragma once
// The painted button of the deck's Program chips and safety rail: a capsule (or a rounded
// rectangle) with an optional fill, outline and symbol before the title. It lays out every title
// it can show, so it keeps one width whichever it shows, and it can refuse clicks while staying
// enabled (its help stays readable). Its symbol can pulse; the pulse runs only while the button
// is shown, wanted and reduce motion is off.
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QColor>

#include "base/Connection.h"

class QVariantAnimation;

namespace velmorant {

class DeckButton : public QAbstractButton {
public:
    struct Look {
        /// None: the plain bordered look.
        QColor fill;
        /// None: the palette's text colour.
        QColor ink;
        QColor outline;
        double outlineWidth = 0;
        std::string symbol;
        bool operator==(const Look&) const = default;
    };

    explicit DeckButton(QWidget* parent = nullptr);
    ~DeckButton() override;

    /// Every title the button can show; its width is that of the widest (with `widthSymbol`).
    void setVariants(std::vector<QString> titles, bool widthSymbol);
    void setTitle(const QString& title);
    /// A fill change eases over 200 ms unless `animate` is false or reduce motion is on.
    void setLook(const Look& look, bool animate = false);
    const Look& look() const { return look_; }
    /// The fill drawn now (mid-animation: the blend).
    QColor shownFill() const { return shownFill_; }
    /// The running fill change, none before the first (tests move it to its end).
    QVariantAnimation* fillChange() const { return fade_; }
    void setCapsule(bool capsule) { capsule_ = capsule, update(); }
    void setMinimumLabelWidth(int width) { minimumLabel_ = width, updateGeometry(); }
    /// Clicks are swallowed while refused; the button stays enabled.
    void setRefusesClicks(bool refuses) { refuses_ = refuses; }
    bool refusesClicks() const { return refuses_; }
    void setPulse(bool wanted);
    bool pulseRunning() const;
    int paints() const { return paints_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updatePulse();

    std::vector<QString> variants_;
    bool widthSymbol_ = false;
    Look look_;
    QColor shownFill_;
    QVariantAnimation* fade_ = nullptr;
    QVariantAnimation* pulse_ = nullptr;
    double symbolOpacity_ = 1;
    bool pulseWanted_ = false;
    bool capsule_ = true;
    bool refuses_ = false;
    int minimumLabel_ = 0;
    int paints_ = 0;
    Connection accessibility_;
};

/// The ink and fill of the on-air red: sRGB (192, 0, 19).
QColor onAirTint();

}  // namespace velmorant
