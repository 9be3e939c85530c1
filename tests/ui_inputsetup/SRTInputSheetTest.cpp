// The SRT input sheet over a real model with fake services and an in-memory secret store: what
// Save stores, Cancel and the keys, a pasted address, and a secret store that refuses or cannot be
// read.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "AppTestSupport.h"
#include "ViewTestSupport.h"
#include "ui_inputsetup_model/SRTInputSamples.h"
#include "app/support/FakeServices.h"
#include "app/SRTInputActions.h"
#include "ingest/SRTInputProvider.h"
#include "ui/inputsetup/SRTInputSheet.h"
#include "ui/kit/RoleInk.h"

namespace velmorant {
namespace {

/// A secret store that refuses what it is given or cannot be read, as the test says.
class FlakyStore final : public CredentialStore {
public:
    void store(const std::string& secret, const std::string& account) override {
        if (refuses) throw CredentialStoreError(2, "The secret store is locked.");
        inner.store(secret, account);
    }
    SecretLookup secret(const std::string& account) const override {
        if (unreadable) return SecretLookup::failed("the collection is locked");
        return inner.secret(account);
    }
    void remove(const std::string& account) override { inner.remove(account); }
    InMemoryCredentialStore inner;
    bool refuses = false;
    bool unreadable = false;
};

class SRTInputSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        services->credentialStoreInstead = store;
        model->services.forceSet(services);
    }
    std::optional<std::string> stored(const SRTInputSetting& setting) const {
        const SecretLookup lookup = store->inner.secret("srt-input-" + setting.id.toString());
        return lookup.isFound() ? std::optional(lookup.secret()) : std::nullopt;
    }
    const std::vector<SRTInputSetting>& saved() { return model->settings().srtInputs(); }
    std::unique_ptr<SRTInputSheet> sheet(std::optional<SRTInputSetting> setting = std::nullopt, bool addToSwitcher = false) {
        auto made = std::make_unique<SRTInputSheet>(*model, *model, model->settings(), model->alertsModel,
                                                    SRTInputSheetRequest{Uuid::random(), setting, addToSwitcher}, nullptr);
        made->present();
        return made;
    }
    static void retype(QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClicks(field, text);
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
    }

    test::FakeAppState model;
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    std::shared_ptr<FlakyStore> store = std::make_shared<FlakyStore>();
};

TEST_F(SRTInputSheetTest, ANewSheetAddsAndASavedOneEdits) {
    model->saveSRTInput(listener("A", 9000), std::string(), false);
    model->saveSRTInput(listener("B", 9001), std::string(), false);
    auto added = sheet(std::nullopt, true);
    EXPECT_EQ(added->titleLabel()->text(), "SRT Input");
    EXPECT_EQ(added->confirmButton()->text(), "Add Input");
    EXPECT_EQ(added->nameField()->text(), "SRT 3");
    EXPECT_TRUE(added->listenButton()->isChecked());
    EXPECT_EQ(added->portField()->text(), "9002");
    EXPECT_EQ(added->latencyBox()->currentText(), "500 ms");
    EXPECT_EQ(added->latencyBox()->count(), 7);
    EXPECT_TRUE(added->problemRow()->isHidden());
    EXPECT_FALSE(added->callLineLabel()->isHidden()) << "where senders call this port";
    EXPECT_EQ(sheet(std::nullopt, false)->confirmButton()->text(), "Add");

    auto edited = sheet(saved().front());
    EXPECT_EQ(edited->titleLabel()->text(), "Edit SRT Input");
    EXPECT_EQ(edited->confirmButton()->text(), "Save");
    EXPECT_EQ(edited->portField()->text(), "9000");
    EXPECT_TRUE(edited->confirmButton()->isEnabled()) << "its own port is not taken";
}

TEST_F(SRTInputSheetTest, SaveStoresTheListenerWithItsPassphraseUnderItsAccount) {
    auto shown = sheet();
    retype(shown->nameField(), "  Stage left\t");
    retype(shown->streamIDField(), " cam1 ");
    retype(shown->passphraseField(), " stage secret ");
    QTest::keyClick(shown->nameField(), Qt::Key_Return);
    ASSERT_EQ(saved().size(), 1u);
    const SRTInputSetting setting = saved().front();
    EXPECT_EQ(setting.name, "Stage left");
    EXPECT_EQ(setting.streamID, "cam1");
    EXPECT_EQ(setting.mode, SRTReceiverMode::listener(9000));
    EXPECT_EQ(setting.latencyMs, 500);
    EXPECT_EQ(stored(setting), "stage secret");
    EXPECT_EQ(shown->result(), QDialog::Accepted);
    EXPECT_FALSE(shown->isVisible());

    // Edited: the same id, the passphrase as it was unless changed.
    auto again = sheet(setting);
    EXPECT_EQ(again->passphraseField()->text(), "stage secret");
    again->latencyBox()->setCurrentIndex(5);
    Q_EMIT again->latencyBox()->activated(5);
    again->confirmButton()->click();
    ASSERT_EQ(saved().size(), 1u);
    EXPECT_EQ(saved().front().id, setting.id);
    EXPECT_EQ(saved().front().latencyMs, 2000);
    EXPECT_EQ(stored(setting), "stage secret");
}

