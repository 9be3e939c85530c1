// The SRT input sheet: the form's rules as tables (start values, the first problem, the options a
// pasted address carries, the setting saved), then the sheet over a real model with fake services
// and an in-memory secret store: what Save stores, Cancel and the keys, a pasted address, and a
// secret store that refuses or cannot be read.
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
#include "app/support/FakeServices.h"
#include "app/SRTInputActions.h"
#include "ingest/SRTInputProvider.h"
#include "ui/inputsetup/SRTInputSheet.h"
#include "ui/kit/RoleInk.h"

namespace velmorant {
namespace {

using Way = SRTInputForm::Way;

SRTInputSetting listener(std::string name, int64_t port) {
    return {Uuid::random(), std::move(name), SRTReceiverMode::listener(port), 500, ""};
}

SRTInputForm listening(std::string port, std::string name = "Cam") {
    SRTInputForm form;
    form.name = std::move(name);
    form.port = std::move(port);
    return form;
}

SRTInputForm calling(std::string address) {
    SRTInputForm form;
    form.name = "Cam";
    form.way = Way::call;
    form.address = std::move(address);
    return form;
}

TEST(SRTInputForm, ANewFormIsNamedAfterTheSavedInputsAndListensOnTheFreePort) {
    const std::vector<SRTInputSetting> saved{listener("A", 9000), listener("B", 9001)};
    const SRTInputForm form = SRTInputForm::load(std::nullopt, saved, 9002, "");
    EXPECT_EQ(form.name, "SRT 3");
    EXPECT_EQ(form.way, Way::listen);
    EXPECT_EQ(form.port, "9002");
    EXPECT_EQ(form.latencyMs, 500);
    EXPECT_EQ(form.problem(saved, std::nullopt), std::nullopt);
    // Every port of 9000…9999 taken: the port starts empty and asks for one.
    const SRTInputForm full = SRTInputForm::load(std::nullopt, saved, std::nullopt, "");
    EXPECT_EQ(full.port, "");
    EXPECT_EQ(full.problem(saved, std::nullopt), "Enter a port from 1 to 65535.");
}

TEST(SRTInputForm, TheFirstFailingCheckGivesTheProblem) {
    const SRTInputSetting taken = listener("Stage", 9000);
    const std::vector<SRTInputSetting> saved{taken};
    struct Case {
        const char* what;
        SRTInputForm form;
        std::optional<Uuid> editing;
        std::optional<std::string> problem;
    };
    const std::string port = "Enter a port from 1 to 65535.", sender = "Enter srt://host:port.";
    const std::string listenerAddress = "That is a listener's address. Enter the sender's: srt://host:port.";
    const std::string length = "An SRT passphrase is 10 to 79 characters.";
    auto withPassphrase = [](std::string passphrase) {
        SRTInputForm form = listening("9100");
        form.passphrase = std::move(passphrase);
        return form;
    };
    const Case cases[] = {
        {"blank name", listening("9100", "  \t"), {}, "Give the input a name."},
        {"blank name before a bad port", listening("0", " "), {}, "Give the input a name."},
        {"passphrase in the address", calling("srt://h:1?passphrase=x"), {}, "Take the passphrase out of the URL and enter it below."},
        {"passphrase in odd case", calling("SRT://h:1?PassPhrase=x"), {}, "Take the passphrase out of the URL and enter it below."},
        {"another scheme", calling("http://h:1"), {}, sender},
        {"no port", calling("srt://h"), {}, sender},
        {"no host", calling("srt://:9000"), {}, listenerAddress},
        {"listener mode", calling("srt://h:1?mode=listener"), {}, listenerAddress},
        {"a caller", calling("srt://h:1"), {}, std::nullopt},
        {"an IPv6 caller", calling("srt://[::1]:9000"), {}, std::nullopt},
        {"port 0", listening("0"), {}, port},
        {"port 65536", listening("65536"), {}, port},
        {"a word", listening("abc"), {}, port},
        {"empty", listening(""), {}, port},
        {"a line break", listening("9000\n"), {}, port},
        {"surrounding blanks", listening(" 9100 "), {}, std::nullopt},
        {"a plus sign", listening("+9100"), {}, std::nullopt},
        {"taken", listening("9000"), {}, "Another SRT input listens on port 9000."},
        {"taken, written otherwise", listening("+9000"), {}, "Another SRT input listens on port 9000."},
        {"its own port", listening("9000"), taken.id, std::nullopt},
        {"9 characters", withPassphrase(std::string(9, 'x')), {}, length},
        {"80 characters", withPassphrase(std::string(80, 'x')), {}, length},
        {"10 characters", withPassphrase(std::string(10, 'x')), {}, std::nullopt},
        {"79 characters", withPassphrase(std::string(79, 'x')), {}, std::nullopt},
        {"blanks only", withPassphrase("     "), {}, std::nullopt},
        {"9 with blanks around", withPassphrase("  123456789  "), {}, length},
        {"10 accented letters", withPassphrase("e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301"), {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.form.problem(saved, c.editing), c.problem);
    }
}

TEST(SRTInputForm, APastedAddressGivesUpItsStreamIDAndLatency) {
    struct Case {
        const char* pasted;
        std::string address;
        std::string streamID;
        int64_t latency;
        bool rewritten;
    };
    const Case cases[] = {
        {"srt://h:1?streamid=cam1&latency=250", "srt://h:1", "cam1", 200, true},
        {"srt://h:1?latency=9000", "srt://h:1", "", 4000, true},
        {"srt://h:1?latency=-5", "srt://h:1", "", 120, true},
        {"srt://h:1?latency=abc", "srt://h:1", "", 500, true},
        {"srt://h:1?streamid=", "srt://h:1", "", 500, true},
        {"srt://h:1?mode=caller&StreamID=a%20b&passphrase=x", "srt://h:1?mode=caller&passphrase=x", "a b", 500, true},
        {"SRT://H:1?LATENCY=1000", "SRT://H:1", "", 1000, true},
        {"srt://h:1?mode=caller", "srt://h:1?mode=caller", "", 500, false},
        {"srt://h:1?", "srt://h:1?", "", 500, false},
        {"rtmp://h:1?streamid=x", "rtmp://h:1?streamid=x", "", 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        SRTInputForm form = calling(c.pasted);
        EXPECT_EQ(form.takeOptions(c.pasted), c.rewritten);
        EXPECT_EQ(form.address, c.address);
        EXPECT_EQ(form.streamID, c.streamID);
        EXPECT_EQ(form.latencyMs, c.latency);
        // The rewrite is stable: taking again finds nothing.
        EXPECT_FALSE(form.takeOptions(form.address));
        EXPECT_EQ(form.address, c.address);
    }
}

TEST(SRTInputForm, ACallerLoadsAndSavesItsHostAndKeepsALatencyThatIsNoChoice) {
    SRTInputSetting v6{Uuid::random(), "Far", SRTReceiverMode::caller("::1", 9000), 750, "cam"};
    SRTInputForm form = SRTInputForm::load(v6, {v6}, 9001, "");
    EXPECT_EQ(form.way, Way::call);
    EXPECT_EQ(form.address, "srt://[::1]:9000") << "never the stream ID or latency";
    EXPECT_EQ(form.latencyMs, 750);
    form.name = " Far away\t";
    form.streamID = "\tcam 2 ";
    const SRTInputSetting saved = form.setting(v6);
    EXPECT_EQ(saved.id, v6.id);
    EXPECT_EQ(saved.mode, SRTReceiverMode::caller("::1", 9000));
    EXPECT_EQ(saved.latencyMs, 750);
    EXPECT_EQ(saved.name, "Far away");
    EXPECT_EQ(saved.streamID, "cam 2");
    // A stream ID still written in the address is not what is saved.
    form.address = "srt://h:5000?streamid=other";
    EXPECT_EQ(form.setting(v6).mode, SRTReceiverMode::caller("h", 5000));
    EXPECT_EQ(form.setting(v6).streamID, "cam 2");
    EXPECT_NE(listening("9100").setting(std::nullopt).id, listening("9100").setting(std::nullopt).id);
}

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
        auto made = std::make_unique<SRTInputSheet>(*model, SRTInputSheetRequest{Uuid::random(), setting, addToSwitcher}, nullptr);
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
