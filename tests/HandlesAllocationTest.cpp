// Running out of memory anywhere in a call of the layer. Each call runs once from each state
// that matters, to count its allocations (the layer's, the library's and the in-memory
// service's), then again from the same state, built anew, with the 1st, 2nd, ... allocation
// failing. After every run: the service flagged no fault; a taking call that failed (threw or
// gave an empty handle) left the layer's books, the pool's use counts and the series at the
// service as they were, but for series it took again after a renewal around the layer; after
// one more call of the layer (which makes what waits) the books are those of the call that
// did not fail, or of the state itself for a call that failed, and nothing waits; once
// everything is gone the ledger balances.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "handles/PoolHandles.h"
#include "memservice/MemMessages.h"
#include "memservice/MemService.h"
#include "platform/Exception.h"
#include "stockkey/StockKey2.h"
#include "tests/AllocationHooks.h"

namespace {

// Longer than a CString holds in place, so the layer's books of it reach the heap.
const char kLong[] = "TXO20250618C22000F";

// A fresh service, market, pool and layer, and the handles a state takes.
struct World {
    explicit World(int maxUnused) {
        for (const char* id : {"A", "B", "C", kLong})
            service.AddSymbol(id, std::string("Name ") + id);
        MakeRoomForReleases();
        pool.reset(new CStockkeyPoolMgr2(maxUnused));
        pool->Init(&service);
        handles.reset(new zihandles::CPoolHandles(*pool));
    }
    ~World() { Finish(); }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Gives every handle back and ends the layer and the pool; the ledger's report of what
    // is left, empty when it balances.
    std::string Finish() {
        bars.clear();
        ticks.clear();
        uses.clear();
        handles.reset();
        pool.reset();
        return service.Balanced() ? std::string() : service.Report();
    }

    void Window(const char* symbol) {
        uses.push_back(handles->Use(symbol));
        ticks.push_back(handles->Subscribe(symbol, 1));
        bars.push_back(handles->ReferenceKData(symbol, 5));
    }

    // The books a run is judged by: the layer's, the pool's use counts and the series'
    // objects at the service. (Keys and quotes are the pool's: a stock key whose first quote
    // ran out of memory waits in the unused store.)
    std::string Books() {
        std::ostringstream out;
        out << handles->Describe();
        for (const char* id : {"A", "B", kLong}) {
            out << id << " used " << pool->UseCount(pool->GetPoolStockKey(id)) << ",";
            for (const char* series : {"tick", "kdata"}) {
                for (int number : {1, 5, 7, 9}) {
                    const std::string name =
                        std::string(series) + " " + id + "/" + std::to_string(number);
                    if (const long held = service.OutstandingNamed(name))
                        out << " " << name << " x" << held;
                }
            }
            out << "; ";
        }
        return out.str();
    }

    // The service's books of released objects grow now and then inside a Release; room for
    // them is made first, so that a run's allocations are the calls' own.
    void MakeRoomForReleases() {
        std::vector<VUZorodir::IStockKey*> taken;
        for (int i = 0; i < 64; ++i)
            taken.push_back(service.GetStockKey("C"));
        for (VUZorodir::IStockKey* room : taken)
            room->Release();
    }

