// The fixture of the pool suites: the in-memory service with the suite's market, a fresh
// stand-in quote proxy, and the count of binds. The market is by default symbols A to D
// (second texts "Name A" and so on) and "2330.TW", which the service also finds as "2330"; a
// suite whose cases need other symbols states them in its own AddMarket.
#pragma once

#include <string>

#include "memservice/MemOp.h"

#include "proxy/ProxyRecord.h"
#include "tests/PoolInspector.h"
#include "tests/ServiceTest.h"

class PoolTest : public ServiceTest {
protected:
    void SetUp() override {
        zqproxy::Reset();
        AddMarket();
    }

    virtual void AddMarket() {
        for (const char* id : {"A", "B", "C", "D"})
            service.AddSymbol(id, std::string("Name ") + id);
        service.AddSymbol("2330.TW", "Twin");
        service.AddAlias("2330.TW", "2330");
    }

    // The stock keys bound so far.
    long Binds() const { return service.Calls(zimem::Op::GetStockKey); }
};
