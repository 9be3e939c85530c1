/*
 * Shows an edit's receipt as an icon, one line of differently coloured parts and an Undo button.
 * Setting a receipt turns it into an ordered list of texts and inks, which a private widget paints
 * from left to right until the width runs out. The inks are resolved at that moment, so a change
 * of appearance sets the same receipt again. Undo also depends on the program's delay status,
 * which this row does not subscribe to: its owner calls `refreshUndo` when that status changes.
 */
#include "ui/timeline/EditReceipt.h"

#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "app/ProgramState.h"
#include "control/OperatorActions.h"
#include "ui/kit/AccessibilitySettings.h"
#include "ui/kit/InkFollower.h"
#include "ui/kit/model/Fonts.h"
#include "ui/kit/model/ShortcutText.h"
#include "ui/kit/model/SymbolIcon.h"
#include "ui/kit/model/Theme.h"

namespace velmorant {

namespace {

/// The receipt's one line: parts in their own inks, cut at its end when it does not fit.
class ReceiptLine final : public QWidget {
public:
    struct Part {
        QString text;
        QColor color;
    };
    explicit ReceiptLine(QWidget* parent) : QWidget(parent) {
        setFont(Fonts::caption());
        // `Ignored` lets the row squeeze the line below the width of its text; painting then
        // elides what does not fit.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    }
    void setParts(std::vector<Part> parts) {
        parts_ = std::move(parts);
        // The size hint is measured from the text, so the layout has to be told as well as the
        // painter.
        updateGeometry();
        update();
    }
    // The whole text, without the elision that painting may apply.
    QString plain() const {
        QString out;
        for (const Part& part : parts_) out += part.text;
        return out;
    }
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(plain()), fontMetrics().height()}; }
    QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics = fontMetrics();
        // Centres the text by its ascent and descent. For height 20, ascent 11 and descent 3 the
        // baseline is (20 + 11 - 3) / 2 = 14, which leaves 3 above and 3 below.
        const int baseline = (height() + metrics.ascent() - metrics.descent()) / 2;
        int x = 0;
        // Each part starts where the last one ended. At width 100, parts of 60, 30 and 40 leave
        // the third a room of 10: it is elided to that and ends the loop.
        for (const Part& part : parts_) {
            const int room = width() - x;
            if (room <= 0) break;
            const int advance = metrics.horizontalAdvance(part.text);
            const bool fits = advance <= room;
            painter.setPen(part.color);
            painter.drawText(x, baseline, fits ? part.text : metrics.elidedText(part.text, Qt::ElideRight, room));
            if (!fits) break;
            x += advance;
        }
    }

private:
    std::vector<Part> parts_;
};

}  // namespace

EditReceiptRow::EditReceiptRow(ProgramState& program, OperatorActions& actions, QWidget* parent)
    : QWidget(parent), program_(program), actions_(actions) {
    setObjectName("EditReceiptRow");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    icon_ = new QLabel(this);
    icon_->setAccessibleName({});
    row->addWidget(icon_);
    // The member is a plain `QWidget` because `ReceiptLine` is local to this file. The static
    // casts below are valid only while this stays the object it points to.
    line_ = new ReceiptLine(this);
    line_->setObjectName("receiptLine");
    row->addWidget(line_, 1);
    undo_ = new QPushButton("Undo", this);
    undo_->setObjectName("receiptUndo");
    undo_->setFlat(true);
    undo_->setFont(Fonts::caption());
    undo_->setToolTip(QString::fromStdString("Undo Edit (" + shortcutText("Ctrl+Z") + ")"));
    connect(undo_, &QPushButton::clicked, this, [this] { actions_.undoEdit(); });
    row->addWidget(undo_);
    // A receipt shown while the window's appearance changes takes the new inks.
    followAppearance(this, [this] {
        // A copy is passed, so the reference that `setReceipt` takes does not alias the member it
        // assigns.
        if (receipt_) setReceipt(std::optional<EditReceipt>(receipt_));
    });
}

void EditReceiptRow::setReceipt(const std::optional<EditReceipt>& receipt) {
    receipt_ = receipt;
    if (!receipt_) {
        static_cast<ReceiptLine*>(line_)->setParts({});
        refreshUndo();
        return;
    }
    const ColorScheme scheme = colorSchemeOf(this);
    const QColor primary = Theme::primary(scheme), secondary = Theme::secondary(scheme);
    // The order here is the reading order. An absent aside or note takes its separator with it, so
    // the shortest line is the headline followed directly by " · Delay now " and the delay.
    std::vector<ReceiptLine::Part> parts{{QString::fromStdString(receipt_->headline), primary}};
    if (receipt_->aside) {
        parts.push_back({" · ", primary});
        parts.push_back({QString::fromStdString(*receipt_->aside), secondary});
    }
    if (receipt_->bypassNote) {
        parts.push_back({" · ", primary});
        parts.push_back({QString::fromStdString(*receipt_->bypassNote), Theme::inkColor(Theme::Role::caution, scheme)});
    }
    parts.push_back({" · Delay now ", primary});
    parts.push_back({QString::fromStdString(receipt_->delayNow), Theme::inkColor(receipt_->delayRole, scheme)});
    static_cast<ReceiptLine*>(line_)->setParts(std::move(parts));
    line_->setToolTip(QString::fromStdString(receipt_->tooltip()));
    icon_->setPixmap(SymbolIcon::pixmap(receipt_->isRestore ? "arrow.uturn.backward" : "checkmark.circle.fill", 12,
                                        secondary));
    refreshUndo();
}

QString EditReceiptRow::plainText() const { return static_cast<ReceiptLine*>(line_)->plain(); }

// Reads `receipt_`, so it must run after that is assigned. It must also run when the status
// changes under an unchanged receipt, since an undo made elsewhere can leave nothing to undo.
void EditReceiptRow::refreshUndo() {
    undo_->setVisible(receipt_ && !receipt_->isRestore && program_.programDelay().canUndo);
}

}  // namespace velmorant
