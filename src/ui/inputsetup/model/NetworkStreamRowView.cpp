#include "ui/inputsetup/model/NetworkStreamRowView.h"

#include "base/TrimmedText.h"

namespace velmorant {

NetworkStreamRowView NetworkStreamRowView::derive(const std::string& address, const NetworkCheck& check, bool isYouTube,
                                                 const YouTubeSupportStatus& support) {
    NetworkStreamRowView view;
    view.useEnabled = !trimmedText(address).empty();
    using Kind = NetworkCheck::Kind;
    switch (check.kind) {
        case Kind::idle:
            // The missing-tool note, only once the support check has finished without finding it.
            if (isYouTube && support.hasChecked && !support.info) {
                view.showsStatus = true;
                view.symbol = "info.circle";
                view.text = "YouTube links need the free yt-dlp tool. Install it in YouTube Support.";
                view.showsSupportButton = true;
            }
            break;
        case Kind::checking:
            view.showsStatus = true;
            view.showsProgress = true;
            view.text = "Checking the YouTube link\u2026";
            break;
        case Kind::live:
            view.showsStatus = true;
            view.symbol = "checkmark.circle";
            view.text = "Found the live stream.";
            break;
        case Kind::videoHere:
            view.showsStatus = true;
            view.symbol = "checkmark.circle";
            view.text = "Plays here: it downloads once when recording starts, then runs on a loop.";
            break;
        case Kind::video:
            view.showsStatus = true;
            view.symbol = "play.rectangle";
            view.text = check.message;
            view.showsVideoButtons = true;
            break;
        case Kind::failed:
            view.showsStatus = true;
            view.symbol = "exclamationmark.triangle.fill";
            view.text = check.message;
            view.caution = true;
            view.showsSupportButton = check.needsTool;
            break;
    }
    return view;
}

}  // namespace velmorant
