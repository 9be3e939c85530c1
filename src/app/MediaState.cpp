#include "app/MediaState.h"

#include <utility>

#include "app/Clocks.h"
#include "mediaservice/MediaSnapshot.h"

namespace velmorant {

void MediaState::take(const MediaSnapshot& players, double now, ClocksSnapshot& clocks) {
    {
        MediaStatus program = players.program;
        clocks.mediaPosition = program.player.position;
        if (media() != program) {
            MediaStatus held = media();
            held.player.position = 0;
            const double position = program.player.position;
            program.player.position = 0;
            const bool onlyPosition = held == program;
            program.player.position = position;
            if (!onlyPosition) {
                programThrottle_.stamp(now);
                media.set(std::move(program));
            }
        }
    }
    {
        MediaPlayerStatus preview = players.preview;
        clocks.mediaPreviewPosition = preview.position;
        MediaPlayerStatus shown = mediaPreview();
        shown.position = preview.position;
        if (shown != preview) mediaPreview.set(std::move(preview));
    }
}

}  // namespace velmorant
