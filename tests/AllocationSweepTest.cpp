// Running out of memory anywhere in a public call. Each call of the pool manager and of the
// stock key runs once from each state that matters, to count its allocations, then again from
// the same state, built anew, with the 1st, 2nd, ... allocation failing, until a run no longer
// reaches the failure and gives the normal result. The failing allocation may be the
// library's, the in-memory service's or the stand-in proxy's. After every run the service has
// flagged no fault, the proxy's lists agree with the managers', the books and the ledger are
// as before the call or as the call's header says a failed call leaves them, every manager's
// index by symbol text agrees with its registry, and once everything is gone the ledger
// balances with no K-data reference left.
//
// Coverage: 45 calls from 18 states in 144 rows, 479 allocation points
// failed. A run records what it tried as properties (sweep_calls, sweep_states, sweep_rows,
// sweep_allocation_points), and ZI_SWEEP_COVERAGE=1 prints them.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/weak_ptr.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"
#include "platform/Exception.h"
#include "proxy/ProxyRecord.h"
#include "tests/AllocationHooks.h"
#include "tests/PoolInspector.h"

using ::testing::IsEmpty;

namespace {

using zimem::Op;
typedef std::map<unsigned long, std::string> Lists;
typedef std::vector<std::string> Symbols;

// Longer than a CString or a std::string holds in place, so texts of it reach the heap.
const char kLong[] = "TXO20250618C22000.TF";
const char kThrew[] = "throws";

// --- What the checks compare ---

struct Entry {
    std::string symbol;
    int uses;
    bool keep;
    std::string key; // the stock key's label
};

struct Books {
    std::vector<Entry> entries;
    std::vector<std::string> store; // labels, newest first
    bool sharesPoolStore = false;   // then `store` is left empty
    int max = 0;
    Lists lists;
};

// The managers' books, the proxy's lists and the service's ledger, as a run leaves them.
struct Snapshot {
    std::map<std::string, Books> managers; // "pool", "copy", "other"
    Lists proxy;
    std::vector<std::string> held; // one line per object, as the ledger's report gives it
    std::vector<std::string> refs; // the tick and K-data references the service counts

    std::string Text() const {
        std::ostringstream out;
        for (const auto& [name, books] : managers) {
            out << name << ":";
            for (const Entry& entry : books.entries)
                out << " [" << entry.symbol << " " << entry.uses << (entry.keep ? " keep " : " ")
                    << entry.key << "]";
            out << "\n  store of " << books.max << ":" << (books.sharesPoolStore ? " pool's" : "");
            for (const std::string& key : books.store)
                out << " " << key;
            out << "\n  lists:";
            for (const auto& [number, list] : books.lists)
                out << " " << number << "=" << list;
            out << "\n";
        }
        out << "proxy:";
        for (const auto& [number, list] : proxy)
            out << " " << number << "=" << list;
        out << "\nheld:";
        for (const std::string& line : held)
            out << " [" << line << "]";
        out << "\nrefs:";
        for (const std::string& line : refs)
            out << " [" << line << "]";
        return out.str();
    }
};

// What a call gives, kept raw until the failure is disarmed: describing it allocates.
struct Result {
    enum Kind { kNothing, kBool, kNumber, kKey, kText } kind = kNothing;
    long value = 0;
    long applied = -1; // records a tick notification applied
    const CStockKey2* key = nullptr;
    CString text{};
};

Result Gives(bool value) {
    return {Result::kBool, value};
}
Result Gives(LONG value) {
    return {Result::kNumber, value};
}
Result Gives(DWORD value) {
    return {Result::kNumber, static_cast<long>(value)};
}
Result Gives(const CStockKey2* key) {
    return {Result::kKey, 0, -1, key};
}
Result Gives(CString text) {
    return {Result::kText, 0, -1, nullptr, std::move(text)};
}

// --- The world a run starts from ---

// A fresh service, market and proxy, and the managers and stock keys a state puts in it.
class World {
public:
    World() {
        zqproxy::Reset();
        MakeRoomForReleases();
        AddMarket();
    }
    ~World() { Destroy(); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    void Destroy() {
        keyThird.reset();
        keyCopy.reset();
        key.reset();
        other.reset();
        copy.reset();
        pool.reset();
    }

    std::vector<std::pair<std::string, const CStockkeyPoolMgr2*>> Managers() const {
        std::vector<std::pair<std::string, const CStockkeyPoolMgr2*>> managers;
        if (pool)
            managers.emplace_back("pool", &*pool);
        if (copy)
            managers.emplace_back("copy", &*copy);
        if (other)
            managers.emplace_back("other", &*other);
        return managers;
    }
    std::map<std::string, Lists> ListsByManager() const {
        std::map<std::string, Lists> lists;
        for (const auto& [name, manager] : Managers())
            lists[name] = CPoolInspector(*manager).QuoteLists();
        return lists;
    }

    // Labels the stock keys the managers hold now ("A@0"), so that later snapshots name each
    // by what it was here, and newly made ones as "new A".
    void Watch() {
        for (const auto& [name, manager] : Managers()) {
            for (const boost::weak_ptr<CStockKey2>& ref : CPoolInspector(*manager).StockKeyRefs()) {
                const CStockKey2* held = ref.lock().get();
                if (!IsWatched(held))
                    m_watched.push_back(
                        {held, ref, Identifier(held) + "@" + std::to_string(m_watched.size())});
            }
        }
    }
    std::string Label(const CStockKey2* held) const {
        if (!held)
            return "null";
        for (const Watched& watched : m_watched) {
            if (watched.address == held)
                return watched.label;
        }
        return "new " + Identifier(held);
    }

    Snapshot Take() {
        Touch();
        Snapshot snapshot;
        for (const auto& [name, manager] : Managers()) {
            const CPoolInspector inspector(*manager);
            EXPECT_TRUE(inspector.IndexAgrees()) << name << ": the index and the registry differ";
            Books& books = snapshot.managers[name];
            for (const PoolEntryView& entry : inspector.Entries())
                books.entries.push_back(
                    {entry.strSymbol, entry.nUseCount, entry.bKeep, Label(entry.pStockKey)});
            books.sharesPoolStore = name != "pool" && pool && inspector.SharesStoreWith(*pool);
            if (!books.sharesPoolStore) {
                for (const CStockKey2* stored : inspector.Unused())
                    books.store.push_back(Label(stored));
            }
            books.max = manager->GetMaxUnusedPoolSize();
            books.lists = inspector.QuoteLists();
        }
        for (const auto& [number, list] : zqproxy::Lists())
            snapshot.proxy[number] = list;
        std::istringstream report(service.Report());
        const std::string prefix = "  held: ";
        for (std::string line; std::getline(report, line);) {
            if (line.compare(0, prefix.size(), prefix) == 0)
                snapshot.held.push_back(line.substr(prefix.size()));
        }
        for (const auto& [id, symbol] : service.Symbols()) {
            for (const auto& [tickId, refs] : symbol.mapTickRefs) {
                if (refs != 0)
                    snapshot.refs.push_back(id + " tick " + std::to_string(tickId) + ": " +
                                            std::to_string(refs));
            }
            for (const auto& [freq, refs] : symbol.mapKDataRefs) {
                if (refs != 0)
                    snapshot.refs.push_back(id + " K-data " + std::to_string(freq) + ": " +
                                            std::to_string(refs));
            }
        }
        return snapshot;
    }

    // Releases counted from the end of MakeRoomForReleases.
    long Releases() const { return service.Calls(Op::Release) - m_nReleasesBefore; }

    // The service's books of released objects grow now and then inside a Release, and a
    // stock key's destructor cannot let that throw. These objects, taken together and given
    // back, leave room for kRoomForReleases more Releases before the books grow again.
    static constexpr long kRoomObjects = 64;
    static constexpr long kRoomForReleases = 63;

    zimem::CMemService service;
    zimem::CMemFormatHelper format{&service};
    std::optional<CStockkeyPoolMgr2> pool, copy, other;
    std::optional<CStockKey2> key, keyCopy, keyThird;
    // Lists the test registered at the proxy itself.
    std::set<unsigned long> ownLists;
    // Arguments that reach the heap, made before the call, so that only the call allocates.
    const CString longSymbol{kLong};
    CString argument;
    std::vector<unsigned char> byAttribute, listed;

private:
    struct Watched {
        const CStockKey2* address;
        boost::weak_ptr<CStockKey2> pin; // keeps the address from being reused
        std::string label;
    };

    static std::string Identifier(const CStockKey2* held) {
        return const_cast<CStockKey2*>(held)->GetAttrFieldString(1, 8, -1).GetString();
    }
    bool IsWatched(const CStockKey2* held) const {
        return std::any_of(m_watched.begin(), m_watched.end(),
                           [held](const Watched& watched) { return watched.address == held; });
    }

    void MakeRoomForReleases() {
        service.AddSymbol("ROOM");
        std::vector<VUZorodir::IStockKey*> taken;
        for (int i = 0; i < kRoomObjects; ++i)
            taken.push_back(service.GetStockKey("ROOM"));
        for (VUZorodir::IStockKey* room : taken)
            room->Release();
        m_nReleasesBefore = service.Calls(Op::Release);
    }

    void AddMarket() {
        for (const char* id : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "Q"}) {
            service.AddSymbol(id, std::string("Name ") + id);
            service.SetQuoteField(id, 1, 12345);
        }
        service.Symbol("A").attr.nAttr112 = 5;
        service.Symbol("B").attr.nAttr112 = 5;
        service.Symbol("C").attr.nAttr112 = 7;
        service.AddSymbol("2330.TW", "Twin");
        service.AddAlias("2330.TW", "2330");
        service.AddSymbol(kLong, "Index option, weekly, call at 22000");
        service.SetQuoteField(kLong, 1, 2150);
        service.SetQuoteField(kLong, 3, 48000);
        service.SetTickField(kLong, 1, 0, 0, 2155);
    }

