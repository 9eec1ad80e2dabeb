// What a host ported from the 32-bit Windows original writes, run on every platform the suite
// runs on (Linux x86-64 and i386, Windows x86-64 and i686): the same source gives the same
// results on each. The library's integers are the Windows widths everywhere (LONG and DWORD,
// 32 bits), so the missing values compare with the literals of a Windows host's code as they
// do on Windows, and list numbers go back and forth through whatever the host keeps them in.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/HighBlock.h"
#include "tests/PoolTest.h"

using ::testing::ElementsAre;

namespace {

// Hosts compare signed results with unsigned literals such as 0x80000000; so do these tests.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif

class PortedHostTest : public PoolTest {};

// A 32-bit getter's missing value, compared as hosts compare it.
template <typename Value> void ExpectMissing(const char* getter, Value value) {
    SCOPED_TRACE(getter);
    EXPECT_TRUE(value == 0x80000000);
    EXPECT_TRUE(value == -2147483648);
    EXPECT_TRUE(value == ziDadazAru2::kMissingValue);
    EXPECT_TRUE(static_cast<DWORD>(value) == 0x80000000UL);
    EXPECT_TRUE(value < 0);
    EXPECT_EQ(sizeof value, 4u);
}

TEST_F(PortedHostTest, MissingValuesCompareWithTheLiteralsHostsWrite) {
    CStockKey2 unbound;
    CStockKey2 bound;
    ASSERT_TRUE(bound.Create(&service, "A", false));
    service.SetQuoteField("A", 1, -5);
    ASSERT_TRUE(bound.UpdateQuote());
    // Each getter's result as it gives it, in its own type.
    ExpectMissing("GetField without a quote", unbound.GetField(1));
    ExpectMissing("GetPriceField of a price not above 0", bound.GetPriceField(1));
    ExpectMissing("GetAttrField of an unknown id", bound.GetAttrField(113));
    ExpectMissing("GetAttrField without a key", unbound.GetAttrField(110));
    ExpectMissing("GetTickPriceField without a subscription", bound.GetTickPriceField(7, 0, 0));
    EXPECT_TRUE(unbound.GetVolumeField(1) == -1.0);
    EXPECT_TRUE(bound.GetVolumeField(1) == -2147483648.0);
    EXPECT_TRUE(bound.GetTickVolumeField(7, 0, 0) == -2147483648.0);
    EXPECT_TRUE(unbound.FindSpread(&format, 100, nullptr) == 1);

    // A kept entry whose uses are all given back counts below zero.
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("B", true, false));
    ASSERT_TRUE(pool.DelPoolStockKey("B"));
    ASSERT_TRUE(pool.DelPoolStockKey("B"));
    EXPECT_TRUE(pool.UseCount(pool.GetPoolStockKey("B")) == -1);
    EXPECT_TRUE(pool.UseCount(pool.GetPoolStockKey("B")) == 0xFFFFFFFF);
}

// List numbers kept in an unsigned long, as Windows hosts keep them, name the same list on
// the way back, up to the largest a proxy can give.
TEST_F(PortedHostTest, ListNumbersGoBackAndForthThroughAnUnsignedLong) {
    for (DWORD first : {DWORD(1), DWORD(0x7FFFFFFF), DWORD(0xFFFFFFFF)}) {
        SCOPED_TRACE(first);
        zqproxy::Reset(first);
        CStockkeyPoolMgr2 pool;
        ASSERT_TRUE(pool.Init(&service));
        unsigned long number = pool.AddQuoteListWithData("A,B", true, false);
        EXPECT_TRUE(number == first);
        EXPECT_TRUE(pool.UpdateQuoteListWithData(number, "B,C", true, false));
        EXPECT_EQ(zqproxy::Lists().at(first), "B,C");
        EXPECT_TRUE(pool.RemoveQuoteListWithData(number));
        EXPECT_TRUE(zqproxy::Lists().empty());
    }
}

// The value of a data update reaches the proxy as it was given, at either end of its range.
TEST_F(PortedHostTest, DataUpdateValuesReachTheProxyWhole) {
    zqproxy::Reset();
    CStockkeyPoolMgr2 pool;
    pool.UpdateStocksData(0x7FFFFFFF, "A");
    pool.UpdateStocksData(-2147483647 - 1, "A");
    pool.UpdateStocksData(-1, "A");
    std::vector<int> values;
    for (const zqproxy::ProxyCall& call : zqproxy::Calls())
        values.push_back(call.nArg1);
    EXPECT_THAT(values, ElementsAre(0x7FFFFFFF, -2147483647 - 1, -1));
}

// A payload anywhere in the address space, above 4 GiB where there is such a place, is read
// where it is.
TEST_F(PortedHostTest, PayloadsAreReadAtTheirAddress) {
    HighBlock block(1 << 20);
    std::vector<unsigned char> listed = {1, 0, 0, 0, 'B'};
    listed.resize(4 + 19, 0);
    const unsigned char* at = block.PutAtEnd(listed);
    if (sizeof(void*) > 4) {
        ASSERT_GT(reinterpret_cast<std::uintptr_t>(at), 0xFFFFFFFFu);
    }
    CStockkeyPoolMgr2 pool;
    ASSERT_TRUE(pool.Init(&service));
    ASSERT_TRUE(pool.AddPoolStockKey("B", false, false));
    CStockKey2* before = pool.GetPoolStockKey("B");
    EXPECT_TRUE(pool.DoZQSDataNotify(2, reinterpret_cast<LONG_PTR>(at)) == 1);
    EXPECT_NE(pool.GetPoolStockKey("B"), before);
}

} // namespace
