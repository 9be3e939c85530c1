// The NDI part of the Outputs page over a test model and fake engines, on a manual clock: a name
// typed with short pauses is stored once a second after the last key, Return applies at once,
// blank names are never stored, closing the section keeps a name still waiting, and a failed
// sender is drawn in the caution colour.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "OutputPageWorld.h"
#include "ViewTestSupport.h"
#include "app/support/FakeServices.h"
#include "ui/kit/RoleInk.h"
#include "ui/kit/model/Theme.h"
#include "ui/settingsviews/NDIOutputSection.h"
#include "settings/AppSettings.h"
#include "app/AppServices.h"

namespace velmorant {
namespace {

using Section = NDIOutputSection;

class NDIOutputSectionTest : public testing::Test {
protected:
    NDIOutputSectionTest() { state->services.set(services); }

    std::unique_ptr<Section> shownSection() {
        auto section = std::make_unique<Section>(*state, state->settings(), *state, world.environment());
        section->resize(600, section->sizeHint().height());
        section->show();
        return section;
    }
    void turnOn() {
        NDIOutputSettings settings = state->settings().ndiOutput();
        settings.enabled = true;
        state->settings().ndiOutput.set(settings);
    }
    /// Clears the field and types `text` one key at a time, `pauseMs` apart on the manual clock.
    void typeSlowly(QLineEdit* field, const QString& text, int pauseMs) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        for (QChar key : text) {
            world.clock.advance(pauseMs);
            QTest::keyClicks(field, QString(key));
        }
    }
    int stores() const { return stores_; }