    // Every stock key answers once, so that the ledger flags one whose object is gone.
    void Touch() {
        for (const auto& [name, manager] : Managers()) {
            const CPoolInspector inspector(*manager);
            for (const PoolEntryView& entry : inspector.Entries())
                entry.pStockKey->GetField(1);
            for (CStockKey2* stored : inspector.Unused())
                stored->GetField(1);
        }
        for (std::optional<CStockKey2>* held : {&key, &keyCopy, &keyThird}) {
            if (!*held)
                continue;
            (*held)->GetField(1);
            for (int tickId : {1, 2, 3})
                (*held)->GetTickSize(tickId);
            (*held)->OnMinDataNotify();
        }
    }

    std::vector<Watched> m_watched;
    long m_nReleasesBefore = 0;
};

// --- The states ---

struct State {
    std::string name;
    std::function<void(World&)> setup;
};

void TakeUses(CStockkeyPoolMgr2& pool, const char* symbol, bool keep, int uses) {
    for (int i = 0; i < uses; ++i)
        EXPECT_TRUE(pool.AddPoolStockKey(symbol, keep, true)) << symbol;
}

void PutBytes(std::vector<unsigned char>& bytes, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A: one use; B: three; C: kept, two; D and I: kept, none left; 2330 (the service's
// 2330.TW), the long symbol: one each; Z, unknown to the service: one, unbound. E, then F,
// went to the store. Attribute field 112 is 5 for A and B.
void Registry(World& w, int max) {
    w.pool.emplace(max);
    CStockkeyPoolMgr2& pool = *w.pool;
    EXPECT_TRUE(pool.Init(&w.service));
    TakeUses(pool, "A", false, 1);
    TakeUses(pool, "B", false, 3);
    TakeUses(pool, "C", true, 2);
    for (const char* symbol : {"D", "I"}) {
        TakeUses(pool, symbol, true, 1);
        EXPECT_TRUE(pool.DelPoolStockKey(symbol));
    }
    for (const char* symbol : {"2330", kLong, "Z", "E", "F"})
        TakeUses(pool, symbol, false, 1);
    for (const char* symbol : {"E", "F"})
        EXPECT_TRUE(pool.DelPoolStockKey(symbol));
    PutBytes(w.byAttribute, 5, 2);
    PutBytes(w.listed, 3, 4);
    for (const char* symbol : {"Z", "C", "NOPE"}) {
        std::vector<unsigned char> record(symbol, symbol + std::char_traits<char>::length(symbol));
        record.resize(19, 0);
        w.listed.insert(w.listed.end(), record.begin(), record.end());
    }
}

std::string StoreOf(int max) {
    return max < 0 ? "store without limit" : "store of " + std::to_string(max);
}

State RegistryState(int max) {
    return {"registry, " + StoreOf(max), [max](World& w) { Registry(w, max); }};
}

// The registry and list 1, "A,E,G,2330", of the manager's, and list 2 that the test
// registered at the proxy itself.
void WithLists(World& w, int max) {
    Registry(w, max);
    EXPECT_EQ(w.pool->AddQuoteListWithData("A,E,G,2330", true, true), 1u);
    w.ownLists.insert(ZQAddQuote("B,C", 0, 1));
    w.argument = (std::string("A,H,G,B,") + kLong).c_str();
}

State ListsState(int max) {
    return {"list 1 of the manager's, 2 of the proxy's, " + StoreOf(max),
            [max](World& w) { WithLists(w, max); }};
}

const State kListsRefusing{"list 1, the proxy refusing the next update", [](World& w) {
                               WithLists(w, 3);
                               zqproxy::RefuseUpdates(1);
                           }};
const State kWithCopy{"registry and a copy sharing it", [](World& w) {
                          Registry(w, 3);
                          w.copy.emplace(*w.pool);
                          EXPECT_TRUE(w.copy->Init(&w.service));
                      }};
const State kWithOther{"registry and another manager holding A, G stored", [](World& w) {
                           Registry(w, 3);
                           w.other.emplace(1);
                           EXPECT_TRUE(w.other->Init(&w.service));
                           TakeUses(*w.other, "A", false, 1);
                           TakeUses(*w.other, "G", false, 1);
                           EXPECT_TRUE(w.other->DelPoolStockKey("G"));
                       }};
const State kEmpty{"a manager with the service and no entry", [](World& w) {
                       w.pool.emplace(3);
                       EXPECT_TRUE(w.pool->Init(&w.service));
                   }};
const State kUnquoted{"registry and Q, whose quote the service refused", [](World& w) {
                          Registry(w, 3);
                          w.service.Refuse(Op::RequestQuote, 1, "Q");
                          TakeUses(*w.pool, "Q", false, 1);
                      }};

void Bound(World& w) {
    w.key.emplace();
    EXPECT_TRUE(w.key->Create(&w.service, kLong, false));
}
void Subscribed(World& w) {
    Bound(w);
    EXPECT_TRUE(w.key->UpdateQuote());
    EXPECT_TRUE(w.key->RefTickID(1));
    EXPECT_TRUE(w.key->RefTickID(2));
    EXPECT_TRUE(w.key->AddRefKData(5));
}
void Copied(World& w) {
    Subscribed(w);
    w.keyCopy.emplace(*w.key);
}

// Four tick ids and four K-lines fill the room each table makes first, so the next
// subscription of either kind moves its table to a larger block.
const State kTablesFull{"bound, quoted, ticks 1 to 4, K-lines 1, 5, 15 and 30", [](World& w) {
                            Bound(w);
                            EXPECT_TRUE(w.key->UpdateQuote());
                            for (int tickId : {1, 2, 3, 4})
                                EXPECT_TRUE(w.key->RefTickID(tickId));
                            for (int freq : {1, 5, 15, 30})
                                EXPECT_TRUE(w.key->AddRefKData(freq));
                        }};
const State kUnbound{"unbound stock key", [](World& w) { w.key.emplace(); }};
const State kBound{"bound, no quote yet", Bound};
const State kSubscribed{"bound, quoted, ticks 1 and 2, K-line 5", Subscribed};
const State kCopied{"subscribed, and a copy of it", Copied};
const State kMarked{"subscribed, and a copy that gave K-line 5 back", [](World& w) {
                        Copied(w);
                        EXPECT_TRUE(w.keyCopy->RemoveRefKData(5));
                    }};
const State kBesideAnother{"subscribed, and another bound to B with tick 1", [](World& w) {
                               Subscribed(w);
                               w.keyCopy.emplace();
                               EXPECT_TRUE(w.keyCopy->Create(&w.service, "B", false));
                               EXPECT_TRUE(w.keyCopy->UpdateQuote());
                               EXPECT_TRUE(w.keyCopy->RefTickID(1));
                           }};

// --- What a failed call may leave ---

struct Outcome {
    std::string result; // kThrew, or what the call gave
    Snapshot state;
};

struct Row;

// What the checks know when a failed run left something other than the normal outcome.
class Expect {
public:
    Expect(const Row& sweptRow, Snapshot stateBefore, Outcome normalOutcome)
        : row(sweptRow), before(std::move(stateBefore)), normal(std::move(normalOutcome)) {}

    // The state that the row's setup, then `steps`, leave in a fresh world.
    Snapshot After(const std::function<void(World&)>& steps) const;
    // `state`, reached by the exception or by the call's failure result.
    std::vector<Outcome> Failing(const Snapshot& state) const;

    const Row& row;
    const Snapshot before;
    const Outcome normal;
};

typedef std::function<std::vector<Outcome>(const Expect&)> Expectation;

struct Row {
    std::string call;
    std::string variant;
    State state;
    std::function<Result(World&)> run;
    const char* failure; // the result by which the call reports failing, if it has one
    Expectation expect;  // what a failed run may leave besides the normal outcome

    std::string Name() const { return call + ", " + variant + " (" + state.name + ")"; }
};

Snapshot Expect::After(const std::function<void(World&)>& steps) const {
    World w;
    row.state.setup(w);
    w.Watch();
    steps(w);
    return w.Take();
}

std::vector<Outcome> Expect::Failing(const Snapshot& state) const {
    std::vector<Outcome> outcomes{{kThrew, state}};
    if (row.failure)
        outcomes.push_back({row.failure, state});
    return outcomes;
}

void AddAll(World& w, const Symbols& symbols, bool keep) {
    for (const std::string& symbol : symbols)
        w.pool->AddPoolStockKey(symbol.c_str(), keep, true);
}
void DelAll(World& w, const Symbols& symbols) {
    for (const std::string& symbol : symbols)
        w.pool->DelPoolStockKey(symbol.c_str());
}
Symbols Prefix(const Symbols& symbols, std::size_t count) {
    return Symbols(symbols.begin(), symbols.begin() + static_cast<std::ptrdiff_t>(count));
}
Symbols Without(Symbols symbols, std::size_t index) {
    symbols.erase(symbols.begin() + static_cast<std::ptrdiff_t>(index));
    return symbols;
}

const Entry* FindEntry(const Snapshot& snapshot, const std::string& symbol) {
    for (const Entry& entry : snapshot.managers.at("pool").entries) {
        if (entry.symbol == symbol)
            return &entry;
    }
    return nullptr;
}
// Whether the normal run made a new stock key for `symbol`: only then can its making fail.
bool MadeIn(const Outcome& normal, const std::string& symbol) {
    const Entry* entry = FindEntry(normal.state, symbol);
    return entry && entry->key.compare(0, 4, "new ") == 0;
}

// The unused store as its header describes it: newest first, never one stock key twice,
// nothing kept at maximum 0, the oldest dropped past the maximum (compared unsigned).
void Store(std::vector<std::string>& store, const std::string& key, int max) {
    if (std::find(store.begin(), store.end(), key) != store.end() || max == 0)
        return;
    store.insert(store.begin(), key);
    while (store.size() > static_cast<unsigned int>(max))
        store.pop_back();
}

std::set<std::string> HeldKeys(const Snapshot& snapshot) {
    std::set<std::string> keys;
    for (const auto& [name, books] : snapshot.managers) {
        for (const Entry& entry : books.entries)
            keys.insert(entry.key);
        keys.insert(books.store.begin(), books.store.end());
    }
    return keys;
}

// The normal outcome, except that the stock key of stored[skipped] found no memory in the
// store and was let go: the others are stored in order, and every fixture stock key that
// left the books gave back its key and its quote.
Snapshot LetGo(const Expect& e, const Symbols& stored, std::size_t skipped) {
    Snapshot state = e.normal.state;
    Books& pool = state.managers.at("pool");
    pool.store = e.before.managers.at("pool").store;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        if (i != skipped)
            Store(pool.store, FindEntry(e.before, stored[i])->key, pool.max);
    }
    state.held = e.before.held;
    const std::set<std::string> kept = HeldKeys(state);
    for (const std::string& key : HeldKeys(e.before)) {
        if (kept.count(key))
            continue;
        const std::string id = key.substr(0, key.rfind('@'));
        for (const std::string& object : {"key " + id + " x1", "quote " + id + " x1"}) {
            auto found = std::find(state.held.begin(), state.held.end(), object);
            if (found != state.held.end())
                state.held.erase(found);
        }
    }
    return state;
}

Snapshot WithListsOf(Snapshot state, const Snapshot& from) {
    state.managers.at("pool").lists = from.managers.at("pool").lists;
    state.proxy = from.proxy;
    return state;
}

Expectation AsBefore() {
    return [](const Expect& e) { return e.Failing(e.before); };
}

Expectation NeverFails() {
    return [](const Expect&) { return std::vector<Outcome>(); };
}

// A stock key that gives back what it holds before it binds anew.
Expectation Released(std::optional<CStockKey2> World::*key) {
    return [key](const Expect& e) {
        return e.Failing(e.After([key](World& w) { (w.*key)->Release(); }));
    };
}

// Assignment gives back what the target held, then copies: a failure may come after either.
Expectation AsBeforeOrReleased(std::optional<CStockKey2> World::*key) {
    return [key](const Expect& e) {
        std::vector<Outcome> outcomes = e.Failing(e.before);
        for (Outcome& outcome : Released(key)(e))
            outcomes.push_back(std::move(outcome));
        return outcomes;
    };
}

// Giving uses back never fails: a stock key the store has no memory for is let go.
// `stored`: the symbols whose stock keys go to the store, in order.
Expectation GivesBack(Symbols stored) {
    return [stored](const Expect& e) {
        std::vector<Outcome> outcomes;
        for (std::size_t i = 0; i < stored.size(); ++i)
            outcomes.push_back({e.normal.result, LetGo(e, stored, i)});
        return outcomes;
    };
}

// RemoveQuoteListWithData, and DelPoolStockKey reading a long identifier: running out of
// memory before anything changes (splitting the list, reading the identifier); then uses
// are given back.
Expectation SplitsThenGivesBack(Symbols stored) {
    return [stored](const Expect& e) {
        std::vector<Outcome> outcomes = e.Failing(e.before);
        for (Outcome& outcome : GivesBack(stored)(e))
            outcomes.push_back(std::move(outcome));
        return outcomes;
    };
}

// CheckStockkey: the symbols before the failing one keep their new entries; a symbol whose
// stock key could not be made gets none, and the others go on.
Expectation KeepsEntriesMade(Symbols fresh) {
    return [fresh](const Expect& e) {
        std::vector<Outcome> outcomes;
        for (std::size_t count = 0; count < fresh.size(); ++count)
            outcomes.push_back(
                {kThrew, e.After([&](World& w) { AddAll(w, Prefix(fresh, count), false); })});
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            if (MadeIn(e.normal, fresh[i]))
                outcomes.push_back({e.normal.result, e.After([&](World& w) {
                                        AddAll(w, Without(fresh, i), false);
                                    })});
        }
        return outcomes;
    };
}

// AddPoolStockKeys: the uses taken before the failing one are given back (a kept entry it
// made stays, with no use) and the list is ended; a symbol whose stock key could not be made
// makes the result false.
Expectation GivesUsesBack(Symbols symbols, bool keep) {
    return [symbols, keep](const Expect& e) {
        std::vector<Outcome> outcomes;
        for (std::size_t count = 0; count < symbols.size(); ++count)
            outcomes.push_back({kThrew, e.After([&](World& w) {
                                    AddAll(w, Prefix(symbols, count), keep);
                                    DelAll(w, Prefix(symbols, count));
                                })});
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            if (MadeIn(e.normal, symbols[i]))
                outcomes.push_back(
                    {"false", e.After([&](World& w) { AddAll(w, Without(symbols, i), keep); })});
        }
        return outcomes;
    };
}

