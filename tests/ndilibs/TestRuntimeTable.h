/* The layout of the test runtime's table, which only the test adapter reads. */
#pragma once
#include <stdbool.h>

typedef struct TestRuntimeTable {
    bool (*initialize)(void);
    const char* (*version)(void);
} TestRuntimeTable;
