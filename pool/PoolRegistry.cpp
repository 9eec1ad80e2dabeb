#include "pool/PoolRegistry.h"

#include <cassert>
#include <utility>

#include <boost/make_shared.hpp>

CPoolRegistry::CPoolRegistry(const CPoolRegistry& other)
    : m_mapSettled(other.m_mapSettled), m_mapFresh(other.m_mapFresh) {
    m_index.Reserve(m_mapSettled.size() + m_mapFresh.size());
    for (Map* entries : {&m_mapSettled, &m_mapFresh}) {
        for (Entry entry = entries->begin(); entry != entries->end(); ++entry)
            m_index.Insert(entry);
    }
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
    const auto placed = m_mapFresh.insert(std::move(node));
    assert(placed.inserted);
    m_index.Insert(placed.position);
    if (m_mapFresh.size() >= kFreshMost)
        Ordered();
}

void CPoolRegistry::Erase(Entry entry) noexcept {
    m_index.Erase(entry);
    Map& owner = m_mapFresh.count(entry->first) != 0 ? m_mapFresh : m_mapSettled;
    Node node = owner.extract(entry);
    // An entry that other managers share stays theirs; one of this registry's own stays
    // with the node, empty.
    if (node.mapped().use_count() > 1)
        node.mapped().reset();
    else
        node.mapped()->Vacate();
    m_spareNode = std::move(node);
}

CPoolRegistry::Map& CPoolRegistry::Ordered() const noexcept {
    m_mapSettled.merge(m_mapFresh);
    assert(m_mapFresh.empty()); // a symbol is never in both
    return m_mapSettled;
}

void CPoolRegistry::TakeAll(Map& entries) noexcept {
    entries.swap(Ordered());
    m_index.Clear();
}

void CPoolRegistry::Swap(CPoolRegistry& other) noexcept {
    m_mapSettled.swap(other.m_mapSettled);
    m_mapFresh.swap(other.m_mapFresh);
    m_index.Swap(other.m_index);
}
