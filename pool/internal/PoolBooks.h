// CPoolBooks: everything a pool manager holds, built in the block that is the whole of
// CStockkeyPoolMgr2's exported layout: the service it binds new stock keys to (never owned),
// the registry (its entries shared with managers copied from it), a share of the unused
// store (likewise shared) and the manager's own copy of the quote-list map. The manager
// builds the books in its constructors and destroys them in its destructor; Of() reaches
// them from its calls.
//
// Internal to the library: a release may change the books freely, within the block.
#pragma once

#include <map>
#include <new>

#include <boost/shared_ptr.hpp>

#include "platform/String.h"
#include "platform/WinTypes.h"
#include "pool/StockkeyPoolMgr2.h"
#include "pool/internal/PoolRegistry.h"
#include "pool/internal/UnusedStockKeyPool.h"
#include "service/Interfaces.h"

struct CPoolBooks {
    VUZorodir::IVUZorodir* pService = nullptr;
    CPoolRegistry registry;
    boost::shared_ptr<CUnusedStockKeyPool> spUnusedPool;
    std::map<DWORD, CString> mapQuoteList;

    // The calls under way of this manager and of every manager sharing its store (CCallGuard).
    int& CallsUnderWay() const noexcept { return spUnusedPool->CallsUnderWay(); }

    static CPoolBooks& Of(CStockkeyPoolMgr2& pool) noexcept {
        static_assert(sizeof(CPoolBooks) <= CStockkeyPoolMgr2::kBooksSize &&
                          alignof(CPoolBooks) <= CStockkeyPoolMgr2::kBooksAlign,
                      "the books fit the manager's exported block");
        return *std::launder(reinterpret_cast<CPoolBooks*>(pool.m_aBooks));
    }
    static const CPoolBooks& Of(const CStockkeyPoolMgr2& pool) noexcept {
        return *std::launder(reinterpret_cast<const CPoolBooks*>(pool.m_aBooks));
    }
};
