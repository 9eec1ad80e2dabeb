#include "pool/PoolRegistry.h"

#include <cassert>
#include <new>
#include <utility>

#include <boost/make_shared.hpp>

CPoolRegistry::CPoolRegistry(const CPoolRegistry& other)
    : m_mapSettled(other.m_mapSettled), m_nFresh(other.m_nFresh) {
    for (std::size_t i = 0; i < m_nFresh; ++i)
        m_aFresh[i] = other.m_aFresh[i];
    m_index.Reserve(m_mapSettled.size() + m_nFresh);
    for (Entry entry = m_mapSettled.begin(); entry != m_mapSettled.end(); ++entry)
        m_index.Insert(entry);
    for (std::size_t i = 0; i < m_nFresh; ++i)
        m_index.Insert(m_aFresh[i].begin());
}

CPoolRegistry::Node CPoolRegistry::MakeNode(const CString& symbolId, bool keep) {
    if (m_spareNode.empty()) {
        Map made;
        made.emplace(symbolId, boost::make_shared<CStockKeyProxy>(keep));
        return made.extract(made.begin());
    }
    Node node = std::move(m_spareNode);
    node.key() = symbolId;
    if (node.mapped())
        node.mapped()->Reuse(keep);
    else
        node.mapped() = boost::make_shared<CStockKeyProxy>(keep);
    return node;
}

void CPoolRegistry::Insert(Node node) noexcept {
    m_bListed = false;
    if (m_nFresh == kFreshMost)
        Ordered();
    Map& fresh = m_aFresh[m_nFresh++];
    assert(fresh.empty());
    m_index.Insert(fresh.insert(std::move(node)).position);
}

CPoolRegistry::Map* CPoolRegistry::FreshMapOf(Entry entry) const noexcept {
    // Newest first: a symbol that leaves soon after it came is found at once.
    for (std::size_t i = m_nFresh; i-- > 0;) {
        if (&*m_aFresh[i].begin() == &*entry)
            return &m_aFresh[i];
    }
    return nullptr;
}

boost::shared_ptr<CStockKey2> CPoolRegistry::Erase(Entry entry) noexcept {
    m_bListed = false;
    m_index.Erase(entry);
    Node node;
    if (Map* fresh = FreshMapOf(entry)) {
        node = fresh->extract(entry);
        // The newer fresh entries' maps move up, so that the newest stays last; a swap keeps
        // each map's entry where it is.
        for (Map* next = fresh + 1; next != m_aFresh + m_nFresh; ++next)
            next[-1].swap(*next);
        --m_nFresh;
    } else {
        node = m_mapSettled.extract(entry);
    }
    // An entry that other managers share stays theirs, with its stock key; one of this
    // registry's own stays with the node, empty.
    boost::shared_ptr<CStockKey2> stockKey;
    if (node.mapped().use_count() > 1) {
        stockKey = node.mapped()->GetStockKeyPtr();
        node.mapped().reset();
    } else {
        stockKey = node.mapped()->Vacate();
    }
    // A text's block never shrinks: a node whose text needed one of its own goes, so that
    // the spare never holds on to a long text's block.
    if (node.key().GetLength() <= CString::kInPlaceLength)
        m_spareNode = std::move(node);
    return stockKey;
}

CPoolRegistry::Map& CPoolRegistry::Ordered() const noexcept {
    for (std::size_t i = 0; i < m_nFresh; ++i)
        m_mapSettled.merge(m_aFresh[i]);
    m_nFresh = 0;
    return m_mapSettled;
}

const std::vector<const CStockKeyProxy*>* CPoolRegistry::Listed() const noexcept {
    if (m_bListed)
        return &m_vecListed;
    try {
        m_vecListed.reserve(Size());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    m_vecListed.clear();
    for (const auto& entry : Ordered())
        m_vecListed.push_back(entry.second.get());
    m_bListed = true;
    return &m_vecListed;
}

void CPoolRegistry::TakeAll(Map& entries) noexcept {
    m_bListed = false;
    std::vector<const CStockKeyProxy*>().swap(m_vecListed);
    entries.swap(Ordered());
    m_index.Clear();
}

void CPoolRegistry::Swap(CPoolRegistry& other) noexcept {
    m_bListed = other.m_bListed = false;
    m_mapSettled.swap(other.m_mapSettled);
    for (std::size_t i = 0; i < kFreshMost; ++i)
        m_aFresh[i].swap(other.m_aFresh[i]);
    std::swap(m_nFresh, other.m_nFresh);
    m_index.Swap(other.m_index);
}
