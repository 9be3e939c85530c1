#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include "ViewTestSupport.h"
#include "snapshot/SnapshotRender.h"
#include "snapshot/TextCheck.h"
#include "ui/kit/ControlAccessibility.h"
#include "ui/kit/ElidingLabel.h"
#include "ui/kit/PaintedText.h"
#include "ui/kit/model/FontFit.h"
#include "ui/kit/model/Fonts.h"

#include <QPainter>

namespace velmorant {
namespace {

// One widget of a case, placed alone in a fixed frame and rendered the way a run renders.
TextCheckReport checkOf(const std::function<QWidget*(QWidget* parent)>& make) {
    auto frame = std::make_unique<QWidget>();
    frame->setFixedSize(400, 200);
    auto* layout = new QVBoxLayout(frame.get());
    layout->setContentsMargins(10, 10, 10, 10);
    QWidget* made = make(frame.get());
    layout->addWidget(made, 0, Qt::AlignLeft | Qt::AlignTop);
    TextCheckReport report;
    DebugSnapshot::render(std::move(frame), ColorScheme::dark, &report);
    return report;
}

QLabel* label(QWidget* parent, const QString& text, int width, int height = 20) {
    auto* made = new QLabel(text, parent);
    made->setFixedSize(width, height);
    return made;
}

ElidingLabel* eliding(QWidget* parent, const QString& text, int width, bool wholeTextForTheReader) {
    auto* made = new ElidingLabel(parent);
    made->setText(text);
    made->setElideMode(Qt::ElideRight);
    made->setFixedSize(width, 20);
    if (wholeTextForTheReader) {
        made->setToolTip(text);
        made->setAccessibleName(text);
    }
    return made;
}

// An eliding text as a stat cell holds one: the whole text as its tool tip, left out of
// accessibility, inside an element read as `cellName` (the element is returned).
QWidget* insideCell(QWidget* parent, const QString& cellName, const QString& text) {
    auto* cell = new QWidget(parent);
    cell->setAccessibleName(cellName);
    cell->setFixedSize(80, 20);
    ElidingLabel* made = eliding(cell, text, 60, false);
    made->setToolTip(text);
    hideFromAccessibility(made);
    return cell;
}

// A lane name as the timeline's gutter shows a collapsed lane's: a bare tool button 8 high.
QToolButton* laneName(QWidget* parent, const QFont& font) {
    auto* made = new QToolButton(parent);
    made->setText("A1");
    made->setFont(font);
    made->setStyleSheet("QToolButton { padding: 0; margin: 0; }");
    made->setFixedSize(28, 8);
    return made;
}

// A custom-painted control that draws one text in a room of its own width.
class PaintsOneText : public QWidget {
public:
    PaintsOneText(QString text, int width, Qt::TextElideMode mode, bool carries, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), mode_(mode), carries_(carries) {
        setFixedSize(width, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::white);
        PaintedText::draw(painter, rect(), Qt::AlignLeft | Qt::AlignVCenter, text_, mode_, carries_);
    }

private:
    QString text_;
    Qt::TextElideMode mode_;
    bool carries_;
};

TEST(TextCheck, ListsEveryVisibleTextThatDoesNotFitItsRoom) {
    const QString longText = QStringLiteral("Program play \u00B7 Nothing loaded");
    struct Case {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
        bool clipped;
    };
    const Case cases[] = {
        {"a label with room", [](QWidget* p) { return label(p, "Program", 200); }, false},
        {"a label too narrow", [&](QWidget* p) { return label(p, longText, 60); }, true},
        {"a label too low for its line", [](QWidget* p) { return label(p, "PGM", 80, 6); }, true},
        {"a wrapped label that wraps into its room",
         [&](QWidget* p) {
             QLabel* made = label(p, longText, 90, 60);
             made->setWordWrap(true);
             return made;
         },
         false},
        {"a wrapped label cut at the bottom",
         [&](QWidget* p) {
             QLabel* made = label(p, longText, 60, 16);
             made->setWordWrap(true);
             return made;
         },
         true},
        {"elided on purpose with the whole text for the reader",
         [&](QWidget* p) { return eliding(p, longText, 60, true); },
         false},
        {"a wrapped text cut short by its view although the whole would fit",
         [&](QWidget* p) {
             QLabel* made = label(p, "Nothing added. Skipped 1: \u2026", 300, 40);
             made->setWordWrap(true);
             made->setAccessibleName("Nothing added. Skipped 1: clip.mov (can't be opened).");
             return made;
         },
         true},
        {"a wrapped text cut short where the whole would not fit",
         [&](QWidget* p) {
             QLabel* made = label(p, "Skipped 9: a.mov (can't be opened), \u2026", 300, 20);
             made->setWordWrap(true);
             made->setAccessibleName("Skipped 9: a.mov (can't be opened), b.mov (can't be opened), c.mov (can't be "
                                     "opened), d.mov (can't be opened), e.mov (can't be opened).");
             return made;
         },
         false},
        {"elided with nothing carrying the whole text", [&](QWidget* p) { return eliding(p, longText, 60, false); }, true},
        {"elided, left out of accessibility in an element that reads the whole text",
         [&](QWidget* p) { return insideCell(p, "Path: " + longText + ", /media/" + longText, longText); },
         false},
        {"elided, left out of accessibility in an element that reads less",
         [&](QWidget* p) { return insideCell(p, "Path", longText); },
         true},
        {"elided with tool tip and name that hold the whole text among more",
         [&](QWidget* p) {
             ElidingLabel* made = eliding(p, longText, 60, false);
             made->setToolTip("Input 1: " + longText + ". Click for Preview.");
             made->setAccessibleName("Input 1, " + longText);
             return made;
         },
         false},
        {"elided with the whole text in the tool tip only",
         [&](QWidget* p) {
             ElidingLabel* made = eliding(p, longText, 60, false);
             made->setToolTip("Input 1: " + longText);
             made->setAccessibleName("Input 1");
             return made;
         },
         true},
        {"an eliding label with room", [&](QWidget* p) { return eliding(p, longText, 300, false); }, false},
        {"a single word elided with the whole text for the reader",
         [](QWidget* p) { return eliding(p, "Headphones", 40, true); },
         true},
        {"a painted single word elided on purpose",
         [](QWidget* p) { return new PaintsOneText("Headphones", 40, Qt::ElideMiddle, true, p); },
         true},
        {"a line its view cut, with the whole text only as tool tip",
         [&](QWidget* p) {
             QLabel* made = label(p, "Program play \u00B7 Nothing\u2026", 300);
             made->setToolTip(longText);
             return made;
         },
         true},
        {"a line ending in an ellipsis that is its whole text",
         [](QWidget* p) {
             QLabel* made = label(p, "Loading\u2026", 300);
             made->setToolTip("Loading\u2026");
             return made;
         },
         false},
        {"a tool button line whose ink reaches past its low room",
         [](QWidget* p) { return laneName(p, Fonts::text(8, QFont::Medium)); },
         true},
        {"a tool button line made small enough for its low room",
         [](QWidget* p) { return laneName(p, FontFit::shrunkToHeight(Fonts::text(8, QFont::Medium), "A1", 8, 0.5)); },
         false},
        {"a hidden label",
         [&](QWidget* p) {
             QLabel* made = label(p, longText, 20);
             made->hide();
             return made;
         },
         false},
        {"a label of zero size", [&](QWidget* p) { return label(p, longText, 0, 0); }, false},
        {"a push button with room",
         [](QWidget* p) {
             auto* made = new QPushButton("Cue Delay", p);
             made->setFixedWidth(made->sizeHint().width());
             return made;
         },
         false},
        {"a push button too narrow",
         [](QWidget* p) {
             auto* made = new QPushButton("Cue Delay", p);
             made->setFixedWidth(30);
             return made;
         },
         true},
        {"a text-only tool button too narrow",
         [](QWidget* p) {
             auto* made = new QToolButton(p);
             made->setText("Headphones");
             made->setFixedWidth(30);
             return made;
         },
         true},
        {"a list cell too narrow",
         [&](QWidget* p) {
             auto* list = new QListWidget(p);
             list->addItem(longText);
             list->setFixedSize(60, 60);
             list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             return list;
         },
         true},
        {"a list cell elided with its whole text as tool tip",
         [&](QWidget* p) {
             auto* list = new QListWidget(p);
             auto* item = new QListWidgetItem(longText, list);
             item->setToolTip(longText);
             list->setFixedSize(60, 60);
             list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             return list;
         },
         false},
        {"a symbol glyph of the icon font", [](QWidget* p) { return label(p, QString(QChar(0xE000)), 2); }, false},
        {"a painted text with room",
         [&](QWidget* p) { return new PaintsOneText(longText, 300, Qt::ElideNone, false, p); },
         false},
        {"a painted text running past its room",
         [&](QWidget* p) { return new PaintsOneText(longText, 60, Qt::ElideNone, false, p); },
         true},
        {"a painted text elided with nothing carrying the whole text",
         [&](QWidget* p) { return new PaintsOneText(longText, 60, Qt::ElideMiddle, false, p); },
         true},
        {"a painted text elided on purpose",
         [&](QWidget* p) { return new PaintsOneText(longText, 60, Qt::ElideMiddle, true, p); },
         false},
        {"a painted text elided in a control whose tool tip and name hold it",
         [&](QWidget* p) {
             auto* made = new PaintsOneText(longText, 60, Qt::ElideMiddle, false, p);
             made->setToolTip("Input 2: " + longText + ".");
             made->setAccessibleName("Input 2, " + longText);
             return made;
         },
         false},
    };
    for (const Case& c : cases) {
        const TextCheckReport report = checkOf(c.make);
        EXPECT_EQ(!report.clipped.empty(), c.clipped) << c.name;
        for (const ClippedText& clipped : report.clipped) {
            EXPECT_FALSE(clipped.text.empty()) << c.name;
            EXPECT_FALSE(clipped.widgetClass.empty()) << c.name;
            EXPECT_TRUE(clipped.neededWidth > clipped.availableWidth || clipped.neededHeight > clipped.availableHeight ||
                        clipped.widgetClass == "ElidingLabel" || clipped.widgetClass.find("PaintsOneText") != std::string::npos ||
                        clipped.text.ends_with("\u2026"))
                << c.name;
        }
    }
}

TEST(TextCheck, ClippedEntriesNameTheWidgetAndItsRoom) {
    const TextCheckReport report = checkOf([](QWidget* p) {
        QLabel* made = label(p, "Headphones", 30);
        made->setObjectName("stripTitle");
        return made;
    });
    ASSERT_EQ(report.clipped.size(), 1u);
    const ClippedText& clipped = report.clipped.front();
    EXPECT_EQ(clipped.widgetClass, "QLabel");
    EXPECT_EQ(clipped.name, "stripTitle");
    EXPECT_EQ(clipped.text, "Headphones");
    EXPECT_EQ(clipped.availableWidth, 30);
    EXPECT_EQ(clipped.neededWidth, QFontMetrics(QLabel().font()).horizontalAdvance("Headphones"));
    const nlohmann::json json = toJson(report);
    EXPECT_EQ(json["clipped"][0]["text"], "Headphones");
    EXPECT_EQ(json["clipped"][0]["availableWidth"], 30);
    EXPECT_TRUE(json["lowContrast"].empty());
}

TEST(TextCheck, ContrastRatiosFollowRelativeLuminance) {
    struct Case {
        QColor a, b;
        double ratio;
    };
    const Case cases[] = {
        {Qt::black, Qt::white, 21.0},
        {QColor(0x1E1E1E), QColor(0x1E1E1E), 1.0},
        {QColor(0x767676), Qt::white, 4.54},
        {Qt::white, QColor(0x767676), 4.54},
        {QColor(0x595959), QColor(0x1E1E1E), 2.38},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(TextCheck::contrastRatio(c.a, c.b), c.ratio, 0.01) << c.a.name().toStdString();
    EXPECT_EQ(TextCheck::requiredRatio(13), 4.5);
    EXPECT_EQ(TextCheck::requiredRatio(17), 4.5);
    EXPECT_EQ(TextCheck::requiredRatio(18), 3.0);
    EXPECT_EQ(TextCheck::requiredRatio(30), 3.0);
}

TEST(TextCheck, ListsTextsTooFaintForTheirSizeExceptOnDisabledControls) {
    const auto coloured = [](QColor ink, int pixels, bool enabled) {
        return [=](QWidget* p) {
            QLabel* made = label(p, "Overlays", 300, 40);
            QFont font = made->font();
            font.setPixelSize(pixels);
            made->setFont(font);
            QPalette palette = made->palette();
            palette.setColor(QPalette::All, QPalette::WindowText, ink);
            made->setPalette(palette);
            made->setEnabled(enabled);
            return made;
        };
    };
    // On the dark canvas (0x1E1E1E): 0x5A5A5A is about 2.4:1, 0x7A7A7A about 3.9:1, 0xA0A0A0 about 6.4:1.
    struct Case {
        const char* name;
        QColor ink;
        int pixels;
        bool enabled;
        bool low;
    };
    const Case cases[] = {
        {"small and faint", QColor(0x5A5A5A), 13, true, true},
        {"small at 3.9:1", QColor(0x7A7A7A), 13, true, true},
        {"large at 3.9:1", QColor(0x7A7A7A), 20, true, false},
        {"large and faint", QColor(0x5A5A5A), 20, true, true},
        {"small and clear", QColor(0xA0A0A0), 13, true, false},
        {"half see-through white", QColor(255, 255, 255, 64), 13, true, true},
        {"faint but disabled", QColor(0x5A5A5A), 13, false, false},
    };
    for (const Case& c : cases) {
        const TextCheckReport report = checkOf(coloured(c.ink, c.pixels, c.enabled));
        EXPECT_EQ(!report.lowContrast.empty(), c.low) << c.name;
        for (const LowContrastText& low : report.lowContrast) {
            EXPECT_EQ(low.background, "#1e1e1e") << c.name;
            EXPECT_LT(low.ratio, low.required) << c.name;
            EXPECT_EQ(low.text, "Overlays") << c.name;
        }
    }
}

TEST(TextCheck, TextsDrawnByAStyleSheetAreReadFromThePicture) {
    // The palette says faint grey; the style sheet draws near-white on black, which reads well.
    const TextCheckReport clear = checkOf([](QWidget* p) {
        QLabel* made = label(p, "Cue Delay", 300, 40);
        QPalette palette = made->palette();
        palette.setColor(QPalette::All, QPalette::WindowText, QColor(0x202020));
        made->setPalette(palette);
        made->setStyleSheet("QLabel { color: #EEEEEE; background: black; }");
        return made;
    });
    EXPECT_TRUE(clear.lowContrast.empty());
    const TextCheckReport faint = checkOf([](QWidget* p) {
        QLabel* made = label(p, "Cue Delay", 300, 40);
        made->setStyleSheet("QLabel { color: #333333; background: black; }");
        return made;
    });
    EXPECT_EQ(faint.lowContrast.size(), 1u);
}

TEST(TextCheck, TheBackgroundIsWhatIsPaintedBehindTheText) {
    // Grey text that reads well on the dark canvas is faint on the white panel filled behind it.
    const TextCheckReport report = checkOf([](QWidget* p) {
        QLabel* made = label(p, "Also Stream To", 300, 40);
        QPalette palette = made->palette();
        palette.setColor(QPalette::All, QPalette::WindowText, QColor(0x8A8A8A));
        palette.setColor(QPalette::All, QPalette::Window, Qt::white);
        made->setPalette(palette);
        made->setAutoFillBackground(true);
        return made;
    });
    ASSERT_EQ(report.lowContrast.size(), 1u);
    EXPECT_EQ(report.lowContrast.front().background, "#ffffff");
}

// A label over a vertical gradient, the way a bordered button face is drawn.
class LabelOnGradient : public QLabel {
public:
    LabelOnGradient(const QString& text, QColor top, QColor bottom, QWidget* parent)
        : QLabel(text, parent), top_(top), bottom_(bottom) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        QLinearGradient face(0, 0, 0, height());
        face.setColorAt(0, top_);
        face.setColorAt(1, bottom_);
        painter.fillRect(rect(), face);
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    QColor top_, bottom_;
};

TEST(TextCheck, BoldTextOnAGradientFaceIsMeasuredAgainstTheFace) {
    // Bold text fills more of a tight room than any one shade of a gradient: the face, not the
    // text's own ink, is what it is read against.
    const auto onFace = [](QColor ink) {
        return [ink](QWidget* p) {
            auto* made = new LabelOnGradient("Cue Delay", QColor(0x4A4A4E), QColor(0x36363A), p);
            QFont font = made->font();
            font.setPixelSize(17);
            font.setBold(true);
            made->setFont(font);
            made->setFixedSize(made->sizeHint().width(), 20);
            QPalette palette = made->palette();
            palette.setColor(QPalette::All, QPalette::WindowText, ink);
            made->setPalette(palette);
            return made;
        };
    };
    EXPECT_TRUE(checkOf(onFace(QColor(0xEBEBEB))).lowContrast.empty());
    const TextCheckReport faint = checkOf(onFace(QColor(0x484848)));
    ASSERT_EQ(faint.lowContrast.size(), 1u);
    EXPECT_LT(faint.lowContrast.front().ratio, 1.5);
}

}  // namespace
}  // namespace velmorant
