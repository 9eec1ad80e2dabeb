// A service whose give-back throws: whichever give-back throws, and however the stock key
// holding it is let go, every other reference still goes back exactly once, no destructor
// lets the exception out, and a call the host made passes the first exception on after the
// walk. The reference whose give-back threw stays the service's: the library never gives it
// back again, so the ledger counts it until the test settles it.
#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Exception.h"
#include "pool/StockkeyPoolMgr2.h"
#include "stockkey/StockKey2.h"
#include "tests/ServiceTest.h"

using VUZorodir::FREQ_TYPE;
using VUZorodir::ISymbolInstantKData;
using VUZorodir::ISymbolQuote;
using VUZorodir::ISymbolTick;
using VUZorodir::StockAttr;
using zimem::Op;

namespace {

struct ServiceFault : std::runtime_error {
    ServiceFault() : std::runtime_error("the service threw") {}
};

// A key of the in-memory service that notes the objects it hands out, so that a test can
// give back the one whose Release threw.
class CNotingKey : public VUZorodir::IStockKey {
public:
    explicit CNotingKey(VUZorodir::IStockKey* key) : m_pKey(key) {}
    ~CNotingKey() override = default;

    void Release() override { m_pKey->Release(); }
    const StockAttr* GetAttr(std::int32_t which) override { return m_pKey->GetAttr(which); }
    std::int32_t RequestQuote() override { return m_pKey->RequestQuote(); }
    std::int32_t AddTickRef(std::int32_t id) override { return m_pKey->AddTickRef(id); }
    std::int32_t RemoveTickRef(std::int32_t id) override { return m_pKey->RemoveTickRef(id); }
    std::int32_t AddKDataRef(std::int32_t kind, std::int32_t freq) override {
        return m_pKey->AddKDataRef(kind, freq);
    }
    std::int32_t RemoveKDataRef(std::int32_t kind, std::int32_t freq) override {
        return m_pKey->RemoveKDataRef(kind, freq);
    }
    std::int32_t IsMyID(const char* id) override { return m_pKey->IsMyID(id); }
    ISymbolQuote* GetQuote() override { return quote = m_pKey->GetQuote(); }
    ISymbolTick* GetTick(std::int32_t id) override { return ticks[id] = m_pKey->GetTick(id); }
    ISymbolInstantKData* GetKData(std::int32_t kind, std::int32_t freq) override {
        return kdata[freq] = m_pKey->GetKData(kind, freq);
    }
    std::int32_t GetDBLotSize(FREQ_TYPE freq) override { return m_pKey->GetDBLotSize(freq); }

    VUZorodir::IStockKey* const m_pKey;
    ISymbolQuote* quote = nullptr;
    std::map<int, ISymbolTick*> ticks;
    std::map<int, ISymbolInstantKData*> kdata;
};

class CNotingService : public VUZorodir::IVUZorodir {
public:
    explicit CNotingService(VUZorodir::IVUZorodir& service) : m_service(service) {}
    ~CNotingService() override = default;

    VUZorodir::IStockKey* GetStockKey(const char* symbolId) override {
        VUZorodir::IStockKey* key = m_service.GetStockKey(symbolId);
        if (!key)
            return nullptr;
        keys.push_back(std::make_unique<CNotingKey>(key));
        return keys.back().get();
    }

    std::vector<std::unique_ptr<CNotingKey>> keys;

private:
    VUZorodir::IVUZorodir& m_service;
};

// The give-back that throws. A stock key made by Subscribe gives back, in this order: ticks
// 1 and 5, K-line object 3 and its K-data reference, K-line object 7 and its reference, the
// quote, the key.
enum class Thrower { kTick, kKData, kKDataRef, kQuote, kKey };

// How the stock key is let go.
enum class LetGo {
    kRelease,     // the host's Release()
    kCreate,      // the host rebinds it with Create
    kAssign,      // the host assigns an unbound stock key to it
    kDestroy,     // its destructor
    kLastCopy,    // the destructor of its copy, which holds it last
    kPoolDel,     // DelPoolStockKey of its last use, with a store of 0
    kPoolRenew,   // RenewPoolStockKey
    kPoolTrim,    // SetMaxUnusedPoolSize(0) drops it from the store
    kPoolClear,   // ClearPoolStockKey
    kPoolDestroy, // the pool's destruction
};

const char* Name(Thrower thrower) {
    switch (thrower) {
    case Thrower::kTick:
        return "TickRelease";
    case Thrower::kKData:
        return "KDataRelease";
    case Thrower::kKDataRef:
        return "RemoveKDataRef";
    case Thrower::kQuote:
        return "QuoteRelease";
    case Thrower::kKey:
        return "KeyRelease";
    }
    return "";
}

const char* Name(LetGo letGo) {
    switch (letGo) {
    case LetGo::kRelease:
        return "HostRelease";
    case LetGo::kCreate:
        return "HostCreate";
    case LetGo::kAssign:
        return "HostAssign";
    case LetGo::kDestroy:
        return "Destructor";
    case LetGo::kLastCopy:
        return "LastCopysDestructor";
    case LetGo::kPoolDel:
        return "PoolDelLastUse";
    case LetGo::kPoolRenew:
        return "PoolRenew";
    case LetGo::kPoolTrim:
        return "PoolTrim";
    case LetGo::kPoolClear:
        return "PoolClear";
    case LetGo::kPoolDestroy:
        return "PoolDestruction";
    }
    return "";
}

bool HostCalled(LetGo letGo) {
    return letGo == LetGo::kRelease || letGo == LetGo::kCreate || letGo == LetGo::kAssign;
}

// Every give-back of a stock key made by Subscribe, as the call log writes it.
const std::vector<std::string> kGiveBacks = {
    "tick S1/1: Release()",         "tick S1/5: Release()",  "kdata S1/3: Release()",
    "key S1: RemoveKDataRef(1, 3)", "kdata S1/7: Release()", "key S1: RemoveKDataRef(1, 7)",
    "quote S1: Release()",          "key S1: Release()"};

// The give-backs of the log, in order.
std::vector<std::string> GiveBacksOf(const std::vector<std::string>& log) {
    std::vector<std::string> given;
    std::copy_if(log.begin(), log.end(), std::back_inserter(given), [](const std::string& line) {
        return line.find("Release()") != std::string::npos ||
               line.find("RemoveKDataRef") != std::string::npos;
    });
    return given;
}

// Counts its deletions: a later exception thrown by pointer is dropped with Delete().
struct CDroppedException : CException {
    ~CDroppedException() override { ++deleted; }
    static int deleted;
};
int CDroppedException::deleted = 0;

class ServiceThrowsBase : public ServiceTest {
protected:
    void SetUp() override {
        service.AddSymbol("S1", "Alpha", 2);
        service.AddSymbol("S2", "Beta", 2);
        CDroppedException::deleted = 0;
    }

