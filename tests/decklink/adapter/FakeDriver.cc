// Stands in for the driver's library in the loader's tests: only its presence matters.
extern "C" __attribute__((visibility("default"))) int VelmorantFakeDeckLinkDriver() { return 1; }