    test::FakeAppState state;
    test::OutputPageWorld world;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();

private:
    int stores_ = 0;
    Connection counting_ = state->settings().ndiOutput.connect([this](const auto&) { ++stores_; });
};

TEST_F(NDIOutputSectionTest, ANameTypedWithShortPausesIsStoredOnceASecondAfterTheLastKey) {
    turnOn();
    auto section = shownSection();
    const int before = stores();
    services->clearCalls();
    typeSlowly(section->nameField(), "Stage Left", 400);
    world.clock.advance(999);
    EXPECT_EQ(stores(), before) << "not yet";
    EXPECT_EQ(state->settings().ndiOutput().name, "Velmorant Vazaro");
    world.clock.advance(1);
    EXPECT_EQ(state->settings().ndiOutput().name, "Stage Left");
    EXPECT_EQ(stores(), before + 1);
    EXPECT_EQ(services->calls(), std::vector<std::string>{"ndiOutputChanged()"});
    world.clock.advance(5000);
    EXPECT_EQ(stores(), before + 1);
}

TEST_F(NDIOutputSectionTest, ReturnAppliesAtOnceAndTheLaterApplyDoesNothing) {
    turnOn();
    auto section = shownSection();
    services->clearCalls();
    typeSlowly(section->nameField(), "Cam", 100);
    QTest::keyClick(section->nameField(), Qt::Key_Return);
    EXPECT_EQ(state->settings().ndiOutput().name, "Cam");
    EXPECT_EQ(services->count("ndiOutputChanged"), 1u);
    world.clock.advance(2000);
    EXPECT_EQ(services->count("ndiOutputChanged"), 1u);
}

TEST_F(NDIOutputSectionTest, BlankNamesAreNeverStoredAndSpacesStayInTheField) {
    turnOn();
    auto section = shownSection();
    services->clearCalls();
    typeSlowly(section->nameField(), "   ", 10);
    world.clock.advance(1000);
    QTest::keyClick(section->nameField(), Qt::Key_Return);
    section->nameField()->clear();
    world.clock.advance(1000);
    EXPECT_EQ(state->settings().ndiOutput().name, "Velmorant Vazaro");
    EXPECT_TRUE(services->calls().empty());

    typeSlowly(section->nameField(), " Cam ", 10);
    world.clock.advance(1000);
    EXPECT_EQ(state->settings().ndiOutput().name, "Cam");
    EXPECT_EQ(section->nameField()->text(), " Cam ");
}

TEST_F(NDIOutputSectionTest, WhileOffANameIsOnlyStoredAndTheSwitchTellsTheEnginesOfRealChangesOnly) {
    auto section = shownSection();
    typeSlowly(section->nameField(), "Cam", 10);
    world.clock.advance(1000);
    EXPECT_EQ(state->settings().ndiOutput().name, "Cam");
    EXPECT_TRUE(services->calls().empty());

    section->toggle()->click();
    EXPECT_TRUE(state->settings().ndiOutput().enabled);
    EXPECT_EQ(services->calls(), std::vector<std::string>{"ndiOutputChanged()"});
    // The value it already holds: nothing.
    Q_EMIT section->toggle()->clicked(true);
    EXPECT_EQ(services->count("ndiOutputChanged"), 1u);

    // Without engines a change is only saved.
    state->services.set(nullptr);
    section->toggle()->click();
    EXPECT_FALSE(state->settings().ndiOutput().enabled);
    EXPECT_EQ(services->count("ndiOutputChanged"), 1u);
}

TEST_F(NDIOutputSectionTest, ClosingTheSectionAppliesANameThatStillWaits) {
    turnOn();
    {
        auto section = shownSection();
        services->clearCalls();
        typeSlowly(section->nameField(), "Booth", 10);
        section->hide();
        EXPECT_EQ(state->settings().ndiOutput().name, "Booth");
        EXPECT_EQ(services->count("ndiOutputChanged"), 1u);
        section->show();
        typeSlowly(section->nameField(), "Booth 2", 10);
    }
    // Destroyed with a change waiting (the page was left): kept too, and the old timer is harmless.
    EXPECT_EQ(state->settings().ndiOutput().name, "Booth 2");
    world.clock.advance(1000);
    EXPECT_EQ(services->count("ndiOutputChanged"), 2u);
}

TEST_F(NDIOutputSectionTest, ShownAgainTheFieldStartsFromTheStoredName) {
    auto section = shownSection();
    // Left blank, or with spaces around the stored name, when the window closed.
    for (const QString& left : {QStringLiteral("   "), QStringLiteral(" Cam ")}) {
        typeSlowly(section->nameField(), left, 10);
        section->hide();
        const std::string stored = state->settings().ndiOutput().name;
        section->show();
        EXPECT_EQ(section->nameField()->text().toStdString(), stored) << left.toStdString();
        world.clock.advance(1000);
        EXPECT_EQ(state->settings().ndiOutput().name, stored);
    }
    EXPECT_EQ(state->settings().ndiOutput().name, "Cam");
}

TEST_F(NDIOutputSectionTest, TheHelpTextsNameThisComputer) {
    auto section = shownSection();
    auto description = [](QWidget* widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Description);
    };
    EXPECT_EQ(description(section->toggle()),
              "NDI output. Program on your network for vMix, OBS, a TriCaster, NDI Monitor or another computer.");
    EXPECT_EQ(description(section->nameField()),
              "Source name. Receivers see it as this computer's name followed by this one.");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(section->nameField())->text(QAccessible::Name), "Source name");
}

TEST_F(NDIOutputSectionTest, AFailedSenderIsDrawnInTheCautionColour) {
    auto section = shownSection();
    NDIOutputStatus failed;
    failed.state = OutputState::failed("NDI could not start: no entry point");
    state->ndiOutput.set(failed);
    QLabel* failure = section->failureText();
    ASSERT_TRUE(failure->isVisibleTo(section.get()));
    EXPECT_FALSE(section->framesText()->isVisibleTo(section.get()));
    EXPECT_EQ(failure->text(), "NDI could not start: no entry point");
    const QImage picture = failure->grab().toImage();
    const QColor caution = Theme::inkColor(Theme::Role::caution, colorSchemeOf(failure));
    bool found = false;
    for (int y = 0; y < picture.height() && !found; ++y)
        for (int x = 0; x < picture.width() && !found; ++x) found = test::near(picture.pixelColor(x, y), caution, 24);
    EXPECT_TRUE(found) << "no pixel in the caution ink " << caution.name().toStdString();

    NDIOutputStatus running;
    running.state = OutputState::running();
    running.sourceName = "MACHINE (Velmorant Vazaro)";
    state->ndiOutput.set(running);
    EXPECT_FALSE(failure->isVisibleTo(section.get()));
    EXPECT_EQ(section->statusText()->text(), "MACHINE (Velmorant Vazaro) \u00B7 no receivers");
    EXPECT_EQ(section->framesText()->text(), "Sent 0 \u00B7 Skipped 0");
}

}  // namespace
}  // namespace velmorant