    // Bound and quoted, with ticks 1 and 5 and K-line data 3 and 7.
    void Subscribe(CStockKey2& key) {
        ASSERT_TRUE(key.UpdateQuote());
        ASSERT_TRUE(key.RefTickID(5));
        ASSERT_TRUE(key.RefTickID(1));
        ASSERT_TRUE(key.AddRefKData(7));
        ASSERT_TRUE(key.AddRefKData(3));
    }

    // The walk's Releases of S1 run `thrower` with their number, from 1. Counted here: the
    // service runs a copy of the callback each time.
    template <typename Thrower> void OnRelease(Thrower thrower) {
        m_nReleased = 0;
        service.CallBack(
            Op::Release, [this, thrower] { thrower(++m_nReleased); }, -1, "S1");
    }

    // Gives back a reference whose Release threw, so that the fixture's ledger balances.
    template <typename Object> void Settle(Object* object) {
        service.ClearCallBacks();
        EXPECT_EQ(service.Outstanding(object), 1);
        object->Release();
    }

    CNotingService noting{service};
    int m_nReleased = 0;
};

class ServiceThrowsTest : public ServiceThrowsBase,
                          public ::testing::WithParamInterface<std::tuple<Thrower, LetGo>> {
protected:
    // Makes the give-back `thrower` throw: the n-th Release of the walk, or its first
    // RemoveKDataRef.
    void Throw(Thrower thrower) {
        if (thrower == Thrower::kKDataRef) {
            service.CallBack(
                Op::RemoveKDataRef, [] { throw ServiceFault(); }, 1, "S1");
            return;
        }
        const int nth = thrower == Thrower::kTick    ? 1
                        : thrower == Thrower::kKData ? 3
                        : thrower == Thrower::kQuote ? 5
                                                     : 6;
        OnRelease([nth](int released) {
            if (released == nth)
                throw ServiceFault();
        });
    }

    // Lets go of a stock key of S1 made by Subscribe in the way `letGo` names, keeping the
    // call log of it; true when the exception reached the caller.
    bool LetGoOf(LetGo letGo, Thrower thrower) {
        bool thrown = false;
        const auto hostCall = [&](auto call) {
            try {
                call();
            } catch (const ServiceFault&) {
                thrown = true;
            }
        };
        if (letGo <= LetGo::kLastCopy) {
            auto stockKey = std::make_unique<CStockKey2>();
            EXPECT_TRUE(stockKey->Create(&noting, "S1", false));
            Subscribe(*stockKey);
            std::unique_ptr<CStockKey2> copy;
            if (letGo == LetGo::kLastCopy) {
                copy = std::make_unique<CStockKey2>(*stockKey);
                stockKey.reset(); // the copy holds every reference alone now
            }
            StartLog();
            Throw(thrower);
            if (letGo == LetGo::kRelease)
                hostCall([&] { stockKey->Release(); });
            else if (letGo == LetGo::kCreate)
                hostCall([&] { stockKey->Create(&noting, "S2", false); });
            else if (letGo == LetGo::kAssign)
                hostCall([&] { *stockKey = CStockKey2(); });
            else if (letGo == LetGo::kDestroy)
                stockKey.reset();
            else
                copy.reset();
            // A call that threw leaves the stock key unbound, holding nothing.
            if (stockKey) {
                EXPECT_EQ(stockKey->GetAttr(), nullptr);
            }
            m_log = TakeLog();
            return thrown;
        }
        std::optional<CStockkeyPoolMgr2> pool(std::in_place, letGo == LetGo::kPoolTrim ? 1 : 0);
        pool->Init(&noting);
        EXPECT_TRUE(pool->AddPoolStockKey("S1", false, false));
        Subscribe(*pool->GetPoolStockKey("S1"));
        if (letGo == LetGo::kPoolTrim) {
            EXPECT_TRUE(pool->DelPoolStockKey("S1")); // into the store
        }
        StartLog();
        Throw(thrower);
        if (letGo == LetGo::kPoolDel)
            EXPECT_TRUE(pool->DelPoolStockKey("S1"));
        else if (letGo == LetGo::kPoolRenew)
            EXPECT_TRUE(pool->RenewPoolStockKey("S1"));
        else if (letGo == LetGo::kPoolTrim)
            pool->SetMaxUnusedPoolSize(0);
        else if (letGo == LetGo::kPoolClear)
            pool->ClearPoolStockKey();
        else
            pool.reset();
        // Before the pool goes with the renewed stock key, whose references are not counted.
        m_log = TakeLog();
        service.ClearCallBacks();
        return thrown;
    }

    std::vector<std::string> m_log;
};

std::string CaseName(const ::testing::TestParamInfo<ServiceThrowsTest::ParamType>& param) {
    return std::string(Name(std::get<0>(param.param))) + "_" + Name(std::get<1>(param.param));
}

TEST_P(ServiceThrowsTest, EveryOtherReferenceGoesBackOnce) {
    const Thrower thrower = std::get<0>(GetParam());
    const LetGo letGo = std::get<1>(GetParam());

    const bool thrown = LetGoOf(letGo, thrower);
    service.ClearCallBacks();

    // Every give-back but the one that threw, once each, in the walk's order.
    std::vector<std::string> expected = kGiveBacks;
    const std::ptrdiff_t at = thrower == Thrower::kTick       ? 0
                              : thrower == Thrower::kKData    ? 2
                              : thrower == Thrower::kKDataRef ? 3
                              : thrower == Thrower::kQuote    ? 6
                                                              : 7;
    expected.erase(expected.begin() + at);
    EXPECT_EQ(GiveBacksOf(m_log), expected);
    EXPECT_TRUE(service.Faults().empty()) << service.Report();
    EXPECT_EQ(thrown, HostCalled(letGo));

    // The reference whose Release threw stays the service's, and only that one.
    ASSERT_FALSE(noting.keys.empty());
    const CNotingKey& first = *noting.keys.front();
    EXPECT_EQ(service.Outstanding(), thrower == Thrower::kKDataRef ? 0 : 1) << service.Report();
    if (thrower == Thrower::kTick)
        Settle(first.ticks.at(1));
    else if (thrower == Thrower::kKData)
        Settle(first.kdata.at(3));
    else if (thrower == Thrower::kQuote)
        Settle(first.quote);
    else if (thrower == Thrower::kKey)
        Settle(first.m_pKey);
}

INSTANTIATE_TEST_SUITE_P(
    EachGiveBackByEachLetGo, ServiceThrowsTest,
    ::testing::Combine(::testing::Values(Thrower::kTick, Thrower::kKData, Thrower::kKDataRef,
                                         Thrower::kQuote, Thrower::kKey),
                       ::testing::Values(LetGo::kRelease, LetGo::kCreate, LetGo::kAssign,
                                         LetGo::kDestroy, LetGo::kLastCopy, LetGo::kPoolDel,
                                         LetGo::kPoolRenew, LetGo::kPoolTrim, LetGo::kPoolClear,
                                         LetGo::kPoolDestroy)),
    CaseName);

// Two give-backs throw, the first tick's Release and the key's (by pointer): the walk still
// ends, the host's Release passes on the first, and the later one is dropped and deleted; a
// destructor drops both.
TEST_F(ServiceThrowsBase, TheFirstExceptionPassesOnAndLaterOnesAreDropped) {
    for (bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destructor" : "host's Release()");
        CDroppedException::deleted = 0;
        noting.keys.clear();
        auto stockKey = std::make_unique<CStockKey2>();
        ASSERT_TRUE(stockKey->Create(&noting, "S1", false));
        Subscribe(*stockKey);
        OnRelease([](int released) {
            if (released == 1)
                throw ServiceFault();
            if (released == 6)
                throw new CDroppedException;
        });
        bool thrown = false;
        try {
            if (destroy)
                stockKey.reset();
            else
                stockKey->Release();
        } catch (const ServiceFault&) {
            thrown = true;
        }
        EXPECT_EQ(thrown, !destroy);
        EXPECT_EQ(CDroppedException::deleted, 1);
        EXPECT_EQ(service.Outstanding(), 2) << service.Report();
        EXPECT_TRUE(service.Faults().empty()) << service.Report();
        CNotingKey& key = *noting.keys.front();
        Settle(key.ticks.at(1));
        Settle(key.m_pKey);
    }
}

} // namespace
