#pragma once
// The input families the model builds, and the AJA family, which joins AJA's USB units to the
// inputs of AJA cards.
#include <memory>

#include "capture/CaptureDeviceProvider.h"
#include "devices/aja/AJADiscoveryHub.h"
#include "devices/decklink/DeckLinkCaptureProvider.h"
#include "devices/ndi/NDICaptureProvider.h"
#include "devices/uvc/UVCCaptureProvider.h"
#include "ingest/SRTInputProvider.h"
#include "ingest/network/NetworkCaptureProvider.h"

namespace velmorant {

namespace AJACaptureProvider {
/// The provider of the AJA family: AJA's USB units (cameras `enumerator` finds), then the
/// inputs of AJA cards found by `hub`.
std::shared_ptr<CaptureDeviceProvider> make(std::shared_ptr<UvcDeviceEnumerator> enumerator,
                                            MainExecutor& mainExecutor,
                                            AJADiscoveryHub& hub = AJADiscoveryHub::shared());
}  // namespace AJACaptureProvider

}  // namespace velmorant
