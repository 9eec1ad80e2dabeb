// CRegistryMarket: a service of many symbols, a pool manager that holds one use of each
// registered one, and (when asked for) the baseline's registry of the same symbols. The
// service also knows symbols that nobody registered, one after every eighth registered
// symbol ("0007M" after "0007"), so that misses fall all over the key space.
//
// The baseline's registry is a hash map from symbol text to a use count, a keep flag, a place
// in the order the entries came and the key and quote that the baseline took from the service
// itself, so that both sides make their calls on objects of their own. It is the lean form of
// a lookup by symbol: no order is needed to find one, so one hash and one compare find an
// entry, where an ordered map walks log n nodes. Beside the map it keeps what a host needs to
// answer as the pool does (zibench::BaseRegistry): the entries' order, which a walk in symbol
// order sorts as the pool sorts its newer entries, and its calls under way. The same registry
// is also kept in the fastest open-addressing maps known, where the build has them
// (zibench::AbslMap, zibench::BoostMap): further baselines, the best lookup a host could
// write.
//
// Owns the service, the pool, the symbol texts the baselines' maps point into, and the
// baseline's references (BaseMap's: the other maps borrow them); the destructor gives them
// back, empties the pool and checks that the service's ledger is balanced.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#if defined(ZI_BENCH_ABSL)
#include <absl/container/flat_hash_map.h>
#endif
#if defined(ZI_BENCH_BOOST_FLAT)
#include <boost/unordered/unordered_flat_map.hpp>
#endif

#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"

namespace zibench {

// A baseline's registry: its map, the keys in the order they came (an empty key where one
// left, but for the newest, which goes), for a walk in symbol order, and its calls under way,
// so that one made from inside another (a service callback into the host) does nothing.
template <class Map> struct BaseRegistry {
    Map map;
    std::vector<std::string_view> order;
    int nCallsUnderWay = 0;
};

// The open-addressing maps from symbol text that the build has, each in a tuple of one map
// (or of none, without it).
#if defined(ZI_BENCH_ABSL)
template <class Entry> using AbslMap = absl::flat_hash_map<std::string_view, Entry>;
template <class Entry> using AbslMaps = std::tuple<BaseRegistry<AbslMap<Entry>>>;
#else
template <class Entry> using AbslMaps = std::tuple<>;
#endif
#if defined(ZI_BENCH_BOOST_FLAT)
template <class Entry> using BoostMap = boost::unordered_flat_map<std::string_view, Entry>;
template <class Entry> using BoostMaps = std::tuple<BaseRegistry<BoostMap<Entry>>>;
#else
template <class Entry> using BoostMaps = std::tuple<>;
#endif

} // namespace zibench

class CRegistryMarket {
public:
    struct BaseEntry {
        int nUses;
        std::uint32_t nAt : 31; // its place in the registry's order
        std::uint32_t bKeep : 1;
        VUZorodir::IStockKey* pKey;
        VUZorodir::ISymbolQuote* pQuote;
    };
    // Keyed by views of texts that the market keeps for its whole life.
    typedef std::unordered_map<std::string_view, BaseEntry> BaseMap;
    typedef decltype(std::tuple_cat(std::tuple<zibench::BaseRegistry<BaseMap>>(),
                                    zibench::AbslMaps<BaseEntry>(),
                                    zibench::BoostMaps<BaseEntry>())) Registries;

    // `registered` symbols named as SymbolText gives, each with one use in the pool (and in
    // the baseline's registry when `withBaseline`), and `registered / 8` unregistered ones
    // named as MissText gives.
    CRegistryMarket(int registered, bool withBaseline);
    // Exactly `symbols`, each with a second text "Name <symbol>" and one use in the pool; no
    // baseline and no unregistered symbols.
    explicit CRegistryMarket(const std::vector<std::string>& symbols);
    ~CRegistryMarket();

    CRegistryMarket(const CRegistryMarket&) = delete;
    CRegistryMarket& operator=(const CRegistryMarket&) = delete;

    // One market with a baseline per size, built on first use and kept until ReleaseShared,
    // so that the large ones are built once for all the runs of every benchmark.
    static CRegistryMarket& Shared(int registered);
    // The same for a market of exactly `symbols`, kept under `name`.
    static CRegistryMarket& Shared(const std::string& name,
                                   const std::vector<std::string>& symbols);
    static void ReleaseShared();

    // The identifier of the registered symbol at `index`, its second attribute text, and
    // the identifier of the unregistered symbol at `index`.
    static std::string SymbolText(int index);
    static std::string SecondText(int index);
    static std::string MissText(int index);

    int Registered() const { return m_nRegistered; }
    int Misses() const { return static_cast<int>(m_vecMissTexts.size()); }
    const std::string& MissTextAt(int index) const { return m_vecMissTexts[index]; }
    zimem::CMemService& Service() { return m_service; }
    CStockkeyPoolMgr2& Pool() { return m_pool; }
    BaseMap& Baseline() { return Registry<BaseMap>(); }
    // The baseline's registry over the map of type Map (one of Registries'), and that map.
    template <class Map> zibench::BaseRegistry<Map>& Books() {
        return std::get<zibench::BaseRegistry<Map>>(m_tupRegistries);
    }
    template <class Map> Map& Registry() { return Books<Map>().map; }
    // The baseline's keys in symbol order, for a search that answers as the pool does.
    const std::vector<VUZorodir::IStockKey*>& OrderedKeys() const { return m_vecOrdered; }

private:
    int m_nRegistered;
    std::vector<std::string> m_vecTexts; // never grows once filled: the map points into it
    std::vector<std::string> m_vecMissTexts;
    zimem::CMemService m_service;
    CStockkeyPoolMgr2 m_pool;
    Registries m_tupRegistries; // empty unless asked for
    std::vector<VUZorodir::IStockKey*> m_vecOrdered;
};
