// Whether Program reaches an audience and through which outputs, and the questions asked
// before the recording stops or the application quits.
#include <algorithm>

#include <QLocale>
#include <QStringList>

#include "app/AppServices.h"
#include "app/AppState.h"
#include "format/UIFormat.h"
#include "settings/AppSettings.h"

namespace velmorant {

namespace {
constexpr const char* replayText = "The replay on Program ends for viewers. The recording ends here.";
constexpr const char* carriesOnText = "Viewers are not affected: Program carries on. The recording and its replay end here.";
}  // namespace

// The order of the tests is the order of the names in the operator's messages. However many
// streams are live, "the stream" appears once, and an empty result means that none of these
// outputs is reaching viewers.
std::vector<std::string> AppState::programAudienceOutputs() const {
    auto isLive = [](const StreamState& state) { return state.kind == StreamState::Kind::live; };
    const auto& extras = extraStreams();
    std::vector<std::string> outputs;
    if (isLive(stream().state) ||
        std::any_of(extras.begin(), extras.end(), [&](const ExtraStreamStatus& extra) { return isLive(extra.state); }))
        outputs.push_back("the stream");
    if (program().outputWindowShowing) outputs.push_back("the Output Window");
    if (hardwareOutput().state == HardwareOutputStatus::State::running) outputs.push_back("the hardware output");
    // A running NDI output has no audience until someone connects, so at least one receiver is
    // required too.
    if (ndiOutput().state.kind == OutputState::Kind::running && ndiOutput().receivers > 0) outputs.push_back("NDI");
    return outputs;
}

std::string AppState::stopRecordingOnAirMessage() const {
    // The answer depends on what feeds Program, since that decides whether its picture survives
    // the end of the recording.
    switch (program().source) {
        case ProgramSource::editedDelay:
            return "Viewers will see the last frame frozen until you take something else to Program.";
        case ProgramSource::live:
            // Checked before the idle-monitoring setting: a replay tile on a live Program ends
            // with the recording even when the inputs themselves stay visible.
            if (replayTileOnAir()) return replayText;
            if (settings_->monitorInputsWhenIdle()) return carriesOnText;
            return "Viewers will see the last frame frozen until you record again or take Media to Program.";
        case ProgramSource::replay: return replayText;
        case ProgramSource::media: return carriesOnText;
    }
    // Catches a source value that no case above handles, so that every path returns a text.
    return carriesOnText;
}

// The separators come from the default QLocale. In English, "the Output Window" and "NDI" become
// "the Output Window and NDI".
std::string AppState::joinedList(const std::vector<std::string>& names) {
    QStringList list;
    for (const auto& name : names) list.append(QString::fromStdString(name));
    return QLocale().createSeparatedList(list).toStdString();
}

// Asks about the gravest consequence only: an active stream comes first, then a recording, then
// Program merely being on air. With none of the three there is no prompt, even if a download is
// running; the download only adds a note to another prompt.
std::optional<AppState::QuitPrompt> AppState::quitPrompt() const {
    const bool streaming = anyStreamActive();
    const bool recording = engine().captureState.isActive();
    const bool onAir = programIsOnAir();
    if (!streaming && !recording && !onAir) return std::nullopt;

    const auto& job = youTubeImport();
    // Starts with a space because it is appended straight after a finished sentence; it is empty
    // when there is no job or the job cannot be cancelled.
    const std::string note = job && job->canCancel() ? " The Add from YouTube download is cancelled too." : "";
    if (streaming)
        return QuitPrompt{"End the stream and quit?",
                          "Velmorant Vazaro is streaming. Quitting ends the broadcast for viewers and stops recording." + note,
                          "End Stream and Quit"};
    const std::string list = joinedList(programAudienceOutputs());
    if (recording) {
        std::string message = "Velmorant Vazaro is recording. Quitting stops the recording; the last " +
                               UIFormat::seconds(settings_->bufferDurationSeconds()) + " stay in the session folder.";
        // A recording can run with nothing on air, and then the list of outputs is left out of the
        // message.
        if (onAir) message += " Program also stops for the audience on " + list + ".";
        return QuitPrompt{"Stop recording and quit?", message + note, "Stop and Quit"};
    }
    return QuitPrompt{"Quit while Program is on air?",
                      "Program is going out on " + list + ". Quitting ends it for the audience." + note, "Quit"};
}

void AppState::toggleOutputWindow() {
    // The setting is stored before the engines are told, because the window is brought in line
    // with the stored value and not with an argument. Without engines the new setting is simply
    // kept.
    settings_->showOutputWindow.set(!settings_->showOutputWindow());
    if (const auto& engines = services.get()) engines->outputWindowChanged(false);
}

void AppState::ndiOutputChanged() {
    if (const auto& engines = services.get()) engines->ndiOutputChanged();
}

void AppState::hardwareOutputChanged() {
    if (const auto& engines = services.get()) engines->hardwareOutputChanged();
}

void AppState::outputWindowChanged() {
    // Passes false because this is a change during the session, not the launch, which is treated
    // more strictly about which display may be used.
    if (const auto& engines = services.get()) engines->outputWindowChanged(false);
}

void AppState::refreshHardwareOutputDevices() {
    if (const auto& engines = services.get()) engines->refreshHardwareOutputDevices();
}

}  // namespace velmorant
