/// \file
/// CPoolHandles: handles over one pool manager that make a host's mistakes hard to write.
/// A handle gives back exactly once what it took, in its destructor; windows on one symbol
/// share its tick series and K-line data, which stay until the last handle on them goes; a
/// renewal made through the layer subscribes them again on the new stock key.
///
/// Owns: its books, one record per symbol that has handles or give-backs waiting
/// (CSymbolRecord, in a map by symbol text): the symbol handles alive and the pool uses it
/// holds, and per tick id and per K-line frequency the handles alive and whether the series
/// is subscribed. It holds the pool manager by reference (the pool must outlive the layer,
/// and the layer its handles) and no stock key: it fetches one by symbol when it needs it
/// (GetPoolStockKey) and keeps the pointer only to compare it later.
///
/// Calls that change state: Use, Subscribe and ReferenceKData take; a handle's destruction,
/// Reset or replacement gives back; Renew, Notify and Resync subscribe series again; the
/// destructor and the end of a CDeferScope settle what waits. The readers change nothing.
///
/// What the library sees. A symbol handle is one AddPoolStockKey (with its quote refresh)
/// and one DelPoolStockKey. The first handle on a tick id of a symbol is one SubscribeTickID
/// on its stock key (RefTickID telling what it left), further ones no call, the last one one
/// UnrefTickID; K-line handles do the same with SubscribeKData and RemoveRefKData. A
/// reference the service takes without giving the series object goes back at once
/// (UnrefTickID, RemoveRefKData), and the handle is empty. While a symbol has series but no symbol
/// handle, the layer holds one use of its own, so that the entry stays registered and its stock key
/// (which holds the series) neither goes to the unused store nor is destroyed: a series
/// asked for with no symbol handle costs one AddPoolStockKey more, and the last handle
/// going one DelPoolStockKey more; a use that stops being needed is given back at once.
/// UseCount therefore counts that use. Per tick the layer adds nothing: the host passes
/// notifications to the stock key itself.
///
/// Costs. A handle is a pointer, an id and two bytes: 16 bytes on a 64-bit platform, 12 on a
/// 32-bit one, wherever the host puts it. The books allocate one map node per symbol when
/// its first handle is taken (136 bytes with libstdc++ on 64-bit; the symbol's text sits in
/// it up to 15 characters and takes a block of its own beyond), and the symbol's table of
/// series (12 bytes a series) grows by doubling, its first series one allocation; a further
/// handle on a symbol or a series allocates nothing, and giving back never allocates. Taking
/// looks the symbol up once in the books; giving back looks up nothing in them, and a series
/// given back looks its stock key up once in the pool.
///
/// Renewal through the layer. Renew and Notify take each symbol's stock key before they call
/// RenewPoolStockKey or DoZQSDataNotify and compare it after (a renewal binds the new stock
/// key before it lets go of the former, so the two differ): on every renewed entry each
/// series with handles is subscribed on the new stock key (one RefTickID or AddRefKData
/// each). Notify hands message 2 to the pool one record at a time, so that a symbol it
/// names twice, renewed twice, is seen renewed each time (the second stock key may well
/// take the address the first one had before): one DoZQSDataNotify call per record, and a
/// walk over the books after each. The former stock key is
/// destroyed by the pool as the library says: its Release gives back its tick objects without
/// RemoveTickRef and its K-line objects with RemoveKDataRef, so a service that counts tick
/// references per symbol keeps one more for each tick series renewed. A series the new stock key
/// refuses stays with its handles, not subscribed (CSeriesHandle::Subscribed is false) until Resync
/// takes it again.
///
/// Renewal around the layer. RenewPoolStockKey or DoZQSDataNotify called on the pool itself
/// replaces the stock key under the handles: their series are not subscribed on the new one
/// until Resync (or the symbol's next series handle) takes them again. A handle given back
/// before then calls nothing: neither the former stock key, which is gone, nor the new one,
/// which never took the series. The layer tells the two apart by the pointer alone, so a new
/// stock key made at the address of the remembered one (two renewals around the layer, or
/// ClearPoolStockKey and a new use) reads as the same; call Resync after any change made
/// around the layer. ClearPoolStockKey ends the uses the handles hold: do not call it while
/// handles are alive.
///
/// Calls from inside a call. The service may call back into the host from inside any call.
/// A handle given back from inside a call of the layer (or while a CDeferScope lives) waits:
/// its give-back is made when the layer's outermost call returns, or when the last scope
/// closes. A give-back the library refuses (a DelPoolStockKey while a pool call is under
/// way, an UnrefTickID while one of the stock key's own calls is, a service that refuses
/// RemoveTickRef) or that runs out of memory also waits, and is tried again when each later
/// call of the layer returns (a handle given back is one) and in its destructor; what the
/// library still refuses then is left to it (the stock key's Release gives its objects
/// back). While a series waits to be given back, the layer keeps its use, so its stock key
/// stays alive, and a handle taken on it meanwhile takes it over without a call.
/// Use, Subscribe, ReferenceKData, Renew, Notify and Resync are refused from inside a call
/// of the layer, as the library refuses changes from inside its own calls.
///
/// Running out of memory. The exception reaches the host from a taking call, which leaves
/// the books and the pool as they were, but for the symbol's series it took again after a
/// renewal around the layer; Renew, Notify and Resync keep the renewals and the series
/// taken again, and leave the others not subscribed. A service call that throws anything
/// else is met the same way; a give-back that throws waits, as a refused one does.
///
/// One thread at a time, with the pool manager and every manager copied from it.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "handles/DeferScope.h"
#include "handles/SeriesHandle.h"
#include "handles/SymbolHandle.h"
#include "handles/SymbolRecord.h"
#include "platform/String.h"
#include "platform/WinTypes.h"
#include "pool/StockkeyPoolMgr2.h"

