#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant: says which one and where, then aborts, so that libFuzzer keeps the input
// as a crash and a replay run fails.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
