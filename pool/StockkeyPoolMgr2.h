/// \file
/// CStockkeyPoolMgr2: the host's one source of stock keys. It keeps a registry from symbol
/// text (exact, case-sensitive) to one shared stock key with a use count, so that every window
/// of a symbol uses the same stock key; an unused store (CUnusedStockKeyPool) of stock keys
/// that left the registry, still bound, for reuse; and the symbol lists it registered with the
/// quote proxy, by list number.
///
/// Owns: its registry (the entries are shared with managers copied from it), a share of the
/// unused store (likewise shared), its own copy of the quote-list map, and a pointer to the
/// service, which it never owns and never copies. They are the library's own: the class's
/// layout is one opaque block, of the same size and alignment throughout a major version. The host
/// gets raw CStockKey2 pointers that it must not delete; one stays valid only while the symbol's
/// entry holds that stock key.
///
/// One thread at a time may use a manager and every manager copied from it.
///
/// Calls from inside a call. The service (and the proxy) may call back into the host from
/// inside any call, and the host may then call this manager again, or a manager that shares
/// its unused store. Such a call that would change the books (the registry, use counts, the
/// store and its maximum, the quote lists, a renewal, assignment and swap) is refused while
/// the outer call is under way: it does nothing and gives its failure result (false, 0, or
/// nothing), so no walk or lookup ever finds the registry changed from under it. Reading
/// calls (GetPoolStockKey, Search, UseCount, GetMaxUnusedPoolSize) answer as always. A host
/// that keeps to one call at a time never meets a refusal.
///
/// The same goes for a call made from inside a call of one of its stock keys (a notification
/// the host passed to it, whose service call calls back): a change that would let go of that
/// stock key (a renewal of its entry, by RenewPoolStockKey or DoZQSDataNotify; its entry's
/// last use given back; ClearPoolStockKey; an assignment) is refused, and ReclaimPoolStockKey
/// leaves its entry registered, so that no stock key is destroyed under its own call.
///
/// A manager must not be destroyed from inside one of its own calls (from a callback under
/// it): the call would go on in freed memory. The checked build of the library stops there with
/// a message naming the call; so it does when two threads call one manager (or two managers
/// sharing a store) at once, a reading call or a call from inside a call made on another thread
/// included.
///
/// Running out of memory. The exception passes through to the host, and a failed call leaves
/// the books as they were, except where its comment says otherwise; giving uses back
/// (DelPoolStockKey by text, ReclaimPoolStockKey, RemoveQuoteListWithData once it has split
/// its list) never fails for want of memory. Every stock key is released exactly once
/// whatever fails.
///
/// A service that throws. Any other exception from a service call passes through as running
/// out of memory does, with the books as that leaves them (docs/RELIABILITY.md, "A service
/// that throws", by call); a stock key let go drops what its give-backs throw. The service
/// must outlive the manager: once it is gone only the calls that reach nothing of it are
/// safe, and the destructor is not one of them ("A service that is gone").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/Export.h"
#include "platform/String.h"
#include "platform/WinTypes.h"
#include "service/Interfaces.h"

class CStockKey2;
struct CPoolBooks;

/// The host's one source of stock keys: a registry of shared stock keys by symbol text,
/// with use counts, an unused store for reuse, and the quote lists.
///
/// Owns its registry and a share of the unused store (both shared with managers copied from
/// it), its quote-list map, and a pointer to the service, which it never owns. The host's
/// CStockKey2 pointers are never deleted and stay valid while their entry holds them.
/// Changes state: uses taken and given back, reclamation, renewal, the store's maximum, the
/// lists, the messages, Init, assignment, swap; GetPoolStockKey, Search, UseCount and
/// GetMaxUnusedPoolSize only read. One thread at a time, with every manager copied from it.
/// The service and the proxy may call back from inside any call: a change made from there is
/// refused. Running out of memory, a service that throws or is gone: pool/StockkeyPoolMgr2.h.
class ZIDADAZARU2_API CStockkeyPoolMgr2 {
public:
    /// \name Construction, copying and the service
    ///@{

