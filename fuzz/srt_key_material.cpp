// The key material a caller sends in its conclusion handshake, checked against this end's
// passphrase: a cipher or the checker's own failure, nothing else.
#include <algorithm>

#include "FuzzTarget.h"
#include "ingest/srt/SRTCrypto.h"

using namespace velmorant;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        SRTCrypto crypto("fuzzing passphrase 1", SRT::ByteView(data, size));
        SRT::Bytes payload(data, data + std::min<size_t>(size, 64));
        (void)crypto.crypt(payload, 1);
    } catch (const SRTCrypto::Failure& failure) {
        failure.message();
    }
    return 0;
}
