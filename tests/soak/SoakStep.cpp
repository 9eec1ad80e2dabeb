/*
 * Generates one soak step and prints it. GenStep draws a kind by weight, lets that kind's traits
 * draw the arguments, and then MakeFaults adds the refusals, failing allocations and callbacks the
 * traits permit. Several faults exclude one another, so the order of the draws in MakeFaults
 * matters: later ones check or clear what earlier ones set. The output operator prints the same
 * fields, so a shrunk failing sequence shows its faults along with its calls.
 */
#include "tests/soak/SoakStep.h"

#include "tests/soak/SoakDraw.h"
#include "tests/soak/StepTraits.h"

namespace zisoak {

namespace {

// Needs a step whose traits list at least one operation, which MakeFaults checks first. Nine times
// in ten the callback hangs on one of those operations, otherwise on any operation of the service.
CallBackFault MakeCallBack(const StepTraits& step) {
    CallBackFault callBack;
    const OpList& ops = step.ops;
    callBack.eOp =
        Chance(90) ? ops.aOps[Pick(ops.nCount)] : static_cast<zimem::Op>(Pick(zimem::kOpCount));
    callBack.nTimes = Chance(25) ? -1 : 1;
    const bool pool = step.eGroup != StepGroup::kKey;
    // Relies on InnerCall listing the pool calls before kFirstKeyCall and the key calls from there
    // on. Steps on a key get only key calls, other steps only pool calls.
    const int first = pool ? 0 : kFirstKeyCall;
    const int last = pool ? kFirstKeyCall : kInnerCallCount;
    callBack.eCall = static_cast<InnerCall>(first + Pick(last - first));
    if (pool)
        callBack.nSlot = Slot();
    // Comes last because the chosen call decides which further arguments are drawn.
    Traits(callBack.eCall).draw(callBack);
    return callBack;
}

void MakeFaults(SoakStep& step) {
    const StepTraits& traits = Traits(step.eKind);
    if (Chance(20))
        step.strAttrRefused = SymbolId();
    if (traits.Has(kExactBinding)) {
        // Never the empty text: a refusal for "" would refuse every symbol.
        if (Chance(15)) {
            const std::string text = HostText();
            if (!text.empty())
                step.optBindRefused = text;
        }
    }
    // Clears the refusal after the draw, so the kind's trait wins over the 20 percent chance
    // above.
    if (traits.Has(kNoAttrRefusal))
        step.strAttrRefused.clear();
    static const zimem::Op kOthers[] = {zimem::Op::RequestQuote,  zimem::Op::GetQuote,
                                        zimem::Op::Update,        zimem::Op::AddTickRef,
                                        zimem::Op::RemoveTickRef, zimem::Op::GetTick,
                                        zimem::Op::AddKDataRef,   zimem::Op::RemoveKDataRef,
                                        zimem::Op::GetKData,      zimem::Op::IsMyID};
    const int scripted = Chance(25) ? 1 + Pick(2) : 0;
    for (int i = 0; i < scripted; ++i) {
        // The 10 is the length of kOthers and must change with it.
        step.vecRefusals.push_back({kOthers[Pick(10)],
                                    *rc::gen::elementOf(std::vector<int>{1, 2, -1}),
                                    Chance(50) ? std::string() : SymbolId()});
    }
    // Random refusals are kept away from kinds that need exact binding, since they could strike a
    // binding the step depends on.
    if (!traits.Has(kExactBinding) && Chance(25)) {
        step.dRandomRefusal = *rc::gen::elementOf(std::vector<double>{0.05, 0.3, 1.0});
        step.nRandomSeed = *rc::gen::arbitrary<std::uint32_t>();
        step.strAttrRefused.clear(); // random refusals cover GetAttr as well
    }
    // At most one of the two allocation faults is set: the numbered one below is drawn only if
    // this one is off. A negative nFailAllocation means that no numbered allocation fails.
    if (traits.Has(kNewKeyMayFail))
        step.bAllocFails = Chance(20);
    // Any allocation of the call, mostly one of the first few it makes.
    if (!step.bAllocFails && traits.nFailPercent > 0 && Chance(traits.nFailPercent))
        step.nFailAllocation = Chance(50) ? Pick(3) : Pick(12);
    // Not with an allocation failing: the service's copy of the callback would be one.
    if (!step.bAllocFails && step.nFailAllocation < 0 && traits.ops.nCount > 0 && Chance(20))
        step.optCallBack = MakeCallBack(traits);
    // From inside a getter a binding is made, and must be the model's to know.
    if (step.optCallBack && step.optCallBack->eCall == InnerCall::KeyCreate && traits.Has(kGetter))
        step.dRandomRefusal = 0.0;
}

void ShowCallBack(std::ostream& out, const CallBackFault& callBack) {
    out << " [inside " << (callBack.nTimes < 0 ? "every " : "the first ")
        << zimem::OpName(callBack.eOp) << ": ";
    if (IsPoolCall(callBack.eCall))
        out << "pool" << callBack.nSlot << " (or the step's manager) ";
    else
        out << "the stock key ";
    out << InnerCallName(callBack.eCall);
    Traits(callBack.eCall).show(out, callBack);
    out << "]";
}

// Every kind as often as its weight says. Shrinks towards the first kind, as a plain pick
// does.
StepKind Kind() {
    // Walks the weights, subtracting each one passed. With weights 3, 2 and 5, a draw of 4 passes
    // the first, leaves 1 and stops at the second kind. A kind of weight 0 is never chosen, and
    // the walk ends within the table because the draw is below the total.
    auto weight = [](int kind) { return Traits(static_cast<StepKind>(kind)).nWeight; };
    int total = 0;
    for (int kind = 0; kind < kStepKindCount; ++kind)
        total += weight(kind);
    int drawn = Pick(total);
    int kind = 0;
    while (drawn >= weight(kind))
        drawn -= weight(kind++);
    return static_cast<StepKind>(kind);
}

} // namespace

rc::Gen<SoakStep> GenStep() {
    return rc::gen::exec([] {
        SoakStep step;
        step.eKind = Kind();
        // The kind has to be drawn before this, because its traits decide whether a slot is
        // needed, how the arguments are drawn and which faults may follow.
        const StepTraits& traits = Traits(step.eKind);
        if (traits.Has(kSlot))
            step.nSlot = Slot();
        traits.draw(step);
        MakeFaults(step);
        return step;
    });
}

// Prints a fault only when it is active, so an empty text, an unset option, a zero rate or a
// negative allocation number leaves no trace. A new fault field needs a line here, or a failure
// caused by it would print as a plain call.
std::ostream& operator<<(std::ostream& out, const SoakStep& step) {
    Traits(step.eKind).show(out, step);
    if (!step.strAttrRefused.empty())
        out << " [GetAttr fails for \"" << step.strAttrRefused << "\"]";
    if (step.optBindRefused)
        out << " [GetStockKey fails for \"" << *step.optBindRefused << "\"]";
    for (const ScriptedRefusal& refusal : step.vecRefusals)
        out << " [" << zimem::OpName(refusal.eOp) << " fails " << refusal.nTimes << "x"
            << (refusal.strSymbol.empty() ? "" : " for \"" + refusal.strSymbol + "\"") << "]";
    if (step.dRandomRefusal > 0)
        out << " [random refusals " << step.dRandomRefusal << ", seed " << step.nRandomSeed << "]";
    if (step.bAllocFails)
        out << " [a new stock key cannot be allocated]";
    if (step.nFailAllocation >= 0)
        out << " [allocation " << step.nFailAllocation << " of the call fails]";
    if (step.optCallBack)
        ShowCallBack(out, *step.optCallBack);
    return out;
}

} // namespace zisoak
