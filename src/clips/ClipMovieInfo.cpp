/*
 * Reads a movie's picture size, nominal rate and length, from the container header where it can.
 * Probing the streams and having `AVSync::duration` work out the length are fallbacks, used only
 * when the header lacks a video track with a size, or a length.
 */
#include "clips/ClipMovieInfo.h"

#include "base/FFmpeg.h"
#include "base/OwnMovie.h"
#include "capture/AVSync.h"

namespace velmorant {

std::optional<ClipMovieInfo> ClipMovieInfo::probe(const std::filesystem::path& movie) {
    ffmpeg::InputContext context = openOwnMovie(movie).context;
    if (!context) return std::nullopt;
    // Cover art is also a video stream, marked as an attached picture, and must not pass for the
    // movie's track.
    auto firstVideo = [&]() -> const AVStream* {
        for (unsigned i = 0; i < context->nb_streams; ++i)
            if (context->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
                !(context->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC))
                return context->streams[i];
        return nullptr;
    };
    // The header answers for movies of the recording codecs; others need a look at their pictures.
    if (const AVStream* s = firstVideo(); !s || s->codecpar->width <= 0 || s->codecpar->height <= 0)
        avformat_find_stream_info(context.get(), nullptr);
    const AVStream* video = firstVideo();
    if (!video) return std::nullopt;

    ClipMovieInfo info;
    info.width = video->codecpar->width;
    info.height = video->codecpar->height;
    AVRational rate = video->avg_frame_rate.num > 0 && video->avg_frame_rate.den > 0 ? video->avg_frame_rate
                                                                                     : video->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) info.nominalFrameRate = av_q2d(rate);
    // Only a time base of the form 1/den carries over to a `MediaTime` without rescaling: 1800
    // units of 1/600 become 1800/600, three seconds.
    if (video->duration > 0 && video->time_base.num > 0 && video->time_base.den > 0 &&
        int64_t(video->time_base.num) == 1)
        info.duration = MediaTime::make(video->duration, video->time_base.den);
    else if (context->duration > 0)
        info.duration = MediaTime::make(context->duration, AV_TIME_BASE);
    else
        info.duration = AVSync::duration(movie);
    return info;
}

}  // namespace velmorant
