// SoakMarket: the symbols that the soak's two in-memory services know, and the facts about
// them that the reference model reads: which host texts bind to which symbol, each symbol's
// identifier and second text as its attribute record holds them, and attribute field 112.
// The market is chosen for its awkward cases: identifiers with "."-suffixes, one that is
// only a suffix, blanks at either end, case, an alias, a symbol without attributes, texts
// that fill their fields without a terminating zero, second texts with trailing blanks and
// second texts that two symbols share, and host texts the service does not know.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "memservice/MemService.h"

namespace zisoak {

struct SymbolFacts {
    std::string strId;     // the service's own name of the symbol
    std::string strIdText; // the identifier field as read within its width
    std::string strText2;  // the second text field as read within its width
    std::int16_t nAttr112;
    bool bHasAttr;
};

class CSoakMarket {
public:
    // Service 1 and service 2 differ in a few symbols, so that a manager re-initialised
    // with the other service binds its new stock keys differently.
    explicit CSoakMarket(int serviceNumber);

    void Populate(zimem::CMemService& service) const;
    // The symbol that GetStockKey(text) binds to, or null.
    const SymbolFacts* Lookup(const std::string& text) const;
    const SymbolFacts& Facts(const std::string& strId) const { return m_mapSymbols.at(strId); }

    // The host texts the soak draws from, the empty text among them.
    static const std::vector<std::string>& HostTexts();
    // Texts to Search for: the symbols' second texts as they fill their fields, trimmed as
    // the stock key gives them, and texts no symbol has.
    static const std::vector<std::string>& SecondTexts();
    // The service's names of every symbol either market may hold.
    static const std::vector<std::string>& SymbolIds();

private:
    std::map<std::string, SymbolFacts> m_mapSymbols;
    std::map<std::string, std::string> m_mapAliases;
};

} // namespace zisoak
