#include "stockkey/StockKey2.h"
#include "tests/ServiceTest.h"

using ::testing::ElementsAre;

namespace {

class StockKeyBindingTest : public ServiceTest {
protected:
    void SetUp() override { service.AddSymbol("S1", "Alpha", 2); }
};

TEST_F(StockKeyBindingTest, BindsQuoteLazilyAndOnlyOnce) {
    CStockKey2 key;
    ASSERT_TRUE(key.Create(&service, "S1", false));
    StartLog();
    EXPECT_TRUE(key.UpdateQuote());
    EXPECT_TRUE(key.UpdateQuote());
    EXPECT_THAT(TakeLog(), ElementsAre("key S1: RequestQuote()", "key S1: GetQuote()",
                                       "quote S1: Update(1)", "quote S1: Update(1)"));
}

} // namespace