    // Declared first, so destroyed last.
    zimem::CMemService service;
    std::unique_ptr<CStockkeyPoolMgr2> pool;
    std::unique_ptr<zihandles::CPoolHandles> handles;
    std::vector<zihandles::CSymbolHandle> uses;
    std::vector<zihandles::CTickHandle> ticks;
    std::vector<zihandles::CKDataHandle> bars;
    const CString longSymbol{kLong};
    // Message 2 naming A, and naming A then B.
    const std::vector<unsigned char> listing = zimem::RenewListedPayload({"A"});
    const std::vector<unsigned char> listingTwo = zimem::RenewListedPayload({"A", "B"});
};

struct State {
    const char* name;
    int maxUnused;
    std::function<void(World&)> setup;
    // A series handle on the symbol takes its series again first, and keeps them.
    bool renewedAround;
};

const State kStates[] = {
    {"nothing taken", 0, [](World&) {}, false},
    {"windows on A and B", 0,
     [](World& w) {
         w.Window("A");
         w.Window("B");
     },
     false},
    {"a window on A", 0, [](World& w) { w.Window("A"); }, false},
    {"a window on A, store of 4", 4, [](World& w) { w.Window("A"); }, false},
    {"a window on A renewed around the layer", 0,
     [](World& w) {
         w.Window("A");
         w.pool->RenewPoolStockKey("A");
     },
     true},
    {"a series on A alone", 0, [](World& w) { w.ticks.push_back(w.handles->Subscribe("A", 1)); },
     false},
};

struct Call {
    const char* name;
    bool takes; // a taking call that fails leaves everything as it was
    // False when a taking call gave an empty handle.
    std::function<bool(World&)> run;
};

template <typename Handle> bool Keep(std::vector<Handle>& kept, Handle handle) {
    const bool held = static_cast<bool>(handle);
    kept.push_back(std::move(handle));
    return held;
}

const Call kCalls[] = {
    {"Use A", true, [](World& w) { return Keep(w.uses, w.handles->Use("A")); }},
    {"Use B", true, [](World& w) { return Keep(w.uses, w.handles->Use("B")); }},
    {"Use of a long symbol", true,
     [](World& w) { return Keep(w.uses, w.handles->Use(w.longSymbol)); }},
    {"Subscribe A 1", true, [](World& w) { return Keep(w.ticks, w.handles->Subscribe("A", 1)); }},
    {"Subscribe A 7", true, [](World& w) { return Keep(w.ticks, w.handles->Subscribe("A", 7)); }},
    {"Subscribe B 1", true, [](World& w) { return Keep(w.ticks, w.handles->Subscribe("B", 1)); }},
    {"Subscribe a long symbol", true,
     [](World& w) { return Keep(w.ticks, w.handles->Subscribe(w.longSymbol, 1)); }},
    {"ReferenceKData A 9", true,
     [](World& w) { return Keep(w.bars, w.handles->ReferenceKData("A", 9)); }},
    {"Renew A", false,
     [](World& w) {
         w.handles->Renew("A");
         return true;
     }},
    {"Notify 2 for A", false,
     [](World& w) {
         w.handles->Notify(2, reinterpret_cast<LONG_PTR>(w.listing.data()));
         return true;
     }},
    {"Notify 2 for A and B", false,
     [](World& w) {
         w.handles->Notify(2, reinterpret_cast<LONG_PTR>(w.listingTwo.data()));
         return true;
     }},
    {"Resync", false,
     [](World& w) {
         w.handles->Resync();
         return true;
     }},
    {"reset every handle", false,
     [](World& w) {
         for (auto& use : w.uses)
             use.Reset();
         for (auto& tick : w.ticks)
             tick.Reset();
         for (auto& bar : w.bars)
             bar.Reset();
         return true;
     }},
};

// Runs the call, failing the allocation `fail` from its start (-1: none); false when it
// threw or gave an empty handle.
bool RunFailing(World& world, const Call& call, long fail) {
    if (fail >= 0)
        testalloc::FailAfter(fail);
    bool gave = false;
    try {
        gave = call.run(world);
    } catch (const std::bad_alloc&) {
    } catch (CException* exception) {
        exception->Delete();
    }
    testalloc::Disarm();
    return gave;
}

TEST(HandlesAllocationTest, EveryCallSurvivesRunningOutOfMemoryAnywhere) {
    TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
    long rows = 0;
    long points = 0;
    for (const State& state : kStates) {
        for (const Call& call : kCalls) {
            SCOPED_TRACE(std::string(call.name) + " from " + state.name);
            // The books of the state itself once Resync has run, and those of the run that
            // fails nothing, with its allocations.
            std::string idle;
            {
                World world(state.maxUnused);
                state.setup(world);
                world.handles->Resync();
                idle = world.Books();
            }
            long allocations = 0;
            std::string normal;
            {
                World world(state.maxUnused);
                state.setup(world);
                const long before = testalloc::Count();
                ASSERT_TRUE(RunFailing(world, call, -1));
                allocations = testalloc::Count() - before;
                world.handles->Resync();
                normal = world.Books();
                ASSERT_EQ(world.Finish(), "");
            }
            ++rows;
            for (long fail = 0; fail < allocations; ++fail) {
                SCOPED_TRACE("allocation " + std::to_string(fail + 1) + " of " +
                             std::to_string(allocations));
                World world(state.maxUnused);
                state.setup(world);
                const std::string before = world.Books();
                const bool failed = !RunFailing(world, call, fail) && call.takes;
                EXPECT_TRUE(world.service.Faults().empty()) << world.service.Report();
                if (failed && !state.renewedAround) {
                    EXPECT_EQ(world.Books(), before);
                }
                world.handles->Resync();
                EXPECT_EQ(world.handles->Waiting(), 0u) << world.handles->Describe();
                EXPECT_EQ(world.Books(), failed ? idle : normal);
                EXPECT_EQ(world.Finish(), "");
                ++points;
            }
        }
    }
    RecordProperty("sweep_rows", static_cast<int>(rows));
    RecordProperty("sweep_allocation_points", static_cast<int>(points));
    if (std::getenv("ZI_SWEEP_COVERAGE"))
        std::printf("handles sweep: %ld rows, %ld allocation points\n", rows, points);
    EXPECT_GT(points, rows); // the calls do reach the heap
}

} // namespace
