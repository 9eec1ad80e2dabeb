// Threads. The library takes no locks: a stock key, and a pool manager with every manager
// that shares its unused store, is called from one thread at a time; independent managers
// may run on threads of their own, and a manager may be handed from one thread to another
// under the host's own lock. These run both ways at once, for a bounded number of steps, so
// that ThreadSanitizer (the tsan build) sees any state the library shares between threads;
// in a checked build, two threads that overlap on one manager or stock key stop with both
// calls and both threads named, a reading call overlapping a change included.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "memservice/MemMessages.h"
#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"
#include "stockkey/StockKey2.h"
#include "tests/CheckedBuild.h"

namespace {

const int kSymbols = 64;

std::string Symbol(int index) {
    char text[8];
    std::snprintf(text, sizeof text, "%04d", index);
    return text;
}

// A host's work over one pool manager: windows opening and closing with tick and K-line
// subscriptions, ticks, lists, both service-wide messages, reclaims and store resizes.
// Every step checks what it can; the number of faults found is what it gives.
class CHostWork {
public:
    CHostWork(CStockkeyPoolMgr2& pool, std::uint32_t seed) : m_pool(pool), m_rng(seed) {}

    int Step() {
        const std::string symbol = Symbol(Draw(kSymbols));
        switch (Draw(9)) {
        case 0:
        case 1:
            return Open(symbol);
        case 2:
        case 3:
            return Close(symbol);
        case 4:
            return Tick(symbol);
        case 5:
            return List();
        case 6:
            return Message(symbol);
        case 7:
            m_pool.ReclaimPoolStockKey();
            return 0;
        default:
            m_pool.SetMaxUnusedPoolSize(Draw(3) == 0 ? 0 : 8);
            return 0;
        }
    }

    // Gives back every use, subscription and list this work still holds.
    void CloseAll() {
        while (!m_vecOpen.empty())
            Close(m_vecOpen.back());
        for (DWORD list : m_vecLists)
            m_pool.RemoveQuoteListWithData(list);
        m_vecLists.clear();
    }

private:
    int Draw(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_rng); }

    int Open(const std::string& symbol) {
        if (std::find(m_vecOpen.begin(), m_vecOpen.end(), symbol) != m_vecOpen.end())
            return 0; // one window a symbol
        if (!m_pool.AddPoolStockKey(symbol.c_str(), false, false))
            return 1;
        m_vecOpen.push_back(symbol);
        CStockKey2* key = m_pool.GetPoolStockKey(symbol.c_str());
        return key && key->RefTickID(1) && key->AddRefKData(5) ? 0 : 1;
    }

    int Close(const std::string& symbol) {
        for (std::size_t i = 0; i < m_vecOpen.size(); ++i) {
            if (m_vecOpen[i] != symbol)
                continue;
            m_vecOpen.erase(m_vecOpen.begin() + static_cast<std::ptrdiff_t>(i));
            // A renewal, or the other manager's window on the same stock key, may have ended
            // the subscriptions already: only the use must come back.
            if (CStockKey2* key = m_pool.GetPoolStockKey(symbol.c_str())) {
                key->UnrefTickID(1);
                key->RemoveRefKData(5);
            }
            return m_pool.DelPoolStockKey(symbol.c_str()) ? 0 : 1;
        }
        return 0;
    }

    int Tick(const std::string& symbol) {
        CStockKey2* key = m_pool.GetPoolStockKey(symbol.c_str());
        if (!key)
            return 0;
        VUZorodir::RTDataArgs records[2] = {{1, 59900 + Draw(100), 5}, {2, 1, 1}};
        std::vector<VUZorodir::RTDataArgs*> applied;
        key->OnSymbolTickNotify(records, 2, applied);
        key->GetPriceField(1);
        key->GetTickPriceField(1, 0, 0);
        return 0;
    }

    int List() {
        if (m_vecLists.size() < 3) {
            const DWORD list = m_pool.AddQuoteListWithData(
                (Symbol(Draw(kSymbols)) + "," + Symbol(Draw(kSymbols))).c_str(), false, false);
            if (list == 0)
                return 1;
            m_vecLists.push_back(list);
            return 0;
        }
        const DWORD list = m_vecLists[static_cast<std::size_t>(Draw(3))];
        if (Draw(2) == 0)
            return m_pool.UpdateQuoteListWithData(list, Symbol(Draw(kSymbols)).c_str(), false,
                                                  false)
                       ? 0
                       : 1;
        m_vecLists.erase(std::find(m_vecLists.begin(), m_vecLists.end(), list));
        return m_pool.RemoveQuoteListWithData(list) ? 0 : 1;
    }

