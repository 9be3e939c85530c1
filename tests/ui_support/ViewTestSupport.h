#pragma once
// Helpers of the interface's tests. Every view is tested the same way: table tests call its pure
// `derive` with plain inputs; a few widget tests build it offscreen over a test model, `grab()`
// it and probe pixels at known points, and QTest drives a handful of clicks and keys.
#include <memory>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTextDocument>
#include <QWidget>

#include "AppTestSupport.h"
#include "ModelTestSupport.h"
#include "support/QtApplicationEnvironment.h"
#include "ui/kit/AccessibilitySettings.h"

namespace velmorant::test {

/// The application object of a view test program (register once per program).
inline testing::Environment* const viewApplication =
    testing::AddGlobalTestEnvironment(new QtApplicationEnvironment<QApplication>);

/// The widget drawn at its size hint (or its current size), one device pixel per pixel.
inline QImage grabbed(QWidget& widget) {
    widget.ensurePolished();
    if (widget.size().isEmpty() || widget.size() != widget.sizeHint()) widget.resize(widget.sizeHint());
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

/// The colour of a push button's face just above its title, where a filled (prominent) style
/// shows its tint and a plain one its frame's gradient.
inline QColor buttonFace(QWidget& button) {
    const QImage image = button.grab().toImage();
    return image.pixelColor(image.width() / 2, 3);
}

/// The characters a tool tip shows: Qt draws a tip that looks like markup as markup.
inline QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

/// Accessibility values installed for the life of the object (a fake of the system's).
class ScopedAccessibility {
public:
    explicit ScopedAccessibility(AccessibilitySettings::Values values = {})
        : settings_(std::make_shared<SettableAccessibilitySettings>(values)) {
        AccessibilitySettings::install(settings_);
    }
    ~ScopedAccessibility() { AccessibilitySettings::install(nullptr); }
    void set(AccessibilitySettings::Values values) { settings_->set(values); }

private:
    std::shared_ptr<SettableAccessibilitySettings> settings_;
};

}  // namespace velmorant::test
