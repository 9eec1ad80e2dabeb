#include "handles/PoolHandles.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <sstream>

#include "platform/Exception.h"
#include "platform/internal/CheckedStop.h"
#include "service/ServiceTypes.h"
#include "stockkey/StockKey2.h"

namespace zihandles {

namespace {

using VUZorodir::kListedCountWidth;
using VUZorodir::kListedMaxRecords;
using VUZorodir::kListedRecordWidth;
using VUZorodir::kRenewListed;

// Runs one give-back of the library's; false when it was refused or threw, and the
// give-back then waits for the next try.
template <typename Call> bool Quietly(Call call) noexcept {
    try {
        return call();
    } catch (CException* exception) {
        exception->Delete();
    } catch (...) {
    }
    return false;
}

// Subscribes a series; a reference that the service took without giving its object goes
// back at once, since no handle will hold it.
bool TakeOn(CStockKey2& key, Holds holds, int id) {
    using ziDadazAru2::SeriesRef;
    const bool tick = holds == Holds::kTick;
    const SeriesRef result = tick ? key.SubscribeTickID(id) : key.SubscribeKData(id);
    if (result == SeriesRef::kReferenceOnly)
        tick ? key.UnrefTickID(id) : key.RemoveRefKData(id);
    return result == SeriesRef::kSubscribed;
}

bool GiveBackOn(CStockKey2& key, Holds holds, int id) {
    if (holds == Holds::kTick)
        return key.UnrefTickID(id);
    // A frequency given back around the layer is gone already: RemoveRefKData would drop a
    // service reference that nobody took, and report false every time it was tried again.
    return !key.GetKData(id) || key.RemoveRefKData(id);
}

} // namespace

// Marks one of the layer's calls under way; the outermost one, ending, settles what waits.
// (Not before it starts: a series whose give-back waits is then taken over as it is.)
struct CPoolHandles::CallUnderWay {
    explicit CallUnderWay(CPoolHandles& handles) noexcept : m_handles(handles) {
        ++m_handles.m_nCalls;
    }
    ~CallUnderWay() {
        --m_handles.m_nCalls;
        m_handles.SettleIfIdle();
    }
    CallUnderWay(const CallUnderWay&) = delete;
    CallUnderWay& operator=(const CallUnderWay&) = delete;

