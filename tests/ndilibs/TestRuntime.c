/* A stand-in runtime library with a table of the tests' own layout. TEST_INITIALIZE_RESULT says
   what its initialisation answers; without TEST_HAS_TABLE its entry point gives no table, and
   without TEST_HAS_ENTRY it has none. */
#include <stdbool.h>
#include <stddef.h>

#include "TestRuntimeTable.h"

#ifdef TEST_HAS_ENTRY
static bool initialize(void) { return TEST_INITIALIZE_RESULT; }
static const char* version(void) { return "Test runtime 6.0"; }
static const TestRuntimeTable table = {initialize, version};

__attribute__((visibility("default"))) const void* NDIlib_v6_load(void) {
#ifdef TEST_HAS_TABLE
    return &table;
#else
    (void)table;
    return NULL;
#endif
}
#else
__attribute__((visibility("default"))) int testRuntimeWithoutEntry(void) { return 0; }
#endif
