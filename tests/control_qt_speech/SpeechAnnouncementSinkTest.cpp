#include "control/qt/SpeechAnnouncementSink.h"

#include <QTextToSpeech>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "TestApplication.h"

namespace velmorant::test {
namespace {

TEST(SpeechAnnouncementSinkTest, WithoutAnEngineItStaysSilent) {
    application();
    SpeechAnnouncementSink sink("no-such-engine");
    EXPECT_FALSE(sink.speaks());
    sink.announce("Delay low.", false);
    sink.announce("Stream failed.", true);
    EXPECT_EQ(sink.waiting(), 0u);
}

TEST(SpeechAnnouncementSinkTest, TheDefaultEngineTakesLinesWhetherOrNotItAnswers) {
    // The speech engine of this computer may have no voice or no daemon: either way the lines
    // go somewhere harmless and a high line drops what waits.
    application();
    SpeechAnnouncementSink sink;
    sink.announce("Stream live.", false);
    sink.announce("Delay low.", false);
    sink.announce("Program holding for safety.", true);
    EXPECT_EQ(sink.waiting(), 0u);
    QTest::qWait(0);
}

}  // namespace
}  // namespace velmorant::test