// AddQuoteListWithData: the uses taken before the failing one are given back and the list is
// ended at the proxy; a symbol whose stock key could not be made gets no use of the list.
Expectation EndsListAndGivesUsesBack(Symbols symbols) {
    return [symbols](const Expect& e) {
        std::vector<Outcome> outcomes = e.Failing(e.before);
        for (std::size_t count = 1; count < symbols.size(); ++count)
            outcomes.push_back({kThrew, e.After([&](World& w) {
                                    AddAll(w, Prefix(symbols, count), false);
                                    DelAll(w, Prefix(symbols, count));
                                })});
        for (std::size_t i = 0; i < symbols.size(); ++i) {
            if (!MadeIn(e.normal, symbols[i]))
                continue;
            const Snapshot others =
                e.After([&](World& w) { AddAll(w, Without(symbols, i), false); });
            outcomes.push_back({e.normal.result, WithListsOf(others, e.normal.state)});
        }
        return outcomes;
    };
}

// UpdateQuoteListWithData: nothing changes until the proxy takes the new list; from then on
// the manager holds it, the symbols new to it from the failing one on have no use of it, and
// the symbols it lost give theirs back. `stored`: the lost symbols whose last use it was.
Expectation ReplacesList(Symbols added, Symbols lost, Symbols stored) {
    return [added, lost, stored](const Expect& e) {
        std::vector<Outcome> outcomes = e.Failing(e.before);
        for (std::size_t count = 0; count <= added.size(); ++count) {
            const Snapshot taken = e.After([&](World& w) {
                AddAll(w, Prefix(added, count), false);
                DelAll(w, lost);
            });
            outcomes.push_back({kThrew, WithListsOf(taken, e.normal.state)});
        }
        for (Outcome& outcome : GivesBack(stored)(e))
            outcomes.push_back(std::move(outcome));
        return outcomes;
    };
}

