/*
 * Implements the stock key, quote, tick and K-data objects that work on one symbol's shared
 * record. Calls are reported through Touch, and those that can be refused then ask Refused before
 * they count or hand out anything. A key keeps its references twice, in its own maps and in the
 * symbol's, and makes the other objects through the service. Tick and K-data objects write
 * straight into series inside the symbol's record, so what they store outlives them.
 */
#include "memservice/internal/MemObjects.h"

#include <cstring>

#include "memservice/internal/LetGoBooks.h"

namespace zimem {

// --- CMemStockKey ---

CMemStockKey::CMemStockKey(CMemService& service, MemSymbol& symbol)
    : CMemObject(service, symbol, "key") {}

void CMemStockKey::Release() {
    // Scribbled before the last reference goes (the release may free the key, and the record
    // with it): a read of it after that reads garbage in every build, not the values it had.
    if (References() == 1) {
        // Only a key's own copy is scribbled: the record shared through the symbol may still be in
        // use by other keys.
        if (m_pOwnAttr)
            std::memset(m_pOwnAttr.get(), kFreedByte, sizeof *m_pOwnAttr);
        // The maps are passed while the key still exists; after DropReference they may be gone.
        LetGo().KeyLetGo(this, Symbol(), m_mapTickRefs, m_mapKDataRefs);
    }
    DropReference();
}

const VUZorodir::StockAttr* CMemStockKey::GetAttr(std::int32_t which) {
    Touch(Op::GetAttr, "%d", which);
    if (Refused(Op::GetAttr) || !Symbol().bHasAttr)
        return nullptr;
    // Without bAttrPerKey, keys of the symbol hand out the same address, and it does not depend on
    // the key's life.
    if (!Symbol().bAttrPerKey)
        return &Symbol().attr;
    // Copied at the first accepted call and kept, so later calls return the same pointer, and
    // later changes to the symbol's record do not reach it.
    if (!m_pOwnAttr)
        m_pOwnAttr.reset(new VUZorodir::StockAttr(Symbol().attr));
    return m_pOwnAttr.get();
}

std::int32_t CMemStockKey::RequestQuote() {
    Touch(Op::RequestQuote);
    // Comes before the refusal check, so a refused request is reported to the books too.
    LetGo().Refreshed(this, Symbol());
    return Refused(Op::RequestQuote) ? 0 : 1;
}

std::int32_t CMemStockKey::AddTickRef(std::int32_t tickId) {
    Touch(Op::AddTickRef, "%d", tickId);
    if (Refused(Op::AddTickRef))
        return 0;
    Add(m_mapTickRefs, Symbol().mapTickRefs, tickId);
    return 1;
}

std::int32_t CMemStockKey::RemoveTickRef(std::int32_t tickId) {
    Touch(Op::RemoveTickRef, "%d", tickId);
    if (Refused(Op::RemoveTickRef))
        return 0;
    Remove(m_mapTickRefs, Symbol().mapTickRefs, Op::RemoveTickRef, tickId);
    return 1;
}

std::int32_t CMemStockKey::AddKDataRef(std::int32_t kind, std::int32_t freq) {
    Touch(Op::AddKDataRef, "%d, %d", kind, freq);
    if (Refused(Op::AddKDataRef))
        return 0;
    // Only `freq` identifies the reference: adding kinds 1 and 2 at the same frequency gives one
    // entry with count 2.
    Add(m_mapKDataRefs, Symbol().mapKDataRefs, freq);
    return 1;
}

std::int32_t CMemStockKey::RemoveKDataRef(std::int32_t kind, std::int32_t freq) {
    const bool inWalk = LetGo().FollowsItsObject(this, freq);
    Touch(Op::RemoveKDataRef, "%d, %d", kind, freq);
    if (Refused(Op::RemoveKDataRef))
        return 0;
    const auto held = m_mapKDataRefs.find(freq);
    // Must run before Remove, which lowers the count and, at the last reference, erases the entry
    // `held` points to. A key holding 2 therefore passes 2 here, not 1.
    if (inWalk && held != m_mapKDataRefs.end())
        LetGo().GivenBackInWalk(this, freq, held->second);
    Remove(m_mapKDataRefs, Symbol().mapKDataRefs, Op::RemoveKDataRef, freq);
    return 1;
}

// Counts one reference for this key and for the symbol: if one key adds number 5 twice and another
// adds it once, their own counts are 2 and 1, and the symbol's is 3.
void CMemStockKey::Add(std::map<int, long>& own, std::map<int, long>& symbol, int number) {
    // Both counters exist before either moves, so that running out of memory counts nothing.
    long& ownCount = own[number];
    long& symbolCount = symbol[number];
    ++ownCount;
    ++symbolCount;
}

void CMemStockKey::Remove(std::map<int, long>& own, std::map<int, long>& symbol, Op op,
                          int number) {
    // An absent number starts at 0, so an unmatched call leaves the symbol's count at -1.
    --symbol[number];
    // A key's own count never goes below zero: taking back what this key never took is
    // counted apart (as a renewed entry's new stock key sees it), without allocating; the
    // symbol's count takes every call, as it always has.
    auto found = own.find(number);
    if (found == own.end()) {
        m_pService->TakenBackUntaken(*this, op, number);
        return;
    }
    // Gets the count that will remain: with 3 held and 3 bare, giving one back lowers the bare
    // count to 2; giving back the last sets it to 0, which frees the slot.
    ClampBare(op == Op::RemoveKDataRef, number, found->second - 1);
    if (--found->second == 0)
        own.erase(found);
}

long CMemStockKey::BareRefs(bool kdata, int number) const {
    for (const Bare& bare : m_aBare) {
        if (bare.nCount && bare.bKData == kdata && bare.nNumber == number)
            return bare.nCount;
    }
    return 0;
}

// Counts a refusal against references already held, and does nothing when the key holds none for
// the number.
void CMemStockKey::NoteBare(bool kdata, int number) {
    const auto& own = kdata ? m_mapKDataRefs : m_mapTickRefs;
    const auto held = own.find(number);
    if (held == own.end())
        return;
    Bare* free = nullptr;
    for (Bare& bare : m_aBare) {
        if (bare.nCount && bare.bKData == kdata && bare.nNumber == number) {
            // With 2 held, three refusals in a row give 1, 2 and 2.
            bare.nCount = bare.nCount < held->second ? bare.nCount + 1 : held->second;
            return;
        }
        // The free slot is only remembered and the scan goes on, because a later slot may already
        // hold this number, and one number must not take two slots.
        if (!bare.nCount && !free)
            free = &bare;
    }
    // When all four slots are taken the refusal is not noted, and BareRefs answers 0 for it.
    if (free)
        *free = Bare{kdata, number, 1};
}

// A reference given back may have been a bare one: the count never exceeds what is held.
void CMemStockKey::ClampBare(bool kdata, int number, long held) {
    for (Bare& bare : m_aBare) {
        if (bare.nCount && bare.bKData == kdata && bare.nNumber == number && bare.nCount > held)
            bare.nCount = held;
    }
}

std::int32_t CMemStockKey::IsMyID(const char* id) {
    Touch(Op::IsMyID, "%s", id ? id : "(null)");
    // A null id is answered with 0 and never reaches Names.
    if (Refused(Op::IsMyID) || !id)
        return 0;
    return m_pService->Names(id, Symbol()) ? 1 : 0;
}

VUZorodir::ISymbolQuote* CMemStockKey::GetQuote() {
    Touch(Op::GetQuote);
    LetGo().Refreshed(this, Symbol());
    if (Refused(Op::GetQuote))
        return nullptr;
    // The quote gets the key's address without taking a reference, so it does not keep the key
    // alive.
    return m_pService->Make<CMemQuote>(Symbol(), static_cast<const void*>(this));
}

VUZorodir::ISymbolTick* CMemStockKey::GetTick(std::int32_t tickId) {
    Touch(Op::GetTick, "%d", tickId);
    if (Refused(Op::GetTick)) {
        // The reference taken earlier stays counted although no tick object is handed out.
        NoteBare(false, tickId);
        return nullptr;
    }
    return m_pService->Make<CMemTick>(Symbol(), tickId);
}

VUZorodir::ISymbolInstantKData* CMemStockKey::GetKData(std::int32_t kind, std::int32_t freq) {
    Touch(Op::GetKData, "%d, %d", kind, freq);
    if (Refused(Op::GetKData)) {
        NoteBare(true, freq);
        return nullptr;
    }
    return m_pService->Make<CMemKData>(Symbol(), static_cast<int>(freq),
                                       static_cast<const void*>(this));
}

std::int32_t CMemStockKey::GetDBLotSize(VUZorodir::FREQ_TYPE freq) {
    Touch(Op::GetDBLotSize, "%d", static_cast<int>(freq));
    // A frequency's own entry wins over the symbol's default, and no refusal is asked for here.
    auto found = Symbol().mapDBLotSize.find(static_cast<int>(freq));
    return found == Symbol().mapDBLotSize.end() ? Symbol().nDBLotSize : found->second;
}

// --- CMemQuote ---

CMemQuote::CMemQuote(CMemService& service, MemSymbol& symbol, const void* key)
    : CMemObject(service, symbol, "quote"), m_pKey(key) {}

void CMemQuote::Release() {
    DropReference();
}

std::int32_t CMemQuote::Update(std::int32_t mode) {
    Touch(Op::Update, "%d", mode);
    // Reported under the key's address even when the update is then refused; only accepted updates
    // are counted.
    LetGo().Refreshed(m_pKey, Symbol());
    if (Refused(Op::Update))
        return 0;
    ++Symbol().nQuoteUpdates;
    return 1;
}

std::int32_t CMemQuote::GetField(std::int32_t fieldId) {
    Touch(Op::GetField, "%d", fieldId);
    return Symbol().mapQuoteFields.Get(fieldId);
}

// --- CMemTick ---

CMemTick::CMemTick(CMemService& service, MemSymbol& symbol, int tickId)
    : CMemObject(service, symbol, "tick", tickId), m_series(symbol.mapTicks[tickId]) {}

void CMemTick::Release() {
    DropReference();
}

std::int32_t CMemTick::GetTickSize() {
    Touch(Op::GetTickSize);
    return m_series.nSize;
}

// An entry for the exact pair wins. Otherwise, after Update(7, 9), a second selector of 0 gives 7
// and any other gives 9.
std::int32_t CMemTick::GetField(std::int32_t selector1, std::int32_t selector2) {
    Touch(Op::GetField, "%d, %d", selector1, selector2);
    auto found = m_series.mapFields.find(std::make_pair(selector1, selector2));
    if (found != m_series.mapFields.end())
        return found->second;
    return selector2 == 0 ? m_series.nLastValue1 : m_series.nLastValue2;
}

// Each call lengthens the series by one, which GetTickSize then reports; of the values only the
// latest pair is kept.
std::int32_t CMemTick::Update(std::int32_t value1, std::int32_t value2) {
    Touch(Op::Update, "%d, %d", value1, value2);
    ++m_series.nSize;
    ++m_series.nUpdates;
    m_series.nLastValue1 = value1;
    m_series.nLastValue2 = value2;
    return 1;
}

// --- CMemKData ---

CMemKData::CMemKData(CMemService& service, MemSymbol& symbol, int freq, const void* key)
    : CMemObject(service, symbol, "kdata", freq), m_series(symbol.mapKData[freq]), m_nFreq(freq),
      m_pKey(key) {}

void CMemKData::Release() {
    // Read first: the last reference may free this object.
    const bool last = References() == 1;
    const int freq = m_nFreq;
    const void* key = m_pKey;
    CLetGoBooks& letGo = LetGo();
    DropReference();
    // Only the last reference reports the series gone, using the local copies because the members
    // may already be freed.
    if (last)
        letGo.KDataGone(key, freq);
}

std::int32_t CMemKData::UpdateRT(std::int32_t value1, std::int32_t value2) {
    Touch(Op::UpdateRT, "%d, %d", value1, value2);
    ++m_series.nUpdateRT;
    m_series.nLastValue1 = value1;
    m_series.nLastValue2 = value2;
    return 1;
}

std::int32_t CMemKData::UpdateHist(std::int32_t hist1, std::int32_t hist2, std::int32_t hist3,
                                   std::int32_t hist4, std::int32_t hist5) {
    // The five values go only to the trace; the series just counts the call.
    Touch(Op::UpdateHist, "%d, %d, %d, %d, %d", hist1, hist2, hist3, hist4, hist5);
    ++m_series.nUpdateHist;
    return 1;
}

std::int32_t CMemKData::OnMinData() {
    Touch(Op::OnMinData);
    ++m_series.nMinData;
    return 1;
}

std::int32_t CMemKData::FindIndex(std::int32_t value, std::int32_t from) {
    Touch(Op::FindIndex, "%d, %d", value, from);
    // `from` does not narrow the search: the answer depends on `value` alone, and is -1 when it
    // has no entry.
    auto found = m_series.mapIndex.find(value);
    return found == m_series.mapIndex.end() ? -1 : found->second;
}

std::int32_t CMemKData::OnSunrise() {
    Touch(Op::OnSunrise);
    ++m_series.nSunrise;
    return 1;
}

} // namespace zimem
