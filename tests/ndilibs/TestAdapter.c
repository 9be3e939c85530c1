/* An adapter for the test runtime's table: its version comes from the table, every other
   function answers as a runtime with nothing to offer. TEST_ADAPTER_VERSION is the interface
   version it claims. */
#include <stddef.h>

#include "TestRuntimeTable.h"
#include "devices/ndi/VVNDIFunctions.h"

static const TestRuntimeTable* runtime;

static const char* version(void) { return runtime->version(); }
static void* findCreate(bool local) { (void)local; return NULL; }
static void destroy(void* handle) { (void)handle; }
static bool findWait(void* finder, uint32_t ms) { (void)finder; (void)ms; return false; }
static const char* const* findSources(void* finder, uint32_t* count) { (void)finder; *count = 0; return NULL; }
static void* receiverCreate(const char* s, const char* r, int32_t c, int32_t b, bool f) {
    (void)s; (void)r; (void)c; (void)b; (void)f; return NULL;
}
static int receiverCapture(void* r, VVNDICapturedFrame* f, uint32_t ms) { (void)r; (void)f; (void)ms; return 0; }
static void receiverFree(void* r, int k, VVNDICapturedFrame* f) { (void)r; (void)k; (void)f; }
static void receiverSetTally(void* r, bool p, bool v) { (void)r; (void)p; (void)v; }
static void* senderCreate(const char* n, bool v, bool a) { (void)n; (void)v; (void)a; return NULL; }
static void senderVideo(void* s, const VVNDIOutgoingVideo* v) { (void)s; (void)v; }
static void senderAudio(void* s, const VVNDIOutgoingAudio* a) { (void)s; (void)a; }
static int32_t senderConnections(void* s, uint32_t ms) { (void)s; (void)ms; return 0; }
static const char* senderName(void* s) { (void)s; return ""; }

__attribute__((visibility("default"))) int VVNDIAdapterInterfaceVersion(void) { return TEST_ADAPTER_VERSION; }

__attribute__((visibility("default"))) int VVNDIAdapterBind(const void* table, int interfaceVersion,
                                                            VVNDIFunctions* functions) {
    if (interfaceVersion != TEST_ADAPTER_VERSION) return 0;
    runtime = (const TestRuntimeTable*)table;
    if (!runtime->initialize()) return 0;
    functions->version = version;
    functions->findCreate = findCreate;
    functions->findDestroy = destroy;
    functions->findWait = findWait;
    functions->findSources = findSources;
    functions->receiverCreate = receiverCreate;
    functions->receiverDestroy = destroy;
    functions->receiverCapture = receiverCapture;
    functions->receiverFree = receiverFree;
    functions->receiverSetTally = receiverSetTally;
    functions->senderCreate = senderCreate;
    functions->senderDestroy = destroy;
    functions->senderVideo = senderVideo;
    functions->senderAudio = senderAudio;
    functions->senderConnections = senderConnections;
    functions->senderName = senderName;
    return 1;
}