// DoZQSDataNotify: a renewal for which no stock key could be made leaves its entry as it was;
// when memory runs out partway, the entries renewed before keep their new stock keys.
Expectation RenewsEach(Symbols renewed) {
    return [renewed](const Expect& e) {
        std::vector<Outcome> outcomes = e.Failing(e.before);
        for (std::size_t count = 1; count < renewed.size(); ++count)
            outcomes.push_back({kThrew, e.After([&](World& w) {
                                    for (const std::string& symbol : Prefix(renewed, count))
                                        w.pool->RenewPoolStockKey(symbol.c_str());
                                })});
        for (std::size_t i = 0; i < renewed.size(); ++i)
            outcomes.push_back({e.normal.result, e.After([&](World& w) {
                                    for (const std::string& symbol : Without(renewed, i))
                                        w.pool->RenewPoolStockKey(symbol.c_str());
                                })});
        return outcomes;
    };
}

// --- The rows ---

// A call that gives nothing.
std::function<Result(World&)> Void(std::function<void(World&)> call) {
    return [call](World& w) {
        call(w);
        return Result();
    };
}

std::vector<Row> PoolRows() {
    std::vector<Row> rows;
    // Registered, new, stored unless the maximum is 0, new.
    const Symbols list = {"A", "G", "F", "H"};
    // The first entry gives the index its first table.
    rows.push_back({"AddPoolStockKey", "A, the first entry", kEmpty,
                    [](World& w) { return Gives(w.pool->AddPoolStockKey("A", false, true)); },
                    "false", AsBefore()});
    for (int max : {0, 1, 3, -1}) {
        const State registry = RegistryState(max);
        // The registry's ninth entry: the index moves to a table twice the size.
        rows.push_back({"AddPoolStockKey", "G, new", registry,
                        [](World& w) { return Gives(w.pool->AddPoolStockKey("G", false, true)); },
                        "false", AsBefore()});
        rows.push_back({"AddPoolStockKey", "G, new, kept", registry,
                        [](World& w) { return Gives(w.pool->AddPoolStockKey("G", true, true)); },
                        "false", AsBefore()});
        rows.push_back({"AddPoolStockKey", "F, stored unless the maximum is 0", registry,
                        [](World& w) { return Gives(w.pool->AddPoolStockKey("F", false, true)); },
                        "false", AsBefore()});
        rows.push_back({"DelPoolStockKey(CString)", "A, the last use", registry,
                        [](World& w) { return Gives(w.pool->DelPoolStockKey("A")); }, nullptr,
                        GivesBack({"A"})});
        rows.push_back(
            {"DelPoolStockKey(CStockKey2*)", "A, the last use", registry,
             [](World& w) { return Gives(w.pool->DelPoolStockKey(w.pool->GetPoolStockKey("A"))); },
             nullptr, GivesBack({"A"})});
        rows.push_back({"CheckStockkey", "A,G,F,H", registry,
                        Void([](World& w) { w.pool->CheckStockkey("A,G,F,H", true); }), nullptr,
                        KeepsEntriesMade({"G", "F", "H"})});
        rows.push_back({"ClearPoolStockKey", "all", registry,
                        Void([](World& w) { w.pool->ClearPoolStockKey(); }), nullptr, AsBefore()});
        rows.push_back({"ReclaimPoolStockKey", "D and I", registry,
                        Void([](World& w) { w.pool->ReclaimPoolStockKey(); }), nullptr,
                        GivesBack({"D", "I"})});
        rows.push_back({"RenewPoolStockKey", "A", registry,
                        [](World& w) { return Gives(w.pool->RenewPoolStockKey("A")); }, "false",
                        AsBefore()});
        rows.push_back({"SetMaxUnusedPoolSize", "1", registry,
                        Void([](World& w) { w.pool->SetMaxUnusedPoolSize(1); }), nullptr,
                        AsBefore()});
        rows.push_back({"AddPoolStockKeys", "A,G,F,H", registry,
                        [](World& w) { return Gives(w.pool->AddPoolStockKeys("A,G,F,H", false)); },
                        "false", GivesUsesBack(list, false)});
        rows.push_back({"AddPoolStockKeys", "A,G,F,H, kept", registry,
                        [](World& w) { return Gives(w.pool->AddPoolStockKeys("A,G,F,H", true)); },
                        "false", GivesUsesBack(list, true)});
        rows.push_back(
            {"AddQuoteListWithData", "A,G,F,H", registry,
             [](World& w) { return Gives(w.pool->AddQuoteListWithData("A,G,F,H", true, true)); },
             "0", EndsListAndGivesUsesBack(list)});
        rows.push_back({"DoZQSDataNotify", "message 1, field 112 of A and B", registry,
                        [](World& w) {
                            return Gives(w.pool->DoZQSDataNotify(
                                1, reinterpret_cast<LONG_PTR>(w.byAttribute.data())));
                        },
                        nullptr, RenewsEach({"A", "B"})});
        rows.push_back({"DoZQSDataNotify", "message 2, Z, C and one unregistered", registry,
                        [](World& w) {
                            return Gives(w.pool->DoZQSDataNotify(
                                2, reinterpret_cast<LONG_PTR>(w.listed.data())));
                        },
                        nullptr, RenewsEach({"Z", "C"})});
        rows.push_back({"~CStockkeyPoolMgr2", "the only manager", registry,
                        Void([](World& w) { w.pool.reset(); }), nullptr, NeverFails()});
    }
    for (int max : {0, 3}) {
        const State lists = ListsState(max);
        rows.push_back({"UpdateQuoteListWithData", "1 to A,H,G,B,long", lists,
                        [](World& w) {
                            return Gives(
                                w.pool->UpdateQuoteListWithData(1, w.argument, true, true));
                        },
                        "false", ReplacesList({"H", "B", kLong}, {"E", "2330"}, {"E"})});
        rows.push_back({"RemoveQuoteListWithData", "1", lists,
                        [](World& w) { return Gives(w.pool->RemoveQuoteListWithData(1)); }, "false",
                        SplitsThenGivesBack({"E", "G"})});
        rows.push_back({"~CStockkeyPoolMgr2", "with its list", lists,
                        Void([](World& w) { w.pool.reset(); }), nullptr, NeverFails()});
    }
    const State registry = RegistryState(3);
    const State lists = ListsState(3);
    const std::vector<Row> once = {
        {"AddPoolStockKey", "B, registered", registry,
         [](World& w) { return Gives(w.pool->AddPoolStockKey("B", false, true)); }, "false",
         AsBefore()},
        {"AddPoolStockKey", "Q, registered without its quote", kUnquoted,
         [](World& w) { return Gives(w.pool->AddPoolStockKey("Q", false, true)); }, "false",
         AsBefore()},
        {"AddPoolStockKey", "Y, unknown to the service", registry,
         [](World& w) { return Gives(w.pool->AddPoolStockKey("Y", false, true)); }, "false",
         AsBefore()},
        {"AddPoolStockKey", "F through the copy, from the shared store", kWithCopy,
         [](World& w) { return Gives(w.copy->AddPoolStockKey("F", false, true)); }, "false",
         AsBefore()},
        {"DelPoolStockKey(CString)", "B, not the last use", registry,
         [](World& w) { return Gives(w.pool->DelPoolStockKey("B")); }, nullptr, NeverFails()},
        {"DelPoolStockKey(CString)", "C, kept", registry,
         [](World& w) { return Gives(w.pool->DelPoolStockKey("C")); }, nullptr, NeverFails()},
        {"DelPoolStockKey(CString)", "D, kept, no use left", registry,
         [](World& w) { return Gives(w.pool->DelPoolStockKey("D")); }, nullptr, NeverFails()},
        {"DelPoolStockKey(CString)", "A through the copy, the last use", kWithCopy,
         [](World& w) { return Gives(w.copy->DelPoolStockKey("A")); }, nullptr, GivesBack({"A"})},
        {"DelPoolStockKey(CStockKey2*)", "2330, a stock key of 2330.TW", registry,
         [](World& w) { return Gives(w.pool->DelPoolStockKey(w.pool->GetPoolStockKey("2330"))); },
         nullptr, GivesBack({"2330"})},
        {"DelPoolStockKey(CStockKey2*)", "the long symbol, the last use", registry,
         [](World& w) {
             return Gives(w.pool->DelPoolStockKey(w.pool->GetPoolStockKey(w.longSymbol)));
         },
         nullptr, SplitsThenGivesBack({kLong})},
        {"GetPoolStockKey", "A", registry,
         [](World& w) { return Gives(w.pool->GetPoolStockKey("A")); }, nullptr, NeverFails()},
        {"Search", "Name C", registry, [](World& w) { return Gives(w.pool->Search("Name C")); },
         nullptr, NeverFails()},
        {"Search", "a text no stock key has", registry,
         [](World& w) { return Gives(w.pool->Search("Nobody")); }, nullptr, NeverFails()},
        {"UseCount", "B", registry,
         [](World& w) { return Gives(w.pool->UseCount(w.pool->GetPoolStockKey("B"))); }, nullptr,
         AsBefore()},
        {"UseCount", "the long symbol", registry,
         [](World& w) { return Gives(w.pool->UseCount(w.pool->GetPoolStockKey(w.longSymbol))); },
         nullptr, AsBefore()},
        {"RenewPoolStockKey", "Y, unregistered", registry,
         [](World& w) { return Gives(w.pool->RenewPoolStockKey("Y")); }, "false", AsBefore()},
        {"UpdateQuoteListWithData", "1, refused by the proxy", kListsRefusing,
         [](World& w) { return Gives(w.pool->UpdateQuoteListWithData(1, w.argument, true, true)); },
         "false", AsBefore()},
        {"UpdateQuoteListWithData", "2, the proxy's own", lists,
         [](World& w) { return Gives(w.pool->UpdateQuoteListWithData(2, w.argument, true, true)); },
         "false", AsBefore()},
        {"RemoveQuoteListWithData", "2, the proxy's own", lists,
         [](World& w) { return Gives(w.pool->RemoveQuoteListWithData(2)); }, "false", AsBefore()},
        {"ClearPoolStockKey", "with a copy sharing the store", kWithCopy,
         Void([](World& w) { w.pool->ClearPoolStockKey(); }), nullptr, AsBefore()},
        {"CStockkeyPoolMgr2(const CStockkeyPoolMgr2&)", "of a manager with a list", lists,
         Void([](World& w) { w.copy.emplace(*w.pool); }), nullptr, AsBefore()},
        {"CStockkeyPoolMgr2::operator=", "from a manager sharing nothing", kWithOther,
         Void([](World& w) { *w.other = *w.pool; }), nullptr, AsBefore()},
        {"CStockkeyPoolMgr2::operator=", "to itself", registry, Void([](World& w) {
             const CStockkeyPoolMgr2& self = *w.pool;
             *w.pool = self;
         }),
         nullptr, NeverFails()},
        {"swap", "with a manager sharing nothing", kWithOther,
         Void([](World& w) { w.pool->swap(*w.other); }), nullptr, NeverFails()},
        {"~CStockkeyPoolMgr2", "the copy", kWithCopy, Void([](World& w) { w.copy.reset(); }),
         nullptr, NeverFails()},
    };
    rows.insert(rows.end(), once.begin(), once.end());
    return rows;
}

