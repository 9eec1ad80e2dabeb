// The fixture of the handle suites: the pool fixture's market (symbols A to D), a pool
// manager bound to its service and the layer over it. A test's handles are locals of its
// body, so they are gone before TearDown, which checks that the layer's books are empty,
// destroys the layer and the pool, and only then reads the ledger.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "handles/DeferScope.h"
#include "handles/PoolHandles.h"
#include "stockkey/StockKey2.h"
#include "tests/PoolTest.h"

class HandlesTest : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        Remake(0);
    }
    void TearDown() override {
        EXPECT_EQ(m_handles->Symbols(), 0u) << m_handles->Describe();
        m_handles.reset();
        m_pool.reset();
        PoolTest::TearDown();
    }

    // A new pool with the given store maximum, and a new layer over it.
    void Remake(int maxUnused) {
        m_handles.reset();
        m_pool.reset(new CStockkeyPoolMgr2(maxUnused));
        ASSERT_TRUE(m_pool->Init(&service));
        m_handles.reset(new zihandles::CPoolHandles(*m_pool));
    }

    CStockkeyPoolMgr2& pool() { return *m_pool; }
    zihandles::CPoolHandles& handles() { return *m_handles; }
    CStockKey2* Key(const char* symbol) { return m_pool->GetPoolStockKey(symbol); }
    long Uses(const char* symbol) { return m_pool->UseCount(Key(symbol)); }

    // Message 1: renew every entry whose attribute field 112 is `value`.
    static std::vector<unsigned char> ByAttribute(std::int16_t value) {
        const auto bits = static_cast<std::uint16_t>(value);
        return {static_cast<unsigned char>(bits & 0xff), static_cast<unsigned char>(bits >> 8)};
    }
    // Message 2: renew the listed symbols, each in a record of 19 bytes.
    static std::vector<unsigned char> Listing(const std::vector<std::string>& symbols) {
        std::vector<unsigned char> bytes = {static_cast<unsigned char>(symbols.size()), 0, 0, 0};
        for (const std::string& symbol : symbols) {
            std::vector<unsigned char> record(19, 0);
            std::copy(symbol.begin(), symbol.end(), record.begin());
            bytes.insert(bytes.end(), record.begin(), record.end());
        }
        return bytes;
    }
    static LONG_PTR Address(const std::vector<unsigned char>& bytes) {
        return reinterpret_cast<LONG_PTR>(bytes.data());
    }

    // One tick record of tick id `tickId` handed to the symbol's stock key, as a host does.
    void PassTick(const char* symbol, int tickId, std::int32_t value) {
        VUZorodir::RTDataArgs record = {tickId, value, 1};
        std::vector<VUZorodir::RTDataArgs*> applied;
        Key(symbol)->OnSymbolTickNotify(&record, 1, applied);
    }

private:
    std::unique_ptr<CStockkeyPoolMgr2> m_pool;
    std::unique_ptr<zihandles::CPoolHandles> m_handles;
};

// A window over one symbol as a host writes it with handles: a use, tick series 1 and the
// K-line data of frequency 5. Its members go in reverse order: the series, then the use.
struct Window {
    zihandles::CSymbolHandle use;
    zihandles::CTickHandle ticks;
    zihandles::CKDataHandle bars;

    Window(zihandles::CPoolHandles& handles, const char* symbol)
        : use(handles.Use(symbol)), ticks(handles.Subscribe(symbol, 1)),
          bars(handles.ReferenceKData(symbol, 5)) {}
    void Close() {
        bars.Reset();
        ticks.Reset();
        use.Reset();
    }
};