    int Message(const std::string& symbol) {
        if (Draw(2) == 0) {
            const std::int16_t group = static_cast<std::int16_t>(Draw(8));
            return m_pool.DoZQSDataNotify(1, reinterpret_cast<LONG_PTR>(&group)) == 1 ? 0 : 1;
        }
        const std::vector<unsigned char> payload = zimem::RenewListedPayload({symbol});
        return m_pool.DoZQSDataNotify(2, reinterpret_cast<LONG_PTR>(payload.data())) == 1 ? 0 : 1;
    }

    CStockkeyPoolMgr2& m_pool;
    std::mt19937 m_rng;
    std::vector<std::string> m_vecOpen;
    std::vector<DWORD> m_vecLists;
};

const int kThreads = 4;
const int kSteps = 1500;

TEST(Threads, IndependentManagersRunOnThreadsOfTheirOwn) {
    std::vector<int> faults(kThreads, 0);
    std::vector<std::string> ledgers(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &faults, &ledgers] {
            zimem::CMemService service;
            service.PopulateMarket(kSymbols, 100 + static_cast<std::uint32_t>(t));
            {
                CStockkeyPoolMgr2 pool(8);
                pool.Init(&service);
                CStockkeyPoolMgr2 copy(pool); // shares the entries and the store
                copy.Init(&service);
                CHostWork work(pool, static_cast<std::uint32_t>(t));
                CHostWork other(copy, static_cast<std::uint32_t>(t + 50));
                for (int step = 0; step < kSteps; ++step)
                    faults[static_cast<std::size_t>(t)] += (step % 2 ? work : other).Step();
                work.CloseAll();
                other.CloseAll();
            }
            if (!service.Balanced())
                ledgers[static_cast<std::size_t>(t)] = service.Report();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        EXPECT_EQ(faults[static_cast<std::size_t>(t)], 0);
        EXPECT_EQ(ledgers[static_cast<std::size_t>(t)], "");
    }
}

TEST(Threads, AManagerHandedBetweenThreadsUnderTheHostsLock) {
    zimem::CMemService service;
    service.PopulateMarket(kSymbols, 7);
    int faults = 0;
    {
        CStockkeyPoolMgr2 pool(8);
        pool.Init(&service);
        std::mutex lock; // the host's: the manager, its stock keys and the service with it
        CHostWork work(pool, 1);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int batch = 0; batch < kSteps / 50; ++batch) {
                    std::lock_guard<std::mutex> held(lock);
                    for (int step = 0; step < 10; ++step)
                        faults += work.Step();
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        work.CloseAll();
    }
    EXPECT_EQ(faults, 0);
    EXPECT_TRUE(service.Balanced()) << service.Report();
}

// The death tests' market: symbols A and B, and a manager over them.
struct TwoSymbols {
    TwoSymbols() {
        service.AddSymbol("A", "Alpha", 2);
        service.AddSymbol("B", "Beta", 2);
        pool.Init(&service);
    }
    zimem::CMemService service; // first: it outlives the manager
    CStockkeyPoolMgr2 pool{4};
};

// Two threads on one manager at once, on purpose: the second call stops the process with
// both calls named, where it would otherwise tear the registry.
TEST(ThreadsDeathTest, TwoThreadsOnOneManagerAtOnceStopNamingBothCalls) {
    SKIP_UNLESS_CHECKED();
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            TwoSymbols market;
            CStockkeyPoolMgr2& pool = market.pool;
            // While this thread binds A, another thread gives a use back.
            market.service.CallBack(zimem::Op::GetStockKey, [&pool] {
                std::thread other([&pool] { pool.DelPoolStockKey("B"); });
                other.join();
            });
            pool.AddPoolStockKey("A", false, false);
        },
        "DelPoolStockKey called on thread .* while AddPoolStockKey .*is under way on thread");
}

TEST(ThreadsDeathTest, TwoThreadsOnOneStockKeyAtOnceStopNamingBothCalls) {
    SKIP_UNLESS_CHECKED();
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(
        {
            zimem::CMemService service;
            service.AddSymbol("A", "Alpha", 2);
            CStockKey2 key;
            key.Create(&service, "A", false);
            service.CallBack(zimem::Op::AddTickRef, [&key] {
                std::thread other([&key] { key.UnrefTickID(2); });
                other.join();
            });
            key.RefTickID(1);
        },
        "UnrefTickID called on thread .* while RefTickID .*is under way on thread");
}

