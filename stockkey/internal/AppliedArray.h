// CAppliedArray: where the C interface's tick notifications put the records they apply, in
// place of the members' vector: the host's array, which has room for every record of the
// call, their count, and how many the host's own list held before (the members' result
// counts those). It offers the two members of std::vector that the notifications use
// (CStockKeyCalls), so that both forms run the same code; appending never allocates.
// Internal to the library: not installed.
#pragma once

#include "service/ServiceTypes.h"

class CAppliedArray {
public:
    CAppliedArray(VUZorodir::RTDataArgs** records, int held) noexcept
        : m_records(records), m_nCount(0), m_nHeld(held) {}

    void push_back(VUZorodir::RTDataArgs* record) noexcept { m_records[m_nCount++] = record; }
    bool empty() const noexcept { return m_nCount == 0 && m_nHeld == 0; }
    // The records appended in this call.
    int size() const noexcept { return m_nCount; }

private:
    VUZorodir::RTDataArgs** m_records;
    int m_nCount;
    int m_nHeld;
};