namespace zihandles {

class CDeferScope;

/// The layer: hands out handles over one pool manager and keeps their books.
///
/// Owns one record per symbol with handles or give-backs waiting; holds the pool by
/// reference (it must outlive the layer, and the layer its handles) and keeps no stock key.
/// Changes state: Use, Subscribe, ReferenceKData (take), a handle going (gives back), Renew,
/// Notify, Resync; the readers change nothing. One thread at a time, with the pool. A handle
/// given back from inside a call waits until the outermost one returns; Use, Subscribe,
/// ReferenceKData, Renew, Notify and Resync are refused there. More: handles/PoolHandles.h.
class CPoolHandles {
public:
    /// A layer over `pool`, which must outlive it; the pool needs its service (Init) before
    /// anything can be taken.
    explicit CPoolHandles(CStockkeyPoolMgr2& pool) noexcept;
    /// Makes the give-backs still waiting; the handles must all be gone: one that outlives its
    /// layer is a use after free when it goes (the checked build of the library stops there).
    ~CPoolHandles();
    /// Not copyable: the handles point at their layer.
    CPoolHandles(const CPoolHandles&) = delete;
    /// Not assignable, likewise.
    CPoolHandles& operator=(const CPoolHandles&) = delete;

    /// The pool manager the layer works on.
    CStockkeyPoolMgr2& Pool() const noexcept { return m_pool; }

    // --- Taking ---

    /// One use of `symbol` (AddPoolStockKey with `keep`): a handle, or an empty one with
    /// the reason. An entry the layer made for a series alone keeps the keep flag it was
    /// made with (none): take the symbol handle first where the flag matters.
    CSymbolHandle Use(const CString& symbol, bool keep = false);
    /// A share of tick series `tickId` of `symbol`: the first share subscribes it
    /// (SubscribeTickID), further shares call nothing. Empty with the reason when the pool
    /// gives no use or the stock key refuses the series; a reference taken without its
    /// series object is given back first (UnrefTickID).
    CTickHandle Subscribe(const CString& symbol, int tickId);
    /// A share of the K-line data of frequency `freq` of `symbol`: the first share
    /// references it (SubscribeKData), further shares call nothing; empty as Subscribe is.
    CKDataHandle ReferenceKData(const CString& symbol, int freq);

