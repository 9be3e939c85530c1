#include "app/AlertText.h"

#include <QString>
#include <QStringList>
#include <QTextBoundaryFinder>

#include "app/StreamActions.h"
#include "format/AlertTitles.h"
#include "format/UIFormat.h"

namespace velmorant {

namespace {

namespace T = AlertTitles;

// The stream actions raise these two under their own names.
static_assert(std::string_view(setUpTheStreamFirst) == T::setUpStreamFirst);
static_assert(std::string_view(startRecordingBeforeGoingLive) == T::startRecordingBeforeLive);

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

/// Spaces and tabs off both ends; line breaks stay.
std::string trimmedBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t begin = 0, end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

bool hasLetter(const QString& text) {
    for (const char32_t c : text.toUcs4())
        if (QChar::isLetter(c)) return true;
    return false;
}

std::string replacedAll(std::string text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

/// The first word of `detail`, split at spaces, upper-cased.
QString firstWordUpper(const std::string& detail) {
    const QStringList words = QString::fromStdString(detail).split(u' ', Qt::SkipEmptyParts);
    return words.isEmpty() ? QString() : words.front().toUpper();
}

std::string recordingStoppedDetail(const std::string& raw) {
    static constexpr std::string_view sentence = " The stream and the ISO recording continue.";
    const size_t at = raw.find(sentence);
    if (at == std::string::npos) return replacedAll(raw, "the ISO recording", "the full recording");
    std::string head = trimmedBlanks(std::string_view(raw).substr(0, at));
    if (!head.empty()) {
        if (const char last = head.back(); last != '.' && last != '!' && last != '?') head += '.';
        head += ' ';
    }
    return head + "The stream and the full recording continue.";
}

}  // namespace

namespace AlertText {

std::string displayTitle(const OperatorAlert& alert) {
    const std::string_view title = alert.title;
    if (title == T::programDelayLow) return "Program delay too short";
    if (title == T::emergencyCut) return "Emergency cut";
    if (title == T::setInAndOutFirst) return "Set In and Set Out first";
    if (title == T::alreadyAired) return "That part has already aired";
    if (title == T::recordingDriveUnavailable) return "Recording Drive unavailable";

    // A title in capitals reads as a sentence; one with any lower-case letter is kept as written.
    const QString text = QString::fromStdString(alert.title);
    if (!hasLetter(text) || text != text.toUpper()) return alert.title;
    const QString lower = text.toLower();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, lower);
    const qsizetype first = graphemes.toNextBoundary();
    if (first <= 0) return lower.toStdString();
    return (lower.left(first).toUpper() + lower.mid(first)).toStdString();
}

std::string displayDetail(const OperatorAlert& alert) {
    const std::string_view title = alert.title;
    const std::string& raw = alert.detail;
    if (raw == "Add media in the Media section.") return "Add media in the Media inspector (Ctrl+Alt+2).";
    if (title == T::programDelayLow) {
        if (startsWith(raw, "Holding the last clean frame"))
            return "Holding the last clean frame until the delay is back above the minimum.";
        return raw;
    }
    if (title == T::emergencyCut)
        return "The program is held. Remove the problem with Set In, Set Out and Remove, then click Resume (H).";
    if (title == T::programDelayIsOff) {
        const QString word = firstWordUpper(raw);
        if (word == u"KILL") return "Kill works on the delayed program.";
        if (word == u"EMERGENCY") return "Emergency Cut holds the delayed program. Turn the delay on first.";
        if (word == u"HOLD") return "Hold works on the delayed program.";
        return raw;
    }
    if (title == T::setInAndOutFirst) return "Press I at the start and O at the end of the part to remove.";
    if (title == T::alreadyAired) return "Blade only works in the part that has not aired yet.";
    if (title == T::liveSession) return "Use Vazaro (R) to review it.";
    if (title == T::recordingDriveUnavailable) {
        std::string text = "Reconnect the drive or choose another in Recordings (Ctrl+Alt+3).";
        if (const std::string rest = trimmedBlanks(raw); !rest.empty()) text += " " + rest;
        return text;
    }
    if (title == T::programRecordingStopped) return recordingStoppedDetail(raw);
    return raw;
}

std::string detail(const OperatorAlert& alert, const LiveFacts& facts) {
    if (alert.title == T::emergencyCut && facts.emergencyActive && facts.emergencyViewerNote)
        return *facts.emergencyViewerNote;
    if (alert.title == T::programDelayLow && startsWith(alert.detail, "Delay after this cut") &&
        facts.delayAfterBuildSeconds) {
        return "After your cuts the delay starts at " + UIFormat::delay(*facts.delayAfterBuildSeconds) + ", under the " +
               UIFormat::delay(facts.minimumSafetySeconds) + " minimum. Program will hold at the safety line.";
    }
    return displayDetail(alert);
}

std::optional<RemedyChoice> remedy(const std::string& rawTitle) {
    const std::string_view title = rawTitle;
    const auto choice = [](Remedy remedy, const char* text) { return RemedyChoice{remedy, text}; };
    if (title == T::setUpStreamFirst) return choice(Remedy::openStream, "Stream Settings\u2026");
    if (title == T::startRecordingBeforeLive) return choice(Remedy::startRecording, "Start Recording");
    if (title == T::recordingDriveUnavailable || title == T::notRecording || title == T::pausedDriveUnavailable ||
        title == T::pausedDriveFull)
        return choice(Remedy::openRecordings, "Recordings\u2026");
    if (title == T::destinationRefused) return choice(Remedy::openStream, "Stream Settings\u2026");
    if (title == T::inputDisconnected || title == T::deviceNotConnected || title == T::inputOneNotConnected ||
        title == T::switcherInputProblem)
        return choice(Remedy::lookAgain, "Look Again");
    if (startsWith(title, T::streamStoppedPrefix)) {
        if (endsWith(title, "destination refused the stream")) return choice(Remedy::openStream, "Stream Settings\u2026");
        if (endsWith(title, "encoder problem")) return choice(Remedy::openDiagnostics, "Diagnostics\u2026");
        return choice(Remedy::goLive, "Go Live\u2026");
    }
    if (endsWith(title, "stream error") || endsWith(title, "is not set up"))
        return choice(Remedy::openStream, "Stream Settings\u2026");
    return std::nullopt;
}

}  // namespace AlertText

}  // namespace velmorant
