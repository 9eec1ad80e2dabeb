// CPoolRegistry: a pool manager's registry, from symbol text (exact, case-sensitive) to its
// entry, with the walks in symbol order that the manager needs and lookups by text in a
// step or two.
//
// The settled entries are one ordered map. The fresh ones, entered since the last walk in
// symbol order (at most kFreshMost of them), each wait in a map of their own, the newest
// last, so that entering one walks no tree and a window opened and closed on a symbol
// nobody else shows never pays for the large one. Ordered() merges the fresh entries in
// before any walk; that relinks nodes and moves no entry, so it cannot fail and every entry
// stays where it is. The index (CTextIndex) holds every entry, settled or fresh.
//
// For the walks that only read, it keeps the entries in symbol order as a flat list as
// well, made again after a change: stepping along a list is cheaper than along a tree.
//
// It also keeps the node of the last entry to leave (unless its text was too long to live
// inside the node), with the entry itself when no other manager shares it, so that the next
// new symbol allocates neither.
//
// Owns its maps, index, list and spare node; the entries are shared with managers copied
// from it. Reserve, MakeNode and Listed are the calls that allocate (Listed gives null when
// it cannot); Insert, Erase, Ordered, TakeAll and Swap never do and never throw, so that the
// manager can make room before it binds a stock key and keep the registry whole after it
// with steps that cannot fail.
//
// Internal to the library: installed only because pool/StockkeyPoolMgr2.h holds one as a
// private member. Hosts do not use it; it may change in any version.
#pragma once

#include <cstddef>
#include <map>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/String.h"
#include "pool/StockKeyProxy.h"
#include "pool/TextIndex.h"

class CPoolRegistry {
public:
    typedef std::map<CString, boost::shared_ptr<CStockKeyProxy>> Map;
    typedef Map::iterator Entry;
    typedef Map::node_type Node;

    // Enough fresh entries for the windows a host opens between two walks, few enough that
    // looking through them for one that leaves stays short.
    static constexpr std::size_t kFreshMost = 16;

    CPoolRegistry() = default;
    // The same entries, shared; no spare node.
    CPoolRegistry(const CPoolRegistry& other);
    CPoolRegistry& operator=(const CPoolRegistry&) = delete;

    // The entry registered under `text`, or null.
    const Entry* Find(const CString& text) const noexcept { return m_index.Find(text); }
    std::size_t Size() const noexcept { return m_index.Size(); }

    // A node with a new entry (one use, `keep`) for `symbolId`, outside the registry: the
    // spare one when there is one. Running out of memory changes nothing that is registered.
    Node MakeNode(const CString& symbolId, bool keep);
    // Room to insert one entry more without allocating.
    void Reserve() { m_index.Reserve(Size() + 1); }
    // Registers a node of MakeNode, whose symbol has no entry yet, in the room of a Reserve.
    void Insert(Node node) noexcept;
    // Unregisters `entry` and hands over the registry's share of its stock key, for the
    // caller to let go once the books are whole. Iterators to other entries of Ordered()
    // stay valid.
    [[nodiscard]] boost::shared_ptr<CStockKey2> Erase(Entry entry) noexcept;

    // Every entry in symbol order, for a walk. Const, since a reading walk needs the order
    // too: only the layout changes.
    Map& Ordered() const noexcept;
    // The same entries as a list, for a walk that changes nothing, or null when there is no
    // memory to make the list again (walk Ordered() then).
    const std::vector<const CStockKeyProxy*>* Listed() const noexcept;
    // Moves every entry into `entries` (empty) and forgets them; the spare node stays.
    void TakeAll(Map& entries) noexcept;
    void Swap(CPoolRegistry& other) noexcept;

private:
    // Reads the maps, the index and the spare node for tests.
    friend class CPoolInspector;

    // Where a leaving entry is: the fresh map that holds it, or null when it is settled.
    Map* FreshMapOf(Entry entry) const noexcept;

    mutable Map m_mapSettled;
    mutable Map m_aFresh[kFreshMost]; // the first m_nFresh hold one entry each, the rest none
    mutable std::size_t m_nFresh = 0;
    mutable std::vector<const CStockKeyProxy*> m_vecListed;
    mutable bool m_bListed = false; // whether m_vecListed holds the entries as they are
    CTextIndex<Entry> m_index;
    Node m_spareNode;
};
