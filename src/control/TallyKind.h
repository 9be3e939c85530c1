#pragma once
// What the Program tally shows, shared by the model that decides it, the badge that draws it
// and the announcer that speaks its changes.
namespace velmorant {

enum class TallyKind { onAir, noOutput, hold, safetyHold, waiting, emergency };

/// The tally's help text when nothing more particular is known.
inline const char* tallyDefaultHelp(TallyKind kind) {
    switch (kind) {
        case TallyKind::onAir: return "On Air: viewers are receiving Program.";
        case TallyKind::noOutput:
            return "Off Air: nobody is receiving Program yet. Go Live or show the Output Window to send it.";
        case TallyKind::hold: return "Hold: Program is frozen on this frame. Resume Program (H).";
        case TallyKind::safetyHold:
            return "Hold \u00B7 Safety: the delay fell below Minimum Delay. Program resumes on its own when it recovers.";
        case TallyKind::waiting: return "Building: the delay is still recording. Program starts when it is full.";
        case TallyKind::emergency: return "Emergency Cut: viewers see the fallback. Clear Emergency (Ctrl+Shift+X).";
    }
    return "";
}

}  // namespace velmorant
