#include "tests/soak/SoakSystem.h"

#include <sstream>
#include <vector>

#include <rapidcheck.h>

#include "proxy/ProxyRecord.h"
#include "tests/PoolInspector.h"
#include "tests/soak/FailingAllocation.h"

namespace zisoak {

namespace {

const long kMissing = -2147483647L - 1;
long long g_nOperations = 0;

void Check(bool ok, const std::string& what) {
    if (!ok)
        RC_FAIL(what);
}

template <typename T> std::string Text(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

template <typename A, typename B>
void CheckEqual(const A& actual, const B& expected, const std::string& what) {
    if (!(actual == expected))
        RC_FAIL(what + ": the library gives " + Text(actual) + ", the model " + Text(expected));
}

// Arms the allocation failure around one library call, if the step asks for it; the
// model's own allocations stay outside.
class AllocationFault {
public:
    explicit AllocationFault(bool armed) : m_bArmed(armed) {
        if (m_bArmed)
            FailingAllocation::Arm();
    }
    ~AllocationFault() { FailingAllocation::Disarm(); }
    AllocationFault(const AllocationFault&) = delete;
    AllocationFault& operator=(const AllocationFault&) = delete;

private:
    bool m_bArmed;
};

template <typename Call> auto Armed(bool armed, Call call) -> decltype(call()) {
    AllocationFault fault(armed);
    return call();
}

} // namespace

CSoakSystem::CSoakSystem(std::uint32_t firstListNumber, int maxSize)
    : m_market1(1), m_market2(2), m_format(nullptr),
      m_model(m_market1, m_market2, firstListNumber) {
    m_market1.Populate(m_service1);
    m_market2.Populate(m_service2);
    zqproxy::Reset(firstListNumber);
    m_aManagers[0] = std::make_unique<CStockkeyPoolMgr2>(maxSize);
    m_aManagers[0]->Init(&m_service1);
    m_model.Construct(0, maxSize);
    m_model.Init(0, 1);
}

CSoakSystem::~CSoakSystem() {
    // Stock keys first, while the services they hold references of still exist.
    for (auto& manager : m_aManagers)
        manager.reset();
    for (auto& key : m_aLoose)
        key.reset();
}

long long CSoakSystem::Operations() {
    return g_nOperations;
}

VUZorodir::IVUZorodir* CSoakSystem::Service(int number) {
    return number == 1 ? &m_service1 : number == 2 ? &m_service2 : nullptr;
}

void CSoakSystem::ApplyFaults(const SoakStep& step) {
    StepFaults faults;
    faults.strAttrRefused = step.strAttrRefused;
    faults.optBindRefused = step.optBindRefused;
    faults.bAllocFails = step.bAllocFails;
    faults.bOther = !step.vecRefusals.empty() || step.dRandomRefusal > 0;
    m_model.BeginStep(faults);
    zimem::CMemService* services[] = {&m_service1, &m_service2};
    std::uint32_t seed = step.nRandomSeed;
    for (zimem::CMemService* service : services) {
        if (!step.strAttrRefused.empty())
            service->RefuseAlways(zimem::Op::GetAttr, step.strAttrRefused);
        if (step.optBindRefused)
            service->RefuseAlways(zimem::Op::GetStockKey, *step.optBindRefused);
        for (const ScriptedRefusal& refusal : step.vecRefusals)
            service->Refuse(refusal.eOp, refusal.nTimes, refusal.strSymbol);
        if (step.dRandomRefusal > 0)
            service->RefuseRandomly(step.dRandomRefusal, seed++);
    }
}

void CSoakSystem::ClearFaults() {
    m_service1.ClearRefusals();
    m_service2.ClearRefusals();
    m_model.BeginStep(StepFaults());
}

void CSoakSystem::Run(const SoakStep& step) {
    ApplyFaults(step);
    const int kind = static_cast<int>(step.eKind);
    if (kind < static_cast<int>(StepKind::Construct)) {
        if (m_aManagers[step.nSlot])
            RunPool(step, *m_aManagers[step.nSlot]);
    } else if (kind < static_cast<int>(StepKind::KeyRelease)) {
        RunManagers(step);
    } else {
        RunKey(step);
    }
    ClearFaults();
    CheckBooks();
}

void CSoakSystem::Finish() {
    for (auto& manager : m_aManagers)
        manager.reset();
    for (auto& key : m_aLoose)
        key.reset();
    for (int slot = 0; slot < kManagerSlots; ++slot)
        m_model.Destroy(slot);
    for (int slot = 0; slot < kLooseSlots; ++slot)
        m_model.Loose(slot).reset();
    CheckBooks();
    Check(m_service1.Balanced(), "service 1 at the end: " + m_service1.Report());
    Check(m_service2.Balanced(), "service 2 at the end: " + m_service2.Report());
}

unsigned long CSoakSystem::ListNumber(const SoakStep& step) const {
    const auto& lists = m_model.Manager(step.nSlot)->mapLists;
    if (step.nListMode == 2 || lists.empty())
        return step.nListNumber + 1000;
    auto list = lists.begin();
    std::advance(list, static_cast<long>(step.nListNumber % lists.size()));
    const unsigned long number = list->first;
    return step.nListMode == 1 ? number + (1ul << 32) : number;
}

void CSoakSystem::RunPool(const SoakStep& step, CStockkeyPoolMgr2& manager) {
    const int slot = step.nSlot;
    const CString text(step.strText.c_str());
    const CString list(step.strList.c_str());
    const std::string what = Text(step);
    const bool armed = step.bAllocFails;
    FailingAllocation::Reset();
    ++g_nOperations;
    switch (step.eKind) {
    case StepKind::AddPoolStockKey: {
        const bool expected = m_model.AddPoolStockKey(slot, step.strText, step.bFlag1);
        CheckEqual(
            Armed(armed, [&] { return manager.AddPoolStockKey(text, step.bFlag1, step.bFlag2); }),
            expected, what);
        break;
    }
    case StepKind::DelPoolStockKey:
        CheckEqual(manager.DelPoolStockKey(text), m_model.DelPoolStockKey(slot, step.strText),
                   what);
        break;
    case StepKind::DelPoolStockKeyByKey:
    case StepKind::UseCount: {
        Target target;
        if (!Resolve(step.key, target))
            return;
        if (step.eKind == StepKind::UseCount)
            CheckEqual(manager.UseCount(target.pKey), m_model.UseCount(slot, target.pModel), what);
        else
            CheckEqual(manager.DelPoolStockKey(target.pKey),
                       m_model.DelPoolStockKey(slot, target.pModel), what);
        break;
    }
    case StepKind::GetPoolStockKey:
    case StepKind::Search: {
        const bool search = step.eKind == StepKind::Search;
        const CStockKey2* found = search ? manager.Search(text) : manager.GetPoolStockKey(text);
        const int expected = search ? m_model.Search(slot, step.strText)
                                    : m_model.GetPoolStockKey(slot, step.strText);
        Check((found == nullptr) == (expected == kNoKey), what + ": found or not");
        if (found)
            CheckKeyIs(found, expected, what);
        break;
    }
    case StepKind::CheckStockkey:
        m_model.CheckStockkey(slot, step.strList);
        Armed(armed, [&] { manager.CheckStockkey(list, step.bFlag2); });
        break;
    case StepKind::ClearPoolStockKey:
        m_model.ClearPoolStockKey(slot);
        manager.ClearPoolStockKey();
        break;
    case StepKind::ReclaimPoolStockKey:
        m_model.ReclaimPoolStockKey(slot);
        manager.ReclaimPoolStockKey();
        break;
    case StepKind::RenewPoolStockKey: {
        const bool expected = m_model.RenewPoolStockKey(slot, step.strText);
        CheckEqual(Armed(armed, [&] { return manager.RenewPoolStockKey(text); }), expected, what);
    } break;
    case StepKind::SetMaxUnusedPoolSize:
        m_model.SetMaxUnusedPoolSize(slot, step.nValue);
        manager.SetMaxUnusedPoolSize(step.nValue);
        break;
    case StepKind::AddPoolStockKeys: {
        const bool expected = m_model.AddPoolStockKeys(slot, step.strList, step.bFlag1);
        CheckEqual(Armed(armed, [&] { return manager.AddPoolStockKeys(list, step.bFlag1); }),
                   expected, what);
    } break;
    case StepKind::UpdatePoolStockKeys:
        CheckEqual(manager.UpdatePoolStockKeys(list, step.bFlag1), true, what);
        break;
    case StepKind::AddQuoteListWithData: {
        const unsigned long expected = m_model.AddQuoteListWithData(slot, step.strList);
        CheckEqual(
            Armed(armed,
                  [&] { return manager.AddQuoteListWithData(list, step.bFlag1, step.bFlag2); }),
            expected, what);
    } break;
    case StepKind::UpdateQuoteListWithData: {
        const unsigned long number = ListNumber(step);
        const bool expected =
            m_model.UpdateQuoteListWithData(slot, number, step.strList, step.bFlag3);
        zqproxy::RefuseUpdates(step.bFlag3 ? 1 : 0);
        const bool updated = Armed(armed, [&] {
            return manager.UpdateQuoteListWithData(number, list, step.bFlag1, step.bFlag2);
        });
        zqproxy::RefuseUpdates(0);
        CheckEqual(updated, expected, what + " with number " + Text(number));
        break;
    }
    case StepKind::RemoveQuoteListWithData: {
        const unsigned long number = ListNumber(step);
        CheckEqual(manager.RemoveQuoteListWithData(number),
                   m_model.RemoveQuoteListWithData(slot, number),
                   what + " with number " + Text(number));
        break;
    }
    case StepKind::UpdateStocksData: {
        manager.UpdateStocksData(step.nValue, list);
        const zqproxy::ProxyCall& call = zqproxy::Calls().back();
        Check(call.strFunction == "ZQUpdateData" && call.strText == step.strList &&
                  call.nArg1 == step.nValue && call.strExtra.empty(),
              what + ": the proxy's call");
        break;
    }
    case StepKind::DoZQSDataNotify: {
        // A block of exactly the payload's size, so that reading past it is caught.
        std::unique_ptr<unsigned char[]> payload(new unsigned char[step.vecPayload.size()]);
        std::copy(step.vecPayload.begin(), step.vecPayload.end(), payload.get());
        const long expected = m_model.DoZQSDataNotify(slot, step.nMessage,
                                                      step.bPayload ? &step.vecPayload : nullptr);
        const LONG_PTR data = step.bPayload ? reinterpret_cast<LONG_PTR>(payload.get()) : 0;
        CheckEqual(Armed(armed, [&] { return manager.DoZQSDataNotify(step.nMessage, data); }),
                   expected, what);
        break;
    }
    default:
        break;
    }
    // Exactly the allocation the model expected to fail: the first new stock key.
    const int expectedFailures = armed && !m_model.Faults().bAllocFails ? 1 : 0;
    CheckEqual(FailingAllocation::Failures(), expectedFailures, what + ": allocations failed");
}

void CSoakSystem::RunManagers(const SoakStep& step) {
    const int slot = step.nSlot;
    const int other = step.nOther;
    switch (step.eKind) {
    case StepKind::Construct:
        m_aManagers[slot].reset();
        m_aManagers[slot] = std::make_unique<CStockkeyPoolMgr2>(step.nValue);
        m_model.Construct(slot, step.nValue);
        break;
    case StepKind::CopyConstruct:
        if (!m_aManagers[other])
            return;
        m_aManagers[slot] = std::make_unique<CStockkeyPoolMgr2>(*m_aManagers[other]);
        m_model.CopyConstruct(slot, other);
        break;
    case StepKind::Assign:
        if (!m_aManagers[slot] || !m_aManagers[other])
            return;
        *m_aManagers[slot] = *m_aManagers[other];
        m_model.Assign(slot, other);
        break;
    case StepKind::Swap:
        if (!m_aManagers[slot] || !m_aManagers[other])
            return;
        m_aManagers[slot]->swap(*m_aManagers[other]);
        m_model.Swap(slot, other);
        break;
    case StepKind::Destroy:
        if (!m_aManagers[slot])
            return;
        m_aManagers[slot].reset();
        m_model.Destroy(slot);
        break;
    case StepKind::Init:
        if (!m_aManagers[slot])
            return;
        CheckEqual(m_aManagers[slot]->Init(Service(other)), m_model.Init(slot, other),
                   "pool" + Text(slot) + ".Init");
        break;
    default:
        break;
    }
    ++g_nOperations;
}

bool CSoakSystem::Resolve(const KeyRef& ref, Target& target) {
    target = Target();
    switch (ref.eKind) {
    case KeyRef::kNull:
        return true;
    case KeyRef::kLoose:
        if (!m_aLoose[ref.nSlot])
            return false;
        target.pKey = m_aLoose[ref.nSlot].get();
        target.pModel = &*m_model.Loose(ref.nSlot);
        return true;
    case KeyRef::kPool: {
        if (!m_aManagers[ref.nSlot])
            return false;
        CStockKey2* key = m_aManagers[ref.nSlot]->GetPoolStockKey(ref.strSymbol.c_str());
        const int id = m_model.GetPoolStockKey(ref.nSlot, ref.strSymbol);
        Check((key == nullptr) == (id == kNoKey), "pool" + Text(ref.nSlot) + ".GetPoolStockKey(\"" +
                                                      ref.strSymbol + "\"): found or not");
        if (!key)
            return false;
        CheckKeyIs(key, id, "pool" + Text(ref.nSlot) + "[\"" + ref.strSymbol + "\"]");
        target.pKey = key;
        target.pModel = &m_model.Key(id);
        return true;
    }
    }
    return false;
}

void CSoakSystem::RunKey(const SoakStep& step) {
    if (step.eKind == StepKind::DestroyKey) {
        const int slot = step.nSlot % kLooseSlots;
        if (!m_aLoose[slot])
            return;
        m_aLoose[slot].reset();
        m_model.Loose(slot).reset();
        ++g_nOperations;
        return;
    }
    Target target;
    if (!Resolve(step.key, target))
        return;
    if (step.eKind == StepKind::CopyKey && !target.pKey) {
        // A stock key of the soak's own that was never bound.
        const int slot = step.nSlot % kLooseSlots;
        m_aLoose[slot] = std::make_unique<CStockKey2>();
        m_model.Loose(slot) = KeyModel();
        ++g_nOperations;
        return;
    }
    if (!target.pKey)
        return;
    CStockKey2& key = *target.pKey;
    KeyModel& model = *target.pModel;
    const bool faults = m_model.Faults().bOther;
    const bool bound = model.nService != 0;
    const std::string what = Text(step);
    ++g_nOperations;
    switch (step.eKind) {
    case StepKind::KeyRelease:
        key.Release();
        m_model.Release(model);
        break;
    case StepKind::KeyCreate: {
        const bool expected = step.nOther != 0;
        CheckEqual(key.Create(Service(step.nOther), step.strText.c_str(), step.bFlag1), expected,
                   what);
        if (expected)
            m_model.Bind(model, step.nOther, step.strText);
        break;
    }
    case StepKind::KeyCreateFromKey: {
        VUZorodir::IStockKey* raw = step.bFlag1 ? nullptr : m_service1.GetStockKey("A");
        CheckEqual(key.Create(raw) == (raw ? &key : nullptr), true, what);
        if (raw)
            raw->Release();
        break;
    }
    case StepKind::RefTickID:
    case StepKind::UnrefTickID:
    case StepKind::AddRefKData: {
        bool done;
        if (step.eKind == StepKind::RefTickID)
            done = key.RefTickID(step.nValue);
        else if (step.eKind == StepKind::UnrefTickID)
            done = key.UnrefTickID(step.nValue);
        else
            done = key.AddRefKData(step.nValue);
        if (!bound || !faults)
            CheckEqual(done, bound, what);
        if (!done)
            break;
        if (step.eKind == StepKind::RefTickID)
            model.setTicks.insert(step.nValue);
        else if (step.eKind == StepKind::UnrefTickID)
            model.setTicks.erase(step.nValue);
        else
            model.setKData.insert(step.nValue);
        break;
    }
    case StepKind::RemoveRefKData: {
        const bool referenced = model.setKData.count(step.nValue) != 0;
        const bool done = key.RemoveRefKData(step.nValue);
        if (!faults)
            CheckEqual(done, referenced, what);
        Check(!done || referenced, what + ": gave back a frequency never referenced");
        model.setKData.erase(done ? step.nValue : -1);
        break;
    }
    case StepKind::GetKData:
        CheckEqual(key.GetKData(step.nValue) != nullptr, model.setKData.count(step.nValue) != 0,
                   what);
        break;
    case StepKind::OnSymbolTickNotify: {
        std::vector<VUZorodir::RTDataArgs> records = step.vecRecords;
        VUZorodir::RTDataArgs held = {0, 0, 0};
        std::vector<VUZorodir::RTDataArgs*> applied;
        if (step.bFlag2)
            applied.push_back(&held);
        std::vector<VUZorodir::RTDataArgs*> expected = applied;
        VUZorodir::RTDataArgs* first = step.bFlag1 || records.empty() ? nullptr : records.data();
        for (int i = 0; first && i < step.nCount; ++i) {
            if (model.setTicks.count(records[static_cast<std::size_t>(i)].nTickID))
                expected.push_back(&records[static_cast<std::size_t>(i)]);
        }
        const bool done = key.OnSymbolTickNotify(first, step.nCount, applied);
        Check(applied == expected, what + ": the applied records");
        if (!first)
            CheckEqual(done, false, what);
        else if (!expected.empty())
            CheckEqual(done, true, what);
        else if (!bound || !faults)
            CheckEqual(done, bound, what);
        break;
    }
    case StepKind::OnSymbolTickListNotify: {
        std::vector<VUZorodir::RTDataArgs> records = step.vecRecords;
        VUZorodir::RTDataArgs* record = step.bFlag1 || records.empty() ? nullptr : records.data();
        std::vector<VUZorodir::RTDataArgs*> applied;
        const bool expected = record && model.setTicks.count(record->nTickID);
        CheckEqual(key.OnSymbolTickListNotify(record, applied), expected, what);
        CheckEqual(applied.size(), expected ? 1u : 0u, what + ": applied records");
        break;
    }
    case StepKind::OnHistDataChangeNotify: {
        int index1 = -77;
        int index2 = -77;
        const bool expected = model.setKData.count(step.nValue) != 0;
        CheckEqual(key.OnHistDataChangeNotify(step.nValue, 10, 20, 30, 40, 50, 60, index1, index2),
                   expected, what);
        CheckEqual(index1, expected ? -1 : -77, what + ": first index");
        CheckEqual(index2, expected ? -1 : -77, what + ": second index");
        break;
    }
    case StepKind::OnMinDataNotify:
        CheckEqual(key.OnMinDataNotify(), true, what);
        break;
    case StepKind::OnSymbolSunriseNotify:
    case StepKind::OnSymbolQuoteNotify:
    case StepKind::UpdateQuote: {
        bool done;
        if (step.eKind == StepKind::OnSymbolSunriseNotify)
            done = key.OnSymbolSunriseNotify();
        else if (step.eKind == StepKind::OnSymbolQuoteNotify)
            done = key.OnSymbolQuoteNotify();
        else
            done = key.UpdateQuote();
        if (!bound || !faults)
            CheckEqual(done, bound, what);
        break;
    }
    case StepKind::IsMyID: {
        const bool named = key.IsMyID(step.strText.c_str());
        if (!faults || !bound || step.strText.empty())
            CheckEqual(named, m_model.NamesKey(model, step.strText), what);
        break;
    }
    case StepKind::ReadFields:
        ReadFields(key, model);
        break;
    case StepKind::CopyKey: {
        const int slot = step.nSlot % kLooseSlots;
        KeyModel copy = model;
        m_aLoose[slot] = std::make_unique<CStockKey2>(key);
        m_model.Loose(slot) = copy;
        break;
    }
    case StepKind::AssignKey: {
        Target source;
        if (!Resolve(step.key2, source) || !source.pKey)
            return;
        KeyModel copy = *source.pModel;
        key = *source.pKey;
        model = copy;
        break;
    }
    default:
        break;
    }
}

void CSoakSystem::ReadFields(CStockKey2& key, const KeyModel& model) {
    struct Query {
        int kind;
        int option;
    };
    const Query queries[] = {{1, 8}, {1, 7}, {2, -1}, {3, 7}, {0, 8}};
    for (const Query& query : queries) {
        CheckEqual(std::string(key.GetAttrFieldString(query.kind, query.option, -1)),
                   m_model.AttrText(model, query.kind, query.option),
                   "GetAttrFieldString(" + Text(query.kind) + ", " + Text(query.option) + ")");
    }
    for (int field : {110, 111, 112, 113})
        CheckEqual(key.GetAttrField(field), m_model.AttrField(model, field),
                   "GetAttrField(" + Text(field) + ")");
    const bool attributes = m_model.AttrField(model, 112) != kMissing;
    CheckEqual(key.GetAttr() != nullptr, attributes, "GetAttr");
    CheckEqual(key.GetDecimalPoint(), attributes ? 2 : 0, "GetDecimalPoint");
    CheckEqual(key.IsTFXStockM(), false, "IsTFXStockM");
    CheckEqual(key.GetTradingUnit(), 1L, "GetTradingUnit");
    CheckEqual(key.GetDBLotSize(VUZorodir::FREQ_DAY), model.nService ? 1000L : 0L, "GetDBLotSize");
    int spread = -5;
    const long found = key.FindSpread(&m_format, 100, &spread);
    CheckEqual(found == 1 && spread == (attributes ? 1 : -5), true, "FindSpread");
    CheckEqual(std::string(key.GetPriceDiffString(&m_format, 10, 5)),
               attributes ? std::string("+0.05") : std::string("--"), "GetPriceDiffString");
    CheckEqual(std::string(key.GetPriceDiffString(nullptr, 10, 5)), std::string("--"),
               "GetPriceDiffString without a format helper");
    // Without a format helper every text getter gives the empty text.
    const CString none[] = {key.GetFieldString(nullptr, 1, 0, 0),
                            key.GetPriceFieldString(nullptr, 1),
                            key.GetVolumeFieldString(nullptr, 1, 0, 0),
                            key.GetTickFieldString(nullptr, 1, 0, 0, 0, 0),
                            key.GetTickPriceFieldString(nullptr, 1, 0, 0, 0, 0),
                            key.GetTickVolumeFieldString(nullptr, 1, 0, 0, 0, 0)};
    for (const CString& text : none)
        CheckEqual(std::string(text), std::string(), "a text getter without a format helper");
    // The quote may or may not be bound; these must answer either way.
    key.GetField(1);
    key.GetPriceField(1);
    key.GetVolumeField(1);
    key.GetFieldString(&m_format, 1, 0, 0);
    key.GetPriceFieldString(&m_format, 1);
    key.GetVolumeFieldString(&m_format, 1, 0, 0);
    if (!model.nService) {
        CheckEqual(key.GetPriceField(1), kMissing, "GetPriceField unbound");
        CheckEqual(std::string(key.GetPriceFieldString(&m_format, 1)), std::string(),
                   "GetPriceFieldString unbound");
    }
    // A tick id nobody subscribes.
    CheckEqual(key.GetTickField(99, 0, 0), 0L, "GetTickField(99)");
    CheckEqual(key.GetTickPriceField(99, 0, 0), kMissing, "GetTickPriceField(99)");
    CheckEqual(key.GetTickVolumeField(99, 0, 0), -2147483648.0, "GetTickVolumeField(99)");
    CheckEqual(key.GetTickSize(99), 0, "GetTickSize(99)");
    CheckEqual(std::string(key.GetTickFieldString(&m_format, 99, 0, 0, 0, 0)), std::string("0"),
               "GetTickFieldString(99)");
    CheckEqual(std::string(key.GetTickPriceFieldString(&m_format, 99, 0, 0, 0, 0)),
               std::string("--"), "GetTickPriceFieldString(99)");
    for (int tickId : model.setTicks) {
        key.GetTickField(tickId, 0, 1);
        key.GetTickPriceFieldString(&m_format, tickId, 0, 0, 0, 0);
        key.GetTickVolumeFieldString(&m_format, tickId, 0, 1, 0, 0);
        key.GetTickSize(tickId);
    }
    key.RefTAData(3);
}

void CSoakSystem::CheckKeyIs(const CStockKey2* key, int id, const std::string& where) {
    auto known = m_mapKeyObjects.find(id);
    if (known != m_mapKeyObjects.end()) {
        Check(known->second == key,
              where + ": not the stock key the model expects (" + Text(id) + ")");
        return;
    }
    // A stock key new to the model must be an object no other live stock key is.
    auto taken = m_mapKeyIds.find(key);
    Check(taken == m_mapKeyIds.end(),
          where + ": a new stock key expected, but the library gives stock key " +
              (taken == m_mapKeyIds.end() ? std::string() : Text(taken->second)));
    m_mapKeyIds[key] = id;
    m_mapKeyObjects[id] = key;
}

void CSoakSystem::CheckBooks() {
    m_model.Collect();
    for (auto known = m_mapKeyObjects.begin(); known != m_mapKeyObjects.end();) {
        if (m_model.Keys().count(known->first)) {
            ++known;
            continue;
        }
        m_mapKeyIds.erase(known->second);
        known = m_mapKeyObjects.erase(known);
    }
    for (int slot = 0; slot < kManagerSlots; ++slot) {
        const std::string where = "pool" + Text(slot);
        const std::optional<ManagerModel>& model = m_model.Manager(slot);
        Check(bool(m_aManagers[slot]) == bool(model), where + ": exists");
        if (!model)
            continue;
        const CStockkeyPoolMgr2& manager = *m_aManagers[slot];
        CPoolInspector books(manager);
        const std::vector<PoolEntryView> entries = books.Entries();
        CheckEqual(entries.size(), model->mapRegistry.size(), where + ": registry size");
        auto expected = model->mapRegistry.begin();
        for (const PoolEntryView& entry : entries) {
            const std::string at = where + " entry \"" + entry.strSymbol + "\"";
            CheckEqual(entry.strSymbol, expected->first, where + ": registry symbols");
            const EntryModel& counts = m_model.Entry(expected->second);
            CheckEqual(entry.nUseCount, counts.nUseCount, at + ": use count");
            CheckEqual(entry.bKeep, counts.bKeep, at + ": keep flag");
            CheckKeyIs(entry.pStockKey, counts.nKey, at);
            ++expected;
        }
        const StoreModel& store = m_model.StoreOf(slot);
        const std::vector<CStockKey2*> unused = books.Unused();
        CheckEqual(unused.size(), store.vecKeys.size(), where + ": unused store size");
        for (std::size_t i = 0; i < unused.size(); ++i)
            CheckKeyIs(unused[i], store.vecKeys[i], where + " unused store at " + Text(i));
        CheckEqual(manager.GetMaxUnusedPoolSize(), store.nMaxSize, where + ": store maximum");
        std::map<unsigned long, std::string> lists(model->mapLists.begin(), model->mapLists.end());
        Check(books.QuoteLists() == lists, where + ": quote lists");
        Check(books.Service() == Service(model->nService), where + ": service");
        for (int other = slot + 1; other < kManagerSlots; ++other) {
            const std::optional<ManagerModel>& theirs = m_model.Manager(other);
            if (!theirs)
                continue;
            CheckEqual(books.SharesStoreWith(*m_aManagers[other]), model->nStore == theirs->nStore,
                       where + " shares its store with pool" + Text(other));
            for (const auto& entry : model->mapRegistry) {
                auto match = theirs->mapRegistry.find(entry.first);
                if (match == theirs->mapRegistry.end())
                    continue;
                CheckEqual(books.SharesEntriesWith(*m_aManagers[other], entry.first),
                           entry.second == match->second,
                           where + " shares \"" + entry.first + "\" with pool" + Text(other));
            }
        }
    }
    Check(zqproxy::Lists() == m_model.Proxy().mapLists, "the quote proxy's lists");
    Check(m_service1.Faults().empty(), "service 1: " + m_service1.Report());
    Check(m_service2.Faults().empty(), "service 2: " + m_service2.Report());
    if (m_model.Empty()) {
        CheckEqual(m_service1.Outstanding(), 0L,
                   "service 1 with nothing left: " + m_service1.Report());
        CheckEqual(m_service2.Outstanding(), 0L,
                   "service 2 with nothing left: " + m_service2.Report());
    }
}

} // namespace zisoak
