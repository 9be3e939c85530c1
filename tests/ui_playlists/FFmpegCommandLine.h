#pragma once
// The ffmpeg command line that makes the clips tests' movies.
#include <string>

#include <QProcess>
#include <QStringList>

namespace velmorant::test {

inline bool run(const QStringList& arguments, std::string& error) {
    QProcess process;
    process.start(QStringLiteral("ffmpeg"), QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        error = "ffmpeg failed: " + process.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

}  // namespace velmorant::test
