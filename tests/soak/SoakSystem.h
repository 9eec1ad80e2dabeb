// CSoakSystem: what one soak sequence runs against: two in-memory services, up to three pool
// managers and two stock keys of the soak's own (copies), and the reference model beside
// them. Run() performs one step on both and compares the results; the books are compared
// after every step: registry symbols, use counts, keep flags and stock keys, which managers
// share entries and stores, the unused stores in order, the quote lists, the quote proxy's
// lists, every stock key's binding, the services' tick and K-data reference counts and tick
// and K-line objects per symbol, and the services' ledgers.
//
// Stock keys are compared by identity: the model's numbers are mapped to the library's
// objects as they appear, and a stock key the model says was taken from a store must be
// the very object that was stored.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemService.h"
#include "pool/StockkeyPoolMgr2.h"
#include "stockkey/StockKey2.h"
#include "tests/soak/PoolModel.h"
#include "tests/soak/SoakMarket.h"
#include "tests/soak/SoakStep.h"

namespace zisoak {

// Counted over every sequence of this process, for the run's summary.
struct SoakFigures {
    long long nOperations = 0;        // steps that reached the library
    long long nRefusals = 0;          // steps with the services refusing
    long long nAllocationsArmed = 0;  // steps with one of the library's allocations to fail
    long long nAllocationsFailed = 0; // ... that the call reached
    long long nCallBacks = 0;         // steps with a callback installed
    long long nCallBacksRun = 0;      // ... that ran
    long long nInnerRefused = 0;      // changes from inside a call, refused
    long long nInnerRead = 0;         // readings from inside a call, checked
    long long nInnerMade = 0;         // calls from inside a getter, made and checked
};

class CSoakSystem {
public:
    // Manager 0 exists from the start, with the service 1 and the given store maximum.
    CSoakSystem(std::uint32_t firstListNumber, int maxSize);
    ~CSoakSystem();
    CSoakSystem(const CSoakSystem&) = delete;
    CSoakSystem& operator=(const CSoakSystem&) = delete;

    void Run(const SoakStep& step);
    // Destroys every manager and stock key and checks that the ledgers balance.
    void Finish();

    static long long Operations();
    static const SoakFigures& Figures();

private:
    struct Target {
        CStockKey2* pKey = nullptr;
        KeyModel* pModel = nullptr;
        KeyHandle handle;
    };
    // What a pool step's call gives, from the library or from the model.
    struct Answer {
        bool bThrew = false;
        long nValue = 0;
        const CStockKey2* pKey = nullptr; // the library's
        int nKey = kNoKey;                // the model's
    };
    // A pool step's arguments that depend on the books before it.
    struct PoolInputs {
        DWORD nListNumber = 0;
        Target target;
    };
    // What a callback saw of the calls it made.
    struct InnerResult {
        long nValue = 0;
        const void* pAnswer = nullptr;
        std::string strAnswer;
    };
    // The answers a reading call from inside the step may give: as before the step, or as
    // after it (checked only when the two agree, or within `texts`).
    struct Reading {
        bool bCheck = false;
        long nValue = 0;
        const void* pAnswer = nullptr;
        std::vector<std::string> vecTexts;
    };

    void RunPool(const SoakStep& step, CStockkeyPoolMgr2& manager);
    Answer CallPool(const SoakStep& step, CStockkeyPoolMgr2& manager, const PoolInputs& in);
    Answer ModelPool(CPoolModel& model, const SoakStep& step, const PoolInputs& in) const;
    void ChooseOutcome(const SoakStep& step, const CPoolModel& before, const PoolInputs& in,
                       const Answer& library);
    void RunManagers(const SoakStep& step);
    void RunKey(const SoakStep& step);
    void ReadFields(CStockKey2& key, const KeyModel& model);
    bool Resolve(const KeyRef& ref, Target& target);
    DWORD ListNumber(const CPoolModel& model, int slot, int mode, unsigned long index) const;
    VUZorodir::IVUZorodir* Service(int number);
    void ApplyFaults(const SoakStep& step);
    void ClearFaults();

