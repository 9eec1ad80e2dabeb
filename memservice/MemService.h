/// \file
/// CMemService: an in-memory market data service for tests, the simulator and hosts' own
/// tests. It implements every interface the library calls and keeps books on them:
///
/// - a reference ledger: every object it hands out (key, quote, tick object, K-line object) is
///   one reference; it counts what is outstanding, in total and per object, and flags a fault
///   for a release of a reference that is not held and for any call on a released object;
/// - a call log (off by default) of every call as a short line, "key S1: AddKDataRef(1, 5)";
/// - scripted refusals: any call that gives a truth value or an object can be made to fail,
///   a number of times or always, for one symbol or any, or at random for a seed;
/// - scripted callbacks: any call can run a function of the test's inside it, the way a closed
///   service may call back into its host from inside a call;
/// - market data: symbols with attribute records, quote fields, tick series and K-line data.
///
/// Released objects stay in memory for a while (a quarantine), so that a late call on one is
/// flagged rather than undefined.
///
/// The service must outlive every stock key and pool manager bound to it: destroy them (or
/// let them go out of scope) first, then check Balanced(), then let the service go. A service
/// destroyed while references are still outstanding says so: it writes its Report() to
/// standard error, counts itself in DestroyedWithReferences(), and hands the objects still
/// held, with their symbols' data, to the Orphanage(), a service that is never destroyed.
/// The host's later calls and releases on those objects are then counted there instead of
/// touching freed memory. A pool manager points at the service itself: once it is gone, no
/// call that asks the service for a key (a new symbol's use, a renewal) until Init gives it
/// another; its other calls work on the orphaned objects. Format helpers must not be used.
///
/// What changes the books: the objects' own calls (references, the call log, refusals and
/// callbacks used up); the set-up calls below. Everything else only reads. One thread at a
/// time, the orphanage included.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "memservice/MemOp.h"
#include "memservice/MemSymbol.h"
#include "service/Interfaces.h"

namespace zimem {

class CLetGoBooks;
class CMemObject;

/// An in-memory market data service that keeps books: a reference ledger, a call log,
/// scripted refusals and callbacks, and market data.
///
/// Owns its market and every object it hands out (each reference counted in the ledger);
/// released objects stay a while in quarantine. Changes state: its objects' own calls (the
/// references, the log, refusals and callbacks used up) and the set-up calls; the rest
/// reads. One thread at a time, the orphanage included. A scripted callback runs the test's
/// code inside a call, as a service calling back. It must outlive every stock key and
/// manager bound to it; one destroyed too early, and the rest: memservice/MemService.h.
class CMemService : public VUZorodir::IVUZorodir {
public:
    /// An empty market, the log off, nothing scripted.
    CMemService();
    /// When references are outstanding, writes its Report() to standard error, counts itself
    /// in DestroyedWithReferences() and hands what is still held to the Orphanage().
    ~CMemService() override;
    /// Not copyable: the objects it hands out point at it.
    CMemService(const CMemService&) = delete;
    /// Not assignable, as it is not copyable.
    CMemService& operator=(const CMemService&) = delete;

    /// \name The service interface
    ///@{

    /// A new key for the symbol that `symbolId` names (identifier or alias), or null for
    /// one the market does not have and when refused.
    VUZorodir::IStockKey* GetStockKey(const char* symbolId) override;
    ///@}

    /// \name Market data
    ///@{

    /// Adds a symbol whose identifier and second text are as given, with `decimals` decimal
    /// places; for a symbol already there, only its attribute record is made anew.
    MemSymbol& AddSymbol(const std::string& id, const std::string& text2 = std::string(),
                         int decimals = 2);
    /// Another text under which GetStockKey finds the symbol `id`.
    void AddAlias(const std::string& id, const std::string& alias);
    /// The symbol that `text` names (identifier or alias), or null.
    MemSymbol* FindSymbol(const std::string& text);
    /// The symbol of identifier `id`, which must exist (std::out_of_range otherwise).
    MemSymbol& Symbol(const std::string& id);
    /// Sets what the quote of symbol `id` gives for `fieldId`.
    void SetQuoteField(const std::string& id, int fieldId, std::int32_t value);
    /// Sets what tick series `tickId` of symbol `id` gives for the two selectors.
    void SetTickField(const std::string& id, int tickId, int selector1, int selector2,
                      std::int32_t value);
    /// `count` symbols "0000", "0001", ... with attributes, quotes and ticks drawn from `seed`.
    /// Quote field 1 is the last price, 2 the previous close, 3 the volume; two decimal
    /// places; attribute field 112 (the group that message 1 names) from 0 to
    /// kPopulatedGroups - 1. With a `suffix`, each identifier ends with it and the bare
    /// number is an alias.
    void PopulateMarket(int count, std::uint32_t seed, const std::string& suffix = std::string());
    /// How many values attribute field 112 takes in a PopulateMarket market.
    static constexpr int kPopulatedGroups = 8;
    /// Every symbol, by identifier.
    const std::map<std::string, MemSymbol>& Symbols() const { return m_mapSymbols; }
    ///@}

