// A registered symbol list changed to another that shares half of it, and back: what
// UpdateQuoteListWithData costs at 500, 5,000 and 50,000 symbols, beside the leanest code
// that makes the same proxy and service calls. Every symbol of both lists is registered
// with a use of its own (another window shows it), so that the update itself moves use
// counts and binds nothing. Per update.
//
// list_update_colliding does the same over symbols chosen so that a fixed hash of the diff's
// former kind (FNV-1a with its halves folded, into a table of the next power of two of at
// least max(16, 2n) slots) sends them all into the table's first few slots: the worst case
// that anyone who knew such a hash could pick a list for. It has no baseline; what it shows
// is that its cost grows as that of ordinary symbols does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchCheck.h"
#include "bench/BenchMeter.h"
#include "bench/PairTimer.h"
#include "bench/RegistryMarket.h"
#include "bench/TokenMarks.h"
#include "proxy/DAZedud.h"
#include "proxy/ProxyRecord.h"

namespace {

CString ListText(const std::vector<std::string>& symbols, std::size_t first, std::size_t count) {
    CString list;
    for (std::size_t i = first; i < first + count; ++i) {
        if (i > first)
            list += ',';
        list += symbols[i].c_str();
    }
    return list;
}

// Updates between the first `size` of `symbols` and the `size` from the middle of those on;
// every one of `symbols` is registered in `market`'s pool.
void UpdateBackAndForth(benchmark::State& state, CRegistryMarket& market,
                        const std::vector<std::string>& symbols, std::size_t size) {
    CStockkeyPoolMgr2& pool = market.Pool();
    const CString first = ListText(symbols, 0, size);
    const CString second = ListText(symbols, size / 2, size);
    const unsigned long number = pool.AddQuoteListWithData(first, true, true);
    bool updated = true;
    {
        CBenchMeter meter(state, market.Service(), 2);
        for (auto _ : state) {
            updated = pool.UpdateQuoteListWithData(number, second, true, true) && updated;
            updated = pool.UpdateQuoteListWithData(number, first, true, true) && updated;
        }
    }
    zibench::Check(state, updated, "every update is taken");
    zibench::Check(state, pool.RemoveQuoteListWithData(number), "the list is removed");
}

const int kListSizes[] = {500, 5000, 50000};
const int kProxyFlag = 1;
const int kProxyMode = 1;

std::vector<std::string> OrdinarySymbols(std::size_t count) {
    std::vector<std::string> symbols;
    for (std::size_t i = 0; i < count; ++i)
        symbols.push_back(CRegistryMarket::SymbolText(static_cast<int>(i)));
    return symbols;
}

// Every symbol of the two lists of `size`, registered, with the baseline's registry beside.
CRegistryMarket& ListMarket(std::size_t size) {
    return CRegistryMarket::Shared(static_cast<int>(size + size / 2));
}

void ListUpdateLib(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    // The stand-in proxy records every call with its list; start each run with none.
    zqproxy::Reset();
    UpdateBackAndForth(state, ListMarket(size), OrdinarySymbols(size + size / 2), size);
    zqproxy::Reset();
}

// --- The baseline: a hash-set diff ---

const unsigned kInOld = 1;
const unsigned kInNew = 2;

std::vector<std::string_view> Split(std::string_view list) {
    std::vector<std::string_view> tokens;
    tokens.reserve(static_cast<std::size_t>(std::count(list.begin(), list.end(), ',')) + 1);
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t end = list.find(',', start);
        if (end == std::string_view::npos)
            end = list.size();
        tokens.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

// The lean diff: every token of both lists marked in one hash table with the lists it is in,
// then a use moved in the registry's hash map for each token in one list only. Proxy first,
// as the uses follow from what the proxy took.
bool BaseUpdate(CRegistryMarket::BaseMap& registry, DWORD number, std::string& stored,
                const std::string& list) {
    const std::vector<std::string_view> oldTokens = Split(stored);
    const std::vector<std::string_view> newTokens = Split(list);
    CTokenMarks marks(oldTokens.size() + newTokens.size());
    for (std::string_view token : oldTokens)
        marks.Mark(token, kInOld);
    for (std::string_view token : newTokens)
        marks.Mark(token, kInNew);
    if (ZQUpdateQuote(number, list.c_str(), kProxyFlag, kProxyMode) == 0)
        return false;
    for (std::string_view token : newTokens) {
        if (marks.Marks(token) & kInOld)
            continue;
        CRegistryMarket::BaseMap::iterator found = registry.find(token);
        if (found != registry.end()) {
            found->second.pQuote->Update(1);
            ++found->second.nUses;
        }
    }
    for (std::string_view token : oldTokens) {
        if (marks.Marks(token) & kInNew)
            continue;
        CRegistryMarket::BaseMap::iterator found = registry.find(token);
        if (found != registry.end())
            --found->second.nUses;
    }
    stored = list;
    return true;
}

void ListUpdateBase(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    zqproxy::Reset();
    CRegistryMarket& market = ListMarket(size);
    const std::vector<std::string> symbols = OrdinarySymbols(size + size / 2);
    const std::string first = ListText(symbols, 0, size).GetString();
    const std::string second = ListText(symbols, size / 2, size).GetString();
    std::string stored = first;
    const DWORD number = ZQAddQuote(first.c_str(), kProxyFlag, kProxyMode);
    bool updated = true;
    {
        CBenchMeter meter(state, market.Service(), 2);
        for (auto _ : state) {
            updated = BaseUpdate(market.Baseline(), number, stored, second) && updated;
            updated = BaseUpdate(market.Baseline(), number, stored, first) && updated;
        }
    }
    ZQRemoveQuote(number, kProxyMode, kProxyMode);
    zibench::Check(state, updated, "every update is taken");
    for (const auto& entry : market.Baseline())
        updated = entry.second.nUses == 1 && updated;
    zibench::Check(state, updated, "every use is back where it was");
    zqproxy::Reset();
}

// --- Both sides in turn ---

// list_update/pair: one update back and forth by each side in turn (CPairTimer). An update
// of 50,000 symbols misses the cache at every lookup, so its time moves with what the
// machine's other cores do to the shared cache; two updates a few milliseconds apart meet
// the same load, and the median of the ratios of such pairs is what the verdict takes.
void ListUpdatePair(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    zqproxy::Reset();
    CRegistryMarket& market = ListMarket(size);
    CStockkeyPoolMgr2& pool = market.Pool();
    const std::vector<std::string> symbols = OrdinarySymbols(size + size / 2);
    const CString first = ListText(symbols, 0, size);
    const CString second = ListText(symbols, size / 2, size);
    const std::string firstText = first.GetString();
    const std::string secondText = second.GetString();
    const DWORD number = pool.AddQuoteListWithData(first, true, true);
    std::string stored = firstText;
    const DWORD baseNumber = ZQAddQuote(firstText.c_str(), kProxyFlag, kProxyMode);
    CPairTimer pairs;
    bool updated = true;
    for (auto _ : state) {
        pairs.Time(
            [&] {
                updated = pool.UpdateQuoteListWithData(number, second, true, true) && updated;
                updated = pool.UpdateQuoteListWithData(number, first, true, true) && updated;
            },
            [&] {
                updated = BaseUpdate(market.Baseline(), baseNumber, stored, secondText) && updated;
                updated = BaseUpdate(market.Baseline(), baseNumber, stored, firstText) && updated;
            });
    }
    ZQRemoveQuote(baseNumber, kProxyMode, kProxyMode);
    zibench::Check(state, updated && pool.RemoveQuoteListWithData(number), "every update is taken");
    zqproxy::Reset();
    pairs.Report(state);
}

void AtEveryListSize(benchmark::internal::Benchmark* benchmark) {
    for (int size : kListSizes)
        benchmark->Arg(size);
}

// --- Symbols that collide under a fixed hash ---

const std::uint64_t kFnvOffset = 14695981039346656037ULL;
const std::uint64_t kFnvPrime = 1099511628211ULL;
// A symbol homed in any of the table's first 16 slots joins the one run they all make, as it
// would from one slot, and is found in a sixteenth of the tries.
const std::uint64_t kClusterSlots = 16;

std::uint64_t FnvStep(std::uint64_t hash, char ch) {
    return (hash ^ static_cast<unsigned char>(ch)) * kFnvPrime;
}

// `count` texts of seven characters from [A-Z0-9] whose FNV-1a slot in a table of
// `tableSize` slots is below kClusterSlots, in the order of a count in base 36 whose last
// digit turns fastest: only the last step of the hash is new for each candidate.
std::vector<std::string> FindColliding(std::size_t count, std::uint64_t tableSize) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const int kDigits = 36;
    const std::size_t kLength = 7;
    std::vector<std::string> found;
    std::string text(kLength, kAlphabet[0]);
    int digits[kLength] = {};
    std::uint64_t prefix[kLength]; // prefix[i]: the hash of the first i characters
    prefix[0] = kFnvOffset;
    for (std::size_t i = 1; i < kLength; ++i)
        prefix[i] = FnvStep(prefix[i - 1], text[i - 1]);
    while (found.size() < count) {
        for (int last = 0; last < kDigits && found.size() < count; ++last) {
            const std::uint64_t hash = FnvStep(prefix[kLength - 1], kAlphabet[last]);
            if (((hash ^ (hash >> 32)) & (tableSize - 1)) < kClusterSlots) {
                text[kLength - 1] = kAlphabet[last];
                found.push_back(text);
            }
        }
        // The next prefix: carry from its last digit, then hash again from the first changed.
        // (36^6 prefixes are far more than any size here needs.)
        std::size_t at = kLength - 2;
        while (++digits[at] == kDigits)
            digits[at--] = 0;
        for (std::size_t i = at; i < kLength - 1; ++i) {
            text[i] = kAlphabet[digits[i]];
            prefix[i + 1] = FnvStep(prefix[i], text[i]);
        }
    }
    return found;
}

// The 1.5 n symbols of the two lists of n, all in one cluster of the table for n tokens.
// Found once per size for all the runs of a benchmark.
const std::vector<std::string>& CollidingSymbols(std::size_t size) {
    static std::map<std::size_t, std::vector<std::string>> bySize;
    std::vector<std::string>& symbols = bySize[size];
    if (symbols.empty()) {
        std::uint64_t tableSize = 16;
        while (tableSize < 2 * size)
            tableSize *= 2;
        symbols = FindColliding(size + size / 2, tableSize);
    }
    return symbols;
}

void ListUpdateCollidingLib(benchmark::State& state) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const std::vector<std::string>& symbols = CollidingSymbols(size);
    zqproxy::Reset();
    UpdateBackAndForth(state, CRegistryMarket::Shared("colliding", symbols), symbols, size);
    zqproxy::Reset();
}

} // namespace

BENCHMARK(ListUpdateLib)->Name("list_update/lib")->Apply(AtEveryListSize);
BENCHMARK(ListUpdateBase)->Name("list_update/base")->Apply(AtEveryListSize);
// Longer runs than the others: at 50,000 one turn of both sides takes over 0.1 s.
BENCHMARK(ListUpdatePair)->Name("list_update/pair")->Apply(AtEveryListSize)->MinTime(0.5);
BENCHMARK(ListUpdateCollidingLib)
    ->Name("list_update_colliding/lib")
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000);