// The calling thread's id as the OS gives it to a host's debugger, and the name the host gave
// it, which the checked build's message must both show; Linux alone names threads here.
unsigned long OsThreadId() {
#if defined(_WIN32)
    return GetCurrentThreadId();
#else
    return static_cast<unsigned long>(syscall(SYS_gettid));
#endif
}

void NameThisThread(const char* name) {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), name);
#else
    static_cast<void>(name);
#endif
}

// A host's window thread in one of the library's calls, from inside which (a service
// callback) a feed thread calls the same manager or stock key.
struct Overlap {
    const char* what;
    zimem::Op inside; // the service call under which the feed thread calls
    std::function<void(CStockkeyPoolMgr2&, CStockKey2&)> window;
    std::function<void(CStockkeyPoolMgr2&, CStockKey2&)> feed;
    const char* stop; // the start of the message
};

const Overlap kReadingOverlaps[] = {
    {"a pool lookup while a use is taken", zimem::Op::GetStockKey,
     [](CStockkeyPoolMgr2& pool, CStockKey2&) { pool.AddPoolStockKey("B", false, false); },
     [](CStockkeyPoolMgr2& pool, CStockKey2&) { pool.GetPoolStockKey("A"); },
     "GetPoolStockKey called on thread"},
    {"a getter while a tick series is subscribed", zimem::Op::AddTickRef,
     [](CStockkeyPoolMgr2&, CStockKey2& key) { key.RefTickID(1); },
     [](CStockkeyPoolMgr2&, CStockKey2& key) { key.GetPriceField(1); },
     "GetPriceField called on thread"},
    {"a tick notification while a tick series is subscribed", zimem::Op::AddTickRef,
     [](CStockkeyPoolMgr2&, CStockKey2& key) { key.RefTickID(1); },
     [](CStockkeyPoolMgr2&, CStockKey2& key) {
         VUZorodir::RTDataArgs record = {1, 59900, 5};
         std::vector<VUZorodir::RTDataArgs*> applied;
         key.OnSymbolTickNotify(&record, 1, applied);
     },
     "OnSymbolTickNotify called on thread"},
    {"an unsubscription while a getter reads the quote", zimem::Op::GetField,
     [](CStockkeyPoolMgr2&, CStockKey2& key) { key.GetPriceField(1); },
     [](CStockkeyPoolMgr2&, CStockKey2& key) { key.UnrefTickID(1); },
     "UnrefTickID called on thread"},
};

// Whether the message names both threads as their OS ids and names, which the dying
// process printed first: "threads: window <id>, feed <id>".
bool NamesBothThreads(const std::string& said) {
    unsigned long window = 0;
    unsigned long feed = 0;
    const std::size_t ids = said.find("threads: window ");
    if (ids == std::string::npos ||
        std::sscanf(said.c_str() + ids, "threads: window %lu, feed %lu", &window, &feed) != 2)
        return false;
#if defined(__linux__)
    const char* const windowName = " \"zi-window\"";
    const char* const feedName = " \"zi-feed\"";
#else
    const char* const windowName = "";
    const char* const feedName = "";
#endif
    return said.find("called on thread " + std::to_string(feed) + feedName + " while") !=
               std::string::npos &&
           said.find("under way on thread " + std::to_string(window) + windowName + ";") !=
               std::string::npos;
}

TEST(ThreadsDeathTest, AReadingCallOverlappingAChangeStopsNamingBothThreads) {
    SKIP_UNLESS_CHECKED();
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const Overlap& overlap : kReadingOverlaps) {
        SCOPED_TRACE(overlap.what);
        EXPECT_DEATH(
            {
                TwoSymbols market;
                CStockkeyPoolMgr2& pool = market.pool;
                pool.AddPoolStockKey("A", false, false);
                CStockKey2 key;
                key.Create(&market.service, "A", false);
                key.UpdateQuote();
                key.RefTickID(1);
                NameThisThread("zi-window");
                const unsigned long window = OsThreadId();
                market.service.CallBack(overlap.inside, [&] {
                    std::thread other([&] {
                        NameThisThread("zi-feed");
                        std::fprintf(stderr, "threads: window %lu, feed %lu\n", window,
                                     OsThreadId());
                        overlap.feed(pool, key);
                    });
                    other.join();
                });
                overlap.window(pool, key);
            },
            ::testing::AllOf(::testing::HasSubstr(overlap.stop),
                             ::testing::Truly(NamesBothThreads)));
    }
}

} // namespace
