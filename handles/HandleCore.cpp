/*
 * Carries one counted hold from the layer to the single GiveBack that ends it. A non-null record
 * pointer is the only mark of ownership, so a move clears it in the source, and Reset clears it
 * before calling the layer. Destruction and move assignment both go through Reset, which does
 * nothing once the pointer is null.
 */
#include "handles/HandleCore.h"

#include "handles/PoolHandles.h"
#include "handles/SymbolRecord.h"

namespace zihandles {

CHandleCore::CHandleCore(Holds holds, Reason why) noexcept
    : m_pRecord(nullptr), m_nId(0), m_eHolds(holds), m_eWhy(why) {}

CHandleCore::CHandleCore(CSymbolRecord& record, Holds holds, int id) noexcept
    : m_pRecord(&record), m_nId(id), m_eHolds(holds), m_eWhy(Reason::kHeld) {}

CHandleCore::CHandleCore(CHandleCore&& other) noexcept
    : m_pRecord(other.m_pRecord), m_nId(other.m_nId), m_eHolds(other.m_eHolds),
      m_eWhy(other.m_eWhy) {
    other.m_pRecord = nullptr;
    other.m_eWhy = Reason::kGivenBack;
}

CHandleCore& CHandleCore::operator=(CHandleCore&& other) noexcept {
    // Without this test, moving a handle onto itself would give back the hold it should keep.
    if (this != &other) {
        Reset();
        m_pRecord = other.m_pRecord;
        m_nId = other.m_nId;
        m_eHolds = other.m_eHolds;
        m_eWhy = other.m_eWhy;
        other.m_pRecord = nullptr;
        other.m_eWhy = Reason::kGivenBack;
    }
    return *this;
}

CHandleCore::~CHandleCore() {
    Reset();
}

const CString& CHandleCore::Symbol() const noexcept {
    // Static, so the reference returned for an empty handle stays valid after the call.
    static const CString none;
    return m_pRecord ? m_pRecord->Symbol() : none;
}

CStockKey2* CHandleCore::StockKey() const {
    return m_pRecord ? m_pRecord->Owner().Pool().GetPoolStockKey(m_pRecord->Symbol()) : nullptr;
}

void CHandleCore::Reset() noexcept {
    CSymbolRecord* record = m_pRecord;
    if (!record)
        return;
    // Empty before the give-back, which may call back into the host.
    m_pRecord = nullptr;
    m_eWhy = Reason::kGivenBack;
    record->Owner().GiveBack(*record, m_eHolds, m_nId);
}

} // namespace zihandles
