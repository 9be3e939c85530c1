// AAC in ADTS frames as a transport stream's sound units carry them: the headers, then the
// decoder (set up by each new configuration) and its conversion to 48 kHz stereo.
#include "FuzzTarget.h"
#include "ingest/ts/AACDecoder.h"
#include "ingest/ts/ADTS.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto frames = ADTS::frames(std::span(data, size), 0);
    for (const auto& frame : frames) {
        fuzz::expect(frame.header.frameLength > 0 && size_t(frame.header.frameLength) <= size, "an ADTS frame past the input");
        ADTS::Header::sampleRate(frame.header.sampleRateIndex);
    }
    if (frames.empty()) return 0;
    AACDecoder decoder;
    const std::vector<float> samples = decoder.decode(frames);
    fuzz::expect(samples.size() % 2 == 0, "sound that is not stereo");
    return 0;
}
