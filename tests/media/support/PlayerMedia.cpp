/*
 * Builds a small set of movies, a still and a sound with ffmpeg, and reads the number back from a
 * movie's picture. The first call to playerMedia makes or finds the files and later calls share
 * the result. The grey formula in the filter and the arithmetic in frameNumber are inverses and
 * must change together.
 */
#include "PlayerMedia.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "MediaTools.h"
#include "support/TestSupport.h"

namespace velmorant::test {

namespace {
// Luma 16 + 3 × (n mod 64): lossless H.264 keeps it exactly, ProRes within a level.
const std::string numbered = "geq=lum='16+3*mod(N\\,64)':cb=128:cr=128";

// `sound` is either empty or starts with exactly four input arguments (-f, lavfi, -i, source),
// followed by its encoder options. `filterSuffix` is glued to the numbering filter, so it must
// begin with a comma.
void makeMovie(const std::filesystem::path& file, const std::string& rate, double seconds, const std::string& size,
               const std::vector<std::string>& video, const std::vector<std::string>& sound, const std::string& filterSuffix = {}) {
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "color=c=black:s=" + size + ":r=" + rate + ":d=" + std::to_string(seconds)};
    if (!sound.empty()) {
        // ffmpeg applies options to the next file named, so the sound input must precede the
        // output options.
        args.insert(args.end(), sound.begin(), sound.begin() + 4);
    }
    args.insert(args.end(), {"-vf", numbered + filterSuffix});
    args.insert(args.end(), video.begin(), video.end());
    if (!sound.empty()) args.insert(args.end(), sound.begin() + 4, sound.end());
    // The sine sources given here have no length of their own; -t ends the file.
    args.insert(args.end(), {"-t", std::to_string(seconds), file.string()});
    ffmpeg(args);
}
}  // namespace

const PlayerMedia* playerMedia() {
    static std::once_flag once;
    static std::unique_ptr<PlayerMedia> media;
    // If the making throws, the flag stays unset and the next call tries again. A missing ffmpeg
    // returns normally, so null is kept for the whole run.
    std::call_once(once, [] {
        if (findTool("ffmpeg").empty()) return;
        auto m = std::make_unique<PlayerMedia>();
        // Called twice: with the scratch folder while the files are made, then with the returned
        // folder, so the paths handed out point there.
        auto name = [&](const std::filesystem::path& folder) {
            m->folder = folder;
            m->h264_2997 = folder / "numbered-2997.mp4";
            m->h264_5994 = folder / "numbered-5994.mp4";
            m->prores = folder / "numbered.mov";
            m->png = folder / "still.png";
            m->wav = folder / "tone.wav";
            m->odd = folder / "odd.mp4";
        };
        std::string error;
        const auto folder = sharedFixtureFolder("velmorant-player-media-v1", [&](const std::filesystem::path& scratch,
                                                                                 std::string& failure) {
            name(scratch);
            try {
                // A key frame at least every 30 pictures, about one a second at 29.97, gives seeks
                // nearby starting points.
                const std::vector<std::string> h264 = {"-c:v", "libx264", "-qp", "0", "-preset", "ultrafast", "-g", "30",
                                                       "-pix_fmt", "yuv420p"};
                makeMovie(m->h264_2997, "30000/1001", 8, "64x48", h264,
                          {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100,aformat=channel_layouts=5.1",
                           "-c:a", "aac", "-ac", "6"});
                makeMovie(m->h264_5994, "60000/1001", 3, "64x48", h264,
                          {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-c:a", "aac", "-ac", "2"});
                makeMovie(m->prores, "30000/1001", 2, "64x48",
                          {"-c:v", "prores_ks", "-profile:v", "2", "-pix_fmt", "yuv422p10le"},
                          {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-c:a", "pcm_s16le", "-ac", "2"});
                // 4:4:4 because 4:2:0 halves the colour planes and x264 refuses odd sizes with it.
                makeMovie(m->odd, "30000/1001", 1, "64x48",
                          {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv444p"}, {},
                          ",format=yuv444p,scale=1921:1081");
                ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x48", "-frames:v", "1", m->png.string()});
                ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:d=2", "-ac", "2", "-c:a",
                        "pcm_s16le", m->wav.string()});
                return true;
            } catch (const std::exception& e) {
                failure = e.what();
                return false;
            }
        }, &error);
        if (folder.empty()) throw std::runtime_error("the player media could not be made: " + error);
        name(folder);
        media = std::move(m);
    });
    return media.get();
}

// Reads green at the centre, as grey has equal channels, and undoes the widening of video range to
// 0–255. Picture 70 carries 6: luma 34 shows as grey 21, 21 × 219 / 255 is 18.03, and a third of
// that rounds to 6. One level of error shifts the result by about 0.3, so rounding absorbs it.
int frameNumber(const PixelBuffer& bgra) {
    const uint8_t* px = bgra.data() + (bgra.height() / 2) * bgra.stride() + (bgra.width() / 2) * 4;
    const double luma = double(px[1]) * 219.0 / 255.0;
    return int(std::lround(luma / 3.0));
}

// The duration is taken as given, not read from the file; an empty name becomes the file name.
MediaAsset assetFor(const std::filesystem::path& file, MediaKind kind, double duration, std::string name) {
    MediaAsset asset;
    asset.name = name.empty() ? file.filename().string() : name;
    asset.url = file;
    asset.kind = kind;
    asset.duration = duration;
    return asset;
}

}  // namespace velmorant::test