std::vector<Row> StockKeyRows() {
    typedef std::optional<CStockKey2> World::*Key;
    const Key key = &World::key;
    const Key copy = &World::keyCopy;
    std::vector<Row> rows = {
        {"Create(IVUZorodir*)", "the long symbol", kUnbound,
         [](World& w) { return Gives(w.key->Create(&w.service, w.longSymbol, false)); }, nullptr,
         AsBefore()},
        {"Create(IVUZorodir*)", "B", kSubscribed,
         [](World& w) { return Gives(w.key->Create(&w.service, "B", false)); }, nullptr,
         Released(key)},
        {"Create(IVUZorodir*)", "B, on the copy", kCopied,
         [](World& w) { return Gives(w.keyCopy->Create(&w.service, "B", false)); }, nullptr,
         Released(copy)},
        {"Create(IStockKey*)", "null", kUnbound,
         [](World& w) { return Gives(w.key->Create(static_cast<VUZorodir::IStockKey*>(nullptr))); },
         nullptr, NeverFails()},
        {"UpdateQuote", "binding the quote", kBound,
         [](World& w) { return Gives(w.key->UpdateQuote()); }, nullptr, AsBefore()},
        {"UpdateQuote", "refreshing it", kSubscribed,
         [](World& w) { return Gives(w.key->UpdateQuote()); }, nullptr, AsBefore()},
        {"Release", "all", kSubscribed, Void([](World& w) { w.key->Release(); }), nullptr,
         NeverFails()},
        {"Release", "the copy", kCopied, Void([](World& w) { w.keyCopy->Release(); }), nullptr,
         NeverFails()},
        {"Release", "the original", kMarked, Void([](World& w) { w.key->Release(); }), nullptr,
         NeverFails()},
        {"RefTickID", "3", kSubscribed, [](World& w) { return Gives(w.key->RefTickID(3)); },
         nullptr, AsBefore()},
        {"RefTickID", "7, the table growing", kTablesFull,
         [](World& w) { return Gives(w.key->RefTickID(7)); }, nullptr, AsBefore()},
        {"AddRefKData", "60, the table growing", kTablesFull,
         [](World& w) { return Gives(w.key->AddRefKData(60)); }, nullptr, AsBefore()},
        {"RefTickID", "1, subscribed already", kSubscribed,
         [](World& w) { return Gives(w.key->RefTickID(1)); }, nullptr, AsBefore()},
        {"RefTickID", "3, on the copy", kCopied,
         [](World& w) { return Gives(w.keyCopy->RefTickID(3)); }, nullptr, AsBefore()},
        {"UnrefTickID", "1", kSubscribed, [](World& w) { return Gives(w.key->UnrefTickID(1)); },
         nullptr, AsBefore()},
        {"UnrefTickID", "1, on the copy", kCopied,
         [](World& w) { return Gives(w.keyCopy->UnrefTickID(1)); }, nullptr, AsBefore()},
        {"AddRefKData", "9", kSubscribed, [](World& w) { return Gives(w.key->AddRefKData(9)); },
         nullptr, AsBefore()},
        {"AddRefKData", "9, on the copy", kCopied,
         [](World& w) { return Gives(w.keyCopy->AddRefKData(9)); }, nullptr, AsBefore()},
        {"RemoveRefKData", "5", kSubscribed,
         [](World& w) { return Gives(w.key->RemoveRefKData(5)); }, nullptr, AsBefore()},
        {"RemoveRefKData", "5, on the copy", kCopied,
         [](World& w) { return Gives(w.keyCopy->RemoveRefKData(5)); }, nullptr, AsBefore()},
        {"GetFieldString", "1", kSubscribed,
         [](World& w) { return Gives(w.key->GetFieldString(&w.format, 1, 0, 0)); }, nullptr,
         AsBefore()},
        {"GetPriceFieldString", "1", kSubscribed,
         [](World& w) { return Gives(w.key->GetPriceFieldString(&w.format, 1)); }, nullptr,
         AsBefore()},
        {"GetVolumeFieldString", "3", kSubscribed,
         [](World& w) { return Gives(w.key->GetVolumeFieldString(&w.format, 3, 0, 0)); }, nullptr,
         AsBefore()},
        {"GetPriceDiffString", "2155 against 2100", kSubscribed,
         [](World& w) { return Gives(w.key->GetPriceDiffString(&w.format, 2155, 2100)); }, nullptr,
         AsBefore()},
        {"GetAttrFieldString", "the identifier", kSubscribed,
         [](World& w) { return Gives(w.key->GetAttrFieldString(1, 8, -1)); }, nullptr, AsBefore()},
        {"GetAttrFieldString", "the identifier without its suffix", kSubscribed,
         [](World& w) { return Gives(w.key->GetAttrFieldString(1, 7, -1)); }, nullptr, AsBefore()},
        {"GetAttrFieldString", "the second text", kSubscribed,
         [](World& w) { return Gives(w.key->GetAttrFieldString(2, -1, -1)); }, nullptr, AsBefore()},
        {"GetTickFieldString", "1", kSubscribed,
         [](World& w) { return Gives(w.key->GetTickFieldString(&w.format, 1, 0, 0, 0, 0)); },
         nullptr, AsBefore()},
        {"GetTickPriceFieldString", "1", kSubscribed,
         [](World& w) { return Gives(w.key->GetTickPriceFieldString(&w.format, 1, 0, 0, 0, 0)); },
         nullptr, AsBefore()},
        {"GetTickVolumeFieldString", "1", kSubscribed,
         [](World& w) { return Gives(w.key->GetTickVolumeFieldString(&w.format, 1, 0, 0, 0, 0)); },
         nullptr, AsBefore()},
        {"OnSymbolTickNotify", "ticks 1, 2 and 7", kSubscribed,
         [](World& w) {
             VUZorodir::RTDataArgs records[] = {{1, 2160, 3}, {7, 1, 1}, {2, 2165, 4}};
             std::vector<VUZorodir::RTDataArgs*> applied;
             Result result = Gives(w.key->OnSymbolTickNotify(records, 3, applied));
             result.applied = static_cast<long>(applied.size());
             return result;
         },
         nullptr, AsBefore()},
        {"OnSymbolTickNotify", "no record, binding the quote", kBound,
         [](World& w) {
             VUZorodir::RTDataArgs record = {1, 2160, 3};
             std::vector<VUZorodir::RTDataArgs*> applied;
             return Gives(w.key->OnSymbolTickNotify(&record, 0, applied));
         },
         nullptr, AsBefore()},
        {"OnSymbolTickListNotify", "tick 1", kSubscribed,
         [](World& w) {
             VUZorodir::RTDataArgs record = {1, 2160, 3};
             std::vector<VUZorodir::RTDataArgs*> applied;
             Result result = Gives(w.key->OnSymbolTickListNotify(&record, applied));
             result.applied = static_cast<long>(applied.size());
             return result;
         },
         nullptr, AsBefore()},
        {"OnHistDataChangeNotify", "5", kSubscribed,
         [](World& w) {
             int index1 = 0;
             int index2 = 0;
             return Gives(w.key->OnHistDataChangeNotify(5, 1, 2, 3, 4, 5, 6, index1, index2));
         },
         nullptr, AsBefore()},
        {"OnMinDataNotify", "K-line 5", kSubscribed,
         [](World& w) { return Gives(w.key->OnMinDataNotify()); }, nullptr, AsBefore()},
        {"OnSymbolSunriseNotify", "K-line 5", kSubscribed,
         [](World& w) { return Gives(w.key->OnSymbolSunriseNotify()); }, nullptr, AsBefore()},
        {"OnSymbolSunriseNotify", "binding the quote", kBound,
         [](World& w) { return Gives(w.key->OnSymbolSunriseNotify()); }, nullptr, AsBefore()},
        {"OnSymbolQuoteNotify", "binding the quote", kBound,
         [](World& w) { return Gives(w.key->OnSymbolQuoteNotify()); }, nullptr, AsBefore()},
        {"CStockKey2(const CStockKey2&)", "of an unbound one", kUnbound,
         Void([](World& w) { w.keyCopy.emplace(*w.key); }), nullptr, AsBefore()},
        {"CStockKey2(const CStockKey2&)", "the first copy", kSubscribed,
         Void([](World& w) { w.keyCopy.emplace(*w.key); }), nullptr, AsBefore()},
        {"CStockKey2(const CStockKey2&)", "of the copy", kCopied,
         Void([](World& w) { w.keyThird.emplace(*w.keyCopy); }), nullptr, AsBefore()},
        {"CStockKey2(const CStockKey2&)", "of the original", kMarked,
         Void([](World& w) { w.keyThird.emplace(*w.key); }), nullptr, AsBefore()},
        {"CStockKey2::operator=", "into one bound to B", kBesideAnother,
         Void([](World& w) { *w.keyCopy = *w.key; }), nullptr, AsBeforeOrReleased(copy)},
        {"CStockKey2::operator=", "the copy from its original", kCopied,
         Void([](World& w) { *w.keyCopy = *w.key; }), nullptr, AsBeforeOrReleased(copy)},
        {"CStockKey2::operator=", "the original from the copy", kMarked,
         Void([](World& w) { *w.key = *w.keyCopy; }), nullptr, AsBeforeOrReleased(key)},
        {"~CStockKey2", "the only one", kSubscribed, Void([](World& w) { w.key.reset(); }), nullptr,
         NeverFails()},
        {"~CStockKey2", "the original of a copy", kCopied, Void([](World& w) { w.key.reset(); }),
         nullptr, NeverFails()},
        {"~CStockKey2", "the original", kMarked, Void([](World& w) { w.key.reset(); }), nullptr,
         NeverFails()},
    };
    return rows;
}

