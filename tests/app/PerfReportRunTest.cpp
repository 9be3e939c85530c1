#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include "diagnostics/PerfSnapshot.h"
#include "support/TestSupport.h"

using namespace velmorant;

// The application itself, offscreen with the test pattern as its input, in a home folder of
// its own: it settles, measures for half a second, writes the report and quits by itself.
TEST(PerfReportRun, TheApplicationMeasuresWritesTheReportAndQuitsOnItsOwn) {
    test::TemporaryFolder home;
    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("HOME", QString::fromStdString(home.path().string()));
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home.path() / ".config").string()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString((home.path() / ".local/share").string()));
    environment.insert("XDG_CACHE_HOME", QString::fromStdString((home.path() / ".cache").string()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((home.path() / "run").string()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess application;
    application.setProcessEnvironment(environment);
    application.setWorkingDirectory(QString::fromStdString(home.path().string()));
    application.setProcessChannelMode(QProcess::MergedChannels);
    application.start(VELMORANT_EXECUTABLE,
                      {"-VelmorantPerfReport", "~/reports/run/report.json", "-VelmorantPerfSeconds", "0.5"});
    ASSERT_TRUE(application.waitForStarted(10'000));
    const bool finished = application.waitForFinished(60'000);
    if (!finished) application.kill();
    const std::string output = application.readAll().toStdString();
    ASSERT_TRUE(finished) << output;
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(application.exitCode(), 0) << output;

    const std::string text = test::readText(home.path() / "reports/run/report.json");
    ASSERT_FALSE(text.empty()) << output;
    const PerfSnapshot report = PerfSnapshot::fromJson(nlohmann::json::parse(text));
    EXPECT_GE(report.busyFraction, 0);
    EXPECT_LE(report.busyFraction, 1);
    EXPECT_GE(report.cpuPercent, 0);
    EXPECT_GT(report.footprintMB, 0);
    EXPECT_GE(report.stalls50, report.stalls100);
    // The deck window opened offscreen before the measurement.
    ASSERT_TRUE(report.launchToFirstWindowMs) << text;
    EXPECT_GT(*report.launchToFirstWindowMs, 0);
}
