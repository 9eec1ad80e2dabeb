/*
 * Marking and reading share one probe, which ends at the token's slot or at an empty one.
 */
#include "bench/TokenMarks.h"

#include <functional>

CTokenMarks::CTokenMarks(std::size_t tokens) {
    std::size_t slots = 16;
    // 9 tokens take 32 slots, so the mask is 31.
    while (slots < 2 * tokens)
        slots *= 2;
    m_vecSlots.assign(slots, std::make_pair(std::string_view(), 0u));
    m_nMask = slots - 1;
}

std::size_t CTokenMarks::Find(std::string_view token) const {
    std::size_t slot = std::hash<std::string_view>()(token) & m_nMask;
    // An empty slot must remain, or an absent token's probe never ends.
    while (m_vecSlots[slot].second != 0 && m_vecSlots[slot].first != token)
        slot = (slot + 1) & m_nMask;
    return slot;
}

void CTokenMarks::Mark(std::string_view token, unsigned mark) {
    std::pair<std::string_view, unsigned>& slot = m_vecSlots[Find(token)];
    slot.first = token;
    slot.second |= mark;
}

unsigned CTokenMarks::Marks(std::string_view token) const {
    return m_vecSlots[Find(token)].second;
}