// --- The sweep ---

struct Coverage {
    std::set<std::string> calls;
    std::set<std::string> states;
    long rows = 0;
    long points = 0;
};

Coverage& Totals() {
    static Coverage totals;
    return totals;
}

class CoverageReport : public ::testing::Environment {
public:
    void TearDown() override {
        const Coverage& totals = Totals();
        if (totals.rows == 0)
            return;
        ::testing::Test::RecordProperty("sweep_calls", static_cast<int>(totals.calls.size()));
        ::testing::Test::RecordProperty("sweep_states", static_cast<int>(totals.states.size()));
        ::testing::Test::RecordProperty("sweep_rows", static_cast<int>(totals.rows));
        ::testing::Test::RecordProperty("sweep_allocation_points", static_cast<int>(totals.points));
        if (std::getenv("ZI_SWEEP_COVERAGE"))
            std::fprintf(stderr, "allocation sweep: %zu calls, %zu states, %ld rows, %ld points\n",
                         totals.calls.size(), totals.states.size(), totals.rows, totals.points);
    }
};

::testing::Environment* const kCoverageReport =
    ::testing::AddGlobalTestEnvironment(new CoverageReport);

std::string Describe(const Result& result, const World& w) {
    std::string text;
    switch (result.kind) {
    case Result::kNothing:
        break;
    case Result::kBool:
        text = result.value ? "true" : "false";
        break;
    case Result::kNumber:
        text = std::to_string(result.value);
        break;
    case Result::kKey:
        text = w.Label(result.key);
        break;
    case Result::kText:
        text = std::string("\"") + result.text.GetString() + "\"";
        break;
    }
    if (result.applied >= 0)
        text += ", " + std::to_string(result.applied) + " applied";
    return text;
}

