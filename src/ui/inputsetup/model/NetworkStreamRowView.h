#pragma once
// What the input picker's network stream row shows, from the address, the link check and the
// yt-dlp support status: whether "Use" is enabled, the status line and which buttons show.
#include <string>

#include "app/YouTubeModel.h"
#include "ui/inputsetup/model/NetworkCheck.h"

namespace velmorant {

struct NetworkStreamRowView {
    bool useEnabled = false;
    /// Nothing under the field when false.
    bool showsStatus = false;
    bool showsProgress = false;
    std::string symbol;
    std::string text;
    /// The caution ink instead of the secondary one.
    bool caution = false;
    bool showsSupportButton = false;
    bool showsVideoButtons = false;
    bool operator==(const NetworkStreamRowView&) const = default;

    /// `isYouTube`: the field's link is a YouTube http(s) address.
    static NetworkStreamRowView derive(const std::string& address, const NetworkCheck& check, bool isYouTube,
                                       const YouTubeSupportStatus& support);
};

}  // namespace velmorant
