/*
 * Measures what encrypting one 1,316-byte payload costs through SRTCrypto, beside a bare OpenSSL
 * AES-128-CTR update. Both loops work in place on a single buffer, so each pass encrypts the
 * output of the one before. Keys are set up ahead of the loops, and both report bytes and payloads
 * per second.
 */
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include "ingest/srt/SRTCrypto.h"

namespace velmorant {
namespace {

constexpr size_t payloadBytes = 1316;

void BM_SRTCrypto_Crypt(benchmark::State& state) {
    SRTCrypto crypto("benchmark passphrase", 16);
    SRT::Bytes payload(payloadBytes, 0x5A);
    uint32_t sequence = 0;
    bool ok = true;
    for (auto _ : state) {
        // The call stands before `&& ok`, so it still runs after a failure and one failure is
        // remembered. The mask keeps the number to 31 bits: 0x80000000 becomes 0.
        ok = crypto.crypt(payload, sequence++ & 0x7FFFFFFF) && ok;
        benchmark::DoNotOptimize(payload.data());
    }
    if (!ok) state.SkipWithError("crypt failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payloadBytes));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_SRTCrypto_Crypt);

// The peer: one OpenSSL AES-128-CTR update over the same bytes with a context keyed once.
void BM_OpenSSL_AES128CTR_Update(benchmark::State& state) {
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t counter[16] = {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The context is not set up again in the loop, so the counter runs on from payload to payload
    // and no per-packet set-up is timed.
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ctr(), nullptr, key, counter);
    SRT::Bytes payload(payloadBytes, 0x5A);
    for (auto _ : state) {
        int written = 0;
        EVP_EncryptUpdate(ctx, payload.data(), &written, payload.data(), int(payload.size()));
        benchmark::DoNotOptimize(payload.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payloadBytes));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_OpenSSL_AES128CTR_Update);

}  // namespace
}  // namespace velmorant