    /// \name Ledger
    ///@{

    /// The references outstanding, over every object.
    long Outstanding() const { return m_nOutstanding; }
    /// The most references that were outstanding at once.
    long PeakOutstanding() const { return m_nPeakOutstanding; }
    /// The references outstanding on `object`: any interface pointer the service gave; 0 for
    /// one it does not hold.
    long Outstanding(const void* object) const;
    /// The references outstanding on the objects of that `name`, e.g. "key S1", "quote S1",
    /// "tick S1/5", "kdata S1/100" (the symbol, and the tick id or frequency).
    long OutstandingNamed(const std::string& name) const;
    /// The references handed out so far.
    long Acquisitions() const { return m_nAcquisitions; }
    /// Every fault so far, in order: double releases and calls on released objects.
    const std::vector<std::string>& Faults() const { return m_vecFaults; }
    /// Nothing outstanding and no fault.
    bool Balanced() const { return m_nOutstanding == 0 && m_vecFaults.empty(); }
    /// A subscription to one of the service's series that a key still alive holds: what
    /// AddTickRef (or AddKDataRef) took on it and RemoveTickRef (RemoveKDataRef) has not
    /// taken back. Releasing a key ends its subscriptions, so only a live key has any: when
    /// Balanced() holds, none is left.
    struct SeriesRef {
        std::string strSymbol; ///< the symbol's identifier
        bool bKData; ///< false: a tick series, by tick id; true: K-line data, by frequency
        int nNumber; ///< the tick id or the frequency
        long nCount; ///< subscriptions held, over every live key of the symbol
        /// Of them, references the service took without giving the series object (GetTick or
        /// GetKData refused after them): a subscription that told kReferenceOnly.
        long nBare = 0;
    };
    /// Every series subscribed by a live key, in symbol order, ticks before K-line data.
    std::vector<SeriesRef> SeriesHeld() const;
    /// RemoveTickRef and RemoveKDataRef calls on a key that held no such subscription of its
    /// own: a series given back twice, or on a stock key that never took it (a renewal gave
    /// the entry a new stock key, without the old one's series). Not a fault: the service
    /// accepts them.
    long UntakenGivenBack() const { return m_nUntakenGivenBack; }
    /// The last of those as text, e.g. "RemoveTickRef(1) on key 2330", or "".
    std::string LastUntakenGivenBack() const { return m_szLastUntaken; }
    /// Series that keys still held when their last reference went, counted by series: the
    /// key's own AddTickRef (AddKDataRef) above its RemoveTickRef (RemoveKDataRef) as it goes,
    /// the K-line references its release gave back after their objects counted as held (a
    /// stock key's release gives back its tick objects without RemoveTickRef, and its K-line
    /// objects with RemoveKDataRef). Not counted: a key let go right after another key of its
    /// symbol was bound or had its quote refreshed, which is how a renewal lets the former
    /// stock key go. SeriesHeld() no longer sees these: not a fault, and Balanced() may hold.
    long SeriesLetGoCount() const;
    /// The last 16 of those, oldest first, each with what its key held (nCount).
    std::vector<SeriesRef> SeriesLetGo() const;
    /// The references still outstanding, one line per object, the series that live keys
    /// hold, every fault, and the refusals and callbacks of this service so far, for a
    /// failure message.
    std::string Report() const;
    /// The calls of `op` so far, refused ones included.
    long Calls(Op op) const { return m_aCalls[static_cast<int>(op)]; }
    /// How many released objects stay in memory, the oldest going first, so that a late call
    /// on one is flagged.
    void SetQuarantine(std::size_t objects) { m_nQuarantine = objects; }
    ///@}

    /// \name Call log
    ///@{

    /// Turns the call log on or off.
    void EnableLog(bool on = true) { m_bLog = on; }
    /// Whether the call log is on.
    bool LogEnabled() const { return m_bLog; }
    /// The lines logged so far, oldest first.
    const std::vector<std::string>& Log() const { return m_vecLog; }
    /// The lines logged so far; the log is then empty.
    std::vector<std::string> TakeLog();
    /// Empties the log.
    void ClearLog() { m_vecLog.clear(); }
    ///@}

    /// \name Refusals
    /// One refusal is scripted per operation: a later one replaces it.
    ///@{

    /// The next `times` calls of `op` fail (-1: every call), for `symbolId` only when given.
    void Refuse(Op op, int times = 1, const std::string& symbolId = std::string());
    /// Every call of `op` fails, for `symbolId` only when given.
    void RefuseAlways(Op op, const std::string& symbolId = std::string()) {
        Refuse(op, -1, symbolId);
    }
    /// Every refusable call fails with `probability`, drawn from `seed`; 0 turns it off.
    void RefuseRandomly(double probability, std::uint32_t seed);
    /// Forgets every scripted refusal, random ones included.
    void ClearRefusals();
    ///@}

