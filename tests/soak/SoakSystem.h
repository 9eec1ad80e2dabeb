// CSoakSystem: what one soak sequence runs against: two in-memory services, up to three pool
// managers and two stock keys of the soak's own (copies), and the reference model beside
// them. Run() performs one step on both and compares the results; CheckBooks() then compares
// every manager's books with the model: registry symbols, use counts, keep flags and stock
// keys, which managers share entries and stores, the unused stores in order, the quote
// lists, the quote proxy's lists, and the services' ledgers.
//
// Stock keys are compared by identity: the model's numbers are mapped to the library's
// objects as they appear, and a stock key the model says was taken from a store must be
// the very object that was stored.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "pool/StockkeyPoolMgr2.h"
#include "sim/MemFormatHelper.h"
#include "sim/MemService.h"
#include "stockkey/StockKey2.h"
#include "tests/soak/PoolModel.h"
#include "tests/soak/SoakMarket.h"
#include "tests/soak/SoakStep.h"

namespace zisoak {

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

    // Steps that reached the library, over every sequence of this process.
    static long long Operations();

private:
    struct Target {
        CStockKey2* pKey = nullptr;
        KeyModel* pModel = nullptr;
    };

    void RunPool(const SoakStep& step, CStockkeyPoolMgr2& manager);
    void RunManagers(const SoakStep& step);
    void RunKey(const SoakStep& step);
    void ReadFields(CStockKey2& key, const KeyModel& model);
    bool Resolve(const KeyRef& ref, Target& target);
    unsigned long ListNumber(const SoakStep& step) const;
    VUZorodir::IVUZorodir* Service(int number);
    void ApplyFaults(const SoakStep& step);
    void ClearFaults();
    void CheckKeyIs(const CStockKey2* key, int id, const std::string& where);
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
    bool m_bRandomRefusals = false;
};

} // namespace zisoak
