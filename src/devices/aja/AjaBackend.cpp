/*
 * Answers the format facts from one constant table, converts between channels, input sources and
 * crosspoint numbers, and holds the process-wide backend. The fact methods look the format up by
 * value and fall back to an empty, zero or false answer when it is absent. A mutex guards the
 * installed backend.
 */
#include "devices/aja/AjaBackend.h"

#include <mutex>

namespace velmorant::aja {

namespace {
enum class Scan { progressive, interlaced, psf };

// `rate` counts frames even for interlaced formats: 1080i59.94 has rate 4 (29.97), not 2. The two
// texts differ only for interlaced entries.
struct KnownFormat {
    uint32_t value;
    int width, lines;
    Scan scan;
    uint32_t rate;
    const char* frameRateText;
    const char* fieldRateText;
};

// The formats this program knows the facts of.
constexpr KnownFormat knownFormats[] = {
    {1, 1920, 1080, Scan::interlaced, 5, "1080i25", "1080i50"},
    {2, 1920, 1080, Scan::interlaced, 4, "1080i29.97", "1080i59.94"},
    {3, 1920, 1080, Scan::interlaced, 3, "1080i30", "1080i60"},
    {4, 1280, 720, Scan::progressive, 2, "720p59.94", "720p59.94"},
    {5, 1280, 720, Scan::progressive, 1, "720p60", "720p60"},
    {6, 1920, 1080, Scan::psf, 7, "1080psf23.98", "1080psf23.98"},
    {7, 1920, 1080, Scan::psf, 6, "1080psf24", "1080psf24"},
    {8, 1920, 1080, Scan::progressive, 4, "1080p29.97", "1080p29.97"},
    {9, 1920, 1080, Scan::progressive, 3, "1080p30", "1080p30"},
    {10, 1920, 1080, Scan::progressive, 5, "1080p25", "1080p25"},
    {11, 1920, 1080, Scan::progressive, 7, "1080p23.98", "1080p23.98"},
    {12, 1920, 1080, Scan::progressive, 6, "1080p24", "1080p24"},
    {17, 1280, 720, Scan::progressive, 8, "720p50", "720p50"},
    {23, 1920, 1080, Scan::progressive, 8, "1080p50a", "1080p50a"},
    {24, 1920, 1080, Scan::progressive, 2, "1080p59.94a", "1080p59.94a"},
    {25, 1920, 1080, Scan::progressive, 1, "1080p60a", "1080p60a"},
    {28, 1920, 1080, Scan::psf, 5, "1080psf25", "1080psf25"},
    {29, 1920, 1080, Scan::psf, 4, "1080psf29.97", "1080psf29.97"},
    {30, 1920, 1080, Scan::psf, 3, "1080psf30", "1080psf30"},
    {32, 720, 486, Scan::interlaced, 4, "525i29.97", "525i59.94"},
    {33, 720, 576, Scan::interlaced, 5, "625i25", "625i50"},
};

const KnownFormat* find(uint32_t value) {
    for (const auto& f : knownFormats)
        if (f.value == value) return &f;
    return nullptr;
}

std::mutex installedMutex;
// Callers must hold `installedMutex` while they use the returned reference. The slot is never
// deleted, so it stays usable while other static objects are destroyed at exit.
std::shared_ptr<AjaBackend>& installedSlot() {
    static auto* slot = new std::shared_ptr<AjaBackend>(std::make_shared<NotInstalledAjaBackend>());
    return *slot;
}
}  // namespace

// Wider than the table above: 13 is defined, yet `find` has no facts for it.
bool isDefinedVideoFormat(uint32_t v) {
    return (v >= 1 && v <= 30) || (v >= 32 && v <= 37) || (v >= 64 && v <= 68) || (v >= 80 && v <= 121) ||
           (v >= 200 && v <= 215) || (v >= 250 && v <= 271) || (v >= 300 && v <= 307) || (v >= 350 && v <= 360) ||
           (v >= 400 && v <= 414);
}

// Channels count from 0: HDMI channel 2 gives source 3 and SDI channel 7 gives 12. A channel out
// of range gives 13, which is no input.
uint32_t channelToInputSource(uint32_t channel, InputKind kind) {
    if (kind == InputKind::hdmi) return channel < 4 ? inputSourceHDMI1 + channel : inputSourceLast + 1;
    return channel < 8 ? inputSourceSDI1 + channel : inputSourceLast + 1;
}

// Analogue and unknown sources also give 0, so the result alone does not tell them from the first
// channel.
uint32_t inputSourceToChannel(uint32_t source) {
    if (isHDMISource(source)) return source - inputSourceHDMI1;
    if (isSDISource(source)) return source - inputSourceSDI1;
    return 0;
}

// Each source takes two numbers: source 5 gives 0x10A for YCbCr and 0x10B for RGB. Source 12 ends
// at 0x119, clear of the converter inputs from 0x200.
uint32_t inputSourceOutputXpt(uint32_t source, bool rgb) { return 0x100 + source * 2 + (rgb ? 1 : 0); }
uint32_t cscInputXpt(uint32_t channel) { return 0x200 + channel; }
uint32_t cscOutputXpt(uint32_t channel) { return 0x300 + channel; }
uint32_t frameStoreInputXpt(uint32_t channel) { return 0x400 + channel; }

std::optional<FormatDescriptor> AjaBackend::formatDescriptor(uint32_t format, uint32_t pixelFormat) const {
    const KnownFormat* f = find(format);
    if (!f) return std::nullopt;
    FormatDescriptor d;
    d.pixelsPerLine = f->width;
    d.lines = f->lines;
    d.firstActiveLine = 0;
    // 10-bit rows are padded to whole groups of 48 pixels in 128 bytes: 1280 pixels need 27
    // groups, so 3456 bytes. 8-bit rows take 2 bytes per pixel, so 2560.
    d.bytesPerRow = pixelFormat == fbf10BitYCbCr ? size_t(f->width + 47) / 48 * 128 : size_t(f->width) * 2;
    return d;
}

std::string AjaBackend::formatText(uint32_t format, bool fieldRateForm) const {
    const KnownFormat* f = find(format);
    if (!f) return {};
    return fieldRateForm ? f->fieldRateText : f->frameRateText;
}

uint32_t AjaBackend::frameRateOfFormat(uint32_t format) const {
    const KnownFormat* f = find(format);
    return f ? f->rate : 0;
}

bool AjaBackend::isPSF(uint32_t format) const {
    const KnownFormat* f = find(format);
    return f && f->scan == Scan::psf;
}

// Segmented frame counts as progressive. An unknown format is false here and in `isPSF`, so false
// does not prove interlaced.
bool AjaBackend::isProgressive(uint32_t format) const {
    const KnownFormat* f = find(format);
    return f && f->scan != Scan::interlaced;
}

// Returns a shared copy, so a caller's backend stays alive when another is installed.
std::shared_ptr<AjaBackend> AjaBackend::installed() {
    std::lock_guard lock(installedMutex);
    return installedSlot();
}

// Null puts the not-installed backend back, so `installed()` never returns null.
void AjaBackend::install(std::shared_ptr<AjaBackend> backend) {
    std::lock_guard lock(installedMutex);
    installedSlot() = backend ? std::move(backend) : std::make_shared<NotInstalledAjaBackend>();
}

}  // namespace velmorant::aja
