// The SRT input sheet's form as tables: its start values, the first problem, the options a pasted
// address carries and the setting it saves.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SRTInputSamples.h"
#include "ui/inputsetup/model/SRTInputForm.h"

namespace velmorant {
namespace {

using Way = SRTInputForm::Way;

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

}  // namespace
}  // namespace velmorant
