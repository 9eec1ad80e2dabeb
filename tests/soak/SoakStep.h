// SoakStep: one step of the soak: an operation of a pool manager or a stock key, with its
// arguments, and the faults that the services and the allocator inject while it runs: calls
// refused, an allocation failing, a callback that calls the library from inside the call.
// Steps name managers and stock keys by slot and symbol text, so that any sequence of
// them is valid and a shrunk sequence still means what it says.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <rapidcheck.h>

#include "memservice/MemOp.h"
#include "service/ServiceTypes.h"
#include "tests/soak/PoolModel.h"

namespace zisoak {

// The kinds, in the order they are drawn in (a shrunk step tends to the first); what each
// is and does is its row of StepTraits.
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
    Count // the number of kinds, not one itself
};

// A stock key: a manager's entry for a symbol, a stock key the soak holds itself, or null.
// A manager's entry is named by its symbol or, when the manager has none for it, by its
// place among the entries of every manager in turn (nIndex, when not negative), so that
// most steps meet a stock key.
struct KeyRef {
    enum Kind { kPool, kLoose, kNull } eKind = kPool;
    int nSlot = 0;
    std::string strSymbol;
    int nIndex = -1;
};

// What a service callback calls in the library from inside the step's call: an operation of
// the step's manager (or of one sharing its store), or of the step's stock key; the
// manager's first. Which of them read and which would change the books, and so are refused
// (the stock key's but from inside a getter), is each call's row of StepTraits.
enum class InnerCall {
    AddPoolStockKey,
    DelPoolStockKey,
    DelPoolStockKeyByKey,
    ClearPoolStockKey,
    ReclaimPoolStockKey,
    RenewPoolStockKey,
    SetMaxUnusedPoolSize,
    CheckStockkey,
    AddPoolStockKeys,
    AddQuoteListWithData,
    UpdateQuoteListWithData,
    RemoveQuoteListWithData,
    DoZQSDataNotify,
    AssignPool,
    SwapPool,
    Search,
    GetPoolStockKey,
    UseCount,
    GetMaxUnusedPoolSize,
    UpdatePoolStockKeys,
    // The stock key's.
    KeyRelease,
    KeyCreate,
    RefTickID,
    UnrefTickID,
    AddRefKData,
    RemoveRefKData,
    UpdateQuote,
    OnSymbolTickNotify,
    OnSymbolTickListNotify,
    OnHistDataChangeNotify,
    OnMinDataNotify,
    OnSymbolSunriseNotify,
    OnSymbolQuoteNotify,
    AssignKey,
    GetKData,
    GetAttrFieldString,
    Count // the number of calls, not one itself
};

struct CallBackFault {
    zimem::Op eOp = zimem::Op::GetAttr;
    int nTimes = 1; // or -1: inside every call of the op
    InnerCall eCall = InnerCall::AddPoolStockKey;
    int nSlot = 0;  // the manager called, when it shares the step's store (else the step's own)
    int nOther = 0; // the other manager of an assignment or swap
    std::string strText;
    std::string strList;
    int nValue = 0;
    bool bFlag = false;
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
    // List numbers: 0, the n-th number the manager holds; 1, raw.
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
    int nFailAllocation = -1; // the call's allocation of this index fails (or none)
    std::optional<CallBackFault> optCallBack;
};

std::ostream& operator<<(std::ostream& out, const SoakStep& step);

// A step of any kind, drawn as its row of StepTraits says, with its faults.
rc::Gen<SoakStep> GenStep();

} // namespace zisoak