// The proxy holds the lists the managers hold, and a destroyed manager's, which stay
// registered; lists the test registered itself are its own business.
void ExpectProxyAgrees(const World& w, const std::map<std::string, Lists>& listsBefore) {
    Lists expected;
    std::map<std::string, Lists> listsAfter = w.ListsByManager();
    for (const auto& [name, lists] : listsBefore) {
        if (!listsAfter.count(name))
            expected.insert(lists.begin(), lists.end());
    }
    for (const auto& [name, lists] : listsAfter)
        expected.insert(lists.begin(), lists.end());
    Lists proxy;
    for (const auto& [number, list] : zqproxy::Lists()) {
        if (!w.ownLists.count(number) || expected.count(number))
            proxy[number] = list;
    }
    EXPECT_EQ(proxy, expected) << "the proxy's lists, and the managers'";
}

struct Attempt {
    Outcome outcome;
    long allocations = 0;
    bool reached = false;
};

// Builds the row's state in a fresh world and makes its call, with the allocation `skip`
// allocations ahead failing (none for -1), then checks what every run must leave.
Attempt RunRow(const Row& row, long skip, Snapshot* before = nullptr) {
    Attempt run;
    World w;
    row.state.setup(w);
    w.Watch();
    if (before)
        *before = w.Take();
    const std::map<std::string, Lists> listsBefore = w.ListsByManager();
    bool threw = false;
    Result result;
    const long start = testalloc::Count();
    if (skip >= 0)
        testalloc::FailAfter(skip);
    try {
        result = row.run(w);
    } catch (const std::bad_alloc&) {
        threw = true;
    } catch (CException* exception) {
        exception->Delete();
        threw = true;
    }
    run.reached = skip >= 0 && !testalloc::Armed();
    testalloc::Disarm();
    run.allocations = testalloc::Count() - start;
    EXPECT_LE(w.Releases(), World::kRoomForReleases) << "more Releases than room was made for";
    EXPECT_LE(w.service.PeakOutstanding(), World::kRoomObjects) << "more objects than room";

    run.outcome.result = threw ? kThrew : Describe(result, w);
    run.outcome.state = w.Take();
    EXPECT_THAT(w.service.Faults(), IsEmpty()) << w.service.Report();
    ExpectProxyAgrees(w, listsBefore);
    w.Destroy();
    EXPECT_TRUE(w.service.Balanced()) << w.service.Report();
    for (const auto& [id, symbol] : w.service.Symbols()) {
        for (const auto& [freq, refs] : symbol.mapKDataRefs)
            EXPECT_EQ(refs, 0) << id << ": K-data references of frequency " << freq;
    }
    return run;
}

