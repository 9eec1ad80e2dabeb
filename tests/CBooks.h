// The books that the C interface's suites compare between a member and its C function, as
// text: a pool manager's (entries with their uses and keep flags, the unused store, the quote
// lists here and at the stand-in proxy) and the service's (references outstanding, series
// held by live keys).
#pragma once

#include <string>

#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"
#include "proxy/ProxyRecord.h"
#include "tests/PoolInspector.h"

namespace ctest {

inline std::string ServiceBooks(const zimem::CMemService& service) {
    std::string books = "outstanding " + std::to_string(service.Outstanding());
    for (const zimem::CMemService::SeriesRef& series : service.SeriesHeld())
        books += " | " + series.strSymbol + (series.bKData ? " kdata " : " tick ") +
                 std::to_string(series.nNumber) + " x" + std::to_string(series.nCount);
    return books;
}

inline std::string PoolBooks(const CStockkeyPoolMgr2& pool, const zimem::CMemService& service) {
    const CPoolInspector inspector(pool);
    std::string books;
    for (const PoolEntryView& entry : inspector.Entries())
        books +=
            entry.strSymbol + ":" + std::to_string(entry.nUseCount) + (entry.bKeep ? "k " : " ");
    books += "| unused";
    for (const std::string& id : inspector.UnusedIds())
        books += " " + id;
    for (const auto& list : inspector.QuoteLists())
        books += " | list " + std::to_string(list.first) + " " + list.second;
    for (const auto& list : zqproxy::Lists())
        books += " | proxy " + std::to_string(list.first) + " " + list.second;
    return books + " | " + ServiceBooks(service);
}

} // namespace ctest