    /// An empty registry and a new unused store of the given maximum (0: keep nothing;
    /// negative: no limit). No service until Init.
    CStockkeyPoolMgr2(int maxUnusedPoolSize);
    /// The same with the default maximum of 0. A constructor of its own rather than a default
    /// argument, so that hosts find the parameterless form among the exports.
    CStockkeyPoolMgr2();
    /// Shares the source's entries (those it holds at the copy: entries made later through
    /// either manager are its own) and unused store, copies its quote lists; no service.
    /// Each copy of the list map is its own: a list removed through both a manager and its
    /// copy gives the shared entries two uses back for one it took, and can leave a shown
    /// window's stock key at no use, to be reclaimed. Remove a list through one of them only.
    CStockkeyPoolMgr2(const CStockkeyPoolMgr2& other);
    /// Takes the source's entries, store and lists as a copy does; keeps its own service.
    /// Refused (nothing changes) from inside a call of this manager or of a manager sharing
    /// its store, and while one of its stock keys has a call under way; from inside a call
    /// of a source that shares nothing with it, it takes effect, as a copy made there does.
    CStockkeyPoolMgr2& operator=(const CStockkeyPoolMgr2& other);
    /// Exchanges registries, stores and quote lists; the services stay where they are.
    /// Refused (nothing changes) from inside a call of either manager.
    void swap(CStockkeyPoolMgr2& other);
    /// Calls neither the service nor the proxy: lists still registered stay registered.
    /// The stock keys it lets go may call back: this manager then refuses every change.
    /// Never from inside one of this manager's own calls (see the file's comment).
    ~CStockkeyPoolMgr2();

    /// Sets the service for stock keys made from now on. False (and no change) for null.
    bool Init(VUZorodir::IVUZorodir* service);
    ///@}

    /// \name Single symbols
    /// A symbol text names its entry exactly: case-sensitive, nothing trimmed. `createFlag`
    /// is handed on to CStockKey2::Create, which does not use it.
    ///@{

    /// Takes one use of the symbol. A registered symbol: +1 use and a quote refresh.
    /// Otherwise a stock key is taken from the unused store (same full identifier) or made
    /// and bound, its quote refreshed, and a new entry made with one use and `keep`, which
    /// keeps the entry registered when its uses run out, until ReclaimPoolStockKey.
    /// Needs a service. False for an empty text, without a service, or when no stock key
    /// can be made (then nothing is registered). A symbol the service does not know still
    /// gets an entry, with an unbound stock key, and the result is true: that stock key's
    /// CStockKey2::GetAttr() gives null, and every getter gives its missing value.
    bool AddPoolStockKey(const CString& symbolId, bool keep, bool createFlag);
    /// Gives one use back. At zero uses an entry made without `keep` leaves the registry and
    /// its stock key goes to the unused store (let go instead when there is no memory to
    /// store it). True also for an unregistered symbol; false for an empty text. Needs no
    /// service. A kept entry's count stops at the least int.
    bool DelPoolStockKey(const CString& symbolId);
    /// As above, for the entry registered under the stock key's identifier without its last
    /// "."-suffix. False for null. Reading a long identifier may run out of memory, before
    /// anything changes.
    bool DelPoolStockKey(CStockKey2* stockKey);
    /// The symbol's stock key, or null. Takes no use, refreshes nothing.
    CStockKey2* GetPoolStockKey(const CString& symbolId) const;
    /// The stock key of the first entry (in symbol order) whose second attribute text
    /// equals `attrText`, or null. Walks the whole registry; takes no use.
    CStockKey2* Search(const CString& attrText) const;
    /// The use count of the entry registered under the stock key's identifier without its
    /// last "."-suffix (zero or below for a kept entry without uses), or 0.
    LONG UseCount(CStockKey2* stockKey) const;
    /// Takes one use of each symbol of the comma-separated list that has no entry yet;
    /// registered symbols get no further use. Does nothing without a service. When memory
    /// runs out partway, the symbols before keep their new entries.
    void CheckStockkey(const CString& list, bool createFlag);
    /// Erases every entry and empties the unused store (for every manager sharing it);
    /// the service and the quote lists stay.
    void ClearPoolStockKey();
    ///@}

    /// \name Reclamation, renewal and the unused store's maximum
    /// The maximum belongs to the unused store, which managers copied from one another share:
    /// 0 keeps nothing (a stored stock key is let go at once), a negative maximum means no
    /// limit, any other value bounds the store, its oldest stock keys going first.
    ///@{

    /// Moves every entry with no use left (kept or not) to the unused store, in symbol order.
    /// Never fails for want of memory (see DelPoolStockKey).
    void ReclaimPoolStockKey();
    /// Gives a registered symbol a new stock key (from the unused store or newly bound, its
    /// quote refreshed); the entry keeps its use count and keep flag, and lets go of the
    /// former stock key. The store's match is never the entry's own stock key (which a
    /// manager sharing the entry may have stored): that one stays in the store and a new
    /// one is bound. False without a service, for an unregistered symbol, when no stock key
    /// can be made, or while the former stock key has a call under way; the entry is then
    /// unchanged.
    bool RenewPoolStockKey(const CString& symbolId);
    /// Sets the unused store's maximum to `maxSize` and trims the store to it at once; a
    /// larger maximum brings nothing back.
    void SetMaxUnusedPoolSize(int maxSize);
    /// The unused store's maximum, as the constructor or SetMaxUnusedPoolSize last set it.
    int GetMaxUnusedPoolSize() const;
    ///@}

