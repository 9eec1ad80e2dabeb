// The hosts' checks: each failed one prints what was wrong, and the host's status is 1 when
// any failed. Every line a check prints is one the other build prints too, or a difference.
#pragma once

#include <cstring>

#include "Host.h"

class CChecks {
public:
    CChecks() : m_failed(0) {}

    bool That(bool holds, const char* what) {
        if (!holds) {
            HostPrintf("FAILED: %s\n", what);
            ++m_failed;
        }
        return holds;
    }
    bool Equal(int got, int wanted, const char* what) {
        if (got != wanted) {
            HostPrintf("FAILED: %s: %d, wanted %d\n", what, got, wanted);
            ++m_failed;
        }
        return got == wanted;
    }
    bool Same(const char* got, const char* wanted, const char* what) {
        const bool same = got && wanted && std::strcmp(got, wanted) == 0;
        if (!same) {
            HostPrintf("FAILED: %s: \"%s\", wanted \"%s\"\n", what, got, wanted);
            ++m_failed;
        }
        return same;
    }

    int Failed() const { return m_failed; }
    int Status() const { return m_failed == 0 ? 0 : 1; }

private:
    int m_failed;
};
