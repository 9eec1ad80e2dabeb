/*
 * Follows one stock key through the pool: two adds of a symbol share it at two uses, the second
 * delete moves it to the unused store, and a later add takes the same object back.
 */
#include "tests/PoolInspector.h"
#include "tests/ServiceTest.h"

namespace {

class PoolSmokeTest : public ServiceTest {
protected:
    void SetUp() override {
        service.AddSymbol("A", "Alpha");
        service.AddSymbol("B", "Beta");
    }
};

TEST_F(PoolSmokeTest, SharesOneStockKeyPerSymbolAndReusesFromStore) {
    CStockkeyPoolMgr2 pool(4);
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    CStockKey2* first = pool.GetPoolStockKey("A");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CPoolInspector(pool).UseCountOf("A"), 2);
    EXPECT_TRUE(pool.DelPoolStockKey("A"));
    EXPECT_TRUE(pool.DelPoolStockKey("A"));
    EXPECT_EQ(pool.GetPoolStockKey("A"), nullptr);
    EXPECT_EQ(CPoolInspector(pool).UnusedIds(), std::vector<std::string>{"A"});
    // Read after the key has retired, so an unchanged count shows that the next add binds nothing.
    const long binds = service.Calls(zimem::Op::GetStockKey);
    ASSERT_TRUE(pool.AddPoolStockKey("A", false, false));
    EXPECT_EQ(pool.GetPoolStockKey("A"), first);
    EXPECT_EQ(service.Calls(zimem::Op::GetStockKey), binds);
}

} // namespace