    /// \name Callbacks
    ///@{

    /// The next `times` calls of `op` (-1: every call), for `symbolId` only when given, run
    /// `callback` inside the call before it does its work (a Release: while the reference is
    /// still held). A callback never runs inside itself; the service's own calls made from
    /// it may run other callbacks. It replaces any callback set for `op` before.
    void CallBack(Op op, std::function<void()> callback, int times = 1,
                  const std::string& symbolId = std::string());
    /// Forgets every callback; one that is running finishes.
    void ClearCallBacks();
    /// Callbacks run so far, in all.
    long CallBacksRun() const { return m_nCallBacksRun; }
    /// Callbacks run so far inside calls of `op`.
    long CallBacksRun(Op op) const { return m_aCallBacksRun[static_cast<int>(op)]; }
    /// Calls of `op` refused so far, scripted or at random.
    long Refusals(Op op) const { return m_aRefused[static_cast<int>(op)]; }
    ///@}

    /// \name Destroyed too early
    ///@{

    /// Services destroyed in this process so far while references were outstanding.
    static long DestroyedWithReferences();
    /// The Report() of the last of those, as it was written to standard error.
    static std::string LastDestroyedReport();
    /// Where the objects of those services went: its ledger counts their references, and
    /// flags faults on them, as the service they came from would have.
    static const CMemService& Orphanage();
    ///@}

private:
    // The calls of the service's own objects (memservice/MemObject.h, MemObjects.h, the
    // format helper's log), which hosts never make.
    friend class CMemObject;
    friend class CMemStockKey;
    friend class CMemFormatHelper;
    CLetGoBooks& LetGo() { return *m_pLetGo; }
    bool ShouldRefuse(Op op, const MemSymbol& symbol);
    void Flag(const std::string& fault) { m_vecFaults.push_back(fault); }
    void Acquired();
    void Released(const CMemObject& object);
    void TakenBackUntaken(const CMemObject& key, Op op, int number) noexcept;
    // Makes an object with one reference, in the books (memservice/MemObjects.h).
    template <typename T, typename... Args> T* Make(Args&&... args);
    // Counts a call on `object` and flags one after its release; true when the log is on.
    bool Check(const CMemObject& object, Op op);
    void WriteLog(const CMemObject& object, Op op, const char* args);
    void AddLogLine(const std::string& line) { m_vecLog.push_back(line); }
    // Whether `text` names `symbol`, in this service's market or, for the orphanage, in the
    // market the symbol came with.
    bool Names(const std::string& text, const MemSymbol& symbol);

    // Hands the objects still held, and the symbols they read, to the orphanage.
    void Orphan() noexcept;

    bool ShouldRefuse(Op op, const std::string& symbolId);
    void RunCallBack(Op op, const std::string& symbolId);

    std::map<std::string, MemSymbol> m_mapSymbols;
    std::map<std::string, std::string> m_mapAliases;

    // Takes `object` into the books of live objects, in a free slot.
    void Keep(std::unique_ptr<CMemObject> object);

    // The objects with references outstanding, each in the slot that it records, and the
    // slots free for reuse: taking an object in and letting it go touch one slot, never a
    // search, however many objects are alive. An object leaves its slot for the quarantine
    // when its last reference comes back.
    std::vector<std::unique_ptr<CMemObject>> m_vecLive;
    std::vector<std::size_t> m_vecFreeSlots;
    std::deque<std::unique_ptr<CMemObject>> m_retired;
    std::size_t m_nQuarantine;
    long m_nOutstanding;
    long m_nPeakOutstanding;
    long m_nAcquisitions;
    std::vector<std::string> m_vecFaults;
    long m_aCalls[kOpCount];

    bool m_bLog;
    std::vector<std::string> m_vecLog;

    struct Refusal {
        int nTimes = 0; // -1: always
        std::string strSymbol;
    };
    Refusal m_aRefusals[kOpCount];
    bool m_bAnyRefusal;
    double m_dRandomRefusal;
    std::mt19937 m_rng;

    struct CallBackSlot {
        std::function<void()> fnCall;
        int nTimes = 0; // -1: always
        std::string strSymbol;
        bool bRunning = false;
    };
    CallBackSlot m_aCallBacks[kOpCount];
    bool m_bAnyCallBack;
    long m_nCallBacksRun;
    long m_aCallBacksRun[kOpCount];
    long m_aRefused[kOpCount];
    long m_nUntakenGivenBack;
    char m_szLastUntaken[96]; // in place: giving back allocates nothing
    std::unique_ptr<CLetGoBooks> m_pLetGo;
};

} // namespace zimem