    // --- Renewal ---

    /// Renews `symbol`'s entry (RenewPoolStockKey) and subscribes its series on the new
    /// stock key. True when the entry was renewed and every series with handles is
    /// subscribed again; false from inside a call of the layer.
    bool Renew(const CString& symbol);
    /// Passes a service-wide message to the pool (DoZQSDataNotify; message 2 one record at a
    /// time) and subscribes the series of every renewed entry on its new stock key; gives
    /// the pool's result (0 from inside a call of the layer).
    LONG Notify(UINT message, LONG_PTR data);
    /// Subscribes again every series whose symbol's stock key is no longer the one it was
    /// subscribed on (a renewal made around the layer), and every series left unsubscribed
    /// before. Gives the number of series with handles still not subscribed (0, doing
    /// nothing, from inside a call of the layer).
    int Resync();

    // --- Reading the books ---

    /// Symbol handles alive on `symbol`.
    int Holders(const CString& symbol) const;
    /// Handles alive on one series of `symbol` (`holds` Holds::kTick or Holds::kKData).
    int Holders(const CString& symbol, Holds holds, int id) const;
    /// Whether the layer has the series subscribed on `symbol`'s current stock key.
    bool Subscribed(const CString& symbol, Holds holds, int id) const;
    /// Pool uses the layer holds for `symbol`: its symbol handles, or one of its own while
    /// only series are kept, plus any give-back waiting.
    int Uses(const CString& symbol) const;
    /// Symbols with give-backs waiting.
    std::size_t Waiting() const noexcept { return m_nWaiting; }
    /// Series with handles not subscribed on their symbol's current stock key, which
    /// Describe() calls "lost": renewed around the layer, or refused; Resync takes them again.
    std::size_t Lost() const;
    /// Symbols in the books.
    std::size_t Symbols() const noexcept { return m_mapRecords.size(); }
    /// The books, one line per symbol in symbol order, for a failure message:
    /// "A: 2 uses for 2 handles; tick 1 x2 subscribed; K-line 5 x1 lost; waiting".
    std::string Describe() const;

private:
    friend class CHandleCore;
    friend class CDeferScope;
    struct CallUnderWay;

    struct TextLess {
        bool operator()(const CString& a, const CString& b) const noexcept {
            return a.Compare(b) < 0;
        }
    };
    typedef std::map<CString, CSymbolRecord, TextLess> RecordMap;

    // A handle gives back its hold (called once, by CHandleCore).
    void GiveBack(CSymbolRecord& record, Holds holds, int id) noexcept;

    Reason Admit(const CString& symbol) const noexcept;
    CSymbolRecord& RecordFor(const CString& symbol);
    const CSymbolRecord* FindRecord(const CString& symbol) const;
    // Takes a share of a series: the record, or null with `why` set.
    CSymbolRecord* TakeSeries(Holds holds, const CString& symbol, int id, Reason& why);
    // Takes the symbol's current stock key as the remembered one; when it is another, the
    // series are no longer subscribed. Gives the stock key (null for a record without series).
    CStockKey2* Notice(CSymbolRecord& record);
    // Subscribes the record's series with handles on the symbol's current stock key; gives
    // those still not subscribed.
    int ResyncRecord(CSymbolRecord& record);
    int ResyncAll();

    // Puts the record in the list of records with give-backs waiting, once.
    void Wait(CSymbolRecord& record) noexcept;
    void SettleIfIdle() noexcept;
    // Makes the waiting give-backs until none is left or a pass makes none.
    void SettleWaiting() noexcept;
    // Makes the record's give-backs; true when any was made.
    bool Settle(CSymbolRecord& record) noexcept;
    void Forget(CSymbolRecord& record) noexcept;

    CStockkeyPoolMgr2& m_pool;
    RecordMap m_mapRecords;
    CSymbolRecord* m_pWaiting; // the list of records with give-backs waiting
    std::size_t m_nWaiting;
    int m_nCalls; // the layer's own calls under way
    int m_nHolds; // CDeferScope objects alive
};

} // namespace zihandles
