// The title editor sheet over a test model, read without blocking: its fields and pickers for
// each layout, Save and Cancel by button and key, text kept as typed, the on-air note, and the
// preview's pictures grabbed offscreen (with the real renderer and with one that gives none).
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ViewTestSupport.h"
#include "program/titles/QtTitleRenderer.h"
#include "ui/kit/SegmentedControl.h"
#include "ui/overlays/TitleEditorSheet.h"

namespace velmorant {
namespace {

/// A renderer that can make no picture.
class NoPictureRenderer final : public TitleRenderer {
public:
    PixelBufferRef image(const TitleContent&, int, int) const override { return nullptr; }
};

// Sets the fields the tests care about and leaves the rest of the title at its defaults. The
// accent defaults to blue, which is also what a new sheet offers.
TitleContent editorTitleOf(std::string line1, std::string line2, TitleTemplate layout, TitleAccent accent = TitleAccent::blue) {
    TitleContent t;
    t.template_ = layout;
    t.line1 = std::move(line1);
    t.line2 = std::move(line2);
    t.accent = accent;
    return t;
}

/// The sheet's Save puts the title into the model's slot, as the overlay bar's sheets do.
TitleEditorSheet::SaveTitle savingInto(AppState& state) {
    // The callback keeps a reference to the model, so the model must outlive the sheet. The tests
    // declare the model first, and it is therefore destroyed last.
    return [&state](int number, const OverlayContent& content) { state.setOverlay(number, content); };
}

// Slot 2 is empty, so its sheet starts as a blue lower third; slot 1 holds a centred title, so its
// sheet opens on that layout with other placeholders and no colour picker.
TEST(TitleEditorSheet, ANewLowerThirdAndACentredTitleShowTheirFields) {
    test::FakeAppState model;
    {
        TitleEditorSheet sheet(*model, model->settings(), savingInto(*model), 2);
        EXPECT_EQ(sheet.findChild<QLabel*>("heading")->text(), "Overlay 2 Title");
        EXPECT_EQ(sheet.layoutPicker()->segments(), (QStringList{"Lower Third", "Centre"}));
        EXPECT_EQ(sheet.layoutPicker()->currentIndex(), 0);
        EXPECT_EQ(sheet.line1Field()->placeholderText(), "Name");
        EXPECT_EQ(sheet.line2Field()->placeholderText(), "Role or place");
        // The sheet is never shown in this test, so isVisible would be false for every field;
        // isHidden tells what the sheet itself has hidden.
        EXPECT_FALSE(sheet.colourPicker()->isHidden());
        EXPECT_EQ(sheet.colourPicker()->currentText(), "Blue");
        EXPECT_EQ(sheet.width() > 0 ? sheet.minimumWidth() : 0, 520);
        EXPECT_TRUE(sheet.saveButton()->isDefault());
    }
    // The slot is filled before the second sheet is built, because the sheet's fields are expected
    // to hold its content from the start.
    model->setOverlay(1, OverlayContent::title(editorTitleOf("Finals", "", TitleTemplate::centre)));
    TitleEditorSheet sheet(*model, model->settings(), savingInto(*model), 1);
    EXPECT_EQ(sheet.layoutPicker()->currentIndex(), 1);
    EXPECT_EQ(sheet.line1Field()->text(), "Finals");
    EXPECT_EQ(sheet.line1Field()->placeholderText(), "Title");
    EXPECT_EQ(sheet.line2Field()->placeholderText(), "Second line (optional)");
    EXPECT_TRUE(sheet.colourPicker()->isHidden());
}

TEST(TitleEditorSheet, TheAccentOutlivesACentreLayoutAndIsSavedWithIt) {
    test::FakeAppState model;
    model->setOverlay(1, OverlayContent::title(editorTitleOf("Ann", "Host", TitleTemplate::lowerThird, TitleAccent::red)));
    TitleEditorSheet sheet(*model, model->settings(), savingInto(*model), 1);
    EXPECT_EQ(sheet.colourPicker()->currentText(), "Red");
    // Segment 1 is the centred layout and 0 the lower third. Going there and back must bring the
    // picker back with red, not with the default blue.
    sheet.layoutPicker()->chooseSegment(1);
    EXPECT_TRUE(sheet.colourPicker()->isHidden());
    sheet.layoutPicker()->chooseSegment(0);
    EXPECT_FALSE(sheet.colourPicker()->isHidden());
    EXPECT_EQ(sheet.colourPicker()->currentText(), "Red");
    sheet.layoutPicker()->chooseSegment(1);
    sheet.save();
    // The whole content is compared, so red has to be saved even though the centred layout hides
    // its picker.
    EXPECT_EQ(model->overlaySetting(1).content,
              OverlayContent::title(editorTitleOf("Ann", "Host", TitleTemplate::centre, TitleAccent::red)));
}

TEST(TitleEditorSheet, ReturnSavesUntrimmedTextAndEscapeLeavesTheSlot) {
    test::FakeAppState model;
    // An empty title gives the slot a known content, which the cancelled edit is compared with.
    model->setOverlay(1, OverlayContent::title(TitleContent{}));
    {
        TitleEditorSheet sheet(*model, model->settings(), savingInto(*model), 1);
        // Presenting returns at once, so the test can send keys and then read the result; running
        // the dialog modally would block here.
        sheet.present();
        QTest::keyClicks(sheet.line1Field(), "  Ann Lee\t");
        QTest::keyClick(sheet.line1Field(), Qt::Key_Escape);
        EXPECT_FALSE(sheet.isVisible());
        EXPECT_EQ(sheet.result(), QDialog::Rejected);
        EXPECT_EQ(model->overlaySetting(1).content, OverlayContent::title(TitleContent{}));
    }
    TitleEditorSheet sheet(*model, model->settings(), savingInto(*model), 1);
    sheet.present();
    // Two spaces lead and one trails; all three must reach the slot.
    QTest::keyClicks(sheet.line1Field(), "  Ann Lee ");
    QTest::keyClicks(sheet.line2Field(), "Host");
    // Return is pressed in the second field here and Escape in the first above, so the keys work
    // from within a field that is being edited.
    QTest::keyClick(sheet.line2Field(), Qt::Key_Return);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(model->overlaySetting(1).content,
              OverlayContent::title(editorTitleOf("  Ann Lee ", "Host", TitleTemplate::lowerThird)));
}

TEST(TitleEditorSheet, TheOnAirNoteShowsOnlyWhileTheSlotIsOn) {
    test::FakeAppState model;
    TitleEditorSheet sheet(*model, model->settings(), savingInto(*model), 3);
    // The row around the note is checked, since a label's own isHidden stays false when only its
    // parent is hidden.
    QWidget* noteRow = sheet.onAirNote()->parentWidget();
    EXPECT_TRUE(noteRow->isHidden());
    // The set holds slot numbers. With 3 in it the note appears while the sheet is open; with only
    // 1 in it the note goes again, so it follows this sheet's slot and not just any overlay that
    // is on.
    model->overlaysOn.set({3});
    EXPECT_FALSE(noteRow->isHidden());
    EXPECT_EQ(sheet.onAirNote()->text(), "On air: saving changes it on Program at once");
    model->overlaysOn.set({1});
    EXPECT_TRUE(noteRow->isHidden());
}

// The preview without a picture serves as the reference for the one with a title: any pixel that
// differs between the two grabs was drawn by the title.
TEST(TitlePreview, WithoutAPictureOnlyTheGradientShowsAndATitleDrawsOverIt) {
    TitlePreview bare(std::make_shared<NoPictureRenderer>());
    bare.setTitle(editorTitleOf("Ann Lee", "Host", TitleTemplate::lowerThird));
    const QImage gradient = test::grabbed(bare);
    ASSERT_EQ(gradient.size(), QSize(480, 270));
    // The rows next to the top and bottom edges are sampled, where the gradient is close to its
    // end values of about 89 and 38 out of 255; the tolerance of 4 covers the step from the edge
    // and rounding.
    EXPECT_TRUE(test::near(gradient.pixel(240, 1), QColor::fromRgbF(0.35f, 0.35f, 0.35f), 4));
    EXPECT_TRUE(test::near(gradient.pixel(240, 268), QColor::fromRgbF(0.15f, 0.15f, 0.15f), 4));

    TitlePreview drawn(std::make_shared<QtTitleRenderer>());
    drawn.setTitle(editorTitleOf("Ann Lee", "Host", TitleTemplate::lowerThird));
    const QImage titled = test::grabbed(drawn);
    int differing = 0, differingTop = 0;
    // Every second pixel in both directions is enough: 135 rows of 240 make 32,400 samples, 10,800
    // of them from row 180 down.
    for (int y = 0; y < 270; y += 2)
        for (int x = 0; x < 480; x += 2) {
            // The tolerance of 6 lets small rounding differences in the gradient pass, so the
            // count above row 180 can be required to be exactly zero.
            const bool differs = !test::near(titled.pixel(x, y), gradient.pixel(x, y), 6);
            (y >= 180 ? differing : differingTop) += differs;
        }
    EXPECT_GT(differing, 200);  // the lower third
    EXPECT_EQ(differingTop, 0);
}

}  // namespace
}  // namespace velmorant