    /// \name Symbol lists and the quote proxy
    /// A list is a text of symbols separated by ",": every piece between commas is a symbol,
    /// empty pieces included, nothing trimmed. The proxy gets the text as it is. `proxyFlag`
    /// goes to the proxy as 0 or 1 (the `flag` of ZQAddQuote and ZQUpdateQuote): what it
    /// selects is the proxy's. `createFlag` goes to AddPoolStockKey and CheckStockkey.
    ///@{

    /// Registers the list with the proxy, takes one use of each symbol (with `keep`), then
    /// ends the list at the proxy. True when every use was taken. Needs a service. When
    /// memory runs out partway, the uses taken are given back (a kept entry it made stays,
    /// with no use) and the list is ended all the same.
    bool AddPoolStockKeys(const CString& list, bool keep);
    /// Does nothing; true. `list` and `keep` are not used.
    bool UpdatePoolStockKeys(const CString& list, bool keep);
    /// Registers the list with the proxy, takes one use of each symbol, and remembers the
    /// list under the number the proxy gave, which it returns. 0 without a service. A symbol
    /// that cannot be bound has no use of the list (as with AddPoolStockKey). When
    /// memory runs out partway, the uses taken are given back and the list is ended at the
    /// proxy, since no number reaches the host. The proxy's numbers are its own, so a number
    /// it gives that cannot name the new list fails the call, with no use taken: 0 (the
    /// failure result) is ended at the proxy as above; a number the manager holds already
    /// leaves that list as it was, text and uses, and is not ended, which would end that
    /// list too.
    DWORD AddQuoteListWithData(const CString& list, bool proxyFlag, bool createFlag);
    /// Replaces a remembered list once the proxy takes it: uses for symbols new to it, uses
    /// given back for symbols it lost, then entries for every symbol still without one. A
    /// symbol holds one use for each time the list names it, as AddQuoteListWithData took
    /// them, so that RemoveQuoteListWithData gives back what the lists took: "A,A,B" changed
    /// to "B,A" gives one use of A back, "A" changed to "A,A" takes one more.
    /// False without a service, for an unknown number, or when the proxy refuses; likewise,
    /// with nothing changed and nothing asked of the proxy, from inside a call of a stock key
    /// whose last use it would give back (see the file's comment). Both lists
    /// are split before the proxy is asked: once it has taken the new list, the manager holds
    /// it too. When memory runs out after that, the symbols it lost still have their uses
    /// back, and the symbols new to it from the failed one on have no use of it, as symbols
    /// that could not be bound.
    bool UpdateQuoteListWithData(DWORD listNumber, const CString& list, bool proxyFlag,
                                 bool createFlag);
    /// Gives back one use per symbol of the list, forgets it and ends it at the proxy.
    /// True when the list was known and every use was given back. Needs no service. Running
    /// out of memory while splitting the list changes nothing. From inside a call of a stock
    /// key whose last use it would give back (see the file's comment) it is refused whole:
    /// false, nothing changed, nothing asked of the proxy; the list can be removed after.
    bool RemoveQuoteListWithData(DWORD listNumber);
    /// Passes a data update request for the list to the proxy: ZQUpdateData with the list's
    /// text, `value` as it is, and an empty text. Nothing else changes. Needs no service.
    void UpdateStocksData(LONG value, const CString& list);
    ///@}

    /// \name Service-wide notifications
    ///@{

    /// Message 1: `data` points at a signed 16-bit value; every entry whose stock key has it
    /// as attribute field 112 is renewed. Message 2: `data` points at a count (1 to 10) and
    /// that many 19-byte symbol texts (each up to its first zero byte, trailing white space
    /// dropped); each registered one is renewed. 1 when handled, 0 for another message, a
    /// null payload or a count out of range; the result does not say whether a renewal
    /// succeeded. When memory runs out partway, the entries renewed before keep their new
    /// stock keys.
    LONG DoZQSDataNotify(UINT message, LONG_PTR data);
    ///@}

private:
    friend struct CPoolBooks;

    VUZorodir::IVUZorodir* GetIVUZorodir();
    void SetIVUZorodir(VUZorodir::IVUZorodir* service);
    boost::shared_ptr<CStockKey2> CreateStockKey(const CString& symbolId, bool createFlag);
    std::vector<CString> GetTokens(const CString& text, char separator) const;

    // The manager's books (CPoolBooks) are built in this block, which is the whole of the
    // exported layout: its size and alignment are the 1.0 release's on each platform and stay
    // so within the major version, whatever the books hold.
#if defined(_WIN32) && !defined(_WIN64)
    static constexpr std::size_t kBooksSize = 528, kBooksAlign = 8;
#elif UINTPTR_MAX == 0xffffffffu
    static constexpr std::size_t kBooksSize = 512, kBooksAlign = 4;
#else
    static constexpr std::size_t kBooksSize = 1008, kBooksAlign = 8;
#endif
    alignas(kBooksAlign) unsigned char m_aBooks[kBooksSize];
};