bool Same(const Outcome& a, const Outcome& b) {
    return a.result == b.result && a.state.Text() == b.state.Text();
}

class AllocationSweepTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
        // A tool that puts its own operator new in place (memcheck without
        // --soname-synonyms=somalloc=nouserintercepts) would leave every row passing with no
        // allocation tried.
        const long before = testalloc::Count();
        ::operator delete(::operator new(1));
        ASSERT_EQ(testalloc::Count(), before + 1) << "the test's operator new is not in place";
    }
    void TearDown() override { testalloc::Disarm(); }
};

TEST_P(AllocationSweepTest, EveryAllocationFailing) {
    const Row& row = GetParam();
    Snapshot before;
    Attempt normal;
    {
        SCOPED_TRACE(row.Name() + ", nothing failing");
        normal = RunRow(row, -1, &before);
    }
    ASSERT_FALSE(HasFailure());
    const Expect expect(row, before, normal.outcome);
    std::optional<std::vector<Outcome>> allowed; // made when first needed: it builds worlds
    long points = 0;
    for (;; ++points) {
        SCOPED_TRACE(row.Name() + ", allocation " + std::to_string(points + 1) + " failing");
        ASSERT_LE(points, 2 * normal.allocations + 16) << "the call never runs through";
        const Attempt run = RunRow(row, points);
        if (!run.reached) {
            EXPECT_TRUE(Same(run.outcome, normal.outcome))
                << "with nothing left to fail it gave " << run.outcome.result << " and left\n"
                << run.outcome.state.Text() << "\nwhere it first gave " << normal.outcome.result
                << " and left\n"
                << normal.outcome.state.Text();
            break;
        }
        if (!Same(run.outcome, normal.outcome)) {
            if (!allowed)
                allowed = row.expect(expect);
            if (std::none_of(allowed->begin(), allowed->end(),
                             [&](const Outcome& outcome) { return Same(run.outcome, outcome); })) {
                std::ostringstream message;
                message << "it gave " << run.outcome.result << " and left\n"
                        << run.outcome.state.Text() << "\n\nbefore the call:\n"
                        << before.Text() << "\n\nwithout a failure it gives "
                        << normal.outcome.result << " and leaves\n"
                        << normal.outcome.state.Text() << "\n\n"
                        << allowed->size() << " other outcome(s) allowed";
                for (const Outcome& outcome : *allowed)
                    message << "\n\n" << outcome.result << ":\n" << outcome.state.Text();
                ADD_FAILURE() << message.str();
            }
        }
        // One broken point is enough to read; the points after it mostly repeat it.
        if (HasFailure())
            return;
    }
    RecordProperty("allocation_points", static_cast<int>(points));
    Coverage& totals = Totals();
    totals.calls.insert(row.call);
    totals.states.insert(row.state.name);
    ++totals.rows;
    totals.points += points;
}

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.Name();
}

std::string TestName(const ::testing::TestParamInfo<Row>& info) {
    std::string name;
    for (char c : info.param.call + " " + info.param.variant + " " + info.param.state.name) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllocationSweepPool, AllocationSweepTest, ::testing::ValuesIn(PoolRows()),
                         TestName);
INSTANTIATE_TEST_SUITE_P(AllocationSweepStockKey, AllocationSweepTest,
                         ::testing::ValuesIn(StockKeyRows()), TestName);

} // namespace
