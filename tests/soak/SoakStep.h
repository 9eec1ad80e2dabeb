// SoakStep: one step of the soak: an operation of a pool manager or a stock key, with its
// arguments, and the faults that the services and the allocator inject while it runs.
// Steps name managers and stock keys by slot and symbol text, so that any sequence of
// them is valid and a shrunk sequence still means what it says.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <rapidcheck.h>

#include "service/ServiceTypes.h"
#include "sim/MemOp.h"

namespace zisoak {

enum class StepKind {
    // Single symbols.
    AddPoolStockKey,
    DelPoolStockKey,
    DelPoolStockKeyByKey,
    GetPoolStockKey,
    Search,
    UseCount,
    CheckStockkey,
    ClearPoolStockKey,
    ReclaimPoolStockKey,
    RenewPoolStockKey,
    SetMaxUnusedPoolSize,
    // Lists.
    AddPoolStockKeys,
    UpdatePoolStockKeys,
    AddQuoteListWithData,
    UpdateQuoteListWithData,
    RemoveQuoteListWithData,
    UpdateStocksData,
    DoZQSDataNotify,
    // Managers.
    Construct,
    CopyConstruct,
    Assign,
    Swap,
    Destroy,
    Init,
    // Stock keys.
    KeyRelease,
    KeyCreate,
    KeyCreateFromKey,
    RefTickID,
    UnrefTickID,
    AddRefKData,
    RemoveRefKData,
    GetKData,
    OnSymbolTickNotify,
    OnSymbolTickListNotify,
    OnHistDataChangeNotify,
    OnMinDataNotify,
    OnSymbolSunriseNotify,
    OnSymbolQuoteNotify,
    UpdateQuote,
    IsMyID,
    ReadFields,
    CopyKey,
    AssignKey,
    DestroyKey,
    Count
};

// A stock key: a manager's entry for a symbol, a stock key the soak holds itself, or null.
struct KeyRef {
    enum Kind { kPool, kLoose, kNull } eKind = kPool;
    int nSlot = 0;
    std::string strSymbol;
};

struct ScriptedRefusal {
    zimem::Op eOp;
    int nTimes;
    std::string strSymbol;
};

struct SoakStep {
    StepKind eKind = StepKind::AddPoolStockKey;
    int nSlot = 0;  // the manager (or the soak's own stock key for CopyKey, DestroyKey)
    int nOther = 0; // a second manager, a service number, a size
    std::string strText;
    std::string strList;
    bool bFlag1 = false;
    bool bFlag2 = false;
    bool bFlag3 = false;
    int nValue = 0;
    KeyRef key;
    KeyRef key2;
    // List numbers: 0, the n-th number the manager holds; 1, the same past 32 bits; 2, raw.
    int nListMode = 0;
    unsigned long nListNumber = 0;
    // DoZQSDataNotify.
    unsigned nMessage = 0;
    bool bPayload = true;
    std::vector<unsigned char> vecPayload;
    // Tick notifications.
    std::vector<VUZorodir::RTDataArgs> vecRecords;
    int nCount = 0;

    // Faults.
    std::string strAttrRefused;
    std::optional<std::string> optBindRefused;
    std::vector<ScriptedRefusal> vecRefusals;
    double dRandomRefusal = 0.0;
    std::uint32_t nRandomSeed = 0;
    bool bAllocFails = false;
};

std::ostream& operator<<(std::ostream& out, const SoakStep& step);

rc::Gen<SoakStep> GenStep();

// Whether the books after this step may depend on which GetAttr and GetStockKey calls
// fail; such steps get only faults that the model can follow.
bool NeedsExactBinding(StepKind kind);

} // namespace zisoak
