// A DeckLink adapter library for the loader's tests: its entry point hands out the simulated
// driver of the test program that loads it. Built in variants of another interface version
// and without the entry point.
#include <cstdint>

#include "devices/decklink/DeckLinkApi.h"

extern "C" velmorant::decklink::Api* VelmorantTestSimulatedApi();

#ifndef WITHOUT_ENTRY_POINT
extern "C" __attribute__((visibility("default"))) velmorant::decklink::Api* VelmorantDeckLinkAdapterCreate(
    uint32_t wantedVersion, uint32_t* offered) {
    if (offered) *offered = ADAPTER_VERSION;
    if (wantedVersion != ADAPTER_VERSION) return nullptr;
    return VelmorantTestSimulatedApi();
}
#else
extern "C" __attribute__((visibility("default"))) int VelmorantSomethingElse() { return 0; }
#endif
