// The fixture of the pool suites: the in-memory service with symbols A to D (second texts
// "Name A" and so on) and "2330.TW", which the service also finds as "2330", and a fresh
// stand-in quote proxy.
#pragma once

#include <string>

#include "proxy/ProxyRecord.h"
#include "tests/PoolInspector.h"
#include "tests/ServiceTest.h"

class PoolTest : public ServiceTest {
protected:
    void SetUp() override {
        zqproxy::Reset();
        for (const char* id : {"A", "B", "C", "D"})
            service.AddSymbol(id, std::string("Name ") + id);
        service.AddSymbol("2330.TW", "Twin");
        service.AddAlias("2330.TW", "2330");
    }
};