    // Runs one library call with the step's allocation failure armed around it; true when
    // it threw for want of memory.
    bool Guarded(const SoakStep& step, const std::function<void()>& call);
    void CheckAllocation(const SoakStep& step, bool threw, bool mayThrow, const std::string& what);

    // The step's callback, installed around the library call.
    void InstallCallBack(const SoakStep& step, int slot, CStockKey2* key, const KeyModel* keyModel);
    void InnerPoolCall(const CallBackFault& callBack, CStockkeyPoolMgr2& pool);
    void InnerKeyCall(const CallBackFault& callBack, CStockKey2& key);
    Reading PoolReading(const CallBackFault& callBack, int slot, const CPoolModel& model) const;
    Reading KeyReading(const CallBackFault& callBack, const KeyModel& key) const;
    void RemoveCallBack();
    // Checks what the callback's calls gave, once the step's call is over; `after` is the
    // reading as the model says after the step.
    void CheckCallBack(const SoakStep& step, const Reading& after, bool compare,
                       bool refusing = true);
    void ApplyInnerKeyCalls(const SoakStep& step, KeyModel& model);

    // Whether `key` is the stock key the model knows as `id`.

    bool IsKeyOf(const CStockKey2* key, int id) const;

    void CheckKeyIs(const CStockKey2* key, int id, const std::string& where);
    std::string BindingDiffers(CStockKey2& key, const KeyModel& model,
                               const std::function<std::string()>& where);
    // The first way the library's books differ from `model`'s, or nothing. Committing maps
    // stock keys new to the model to their objects and settles the open counts; otherwise
    // nothing changes.
    std::string Differences(CPoolModel& model, bool commit);
    std::string CountsDiffer(CPoolModel& model, const zimem::CMemService& service, int number,
                             bool commit);
    void CheckBooks();

    CSoakMarket m_market1;
    CSoakMarket m_market2;
    zimem::CMemService m_service1;
    zimem::CMemService m_service2;
    zimem::CMemFormatHelper m_format;
    CPoolModel m_model;
    std::array<std::unique_ptr<CStockkeyPoolMgr2>, kManagerSlots> m_aManagers;
    std::array<std::unique_ptr<CStockKey2>, kLooseSlots> m_aLoose;
    std::map<const CStockKey2*, int> m_mapKeyIds;
    std::map<int, const CStockKey2*> m_mapKeyObjects;
    std::uint32_t m_nProxyNext = 1;
    bool m_bListsNumbered = false; // the step may have had the proxy number a list
    // Each service's acquisitions and references outstanding when its tick and K-line
    // objects last matched the model's, and those objects.
    std::array<std::pair<long, long>, 2> m_aObjectPrints = {{{-1, -1}, {-1, -1}}};
    std::array<std::map<CounterKey, long>, 2> m_aObjectsSeen;
    std::vector<int> m_vecBindingsRead; // the stock keys whose binding this comparison read
    std::size_t m_nProxyCallsSeen = 0;

    // The step's callback: what its calls reach and what they gave.
    CStockkeyPoolMgr2* m_pInnerPool = nullptr;
    CStockkeyPoolMgr2* m_pInnerOther = nullptr;
    CStockKey2* m_pInnerKey = nullptr;
    bool m_bCallBack = false;
    int m_nInnerSlot = 0;
    DWORD m_nInnerList = 0;
    std::vector<InnerResult> m_vecInner;
    Reading m_innerBefore;
    std::array<long, 2> m_aCallBacksBefore = {};
    std::array<long, 2> m_aOpCallsBefore = {};
    zimem::Op m_eCallBackOp = zimem::Op::GetAttr;
    std::array<long, 2> m_aCallBacksRan = {};
    std::array<long, 2> m_aOpCalls = {};
};

} // namespace zisoak
