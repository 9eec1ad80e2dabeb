// Fixtures of the kit's that are meant to FAIL, where only a whole GoogleTest run shows what
// the kit says: tests/testkit/CMakeLists.txt runs each one alone and checks its messages.
#include <stdexcept>

#include <gtest/gtest.h>

#include "pool/StockkeyPoolMgr2.h"
#include "stockkey/StockKey2.h"
#include "testkit/HostTest.h"

namespace {

class KitFailure : public zikit::CHostTest {
protected:
    KitFailure() {
        service.AddSymbol("2330", "TSMC", 2);
        pool.Init(&service);
    }
    zikit::CWatchedPool pool{16};
};

// GoogleTest catches the exception and runs TearDown: the window it left open is named.
TEST_F(KitFailure, BodyEndsByAnException) {
    ASSERT_TRUE(pool.AddPoolStockKey("2330", false, false));
    ASSERT_TRUE(pool.GetPoolStockKey("2330")->RefTickID(1));
    throw std::runtime_error("the host's code threw");
}

} // namespace
