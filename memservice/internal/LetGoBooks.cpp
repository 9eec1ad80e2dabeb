/*
 * Turns a key's last Release into records of the series it still held. Give-backs noted during a
 * release walk wait in m_trail until KeyLetGo merges them with the key's remaining counts. Add
 * puts each result in a ring of kKept records, which Last reads back.
 */
#include "memservice/internal/LetGoBooks.h"

#include <algorithm>

namespace zimem {

void CLetGoBooks::GivenBackInWalk(const void* key, int freq, long held) noexcept {
    if (m_trail.pWalkKey != key) {
        m_trail.pWalkKey = key;
        m_trail.nNotes = 0;
    }
    if (m_trail.nNotes == kNotes)
        return; // more frequencies than a walk keeps: the rest go uncounted
    m_trail.aNoteFreq[m_trail.nNotes] = freq;
    m_trail.aNoteHeld[m_trail.nNotes] = held;
    ++m_trail.nNotes;
}

long CLetGoBooks::Noted(int freq) const noexcept {
    for (int i = 0; i < m_trail.nNotes; ++i) {
        if (m_trail.aNoteFreq[i] == freq)
            return m_trail.aNoteHeld[i];
    }
    return 0;
}

void CLetGoBooks::KeyLetGo(const void* key, const MemSymbol& symbol,
                           const std::map<int, long>& ticks,
                           const std::map<int, long>& kdata) noexcept {
    const bool renewal = m_trail.pRefreshedSymbol == &symbol && m_trail.pRefreshedKey != key;
    if (m_trail.pWalkKey != key)
        m_trail.nNotes = 0; // another key's, or a call ended the walk
    m_trail.pWalkKey = nullptr;
    if (renewal)
        return;
    for (const auto& tick : ticks)
        Add(symbol, false, tick.first, tick.second);
    // The larger count, not the sum: 1 still held and 2 noted records 2.
    for (const auto& held : kdata)
        Add(symbol, true, held.first, std::max(held.second, Noted(held.first)));
    // Frequencies found in kdata were merged above, so only those absent from it are added here.
    for (int i = 0; i < m_trail.nNotes; ++i) {
        if (kdata.find(m_trail.aNoteFreq[i]) == kdata.end())
            Add(symbol, true, m_trail.aNoteFreq[i], m_trail.aNoteHeld[i]);
    }
    m_trail.nNotes = 0;
}

void CLetGoBooks::Add(const MemSymbol& symbol, bool kdata, int number, long count) noexcept {
    if (count <= 0)
        return;
    // The total picks the slot, so the 17th record (m_nLetGo 16) overwrites slot 0, the oldest.
    m_aLast[m_nLetGo % kKept] = Record{&symbol, kdata, number, count};
    ++m_nLetGo;
}

std::vector<CMemService::SeriesRef> CLetGoBooks::Last() const {
    std::vector<CMemService::SeriesRef> last;
    // After 20 records, i runs from 4 to 19: slots 4 to 15, then 0 to 3.
    for (long i = std::max(0L, m_nLetGo - kKept); i < m_nLetGo; ++i) {
        const Record& record = m_aLast[i % kKept];
        last.push_back(CMemService::SeriesRef{record.pSymbol->strId, record.bKData, record.nNumber,
                                              record.nCount});
    }
    return last;
}

} // namespace zimem