TEST_F(SRTInputSheetTest, CancelEscapeAndReturnWithAProblemStoreNothing) {
    auto cancelled = sheet();
    cancelled->cancelButton()->click();
    EXPECT_FALSE(cancelled->isVisible());
    auto escaped = sheet();
    QTest::keyClick(escaped->nameField(), Qt::Key_Escape);
    EXPECT_FALSE(escaped->isVisible());

    auto blocked = sheet();
    retype(blocked->portField(), "65536");
    EXPECT_EQ(blocked->problemLabel()->text(), "Enter a port from 1 to 65535.");
    EXPECT_FALSE(blocked->confirmButton()->isEnabled());
    EXPECT_TRUE(blocked->callLineLabel()->isHidden());
    QTest::keyClick(blocked->portField(), Qt::Key_Return);
    EXPECT_TRUE(blocked->isVisible());
    EXPECT_TRUE(saved().empty());
}

TEST_F(SRTInputSheetTest, APastedCallerAddressSplitsIntoItsFields) {
    auto shown = sheet();
    shown->callButton()->click();
    EXPECT_TRUE(shown->addressField()->isVisible());
    EXPECT_FALSE(shown->portField()->isVisible());
    QApplication::clipboard()->setText("srt://h:1?streamid=cam1&latency=250");
    shown->addressField()->setFocus();
    shown->addressField()->paste();
    EXPECT_EQ(shown->addressField()->text(), "srt://h:1");
    EXPECT_EQ(shown->streamIDField()->text(), "cam1");
    EXPECT_EQ(shown->latencyBox()->currentText(), "200 ms");
    EXPECT_EQ(shown->streamIDField()->toolTip(), "Stream ID. Sent to the sender, which may route or check by it.");
    // Typing keeps what the port field held.
    shown->listenButton()->click();
    EXPECT_EQ(shown->portField()->text(), "9000");
    shown->callButton()->click();
    shown->confirmButton()->click();
    ASSERT_EQ(saved().size(), 1u);
    EXPECT_EQ(saved().front().mode, SRTReceiverMode::caller("h", 1));
    EXPECT_EQ(saved().front().streamID, "cam1");
    EXPECT_EQ(saved().front().latencyMs, 200);
}

TEST_F(SRTInputSheetTest, TheShowButtonFlipsThePassphraseBetweenMaskedAndPlain) {
    auto shown = sheet();
    EXPECT_EQ(shown->passphraseField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(shown->showPassphraseButton()->toolTip(), "Show Passphrase");
    shown->showPassphraseButton()->click();
    EXPECT_EQ(shown->passphraseField()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(shown->showPassphraseButton()->accessibleName(), "Hide Passphrase");
}

TEST_F(SRTInputSheetTest, AStoreThatRefusesThePassphraseKeepsTheSheetOpenAndSavesNothing) {
    store->refuses = true;
    auto shown = sheet();
    retype(shown->nameField(), "Stage");
    retype(shown->passphraseField(), "stage secret");
    shown->confirmButton()->click();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(saved().empty()) << "never an input without the passphrase it was given";
    EXPECT_EQ(shown->problemLabel()->text(), "The secret store is locked.");
    EXPECT_TRUE(shown->confirmButton()->isEnabled()) << "saving again may work";
    EXPECT_EQ(shown->nameField()->text(), "Stage");
    EXPECT_EQ(shown->passphraseField()->text(), "stage secret");

    store->refuses = false;
    shown->confirmButton()->click();
    EXPECT_FALSE(shown->isVisible());
    ASSERT_EQ(saved().size(), 1u);
    EXPECT_EQ(stored(saved().front()), "stage secret");
}

TEST_F(SRTInputSheetTest, APassphraseThatCouldNotBeReadIsKeptUnlessANewOneIsTyped) {
    const SRTInputSetting stage = listener("Stage", 9000);
    model->saveSRTInput(stage, std::string("stage secret"), false);
    store->unreadable = true;
    auto shown = sheet(stage);
    EXPECT_EQ(shown->passphraseField()->text(), "");
    EXPECT_FALSE(shown->unreadableNote()->isHidden());
    retype(shown->nameField(), "Stage 2");
    shown->confirmButton()->click();
    EXPECT_EQ(saved().front().name, "Stage 2");
    EXPECT_EQ(stored(stage), "stage secret");

    auto typed = sheet(saved().front());
    retype(typed->passphraseField(), "a new secret");
    typed->confirmButton()->click();
    EXPECT_EQ(stored(stage), "a new secret");
}

TEST_F(SRTInputSheetTest, TheProblemIsDrawnInTheDestructiveInk) {
    auto shown = sheet();
    retype(shown->nameField(), " ");
    ASSERT_EQ(shown->problemLabel()->text(), "Give the input a name.");
    QLabel* problem = shown->problemLabel();
    const QImage image = problem->grab().toImage();
    const QColor ink = RoleInk{Theme::Role::destructive}.resolve(problem);
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x) found = test::near(image.pixelColor(x, y), ink, 40);
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace velmorant
