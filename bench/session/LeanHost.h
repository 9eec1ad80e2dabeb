// CLeanHost: the leanest host's side of a session that makes the library's service and proxy
// calls without the library (zisim::ISessionHost): its own hash map from symbol text to a
// use count, a keep flag and the symbol's service objects (CLeanKey), its watchlists at the
// quote proxy, and renewals that get the symbol's objects anew.
//
// A symbol whose last use goes keeps its objects in an unused store, as the library's pool
// does: a vector, newest first, at most the session's maximum long (0 keeps nothing, below 0
// no limit), the oldest let go beyond it. A symbol's objects come from the store when it
// holds them, found newest first by the symbol id of each one's attribute record (a GetAttr
// each), and are bound otherwise; a renewal looks there too. So both sides bind, read
// attributes and release alike. As on the library's side, the market moves the registered
// symbols only, and brings one up to date before the open's span.
//
// Owns its entries, its store and figures; the service, the market, the counters, the format
// helper and the meter are borrowed (zisim::HostParts).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/session/LeanKey.h"
#include "sim/session/PoolClient.h"
#include "sim/session/Simulator.h"

class CLeanHost : public zisim::ISessionHost {
public:
    CLeanHost(const zisim::HostParts& parts, int maxStored);
    ~CLeanHost() override;

    bool Open(int symbol, bool keep, zisim::Window& window, zisim::SessionKey*& key) override;
    void Close(int symbol) override;
    zisim::SessionKey* Get(int symbol) override;
    void Subscribe(zisim::SessionKey* key, zisim::Window& window) override;
    void Unsubscribe(zisim::SessionKey* key, const zisim::Window& window) override;
    void Search(int symbol) override;
    void Reclaim() override;
    std::vector<int> Registered() const override;

    void Notify(zisim::SessionKey* key, VUZorodir::RTDataArgs* records, int count, bool oneByOne,
                std::vector<VUZorodir::RTDataArgs*>& applied) override;
    void QuoteNotify(zisim::SessionKey* key) override;
    void MinuteData(zisim::SessionKey* key) override;
    void Sunrise(zisim::SessionKey* key) override;
    bool HistoryChange(zisim::SessionKey* key, const zisim::HistChange& change, int& bar,
                       int& last) override;
    void ReadQuote(zisim::SessionKey* key) override;
    void ReadTicks(zisim::SessionKey* key) override;
    void ReadChart(zisim::SessionKey* key, int freq) override;
    void ReadRow(zisim::SessionKey* key) override;

    unsigned long AddList(const std::vector<int>& symbols) override;
    bool UpdateList(unsigned long number, const std::vector<int>& before,
                    const std::vector<int>& after) override;
    bool RemoveList(unsigned long number, const std::vector<int>& symbols) override;

    std::vector<int> RenewGroup(std::int16_t value) override;
    std::vector<int> RenewListed(const std::vector<std::string>& texts,
                                 const std::vector<int>& named) override;

    void Audit() override {}
    void Disagree(const std::string& note) override;
    zisim::LedgerFigures Destroy() override;
    zisim::PoolFigures Figures() const override;
    double SpanSeconds(zisim::Span span) const override {
        return span == zisim::Span::Open ? m_dOpenSeconds : m_dTickSeconds;
    }

private:
    struct Entry {
        int nSymbol;
        int nUses;
        bool bKeep;
        std::unique_ptr<CLeanKey> pKey;
    };
    typedef std::unordered_map<std::string, Entry> Entries;

    std::string Text(int symbol) const;
    // A use of the symbol: a new entry gets its objects (Supply), a known one refreshes its
    // quote. The caller has had the market watch the symbol.
    CLeanKey* Use(int symbol, bool keep);
    // A use given back; the last one ends the entry unless it keeps it.
    void Drop(int symbol);
    // The entry goes, its objects to the store, and the market stops moving the symbol.
    void End(Entries::iterator entry);
    // The symbol's objects: taken from the store, their quote refreshed, or bound.
    std::unique_ptr<CLeanKey> Supply(const std::string& text);
    void Store(std::unique_ptr<CLeanKey> key);
    void Renew(Entry& entry, const std::string& text);
    std::string ListText(const std::vector<int>& symbols) const;

    zimem::CMemService& m_service;
    zisim::CMarket& m_market;
    zisim::COpCounts& m_counts;
    VUZorodir::IFormatHelper& m_format;
    zisim::ISpanMeter* m_pMeter;
    Entries m_entries;
    std::vector<std::unique_ptr<CLeanKey>> m_store; // newest first
    int m_nMaxStored;
    std::unordered_set<unsigned long> m_lists; // the numbers the proxy gave
    zisim::PoolFigures m_figures;
    double m_dOpenSeconds;
    double m_dTickSeconds;
};
