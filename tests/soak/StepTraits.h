// StepTraits: what the soak knows of each step kind and of each call a callback makes, one
// row a kind in a table indexed by the enum: its name, how often it is drawn, what it draws
// and how it is shown, the service calls its callback may sit in, and the facts that decide
// its faults and checks. Adding a kind is adding its row (and, where it runs differently,
// its case in CSoakSystem). The tables are constant; nothing here changes state.
#pragma once

#include <ostream>

#include "memservice/MemOp.h"
#include "tests/soak/SoakStep.h"

namespace zisoak {

constexpr int kStepKindCount = static_cast<int>(StepKind::Count);
constexpr int kInnerCallCount = static_cast<int>(InnerCall::Count);

// Which objects a step works on, and so which part of CSoakSystem runs it.
enum class StepGroup {
    kPool,     // a call of manager nSlot
    kManagers, // making, copying, swapping, destroying or initialising a manager
    kKey       // a call of the stock key `key` names, or of the soak's own stock keys
};

// Facts about a step kind, as bits of StepTraits::nFlags.
enum StepFlag : unsigned {
    kSlot = 1u << 0, // nSlot is drawn: the manager, or the soak's own stock key
    // The books after it depend on which GetStockKey calls fail (and, but for KeyCreate,
    // which GetAttr calls): it gets a binding refusal the model can follow, never random ones.
    kExactBinding = 1u << 1,
    kNoAttrRefusal = 1u << 2, // GetAttr is not refused for one symbol throughout
    kNewKeyMayFail = 1u << 3, // it makes stock keys, the first of which may not be allocated
    // Its call may pass running out of memory on (a manager's with the books as they were):
    // it allocates, or asks the service for what it may run out of memory making. Giving
    // uses back never does.
    kMayThrow = 1u << 4,
    kKeyArgument = 1u << 5,  // a manager's call taking the stock key `key` names
    kAnswersKey = 1u << 6,   // a manager's call answering a stock key, compared by identity
    kNumbersLists = 1u << 7, // it may have the quote proxy number a list
    kNamesList = 1u << 8,    // it names a quote list by a number chosen from the books
    kGetter = 1u << 9,       // a getter: what it calls back is made, not refused
    kLetsGo = 1u << 10       // it gives back or rebinds its stock key, unbound in between
};

// The service calls a step's callback is most likely to sit in, in the order drawn from.
struct OpList {
    zimem::Op aOps[5];
    int nCount;
};

template <typename... Ops> constexpr OpList MakeOps(Ops... ops) {
    return OpList{{ops...}, static_cast<int>(sizeof...(ops))};
}

struct StepTraits {
    StepKind eKind;
    const char* szName;
    StepGroup eGroup;
    int nWeight; // how many times as often as a kind of weight 1 it is drawn
    unsigned nFlags;
    // How often (percent) an allocation of the call is made to fail, when no new stock key
    // is: mostly the calls that allocate, where a failure is most often reached; the others
    // now and then, which they must never notice; 0 for never.
    int nFailPercent;
    OpList ops;
    // Draws what the kind uses after its slot (each draw costs, and a shrunk step then shows
    // only what matters), and shows the step with its arguments.
    void (*draw)(SoakStep& step);
    void (*show)(std::ostream& out, const SoakStep& step);

    constexpr bool Has(unsigned flag) const { return (nFlags & flag) != 0; }
};

// Facts about a callback's call, as bits of InnerCallTraits::nFlags.
enum InnerFlag : unsigned {
    kCallsManager = 1u << 0, // a manager's call (else the step's stock key's)
    kReads = 1u << 1         // it reads only, and so answers from inside a call as always
};

struct InnerCallTraits {
    InnerCall eCall;
    const char* szName;
    unsigned nFlags;
    void (*draw)(CallBackFault& callBack);
    void (*show)(std::ostream& out, const CallBackFault& callBack);

    constexpr bool Has(unsigned flag) const { return (nFlags & flag) != 0; }
};

const StepTraits& Traits(StepKind kind);
const InnerCallTraits& Traits(InnerCall call);
// The names steps are shown by ("DelPoolStockKey(key)"); "?" for none of the kinds.
const char* StepName(StepKind kind);
const char* InnerCallName(InnerCall call);

inline bool IsPoolCall(InnerCall call) {
    return Traits(call).Has(kCallsManager);
}

inline bool IsReading(InnerCall call) {
    return Traits(call).Has(kReads);
}

// The callback's calls of a step that is not a stock key's: the managers' calls, which
// come first among the calls.
constexpr int kFirstKeyCall = static_cast<int>(InnerCall::KeyRelease);

} // namespace zisoak
