// The clip's thumbnail: one picture of the movie, fitted into 480 × 270, as JPEG.
#include <algorithm>
#include <cmath>

#include "base/Json.h"
#include "capture/AVSync.h"
#include "clips/ClipExporter.h"
#include "clips/ClipMovieInfo.h"
#include "media/StillImage.h"

namespace velmorant {

namespace {

constexpr int maxWidth = 480, maxHeight = 270;
constexpr int jpegQuality = 80;

// The factor 1.0 in the minimum keeps small pictures from being enlarged. A 1440 × 1080 picture
// gets min(0.333, 0.25, 1) = 0.25 and becomes 360 × 270. The lower bound of 1 keeps a very narrow
// picture from rounding to no width at all.
std::optional<std::vector<uint8_t>> encodeJpeg(const PixelBuffer& picture) {
    const double scale = std::min({double(maxWidth) / picture.width(), double(maxHeight) / picture.height(), 1.0});
    const int width = std::max(1, int(std::lround(picture.width() * scale)));
    const int height = std::max(1, int(std::lround(picture.height() * scale)));
    // BGRA is a packed format, so only the first plane is filled.
    const uint8_t* data[4] = {picture.data(0), nullptr, nullptr, nullptr};
    const int linesize[4] = {int(picture.stride(0)), 0, 0, 0};
    PixelBufferRef fitted = StillImage::scaleToBGRA(data, linesize, AV_PIX_FMT_BGRA, picture.width(),
                                                    picture.height(), width, height);
    if (!fitted) return std::nullopt;
    return StillImage::encodeJpeg(*fitted, jpegQuality);
}

}  // namespace

std::optional<std::filesystem::path> ClipExporter::makeThumbnail(const std::filesystem::path& movie,
                                                                 const std::filesystem::path& folder) {
    const std::filesystem::path thumbnails = folder / ClipFiles::thumbnailFolder;
    std::error_code ec;
    // An error here is not examined: without the folder the write below fails, and the result is
    // then empty as well.
    std::filesystem::create_directories(thumbnails, ec);

    auto info = ClipMovieInfo::probe(movie);
    if (!info) return std::nullopt;
    // At 1 s, or half-way through a shorter movie.
    MediaTime half = info->duration.isNumeric() ? info->duration.convertScale(600) : MediaTime::zero();
    half.value /= 2;
    // In units of 1/600 s, a movie of 1.5 s has 900, halved to 450, so the picture is taken at
    // 0.75 s; one of 5 s gives 1500 and is held to 600, one second. An unknown length gives time
    // 0, the first picture.
    const MediaTime time = std::min(MediaTime::make(600, 600), half);
    PixelBufferRef picture = AVSync::image(movie, time);
    if (!picture) return std::nullopt;
    auto jpeg = encodeJpeg(*picture);
    if (!jpeg) return std::nullopt;

    const std::filesystem::path url = thumbnails / (movie.stem().string() + ".jpg");
    try {
        writeFileAtomically(url, std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()));
    } catch (const std::exception&) {
        return std::nullopt;  // a clip names no thumbnail it does not have
    }
    return url;
}

}  // namespace velmorant
