// CAppliedSink: where the C interface's tick notifications put the records they apply, in
// place of the members' vector: the host's own list, reached through the two functions of its
// ZiAppliedList, called when the member would call push_back and empty on its vector. So the
// host's list changes exactly when the member's vector would, callbacks from inside the call
// included. A list that cannot take a record throws std::bad_alloc, as push_back would.
// Owns nothing. Internal to the library: not installed.
#pragma once

#include <new>

#include "service/ServiceTypes.h"
#include "ziDadazAru2C.h"

class CAppliedSink {
public:
    explicit CAppliedSink(const ZiAppliedList& list) noexcept : m_list(list) {}

    void push_back(VUZorodir::RTDataArgs* record) {
        if (m_list.Append(m_list.context, reinterpret_cast<ZiRTDataArgs*>(record)) != 0)
            throw std::bad_alloc();
    }
    bool empty() const { return m_list.IsEmpty(m_list.context) != 0; }

private:
    const ZiAppliedList& m_list;
};