    CPoolHandles& m_handles;
};

CPoolHandles::CPoolHandles(CStockkeyPoolMgr2& pool) noexcept
    : m_pool(pool), m_pWaiting(nullptr), m_nWaiting(0), m_nCalls(0), m_nHolds(0) {}

CPoolHandles::~CPoolHandles() {
    assert(m_nCalls == 0 && m_nHolds == 0);
    SettleWaiting();
#if defined(ZIDADAZARU2_CHECKED)
    for (const auto& entry : m_mapRecords) {
        const char* symbol = entry.second.Symbol().GetString();
        if (entry.second.Handles())
            ZiCheckedStop("a symbol handle of %s outlives its layer; destroy it first", symbol);
        for (const SeriesBooks& series : entry.second.Series())
            if (series.nHandles)
                ZiCheckedStop("a %s handle of %s, series %d, outlives its layer; destroy it first",
                              series.eHolds == Holds::kTick ? "tick" : "K-line", symbol,
                              series.nId);
    }
#endif
}

// --- Taking ---

CSymbolHandle CPoolHandles::Use(const CString& symbol, bool keep) {
    const Reason refused = Admit(symbol);
    if (refused != Reason::kHeld)
        return CSymbolHandle(refused);
    CallUnderWay call(*this);
    CSymbolRecord& record = RecordFor(symbol);
    // Settled when the call ends: a record left empty is forgotten, and a use of the layer's
    // own that the new handle makes needless is given back.
    Wait(record);
    if (!m_pool.AddPoolStockKey(symbol, keep, false))
        return CSymbolHandle(Reason::kPoolRefused);
    ++record.m_nUses;
    ++record.m_nHandles;
    return CSymbolHandle(record);
}

CTickHandle CPoolHandles::Subscribe(const CString& symbol, int tickId) {
    Reason why = Reason::kHeld;
    CSymbolRecord* record = TakeSeries(Holds::kTick, symbol, tickId, why);
    return record ? CTickHandle(*record, tickId) : CTickHandle(why);
}

CKDataHandle CPoolHandles::ReferenceKData(const CString& symbol, int freq) {
    Reason why = Reason::kHeld;
    CSymbolRecord* record = TakeSeries(Holds::kKData, symbol, freq, why);
    return record ? CKDataHandle(*record, freq) : CKDataHandle(why);
}

CSymbolRecord* CPoolHandles::TakeSeries(Holds holds, const CString& symbol, int id, Reason& why) {
    why = Admit(symbol);
    if (why != Reason::kHeld)
        return nullptr;
    CallUnderWay call(*this);
    CSymbolRecord& record = RecordFor(symbol);
    Wait(record); // as in Use: what fails below is undone when the call ends
    int index = record.Find(holds, id);
    if (index < 0)
        index = record.Add(holds, id);
    if (!record.m_nUses) {
        if (!m_pool.AddPoolStockKey(symbol, false, false)) {
            why = Reason::kPoolRefused;
            return nullptr;
        }
        record.m_nUses = 1;
    }
    // Counted first, so that the resubscription below takes this series with the others;
    // no call of the layer can add or drop a series meanwhile, so the index holds.
    struct Tentative {
        CSymbolRecord& record;
        int index;
        bool kept;
        ~Tentative() {
            if (!kept)
                --record.m_vecSeries[static_cast<std::size_t>(index)].nHandles;
        }
    } tentative{record, index, false};
    ++record.m_vecSeries[static_cast<std::size_t>(index)].nHandles;
    ResyncRecord(record);
    if (!record.m_vecSeries[static_cast<std::size_t>(index)].bSubscribed) {
        why = Reason::kStockKeyRefused;
        return nullptr;
    }
    tentative.kept = true;
    return &record;
}

Reason CPoolHandles::Admit(const CString& symbol) const noexcept {
    if (m_nCalls)
        return Reason::kInsideCall;
    return symbol.IsEmpty() ? Reason::kEmptySymbol : Reason::kHeld;
}

CSymbolRecord& CPoolHandles::RecordFor(const CString& symbol) {
    RecordMap::iterator found = m_mapRecords.find(symbol);
    if (found == m_mapRecords.end()) {
        found = m_mapRecords.emplace(symbol, CSymbolRecord(*this)).first;
        found->second.m_pSymbol = &found->first;
    }
    return found->second;
}

const CSymbolRecord* CPoolHandles::FindRecord(const CString& symbol) const {
    const RecordMap::const_iterator found = m_mapRecords.find(symbol);
    return found == m_mapRecords.end() ? nullptr : &found->second;
}

// --- Renewal ---

bool CPoolHandles::Renew(const CString& symbol) {
    if (m_nCalls)
        return false;
    CallUnderWay call(*this);
    const RecordMap::iterator found = m_mapRecords.find(symbol);
    if (found != m_mapRecords.end())
        Notice(found->second);
    const bool renewed = m_pool.RenewPoolStockKey(symbol);
    const int lost = found == m_mapRecords.end() ? 0 : ResyncRecord(found->second);
    return renewed && lost == 0;
}

LONG CPoolHandles::Notify(UINT message, LONG_PTR data) {
    if (m_nCalls)
        return 0;
    CallUnderWay call(*this);
    for (auto& entry : m_mapRecords)
        Notice(entry.second);
    std::int32_t count = 0;
    if (message == kRenewListed && data)
        std::memcpy(&count, reinterpret_cast<const void*>(data), sizeof count);
    if (count < 1 || count > kListedMaxRecords) {
        const LONG handled = m_pool.DoZQSDataNotify(message, data);
        ResyncAll();
        return handled;
    }
    // One record at a time: a symbol named twice is renewed twice, and its second stock key
    // may take the address the first one had before; the layer sees each renewal.
    unsigned char one[VUZorodir::ListedRecordOffset(1)];
    const std::int32_t single = 1;
    std::memcpy(one, &single, sizeof single);
    const unsigned char* records = reinterpret_cast<const unsigned char*>(data) + kListedCountWidth;
    for (std::int32_t i = 0; i < count; ++i) {
        std::memcpy(one + kListedCountWidth, records + kListedRecordWidth * i, kListedRecordWidth);
        m_pool.DoZQSDataNotify(message, reinterpret_cast<LONG_PTR>(one));
        ResyncAll();
    }
    return 1;
}

int CPoolHandles::Resync() {
    if (m_nCalls)
        return 0;
    CallUnderWay call(*this);
    return ResyncAll();
}

int CPoolHandles::ResyncAll() {
    // No record comes or goes while a call of the layer is under way, so the walk holds.
    int lost = 0;
    for (auto& entry : m_mapRecords)
        lost += ResyncRecord(entry.second);
    return lost;
}

CStockKey2* CPoolHandles::Notice(CSymbolRecord& record) {
    if (record.m_vecSeries.empty())
        return nullptr;
    CStockKey2* key = m_pool.GetPoolStockKey(record.Symbol());
    if (key != record.m_pKey) {
        // Renewed: the series went with the former stock key, which may be gone; nothing
        // is called on it.
        for (SeriesBooks& series : record.m_vecSeries)
            series.bSubscribed = false;
        record.m_pKey = key;
    }
    return key;
}

int CPoolHandles::ResyncRecord(CSymbolRecord& record) {
    CStockKey2* key = Notice(record);
    int lost = 0;
    for (std::size_t i = 0; i < record.m_vecSeries.size(); ++i) {
        const SeriesBooks series = record.m_vecSeries[i]; // a copy: the call may call back
        if (!series.nHandles || series.bSubscribed)
            continue;
        const bool taken = key && TakeOn(*key, series.eHolds, series.nId);
        record.m_vecSeries[i].bSubscribed = taken;
        lost += taken ? 0 : 1;
    }
    return lost;
}

// --- Giving back ---

void CPoolHandles::GiveBack(CSymbolRecord& record, Holds holds, int id) noexcept {
    if (holds == Holds::kUse) {
        --record.m_nHandles;
    } else {
        const int index = record.Find(holds, id);
        assert(index >= 0);
        --record.m_vecSeries[static_cast<std::size_t>(index)].nHandles;
    }
    Wait(record);
    SettleIfIdle();
}

void CPoolHandles::Wait(CSymbolRecord& record) noexcept {
    if (record.m_bWaiting)
        return;
    record.m_bWaiting = true;
    record.m_pNextWaiting = m_pWaiting;
    m_pWaiting = &record;
    ++m_nWaiting;
}

void CPoolHandles::SettleIfIdle() noexcept {
    if (!m_nCalls && !m_nHolds && m_pWaiting)
        SettleWaiting();
}

void CPoolHandles::SettleWaiting() noexcept {
    // Give-backs from inside the library's calls below wait for the next pass.
    ++m_nCalls;
    bool progress = true;
    while (m_pWaiting && progress) {
        CSymbolRecord* list = m_pWaiting;
        m_pWaiting = nullptr;
        progress = false;
        while (list) {
            CSymbolRecord& record = *list;
            list = record.m_pNextWaiting;
            record.m_pNextWaiting = nullptr;
            record.m_bWaiting = false;
            --m_nWaiting;
            progress = Settle(record) || progress;
            if (record.m_bWaiting)
                continue; // given back to again from inside a call: settled next pass
            if (record.Owes())
                Wait(record);
            else if (record.Empty())
                Forget(record);
        }
    }
    --m_nCalls;
}

bool CPoolHandles::Settle(CSymbolRecord& record) noexcept {
    bool progress = false;
    CStockKey2* key = nullptr;
    bool looked = false;
    for (std::size_t i = 0; i < record.m_vecSeries.size(); ++i) {
        const SeriesBooks series = record.m_vecSeries[i];
        if (series.nHandles || !series.bSubscribed)
            continue;
        if (!looked) {
            key = m_pool.GetPoolStockKey(record.Symbol());
            looked = true;
        }
        // A stock key renewed around the layer took the series with it, and the new one
        // never had it: nothing to call.
        const bool gone = !key || key != record.m_pKey ||
                          Quietly([&] { return GiveBackOn(*key, series.eHolds, series.nId); });
        if (gone) {
            record.m_vecSeries[i].bSubscribed = false;
            progress = true;
        }
    }
    progress = record.DropIdleSeries() || progress;
    // Uses go after the series: the last one may end the stock key that holds them.
    while (record.m_nUses > record.NeededUses()) {
        if (!Quietly([&] { return m_pool.DelPoolStockKey(record.Symbol()); }))
            break;
        --record.m_nUses;
        progress = true;
    }
    return progress;
}

void CPoolHandles::Forget(CSymbolRecord& record) noexcept {
    m_mapRecords.erase(m_mapRecords.find(record.Symbol()));
}

// --- Reading the books ---

int CPoolHandles::Holders(const CString& symbol) const {
    const CSymbolRecord* record = FindRecord(symbol);
    return record ? record->Handles() : 0;
}

int CPoolHandles::Holders(const CString& symbol, Holds holds, int id) const {
    const CSymbolRecord* record = FindRecord(symbol);
    const int index = record ? record->Find(holds, id) : -1;
    return index < 0 ? 0 : record->Series()[static_cast<std::size_t>(index)].nHandles;
}

bool CPoolHandles::Subscribed(const CString& symbol, Holds holds, int id) const {
    const CSymbolRecord* record = FindRecord(symbol);
    const int index = record ? record->Find(holds, id) : -1;
    return index >= 0 && record->Series()[static_cast<std::size_t>(index)].bSubscribed &&
           m_pool.GetPoolStockKey(symbol) == record->m_pKey;
}

int CPoolHandles::Uses(const CString& symbol) const {
    const CSymbolRecord* record = FindRecord(symbol);
    return record ? record->Uses() : 0;
}

std::size_t CPoolHandles::Lost() const {
    std::size_t lost = 0;
    for (const auto& entry : m_mapRecords) {
        const CSymbolRecord& record = entry.second;
        const bool current = m_pool.GetPoolStockKey(entry.first) == record.m_pKey;
        for (const SeriesBooks& series : record.Series())
            lost += series.nHandles && !(series.bSubscribed && current) ? 1 : 0;
    }
    return lost;
}

std::string CPoolHandles::Describe() const {
    std::ostringstream out;
    for (const auto& entry : m_mapRecords) {
        const CSymbolRecord& record = entry.second;
        out << static_cast<const char*>(entry.first) << ": " << record.Uses() << " uses for "
            << record.Handles() << " handles";
        const bool current = m_pool.GetPoolStockKey(entry.first) == record.m_pKey;
        for (const SeriesBooks& series : record.Series()) {
            out << "; " << HoldsName(series.eHolds) << " " << series.nId << " x" << series.nHandles
                << (series.bSubscribed && current ? " subscribed" : " lost");
        }
        out << (record.Waiting() ? "; waiting\n" : "\n");
    }
    return out.str();
}

} // namespace zihandles
