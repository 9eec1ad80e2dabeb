/*
 * Makes a soak step on the library's managers and stock keys and on a model of them, and fails the
 * test case where the two differ. Run gives the step's faults to the model and both services,
 * dispatches on the step's group, clears the faults and compares the books. Library calls go
 * through Guarded, which arms the allocation failure; the model then follows, told the library's
 * answer where refusals leave it open. A pool call that met a failed allocation is matched against
 * several replays of the model. Two maps, between stock key objects and the model's ids, carry
 * identity from step to step.
 */
#include "tests/soak/SoakSystem.h"

#include <algorithm>
#include <climits>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

#include <rapidcheck.h>

#include "platform/Exception.h"
#include "proxy/ProxyRecord.h"
#include "tests/PoolInspector.h"
#include "tests/soak/FailingAllocation.h"
#include "tests/soak/PlainText.h"
#include "tests/soak/StepTraits.h"

namespace zisoak {

namespace {

// Written as a subtraction because 2147483648 does not fit a 32-bit long: the minus sign would be
// applied to a literal of another type.
const long kMissing = -2147483647L - 1;
// One set of counters for the process, shared by all systems, so the figures add up over the
// sequences that are run. They do not influence any check.
SoakFigures g_figures;

// RC_FAIL throws out of the running test case, so statements after a failed check are not reached.
// The text is built by the caller even when the check holds; costly messages are therefore put
// together under an if instead.
void Check(bool ok, const std::string& what) {
    if (!ok)
        RC_FAIL(what);
}

// Goes through the type's stream operator, so a bool reads as 1 or 0 and a SoakStep as its
// operator<< prints it.
template <typename T> std::string Text(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The two sides may differ in type: they need an equality operator between them and a stream
// operator each. The message is put together only on a difference.
template <typename A, typename B>
void CheckEqual(const A& actual, const B& expected, const std::string& what) {
    if (!(actual == expected))
        RC_FAIL(what + ": the library gives " + Text(actual) + ", the model " + Text(expected));
}

std::string CountName(const CounterKey& key) {
    return "service " + Text(key.nService) + " \"" + key.strSymbol + "\" " +
           (key.bKData ? "K-line " : "tick ") + Text(key.nNumber);
}

// The references the service holds out for tick and K-line objects, by symbol and number,
// read from its report of what is outstanding.
std::map<CounterKey, long> ServiceObjects(const zimem::CMemService& service, int number) {
    // Turns the lines that begin with the held prefix into counts. "  held: tick A/5 x2" has its "
    // x" at position 16; the 8 characters after the prefix are "tick A/5", and the result is 2
    // added under the symbol A, tick, number 5. Lines naming anything but a tick or kdata object
    // are passed over.
    std::map<CounterKey, long> objects;
    std::istringstream report(service.Report());
    const std::string held = "  held: ";
    for (std::string line; std::getline(report, line);) {
        // Searched from the right, as the slash is below, since a symbol's own text may contain
        // either mark; the last one is the separator.
        const std::size_t times = line.rfind(" x");
        if (line.compare(0, held.size(), held) != 0 || times == std::string::npos)
            continue;
        std::string name = line.substr(held.size(), times - held.size());
        bool kdata = false;
        if (name.compare(0, 5, "tick ") == 0)
            name.erase(0, 5);
        else if (name.compare(0, 6, "kdata ") == 0) {
            kdata = true;
            name.erase(0, 6);
        } else {
            continue;
        }
        const std::size_t slash = name.rfind('/');
        // Added rather than assigned, so that several lines for one object sum up instead of the
        // last one winning.
        objects[CounterKey{number, name.substr(0, slash), kdata,
                           std::stoi(name.substr(slash + 1))}] += std::stol(line.substr(times + 2));
    }
    return objects;
}

// Compares one answer of the library with one of the model and returns the difference as text,
// empty when they agree. It does not fail by itself, because ChooseOutcome has to try an answer
// against several outcomes. The value counts only when both sides answered: after a throw it means
// nothing.
std::string AnswerDiffers(bool threw, long value, bool expectedThrow, long expectedValue,
                          const std::string& what) {
    if (threw != expectedThrow)
        return what + (threw ? ": threw for want of memory, where the model expects an answer"
                             : ": answered, where the model expects it to throw");
    if (!threw && value != expectedValue)
        return what + ": the library gives " + Text(value) + ", the model " + Text(expectedValue);
    return std::string();
}

} // namespace

// Library and model must start from the same state: the same two markets fill the services and
// feed the model, the proxy and the model begin with the same list number, and manager 0 is made
// and bound to service 1 on both sides. A change to the starting state has to be made on both, or
// the first CheckBooks fails.
CSoakSystem::CSoakSystem(std::uint32_t firstListNumber, int maxSize)
    : m_market1(1), m_market2(2), m_format(nullptr),
      m_model(m_market1, m_market2, firstListNumber) {
    m_market1.Populate(m_service1);
    m_market2.Populate(m_service2);
    zqproxy::Reset(firstListNumber);
    m_nProxyNext = firstListNumber;
    m_aManagers[0] = std::make_unique<CStockkeyPoolMgr2>(maxSize);
    m_aManagers[0]->Init(&m_service1);
    m_model.Construct(0, maxSize);
    m_model.Init(0, 1);
}

// Also the way out when a check has thrown in the middle of a sequence, so it compares nothing;
// the comparing end of a sequence is Finish. Resetting here, in the body, puts the managers and
// stock keys before the members' own destruction, whatever order those are declared in.
CSoakSystem::~CSoakSystem() {
    // Stock keys first, while the services they hold references of still exist.
    for (auto& manager : m_aManagers)
        manager.reset();
    for (auto& key : m_aLoose)
        key.reset();
}

long long CSoakSystem::Operations() {
    return g_figures.nOperations;
}

const SoakFigures& CSoakSystem::Figures() {
    return g_figures;
}

// Maps the model's service number to the library's pointer. Numbers other than 1 and 2 give null,
// which is how a step with service 0 hands the library no service.
VUZorodir::IVUZorodir* CSoakSystem::Service(int number) {
    return number == 1 ? &m_service1 : number == 2 ? &m_service2 : nullptr;
}

// Both services get the same refusals, since a step can reach either: its manager may be bound to
// one and its stock key to the other. The model is told of them as well, so that it can work out
// what a refused call leaves behind.
void CSoakSystem::ApplyFaults(const SoakStep& step) {
    StepFaults faults;
    faults.strAttrRefused = step.strAttrRefused;
    faults.optBindRefused = step.optBindRefused;
    faults.vecRefusals = step.vecRefusals;
    faults.bRandomRefusals = step.dRandomRefusal > 0;
    faults.bAllocFails = step.bAllocFails;
    // Set for scripted and random refusals, where it is not settled which of the library's calls
    // is hit. RunKey then accepts more than one answer. A refused symbol or bind does not set it:
    // those apply throughout the step, and the model predicts them exactly.
    faults.bOther = !step.vecRefusals.empty() || step.dRandomRefusal > 0;
    m_model.BeginStep(faults);
    zimem::CMemService* services[] = {&m_service1, &m_service2};
    std::uint32_t seed = step.nRandomSeed;
    for (zimem::CMemService* service : services) {
        // An empty text asks for no refusal here, while the bind refusal is an optional and so can
        // name the empty symbol too.
        if (!step.strAttrRefused.empty())
            service->RefuseAlways(zimem::Op::GetAttr, step.strAttrRefused);
        if (step.optBindRefused)
            service->RefuseAlways(zimem::Op::GetStockKey, *step.optBindRefused);
        for (const ScriptedRefusal& refusal : step.vecRefusals)
            service->Refuse(refusal.eOp, refusal.nTimes, refusal.strSymbol);
        // The services get neighbouring seeds, for instance 7 and 8 from a step seed of 7, so that
        // they do not refuse in lockstep and a replayed step refuses the same calls again.
        if (step.dRandomRefusal > 0)
            service->RefuseRandomly(step.dRandomRefusal, seed++);
    }
}

void CSoakSystem::ClearFaults() {
    m_service1.ClearRefusals();
    m_service2.ClearRefusals();
}

// The order is fixed: faults on, the step, faults off, the model's end of step, the books. A step
// whose manager or stock key is not there makes no library call of its own, yet the books are
// still compared after it.
void CSoakSystem::Run(const SoakStep& step) {
    m_bCallBack = false;
    const StepTraits& traits = Traits(step.eKind);
    // Read by Differences, which looks at the proxy's record of calls only after a step that may
    // number a list.
    m_bListsNumbered = traits.Has(kNumbersLists);
    ApplyFaults(step);
    // Remembered to tell afterwards whether the step really did something: the group methods raise
    // the counter only once the objects they need are there. A step that found nothing to work on
    // does not count as one run under refusals or with a failure armed.
    const long long operations = g_figures.nOperations;
    switch (traits.eGroup) {
    case StepGroup::kPool:
        if (m_aManagers[step.nSlot])
            RunPool(step, *m_aManagers[step.nSlot]);
        break;
    case StepGroup::kManagers:
        RunManagers(step);
        break;
    case StepGroup::kKey:
        RunKey(step);
        break;
    }
    if (g_figures.nOperations != operations) {
        const bool refusals = !step.strAttrRefused.empty() || step.optBindRefused ||
                              !step.vecRefusals.empty() || step.dRandomRefusal > 0;
        g_figures.nRefusals += refusals ? 1 : 0;
        g_figures.nAllocationsArmed += step.nFailAllocation >= 0 ? 1 : 0;
    }
    // Before the books are read, because reading them asks the services for attributes: a refusal
    // left on would make a bound stock key look unbound.
    ClearFaults();
    // The model lets go of stock keys no longer in use here, not during the step, so that a
    // reference to a KeyModel stays good until this point. CheckBooks comes after it because
    // Differences forgets the ids the model has dropped.
    m_model.EndStep();
    CheckBooks();
}

// Ends a sequence by taking everything down on both sides and comparing once more. With the model
// empty, Differences demands that the services have nothing outstanding; Balanced is then asked of
// each service as well. The library's objects go first, managers before loose stock keys, and the
// model follows in the same order.
void CSoakSystem::Finish() {
    for (auto& manager : m_aManagers)
        manager.reset();
    for (auto& key : m_aLoose)
        key.reset();
    for (int slot = 0; slot < kManagerSlots; ++slot)
        m_model.Destroy(slot);
    for (int slot = 0; slot < kLooseSlots; ++slot)
        m_model.SetLoose(slot, std::nullopt);
    m_model.EndStep();
    CheckBooks();
    Check(m_service1.Balanced(), "service 1 at the end: " + m_service1.Report());
    Check(m_service2.Balanced(), "service 2 at the end: " + m_service2.Report());
}

// Picks a list number from the model as it stands before the call, so that both sides are given
// the same one. The manager must exist, since the optional is dereferenced. With lists 5, 8 and 9
// and index 7, mode 0 gives 7 % 3 = 1, hence 8; mode 1, or a manager without lists, gives 7 + 1000
// = 1007.
DWORD CSoakSystem::ListNumber(const CPoolModel& model, int slot, int mode,
                              unsigned long index) const {
    const auto& lists = model.Manager(slot)->mapLists;
    if (mode == 1 || lists.empty())
        return static_cast<DWORD>(index + 1000);
    auto list = lists.begin();
    std::advance(list, static_cast<long>(index % lists.size()));
    return list->first;
}

// --- Running out of memory ---

bool CSoakSystem::Guarded(const SoakStep& step, const std::function<void()>& call) {
    // The failure is armed by an object so that it is disarmed on every way out, including
    // exceptions that are not caught below. Were it left armed, the next allocation of the soak
    // itself could fail. Callers make their arguments and texts beforehand, since what is
    // allocated after arming counts towards the failing index.
    struct Arming {
        explicit Arming(const SoakStep& armed) {
            if (armed.bAllocFails)
                FailingAllocation::Arm();
            if (armed.nFailAllocation >= 0)
                FailingAllocation::ArmAfter(armed.nFailAllocation);
        }
        ~Arming() { FailingAllocation::Disarm(); }
    } arming(step);
    // Returns true when running out of memory came out of the call, either as bad_alloc or as a
    // CException thrown by pointer, which has to be given back with Delete. Other exceptions pass
    // through to the test.
    try {
        call();
    } catch (const std::bad_alloc&) {
        return true;
    } catch (CException* exception) {
        exception->Delete();
        return true;
    }
    return false;
}

// Judges a throw of a manager or stock key step. It is accepted only when an armed allocation did
// fail and the step's traits allow it to come out. The failure count runs from the last Reset, so
// the caller resets before its guarded call and comes here before another one.
void CSoakSystem::CheckAllocation(const SoakStep& step, bool threw, bool mayThrow,
                                  const std::string& what) {
    const bool failed = step.nFailAllocation >= 0 && FailingAllocation::Failures() > 0;
    g_figures.nAllocationsFailed += failed ? 1 : 0;
    Check(!threw || failed, what + ": threw, though no allocation failed");
    Check(!threw || mayThrow, what + ": passed running out of memory on, which it must not");
}

// --- Pool steps ---

void CSoakSystem::RunPool(const SoakStep& step, CStockkeyPoolMgr2& manager) {
    // The order here is: settle the arguments on both sides, make the library's call, then either
    // match the outcome of a failed allocation or let the model make the same call and compare
    // answers. The books themselves are left to CheckBooks.
    const int slot = step.nSlot;
    const StepTraits& traits = Traits(step.eKind);
    PoolInputs in;
    in.nListNumber = ListNumber(m_model, slot, step.nListMode, step.nListNumber);
    // Resolving looks the stock key up in both library and model, so it has to come before the
    // copy of the model and before the failure is armed. If the step names a key that is not
    // there, the step is dropped uncounted.
    if (traits.Has(kKeyArgument) && !Resolve(step.key, in.target))
        return;
    ++g_figures.nOperations;
    std::string what = Text(step);
    if (traits.Has(kNamesList))
        what += " with number " + Text(in.nListNumber);
    // Replayed with memory running out at each point, should the call reach the failure.
    std::optional<CPoolModel> before;
    // The copy is what ChooseOutcome replays from. Copies are also why the argument carries a
    // handle beside its pointer: the handle finds the same stock key in whichever copy is asked,
    // where the pointer names the one in m_model.
    if (step.nFailAllocation >= 0)
        before.emplace(m_model);
    InstallCallBack(step, slot, nullptr, nullptr);
    FailingAllocation::Reset();
    const Answer library = CallPool(step, manager, in);
    RemoveCallBack();
    // The armed failure was reached. Which of several lawful results the library took is not
    // known, so m_model has not been moved yet and ChooseOutcome does that. The callback's
    // readings have no settled value to compare with then, but its count of runs and its refused
    // changes are still checked.
    if (step.nFailAllocation >= 0 && FailingAllocation::Failures() > 0) {
        ++g_figures.nAllocationsFailed;
        ChooseOutcome(step, *before, in, library);
        CheckCallBack(step, Reading(), false);
        return;
    }
    Check(!library.bThrew, what + ": threw, though no allocation failed");
    const Answer expected = ModelPool(m_model, step, in);
    // The reading after the step is taken from the model once it has made the step; the one before
    // was taken by InstallCallBack. CheckCallBack needs both to know what a call from inside may
    // have seen.
    if (step.optCallBack && IsPoolCall(step.optCallBack->eCall) && m_model.Manager(m_nInnerSlot))
        CheckCallBack(step, PoolReading(*step.optCallBack, m_nInnerSlot, m_model), true);
    else
        CheckCallBack(step, Reading(), false);
    // Lookups are compared by identity: first whether both found something, then whether the
    // object is the one paired with the model's id. CheckKeyIs also records the pair if the id is
    // new.
    if (traits.Has(kAnswersKey)) {
        Check((library.pKey == nullptr) == (expected.nKey == kNoKey), what + ": found or not");
        if (library.pKey)
            CheckKeyIs(library.pKey, expected.nKey, what);
    } else {
        const std::string differs =
            AnswerDiffers(library.bThrew, library.nValue, expected.bThrew, expected.nValue, what);
        Check(differs.empty(), differs);
    }
    // Exactly the allocation the model expected to fail: the first new stock key.
    const int expectedFailures = step.bAllocFails && !m_model.Faults().bAllocFails ? 1 : 0;
    CheckEqual(FailingAllocation::Failures(), expectedFailures, what + ": allocations failed");
}

// Makes the step's one library call. The switch only stores the call as a function; it runs later,
// under Guarded, which takes it by reference, so that even the function object's own storage is
// allocated before the failure is armed. The stored calls refer to locals and write into the
// answer, and must not outlive this method.
CSoakSystem::Answer CSoakSystem::CallPool(const SoakStep& step, CStockkeyPoolMgr2& manager,
                                          const PoolInputs& in) {
    // Every argument is made before the allocation failure is armed.
    const CString text(step.strText.c_str());
    const CString list(step.strList.c_str());
    // A block of exactly the payload's size, so that reading past it is caught.
    std::unique_ptr<unsigned char[]> payload(new unsigned char[step.vecPayload.size()]);
    std::copy(step.vecPayload.begin(), step.vecPayload.end(), payload.get());
    // Without a payload the notification gets 0. An empty payload is another case: an array of
    // size zero still has a non-null address, so the manager is handed a pointer from which not
    // one byte may be read.
    const LONG_PTR data = step.bPayload ? reinterpret_cast<LONG_PTR>(payload.get()) : 0;
    Answer answer;
    long& value = answer.nValue;
    std::function<void()> call;
    switch (step.eKind) {
    case StepKind::AddPoolStockKey:
        call = [&] { value = manager.AddPoolStockKey(text, step.bFlag1, step.bFlag2); };
        break;
    case StepKind::DelPoolStockKey:
        call = [&] { value = manager.DelPoolStockKey(text); };
        break;
    case StepKind::DelPoolStockKeyByKey:
        call = [&] { value = manager.DelPoolStockKey(in.target.pKey); };
        break;
    case StepKind::UseCount:
        call = [&] { value = manager.UseCount(in.target.pKey); };
        break;
    case StepKind::GetPoolStockKey:
        call = [&] { answer.pKey = manager.GetPoolStockKey(text); };
        break;
    case StepKind::Search:
        call = [&] { answer.pKey = manager.Search(text); };
        break;
    case StepKind::CheckStockkey:
        call = [&] { manager.CheckStockkey(list, step.bFlag2); };
        break;
    case StepKind::ClearPoolStockKey:
        call = [&] { manager.ClearPoolStockKey(); };
        break;
    case StepKind::ReclaimPoolStockKey:
        call = [&] { manager.ReclaimPoolStockKey(); };
        break;
    case StepKind::RenewPoolStockKey:
        call = [&] { value = manager.RenewPoolStockKey(text); };
        break;
    case StepKind::SetMaxUnusedPoolSize:
        call = [&] { manager.SetMaxUnusedPoolSize(step.nValue); };
        break;
    case StepKind::AddPoolStockKeys:
        call = [&] { value = manager.AddPoolStockKeys(list, step.bFlag1); };
        break;
    case StepKind::UpdatePoolStockKeys:
        call = [&] { value = manager.UpdatePoolStockKeys(list, step.bFlag1); };
        break;
    case StepKind::AddQuoteListWithData:
        call = [&] {
            // The list number is narrowed to the answer's long. ModelPool narrows its own the same
            // way, so a number too large for a long still compares equal on both sides.
            value = static_cast<long>(manager.AddQuoteListWithData(list, step.bFlag1, step.bFlag2));
        };
        break;
    case StepKind::UpdateQuoteListWithData:
        call = [&] {
            value = manager.UpdateQuoteListWithData(in.nListNumber, list, step.bFlag1, step.bFlag2);
        };
        break;
    case StepKind::RemoveQuoteListWithData:
        call = [&] { value = manager.RemoveQuoteListWithData(in.nListNumber); };
        break;
    case StepKind::UpdateStocksData:
        call = [&] { manager.UpdateStocksData(step.nValue, list); };
        break;
    case StepKind::DoZQSDataNotify:
        call = [&] { value = manager.DoZQSDataNotify(step.nMessage, data); };
        break;
    default:
        call = [] {};
        break;
    }
    // Here the step's third flag is no argument of the library but an order to the proxy to refuse
    // one update; the model is given the same flag. It goes back to 0 right after the call, so
    // that a refusal the call did not use up cannot hit a later step.
    zqproxy::RefuseUpdates(step.eKind == StepKind::UpdateQuoteListWithData && step.bFlag3 ? 1 : 0);
    // The proxy's record is read as a copy: only where this step's call is to be seen.
    const bool dataUpdate = step.eKind == StepKind::UpdateStocksData;
    // UpdateStocksData changes nothing that the books show, so its effect is checked in the
    // proxy's record: exactly one call more than before, with the step's text and number. If the
    // call ran out of memory, the record is not judged.
    const std::size_t proxyCalls = dataUpdate ? zqproxy::Calls().size() : 0;
    answer.bThrew = Guarded(step, call);
    zqproxy::RefuseUpdates(0);
    if (dataUpdate && !answer.bThrew) {
        const std::vector<zqproxy::ProxyCall> calls = zqproxy::Calls();
        Check(calls.size() == proxyCalls + 1, Text(step) + ": one call of the proxy");
        const zqproxy::ProxyCall& made = calls.back();
        Check(made.strFunction == "ZQUpdateData" && made.strText == step.strList &&
                  made.nArg1 == step.nValue && made.strExtra.empty(),
              Text(step) + ": the proxy's call");
    }
    return answer;
}

// The model's counterpart of CallPool. It works on the model passed in, not on m_model, so that
// ChooseOutcome can replay the same step on copies. A ModelOutOfMemory becomes an answer that
// threw, in the form Guarded gives for the library. A kind added to CallPool needs its case here
// too.
CSoakSystem::Answer CSoakSystem::ModelPool(CPoolModel& model, const SoakStep& step,
                                           const PoolInputs& in) const {
    const int slot = step.nSlot;
    Answer answer;
    long& value = answer.nValue;
    try {
        switch (step.eKind) {
        case StepKind::AddPoolStockKey:
            // The second flag goes to the library but not to the model: books and answer are
            // expected to be the same whatever its value.
            value = model.AddPoolStockKey(slot, step.strText, step.bFlag1);
            break;
        case StepKind::DelPoolStockKey:
            value = model.DelPoolStockKey(slot, step.strText);
            break;
        case StepKind::DelPoolStockKeyByKey:
            value = model.DelPoolStockKey(slot, model.Find(in.target.handle));
            break;
        case StepKind::UseCount:
            value = model.UseCount(slot, model.Find(in.target.handle));
            break;
        case StepKind::GetPoolStockKey:
            answer.nKey = model.GetPoolStockKey(slot, step.strText);
            break;
        case StepKind::Search:
            answer.nKey = model.Search(slot, step.strText);
            break;
        case StepKind::CheckStockkey:
            model.CheckStockkey(slot, step.strList);
            break;
        case StepKind::ClearPoolStockKey:
            model.ClearPoolStockKey(slot);
            break;
        case StepKind::ReclaimPoolStockKey:
            model.ReclaimPoolStockKey(slot);
            break;
        case StepKind::RenewPoolStockKey:
            value = model.RenewPoolStockKey(slot, step.strText);
            break;
        case StepKind::SetMaxUnusedPoolSize:
            model.SetMaxUnusedPoolSize(slot, step.nValue);
            break;
        case StepKind::AddPoolStockKeys:
            value = model.AddPoolStockKeys(slot, step.strList, step.bFlag1);
            break;
        case StepKind::UpdatePoolStockKeys:
            // The model does nothing for this step: the library must answer true and leave the
            // books as they were, which CheckBooks then confirms.
            value = 1;
            break;
        case StepKind::AddQuoteListWithData:
            value = static_cast<long>(model.AddQuoteListWithData(slot, step.strList));
            break;
        case StepKind::UpdateQuoteListWithData:
            value = model.UpdateQuoteListWithData(slot, in.nListNumber, step.strList, step.bFlag3);
            break;
        case StepKind::RemoveQuoteListWithData:
            value = model.RemoveQuoteListWithData(slot, in.nListNumber);
            break;
        case StepKind::DoZQSDataNotify:
            value = model.DoZQSDataNotify(slot, step.nMessage,
                                          step.bPayload ? &step.vecPayload : nullptr);
            break;
        default:
            break;
        }
    } catch (const ModelOutOfMemory&) {
        answer.bThrew = true;
    }
    return answer;
}

// Memory ran out somewhere in the call. The model is replayed from before the step with the
// failure at each point where the headers give an outcome (and, where they allow it, as a
// call that failed with the books as they were); the library's books and answer must be one
// of those outcomes, and the model goes on from it.
void CSoakSystem::ChooseOutcome(const SoakStep& step, const CPoolModel& before,
                                const PoolInputs& in, const Answer& library) {
    ClearFaults(); // the books are read through the stock keys' GetAttr from here on
    const std::string what = Text(step);
    // Each outcome is a whole model after the step together with the answer it gives. The order is
    // a preference: the first one that fits is adopted, even if a later one would fit as well.
    std::vector<std::pair<CPoolModel, Answer>> outcomes;
    // The service going on without what it could not allocate (a released object not kept
    // for late calls) leaves the call as it would be.
    {
        CPoolModel model = before;
        const Answer answer = ModelPool(model, step, in);
        outcomes.emplace_back(std::move(model), answer);
    }
    // For a step that may pass the failure on, throwing with the books untouched is one more
    // outcome: the copy from before the step, paired with an answer that threw.
    if (Traits(step.eKind).Has(kMayThrow)) {
        Answer threw;
        threw.bThrew = true;
        outcomes.emplace_back(before, threw);
    }
    // Replays the step with the failure at point 0, 1, 2 and so on, until a replay does not get
    // that far. If the call has two points, 0 and 1 each give an outcome; the replay for 2 counts
    // 2 points, 2 <= 2 holds, and the loop ends with that replay thrown away.
    for (int point = 0;; ++point) {
        CPoolModel model = before;
        model.FailAt(point);
        const Answer answer = ModelPool(model, step, in);
        if (model.FailPoints() <= point)
            break;
        outcomes.emplace_back(std::move(model), answer);
    }
    // The message names the first outcome whose answer agrees, else the first at all.
    std::string first;
    std::string closest;
    for (auto& outcome : outcomes) {
        // The step is ended on each copy before comparing, as Differences expects a model without
        // the stock keys dropped in the step.
        outcome.first.EndStep();
        std::string differs = AnswerDiffers(library.bThrew, library.nValue, outcome.second.bThrew,
                                            outcome.second.nValue, what);
        // A lookup that goes on without what it could not allocate still finds its stock key.
        if (differs.empty() && (library.pKey != nullptr) != (outcome.second.nKey != kNoKey))
            differs = what + (library.pKey ? ": found a stock key, where this outcome finds none"
                                           : ": found none, where this outcome finds one");
        else if (differs.empty() && library.pKey && !IsKeyOf(library.pKey, outcome.second.nKey))
            differs = what + ": not the stock key this outcome finds";
        // The books are compared only when the answer fits already. They are read without
        // committing, so that an outcome which does not fit leaves no ids, settled counts or proxy
        // position behind for the next one.
        const bool answered = differs.empty();
        if (answered)
            differs = Differences(outcome.first, false);
        if (differs.empty()) {
            // The adopted model goes on as m_model. Pairs of objects and ids found while trying
            // were not kept; CheckBooks at the end of Run finds and records them again.
            m_model = std::move(outcome.first);
            return;
        }
        if (first.empty())
            first = differs;
        if (answered && closest.empty())
            closest = differs;
    }
    RC_FAIL(what + ": memory ran out, and the library's books are none of the " +
            Text(outcomes.size()) + " outcomes the headers allow; " +
            (closest.empty() ? "against the first: " + first
                             : "against the first that answers alike: " + closest));
}

// --- Managers ---

void CSoakSystem::RunManagers(const SoakStep& step) {
    // The cases share a pattern: return uncounted if a needed manager is missing, make one guarded
    // call, judge a throw, then move the model. Since there is one guarded call per step, a single
    // Reset of the failure count before the switch is enough.
    const int slot = step.nSlot;
    const int other = step.nOther;
    const std::string what = Text(step);
    const bool mayThrow = Traits(step.eKind).Has(kMayThrow);
    FailingAllocation::Reset();
    switch (step.eKind) {
    case StepKind::Construct: {
        ++g_figures.nOperations;
        // The old manager goes on both sides before the new one is tried, so a constructor that
        // throws leaves the slot empty in library and model alike.
        m_aManagers[slot].reset();
        m_model.Destroy(slot);
        std::unique_ptr<CStockkeyPoolMgr2> made;
        const bool threw =
            Guarded(step, [&] { made = std::make_unique<CStockkeyPoolMgr2>(step.nValue); });
        CheckAllocation(step, threw, mayThrow, what);
        if (threw)
            break;
        m_aManagers[slot] = std::move(made);
        m_model.Construct(slot, step.nValue);
        break;
    }
    case StepKind::CopyConstruct: {
        if (!m_aManagers[other])
            return;
        ++g_figures.nOperations;
        // The copy is built before the slot's old manager is replaced, so the source may be the
        // very manager in that slot, and a throw leaves the old one in place. Replacing it happens
        // after Guarded, with no failure armed while the old manager is destroyed.
        std::unique_ptr<CStockkeyPoolMgr2> made;
        const bool threw =
            Guarded(step, [&] { made = std::make_unique<CStockkeyPoolMgr2>(*m_aManagers[other]); });
        CheckAllocation(step, threw, mayThrow, what);
        if (threw)
            break;
        m_aManagers[slot] = std::move(made);
        m_model.CopyConstruct(slot, other);
        break;
    }
    case StepKind::Assign: {
        if (!m_aManagers[slot] || !m_aManagers[other])
            return;
        ++g_figures.nOperations;
        InstallCallBack(step, slot, nullptr, nullptr);
        const bool threw = Guarded(step, [&] { *m_aManagers[slot] = *m_aManagers[other]; });
        RemoveCallBack();
        CheckAllocation(step, threw, mayThrow, what);
        // After a throw the model stays as it was, so CheckBooks holds the library to leaving both
        // managers unchanged. Source and target may be the same slot, which makes it a
        // self-assignment.
        if (!threw)
            m_model.Assign(slot, other);
        if (step.optCallBack && IsPoolCall(step.optCallBack->eCall) && !threw)
            CheckCallBack(step, PoolReading(*step.optCallBack, m_nInnerSlot, m_model), true);
        else
            CheckCallBack(step, Reading(), false);
        break;
    }
    case StepKind::Swap: {
        if (!m_aManagers[slot] || !m_aManagers[other])
            return;
        ++g_figures.nOperations;
        const bool threw = Guarded(step, [&] { m_aManagers[slot]->swap(*m_aManagers[other]); });
        CheckAllocation(step, threw, mayThrow, what);
        m_model.Swap(slot, other);
        break;
    }
    case StepKind::Destroy: {
        if (!m_aManagers[slot])
            return;
        ++g_figures.nOperations;
        InstallCallBack(step, slot, nullptr, nullptr);
        // A unique_ptr's reset empties the pointer before it deletes, so during the destructor the
        // slot is already null. A call from inside therefore reaches the manager through the plain
        // pointer InstallCallBack kept, not through the slot.
        const bool threw = Guarded(step, [&] { m_aManagers[slot].reset(); });
        RemoveCallBack();
        CheckAllocation(step, threw, mayThrow, what);
        m_model.Destroy(slot);
        // What the manager's own readings give while it is destroyed is not the model's.
        CheckCallBack(step, Reading(), false);
        break;
    }
    case StepKind::Init: {
        if (!m_aManagers[slot])
            return;
        ++g_figures.nOperations;
        // Starts false so that a call that did not finish counts as not done. Service 0 passes a
        // null service, and the model says which answer and binding that leads to.
        bool done = false;
        const bool threw = Guarded(step, [&] { done = m_aManagers[slot]->Init(Service(other)); });
        CheckAllocation(step, threw, mayThrow, what);
        CheckEqual(done, m_model.Init(slot, other), what);
        break;
    }
    default:
        break;
    }
}

// --- Stock keys ---

bool CSoakSystem::Resolve(const KeyRef& ref, Target& target) {
    // Finds the stock key a step names, in library and model together. False means that it does
    // not exist and the step is to be dropped; a null reference is a valid argument and gives true
    // with a null pointer. Callers that need an object have to test the pointer too.
    target = Target();
    switch (ref.eKind) {
    case KeyRef::kNull:
        return true;
    case KeyRef::kLoose:
        if (!m_aLoose[ref.nSlot])
            return false;
        target.pKey = m_aLoose[ref.nSlot].get();
        target.pModel = m_model.LooseKey(ref.nSlot);
        target.handle = KeyHandle{KeyHandle::kLoose, ref.nSlot};
        return true;
    case KeyRef::kPool: {
        if (!m_aManagers[ref.nSlot])
            return false;
        std::string symbol = ref.strSymbol;
        const std::map<std::string, int>& registry = m_model.Manager(ref.nSlot)->mapRegistry;
        // The index helps out only when the manager has no entry for the symbol and does have
        // others. With entries A, B and C and index 4, 4 % 3 = 1 picks B. A registered symbol, a
        // negative index or an empty registry leaves the symbol as it is.
        if (ref.nIndex >= 0 && !registry.count(symbol) && !registry.empty()) {
            auto entry = registry.begin();
            std::advance(entry,
                         static_cast<long>(static_cast<std::size_t>(ref.nIndex) % registry.size()));
            symbol = entry->first;
        }
        // The lookup is made on both sides, so that whatever it does to the books happens in both.
        // It runs under the step's refusals but before any allocation failure is armed.
        CStockKey2* key = m_aManagers[ref.nSlot]->GetPoolStockKey(symbol.c_str());
        const int id = m_model.GetPoolStockKey(ref.nSlot, symbol);
        Check((key == nullptr) == (id == kNoKey),
              "pool" + Text(ref.nSlot) + ".GetPoolStockKey(\"" + symbol + "\"): found or not");
        if (!key)
            return false;
        CheckKeyIs(key, id, "pool" + Text(ref.nSlot) + "[\"" + symbol + "\"]");
        target.pKey = key;
        // Points into m_model, so it is good for this step only: it must not be kept past the
        // model's end of step or used with a copy.
        target.pModel = &m_model.Key(id);
        target.handle = KeyHandle{KeyHandle::kPool, id};
        return true;
    }
    }
    return false;
}

void CSoakSystem::RunKey(const SoakStep& step) {
    // Resolves the stock key, makes one library call through the run helper, and moves the key's
    // model according to the answer. Refusals can make a service call fail at a point the model
    // cannot know, so several cases accept any answer that some refusal explains, and hand it to
    // the model so that both go on alike.
    const std::string what = Text(step);
    const StepTraits& traits = Traits(step.eKind);
    FailingAllocation::Reset();
    if (step.eKind == StepKind::DestroyKey) {
        // The slot number is shared with the managers' steps; the remainder keeps it within the
        // loose slots.
        const int slot = step.nSlot % kLooseSlots;
        if (!m_aLoose[slot])
            return;
        ++g_figures.nOperations;
        const bool threw = Guarded(step, [&] { m_aLoose[slot].reset(); });
        CheckAllocation(step, threw, traits.Has(kMayThrow), what);
        m_model.SetLoose(slot, std::nullopt);
        return;
    }
    Target target;
    if (!Resolve(step.key, target))
        return;
    if (step.eKind == StepKind::CopyKey && !target.pKey) {
        // A stock key of the soak's own that was never bound.
        const int slot = step.nSlot % kLooseSlots;
        ++g_figures.nOperations;
        std::unique_ptr<CStockKey2> made;
        const bool threw = Guarded(step, [&] { made = std::make_unique<CStockKey2>(); });
        CheckAllocation(step, threw, traits.Has(kMayThrow), what);
        if (threw)
            return;
        m_aLoose[slot] = std::move(made);
        m_model.SetLoose(slot, KeyModel());
        return;
    }
    if (!target.pKey)
        return;
    CStockKey2& key = *target.pKey;
    KeyModel& model = *target.pModel;
    // Both are taken before the call: whether refusals leave answers open, and whether the stock
    // key is bound. An answer that depends on the quote is compared exactly when the key is
    // unbound or no such refusal is on.
    const bool faults = m_model.Faults().bOther;
    const bool bound = model.nService != 0;
    const CString text(step.strText.c_str());
    ++g_figures.nOperations;
    bool threw = false;
    // The step's one library call, with its callback and its allocation failure.
    auto run = [&](const std::function<void()>& call) {
        // Slot -1 tells InstallCallBack that there is no manager here, so a callback aimed at a
        // manager is not installed for a stock key step. The callback comes off straight after the
        // call, before anything else asks the services.
        InstallCallBack(step, -1, &key, &model);
        threw = Guarded(step, call);
        RemoveCallBack();
    };
    switch (step.eKind) {
    case StepKind::KeyRelease:
        run([&] { key.Release(); });
        m_model.Release(model);
        break;
    case StepKind::KeyCreate: {
        bool done = false;
        run([&] { done = key.Create(Service(step.nOther), text, step.bFlag1); });
        // Running out of memory while binding leaves the key released, not with its old binding,
        // so the model releases here as well before CheckAllocation judges the throw.
        if (threw) {
            // It gave back what it held before the service ran out of memory binding it.
            m_model.Release(model);
            break;
        }
        // The answer says whether a service was given, not whether the symbol could be bound: a
        // refused bind still answers true. With service 0 it answers false and the model is left
        // alone, so the key must keep what it held.
        CheckEqual(done, step.nOther != 0, what);
        if (done)
            m_model.Bind(model, step.nOther, step.strText);
        break;
    }
    case StepKind::KeyCreateFromKey: {
        // The soak takes this service key itself, before the callback and the failure are
        // installed, and gives its own reference back after the call. The model is not told of
        // anything: Create from a service key has to return the stock key and leave its binding
        // and subscriptions as they were.
        VUZorodir::IStockKey* raw = step.bFlag1 ? nullptr : m_service1.GetStockKey("A");
        CStockKey2* created = nullptr;
        run([&] { created = key.Create(raw); });
        CheckEqual(created == (raw ? &key : nullptr), true, what);
        if (raw)
            raw->Release();
        break;
    }
    case StepKind::RefTickID:
    case StepKind::UnrefTickID:
    case StepKind::AddRefKData:
    case StepKind::RemoveRefKData: {
        bool done = false;
        bool consistent = false;
        if (step.eKind == StepKind::RefTickID) {
            run([&] { done = key.RefTickID(step.nValue); });
            // The model is told the library's answer and says whether some service answer allowed
            // by the step's refusals leads to it; if so it takes the matching state. For the two
            // calls that add a reference it is also told of a throw. For the two that remove one,
            // a throw skips the model and is left to CheckAllocation.
            consistent = m_model.RefTickID(model, step.nValue, done, threw);
        } else if (step.eKind == StepKind::UnrefTickID) {
            run([&] { done = key.UnrefTickID(step.nValue); });
            consistent = threw || m_model.UnrefTickID(model, step.nValue, done);
        } else if (step.eKind == StepKind::AddRefKData) {
            run([&] { done = key.AddRefKData(step.nValue); });
            consistent = m_model.AddRefKData(model, step.nValue, done, threw);
        } else {
            run([&] { done = key.RemoveRefKData(step.nValue); });
            consistent = threw || m_model.RemoveRefKData(model, step.nValue, done);
        }
        Check(consistent, what + ": the library " +
                              (threw ? std::string("threw") : "gives " + Text(done)) +
                              ", which no service answer the step allows leads to");
        break;
    }
    case StepKind::GetKData: {
        bool held = false;
        run([&] { held = key.GetKData(step.nValue) != nullptr; });
        CheckEqual(held, model.mapKData.count(step.nValue) != 0, what);
        break;
    }
    case StepKind::OnSymbolTickNotify: {
        std::vector<VUZorodir::RTDataArgs> records = step.vecRecords;
        VUZorodir::RTDataArgs held = {0, 0, 0};
        std::vector<VUZorodir::RTDataArgs*> applied;
        // An entry put in beforehand shows that the call appends to the vector and does not clear
        // it. It stays at the front of the expected result.
        if (step.bFlag2)
            applied.push_back(&held);
        std::vector<VUZorodir::RTDataArgs*> expected = applied;
        VUZorodir::RTDataArgs* first = step.bFlag1 || records.empty() ? nullptr : records.data();
        // Needs nCount to be no larger than the number of records; zero or a negative count
        // expects none. With tick 1 subscribed and records for ticks 1, 2 and 1, the first and
        // third are expected, in that order. The pointers are compared, so the call must pass on
        // the caller's own records, not copies.
        for (int i = 0; first && i < step.nCount; ++i) {
            if (model.mapTicks.count(records[static_cast<std::size_t>(i)].nTickID))
                expected.push_back(&records[static_cast<std::size_t>(i)]);
        }
        bool done = false;
        run([&] { done = key.OnSymbolTickNotify(first, step.nCount, applied); });
        if (threw) {
            // Memory ran out appending a record (those before it were applied) or refreshing
            // the quote.
            Check(applied.size() <= expected.size() &&
                      std::equal(applied.begin(), applied.end(), expected.begin()),
                  what + ": the applied records, when memory ran out");
            break;
        }
        Check(applied == expected, what + ": the applied records");
        // A null array answers false. A vector that is not empty at the end answers true, and the
        // entry put in beforehand counts for that. With nothing applied, the answer is that of the
        // quote refresh: true for a bound key, unless refusals leave it open.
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
        const bool expected = record && model.mapTicks.count(record->nTickID);
        bool done = false;
        run([&] { done = key.OnSymbolTickListNotify(record, applied); });
        if (threw) {
            // With a single record there is nothing to have been half done: only a subscribed tick
            // makes the call append, and a failed append leaves the vector empty.
            Check(expected && applied.empty(), what + ": the applied records, when memory ran out");
            break;
        }
        CheckEqual(done, expected, what);
        CheckEqual(applied.size(), expected ? 1u : 0u, what + ": applied records");
        break;
    }
    case StepKind::OnHistDataChangeNotify: {
        // A value the call would not produce by itself shows whether it wrote the indexes. When
        // the key holds the K-line object both become -1; otherwise both must still be -77.
        int index1 = -77;
        int index2 = -77;
        const bool expected = model.mapKData.count(step.nValue) != 0;
        bool done = false;
        run([&] {
            done = key.OnHistDataChangeNotify(step.nValue, 10, 20, 30, 40, 50, 60, index1, index2);
        });
        CheckEqual(done, expected, what);
        CheckEqual(index1, expected ? -1 : -77, what + ": first index");
        CheckEqual(index2, expected ? -1 : -77, what + ": second index");
        break;
    }
    case StepKind::OnMinDataNotify: {
        bool done = false;
        run([&] { done = key.OnMinDataNotify(); });
        // Expected to be true for bound and unbound stock keys alike.
        CheckEqual(done, true, what);
        break;
    }
    case StepKind::OnSymbolSunriseNotify:
    case StepKind::OnSymbolQuoteNotify:
    case StepKind::UpdateQuote: {
        bool done = false;
        if (step.eKind == StepKind::OnSymbolSunriseNotify)
            run([&] { done = key.OnSymbolSunriseNotify(); });
        else if (step.eKind == StepKind::OnSymbolQuoteNotify)
            run([&] { done = key.OnSymbolQuoteNotify(); });
        else
            run([&] { done = key.UpdateQuote(); });
        // Answers true exactly when the key is bound, as long as no scripted or random refusal can
        // stop the refresh. Refused attributes alone do not loosen this check.
        if (!threw && (!bound || !faults))
            CheckEqual(done, bound, what);
        break;
    }
    case StepKind::IsMyID: {
        // A getter answers as the key was when it asked the service.
        const bool names = m_model.NamesKey(model, step.strText);
        bool named = false;
        run([&] { named = key.IsMyID(text); });
        // Under refusals the answer is still exact in two cases: the key is unbound, or the text
        // is empty. Otherwise a refused service call may change it, and it is not compared.
        if (!threw && (!faults || !bound || step.strText.empty()))
            CheckEqual(named, names, what);
        if (!threw)
            ApplyInnerKeyCalls(step, model);
        break;
    }
    case StepKind::ReadFields:
        if (step.optCallBack) {
            // The getters that call the service, with the callback inside them.
            const std::string expected = m_model.AttrText(model, 1, 8);
            // The tick ids are copied before the guarded call, so that the copy's allocations do
            // not count towards the failing index and the list stays as it was when the step
            // began.
            const std::vector<int> ticks = [&] {
                std::vector<int> ids;
                for (const auto& tick : model.mapTicks)
                    ids.push_back(tick.first);
                return ids;
            }();
            std::string id;
            run([&] {
                // Read first, because the expected text was taken from the model before any call
                // from inside could change the key. The answers of the getters after it are not
                // compared here. What the callback changed is applied to the model once all of
                // them are done.
                id = std::string(key.GetAttrFieldString(1, 8, -1));
                key.GetField(1);
                key.GetDBLotSize(VUZorodir::FREQ_DAY);
                for (int tickId : ticks)
                    key.GetTickSize(tickId);
            });
            CheckEqual(id, expected, what + ": GetAttrFieldString(1, 8)");
            ApplyInnerKeyCalls(step, model);
        }
        break;
    case StepKind::CopyKey: {
        const int slot = step.nSlot % kLooseSlots;
        std::unique_ptr<CStockKey2> made;
        run([&] { made = std::make_unique<CStockKey2>(key); });
        if (threw)
            break;
        // Both copies, the library's and the model's, are complete before the target slot is
        // overwritten, since the key being copied may be the one in that slot.
        KeyModel copy = m_model.CopyOf(model);
        m_aLoose[slot] = std::move(made);
        m_model.SetLoose(slot, std::move(copy));
        break;
    }
    case StepKind::AssignKey: {
        Target source;
        // The source is looked up ahead of the guarded call, so that the lookup is not part of
        // what the failure or the callback can hit. Without a source no library call is made.
        if (!Resolve(step.key2, source) || !source.pKey)
            break;
        run([&] { key = *source.pKey; });
        if (!threw)
            m_model.AssignKey(model, *source.pModel);
        break;
    }
    default:
        break;
    }
    CheckAllocation(step, threw, traits.Has(kMayThrow), what);
    // `model` still names the step's stock key: nothing is collected before the step ends.
    const bool getter = traits.Has(kGetter);
    // Worked out before CheckCallBack, which clears m_bCallBack. It is true when a call from
    // inside tried to change the stock key during a step that is no getter, where such changes are
    // refused.
    const bool changedInside = m_bCallBack && !m_vecInner.empty() && !getter &&
                               !IsReading(step.optCallBack->eCall) &&
                               !IsPoolCall(step.optCallBack->eCall);
    // For a getter the answers from inside have been judged by ApplyInnerKeyCalls, since there the
    // changes take effect; what is left to check is how often the callback ran.
    if (getter)
        CheckCallBack(step, Reading(), false, false);
    else if (step.optCallBack && !IsPoolCall(step.optCallBack->eCall) && !threw)
        CheckCallBack(step, KeyReading(*step.optCallBack, model), true);
    else
        CheckCallBack(step, Reading(), false);
    // Confirms at once that the refused change left the key bound as the model says. The step's
    // refusals are still on at this point, so a random one could hit this very read; then the
    // check is left out.
    if (changedInside && step.dRandomRefusal <= 0)
        CheckEqual(std::string(key.GetAttrFieldString(1, 8, -1)), m_model.AttrText(model, 1, 8),
                   what + ": bound, after the change from inside the call");
    // Runs for the ReadFields step with or without a callback, and still under the step's
    // refusals, which the model's texts and fields take into account.
    if (step.eKind == StepKind::ReadFields)
        ReadFields(key, model);
}

// Calls the stock key's getters one after another. Where the model settles the answer it is
// compared; where the answer depends on whether the quote is bound, the getter is only called, to
// show that it can be called in that state.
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
    // Field 112 reads as missing exactly when the key has no attributes to go by, unbound or
    // refused. The checks that follow derive their expected values from this one flag, except the
    // lot size, which depends on being bound and not on the attributes.
    const bool attributes = m_model.AttrField(model, 112) != kMissing;
    CheckEqual(key.GetAttr() != nullptr, attributes, "GetAttr");
    CheckEqual(key.GetDecimalPoint(), attributes ? 2 : 0, "GetDecimalPoint");
    CheckEqual(key.IsTFXStockM(), false, "IsTFXStockM");
    CheckEqual(key.GetTradingUnit(), 1L, "GetTradingUnit");
    CheckEqual(key.GetDBLotSize(VUZorodir::FREQ_DAY), model.nService ? 1000L : 0L, "GetDBLotSize");
    // FindSpread returns 1 either way. What tells the cases apart is the output: 1 with
    // attributes, and the -5 put in beforehand when there are none, so the call must leave it
    // alone then.
    int spread = -5;
    const long found = key.FindSpread(&m_format, 100, &spread);
    CheckEqual(found == 1 && spread == (attributes ? 1 : -5), true, "FindSpread");
    // The difference 10 - 5 = 5 is shown with the two decimals of the attributes as +0.05. Without
    // attributes, or without a format helper, the text is two dashes.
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
    // The answer for a missing tick differs by getter: 0 for a plain field and the size, the
    // missing number for a price, -2147483648.0 for a volume. BindingDiffers relies on the last
    // one to see from outside whether a tick object is held.
    CheckEqual(key.GetTickPriceField(99, 0, 0), kMissing, "GetTickPriceField(99)");
    CheckEqual(key.GetTickVolumeField(99, 0, 0), -2147483648.0, "GetTickVolumeField(99)");
    CheckEqual(key.GetTickSize(99), 0, "GetTickSize(99)");
    CheckEqual(std::string(key.GetTickFieldString(&m_format, 99, 0, 0, 0, 0)), std::string("0"),
               "GetTickFieldString(99)");
    CheckEqual(std::string(key.GetTickPriceFieldString(&m_format, 99, 0, 0, 0, 0)),
               std::string("--"), "GetTickPriceFieldString(99)");
    // For subscribed ticks the values depend on the service's data, so the calls are made without
    // comparing their answers.
    for (const auto& tick : model.mapTicks) {
        key.GetTickField(tick.first, 0, 1);
        key.GetTickPriceFieldString(&m_format, tick.first, 0, 0, 0, 0);
        key.GetTickVolumeFieldString(&m_format, tick.first, 0, 1, 0, 0);
        key.GetTickSize(tick.first);
    }
    key.RefTAData(3);
}

// --- Callbacks ---

void CSoakSystem::InstallCallBack(const SoakStep& step, int slot, CStockKey2* key,
                                  const KeyModel* keyModel) {
    // Clears whatever an earlier call left, then installs the step's callback if its target fits
    // the step: a manager's call needs a slot with a manager, a stock key's call needs a key. If
    // it does not fit, m_bCallBack stays false, and CheckCallBack has nothing to check.
    m_vecInner.clear();
    m_pInnerPool = nullptr;
    m_pInnerOther = nullptr;
    m_pInnerKey = nullptr;
    m_bCallBack = false;
    m_innerBefore = Reading();
    if (!step.optCallBack)
        return;
    const CallBackFault& callBack = *step.optCallBack;
    if (IsPoolCall(callBack.eCall)) {
        if (slot < 0 || !m_aManagers[slot])
            return;
        // The step's manager, or one that shares its store: both must refuse changes.
        int inner = slot;
        const std::optional<ManagerModel>& named = m_model.Manager(callBack.nSlot);
        // The manager named by the callback is used if it exists and shares its store with the
        // step's manager according to the model. If not, the call goes to the step's own manager,
        // so the call from inside is aimed at the store in use in either case.
        if (m_aManagers[callBack.nSlot] && named && named->nStore == m_model.Manager(slot)->nStore)
            inner = callBack.nSlot;
        m_nInnerSlot = inner;
        m_pInnerPool = m_aManagers[inner].get();
        // With no second manager in the named slot, an assignment or swap from inside is one of
        // the manager with itself.
        m_pInnerOther =
            m_aManagers[callBack.nOther] ? m_aManagers[callBack.nOther].get() : m_pInnerPool;
        m_nInnerList = ListNumber(m_model, inner, 0, static_cast<unsigned long>(callBack.nValue));
        // Taken from the model before the step, with the list number above, since the callback
        // runs at a moment at which the model has not moved yet.
        m_innerBefore = PoolReading(callBack, inner, m_model);
    } else {
        if (!key)
            return;
        m_pInnerKey = key;
        m_innerBefore = KeyReading(callBack, *keyModel);
    }
    m_bCallBack = true;
    m_eCallBackOp = callBack.eOp;
    ++g_figures.nCallBacks;
    zimem::CMemService* services[] = {&m_service1, &m_service2};
    for (std::size_t i = 0; i < 2; ++i) {
        // The services' counters run on over the whole sequence, so the values before the call are
        // noted and RemoveCallBack takes the difference. The callback goes to both services
        // because the op may reach either.
        m_aCallBacksBefore[i] = services[i]->CallBacksRun();
        m_aOpCallsBefore[i] = services[i]->Calls(callBack.eOp);
        services[i]->CallBack(
            callBack.eOp,
            [this, callBack] {
                if (m_pInnerPool)
                    InnerPoolCall(callBack, *m_pInnerPool);
                else
                    InnerKeyCall(callBack, *m_pInnerKey);
            },
            callBack.nTimes);
    }
}

// Has to follow the guarded call directly, before the model's checks or the reading of the books
// make service calls of their own. It keeps the number of callback runs and of calls of the op per
// service for CheckCallBack.
void CSoakSystem::RemoveCallBack() {
    zimem::CMemService* services[] = {&m_service1, &m_service2};
    for (std::size_t i = 0; i < 2; ++i) {
        services[i]->ClearCallBacks();
        // The soak's own reading of the books calls the service too, later.
        m_aCallBacksRan[i] = services[i]->CallBacksRun() - m_aCallBacksBefore[i];
        m_aOpCalls[i] = services[i]->Calls(m_eCallBackOp) - m_aOpCallsBefore[i];
    }
}

// Runs deep inside a library call, so it checks nothing here: a failed check would throw through
// the library. It stores what the call gave, one result per run, and CheckCallBack judges them
// afterwards. Calls that return nothing leave the value at 0, the same as a refused one; for those
// it is the books that would show a change.
void CSoakSystem::InnerPoolCall(const CallBackFault& callBack, CStockkeyPoolMgr2& pool) {
    InnerResult result;
    long& value = result.nValue;
    const CString text(callBack.strText.c_str());
    const CString list(callBack.strList.c_str());
    switch (callBack.eCall) {
    case InnerCall::AddPoolStockKey:
        value = pool.AddPoolStockKey(text, callBack.bFlag, false);
        break;
    case InnerCall::DelPoolStockKey:
        value = pool.DelPoolStockKey(text);
        break;
    case InnerCall::DelPoolStockKeyByKey:
        // The argument is the soak's first loose stock key, or null when there is none.
        // PoolReading uses the same one for UseCount, so that the model answers for the same key.
        value = pool.DelPoolStockKey(m_aLoose[0].get());
        break;
    case InnerCall::ClearPoolStockKey:
        pool.ClearPoolStockKey();
        break;
    case InnerCall::ReclaimPoolStockKey:
        pool.ReclaimPoolStockKey();
        break;
    case InnerCall::RenewPoolStockKey:
        value = pool.RenewPoolStockKey(text);
        break;
    case InnerCall::SetMaxUnusedPoolSize:
        pool.SetMaxUnusedPoolSize(callBack.nValue);
        break;
    case InnerCall::CheckStockkey:
        pool.CheckStockkey(list, callBack.bFlag);
        break;
    case InnerCall::AddPoolStockKeys:
        value = pool.AddPoolStockKeys(list, callBack.bFlag);
        break;
    case InnerCall::AddQuoteListWithData:
        value = static_cast<long>(pool.AddQuoteListWithData(list, callBack.bFlag, false));
        break;
    case InnerCall::UpdateQuoteListWithData:
        value = pool.UpdateQuoteListWithData(m_nInnerList, list, callBack.bFlag, false);
        break;
    case InnerCall::RemoveQuoteListWithData:
        value = pool.RemoveQuoteListWithData(m_nInnerList);
        break;
    case InnerCall::DoZQSDataNotify: {
        // A two-byte payload with the low byte first: the value 258 gives the bytes 2 and 1.
        const unsigned char group[2] = {static_cast<unsigned char>(callBack.nValue & 0xFF),
                                        static_cast<unsigned char>((callBack.nValue >> 8) & 0xFF)};
        value = pool.DoZQSDataNotify(1, reinterpret_cast<LONG_PTR>(group));
        break;
    }
    case InnerCall::AssignPool:
        pool = *m_pInnerOther;
        break;
    case InnerCall::SwapPool:
        pool.swap(*m_pInnerOther);
        break;
    case InnerCall::Search:
        result.pAnswer = pool.Search(text);
        break;
    case InnerCall::GetPoolStockKey:
        result.pAnswer = pool.GetPoolStockKey(text);
        break;
    case InnerCall::UseCount:
        value = pool.UseCount(m_aLoose[0].get());
        break;
    case InnerCall::GetMaxUnusedPoolSize:
        value = pool.GetMaxUnusedPoolSize();
        break;
    case InnerCall::UpdatePoolStockKeys:
        value = pool.UpdatePoolStockKeys(list, callBack.bFlag) ? 1 : 0;
        break;
    default:
        break;
    }
    m_vecInner.push_back(result);
}

// The stock key's counterpart of InnerPoolCall: one call, one stored result, no checks. Inside a
// getter the call takes effect, and ApplyInnerKeyCalls repeats it on the model; inside other steps
// it must be refused and give 0.
void CSoakSystem::InnerKeyCall(const CallBackFault& callBack, CStockKey2& key) {
    InnerResult result;
    long& value = result.nValue;
    const CString text(callBack.strText.c_str());
    switch (callBack.eCall) {
    case InnerCall::KeyRelease:
        key.Release();
        break;
    case InnerCall::KeyCreate:
        // Binds to service 1 whatever service the key had before; ApplyInnerKeyCalls binds the
        // model's key to the same number.
        value = key.Create(&m_service1, text, false);
        break;
    case InnerCall::RefTickID:
        value = key.RefTickID(callBack.nValue);
        break;
    case InnerCall::UnrefTickID:
        value = key.UnrefTickID(callBack.nValue);
        break;
    case InnerCall::AddRefKData:
        value = key.AddRefKData(callBack.nValue);
        break;
    case InnerCall::RemoveRefKData:
        value = key.RemoveRefKData(callBack.nValue);
        break;
    case InnerCall::UpdateQuote:
        value = key.UpdateQuote();
        break;
    case InnerCall::OnSymbolTickNotify: {
        VUZorodir::RTDataArgs records[2] = {{1, 5, 6}, {callBack.nValue, 7, 8}};
        std::vector<VUZorodir::RTDataArgs*> applied;
        // Also counts as a result when a record was applied although the call answered false, so a
        // refused notification must neither answer true nor touch the vector. The same holds for
        // the tick list and, by its indexes, for the K-line notification.
        value = key.OnSymbolTickNotify(records, 2, applied) || !applied.empty();
        break;
    }
    case InnerCall::OnSymbolTickListNotify: {
        VUZorodir::RTDataArgs record = {callBack.nValue, 1, 2};
        std::vector<VUZorodir::RTDataArgs*> applied;
        value = key.OnSymbolTickListNotify(&record, applied) || !applied.empty();
        break;
    }
    case InnerCall::OnHistDataChangeNotify: {
        int index1 = -77;
        int index2 = -77;
        value = key.OnHistDataChangeNotify(callBack.nValue, 1, 2, 3, 4, 5, 6, index1, index2) ||
                index1 != -77 || index2 != -77;
        break;
    }
    case InnerCall::OnMinDataNotify:
        value = key.OnMinDataNotify();
        break;
    case InnerCall::OnSymbolSunriseNotify:
        value = key.OnSymbolSunriseNotify();
        break;
    case InnerCall::OnSymbolQuoteNotify:
        value = key.OnSymbolQuoteNotify();
        break;
    case InnerCall::AssignKey:
        if (m_aLoose[0])
            key = *m_aLoose[0];
        break;
    case InnerCall::GetKData:
        result.pAnswer = key.GetKData(callBack.nValue);
        break;
    case InnerCall::GetAttrFieldString:
        result.strAnswer = std::string(key.GetAttrFieldString(1, 8, -1));
        break;
    default:
        break;
    }
    m_vecInner.push_back(result);
}

// What the model would answer to a reading made from inside the call, taken once before and once
// after the step. bCheck stays false for calls that change something and for readings the model
// cannot settle, and CheckCallBack compares only when it is set in both.
CSoakSystem::Reading CSoakSystem::PoolReading(const CallBackFault& callBack, int slot,
                                              const CPoolModel& model) const {
    Reading reading;
    // What walks the stock keys' attributes is open under random refusals.
    const bool exact = !model.Faults().bRandomRefusals;
    switch (callBack.eCall) {
    case InnerCall::Search:
        reading.bCheck = exact;
        reading.nValue = model.Search(slot, callBack.strText);
        break;
    case InnerCall::GetPoolStockKey:
        reading.bCheck = true;
        reading.nValue = model.GetPoolStockKey(slot, callBack.strText);
        break;
    case InnerCall::UseCount:
        reading.bCheck = exact;
        // The model's loose key 0 stands for the pointer InnerPoolCall passes, and null for an
        // empty slot.
        reading.nValue = model.UseCount(slot, model.Loose(0) ? &*model.Loose(0) : nullptr);
        break;
    case InnerCall::GetMaxUnusedPoolSize:
        reading.bCheck = true;
        reading.nValue = model.GetMaxUnusedPoolSize(slot);
        break;
    case InnerCall::UpdatePoolStockKeys:
        reading.bCheck = true;
        reading.nValue = 1;
        break;
    default:
        break;
    }
    return reading;
}

// Gives a held K-line object as 1 or 0 and the attribute text as a list of one, to which
// CheckCallBack adds the other texts it accepts.
CSoakSystem::Reading CSoakSystem::KeyReading(const CallBackFault& callBack,
                                             const KeyModel& key) const {
    Reading reading;
    if (callBack.eCall == InnerCall::GetKData) {
        reading.bCheck = true;
        reading.nValue = key.mapKData.count(callBack.nValue) ? 1 : 0;
    } else if (callBack.eCall == InnerCall::GetAttrFieldString) {
        reading.bCheck = true;
        reading.vecTexts.push_back(m_model.AttrText(key, 1, 8));
    }
    return reading;
}

// A getter holds nothing across its one service call, so what it calls back is not refused:
// each call made from inside it changes the stock key then, in the order they ran, and
// answers as the model does at that moment.
void CSoakSystem::ApplyInnerKeyCalls(const SoakStep& step, KeyModel& model) {
    // Must run after the getter's own answer was compared and before the books are, since it moves
    // the model through each stored call in turn.
    if (!m_bCallBack || !step.optCallBack || IsPoolCall(step.optCallBack->eCall))
        return;
    const CallBackFault& callBack = *step.optCallBack;
    const std::string what = Text(step) + ": from inside the getter";
    const bool faults = m_model.Faults().bOther;
    for (const InnerResult& inner : m_vecInner) {
        // Asked again for each call, because the one before may have released or bound the key:
        // after a release inside the getter, the next refresh has to answer false.
        const bool bound = model.nService != 0;
        const bool done = inner.nValue != 0;
        bool consistent = true;
        switch (callBack.eCall) {
        case InnerCall::KeyRelease:
            m_model.Release(model);
            break;
        case InnerCall::KeyCreate:
            CheckEqual(done, true, what);
            m_model.Bind(model, 1, callBack.strText);
            break;
        case InnerCall::RefTickID:
            consistent = m_model.RefTickID(model, callBack.nValue, done, false);
            break;
        case InnerCall::UnrefTickID:
            consistent = m_model.UnrefTickID(model, callBack.nValue, done);
            break;
        case InnerCall::AddRefKData:
            consistent = m_model.AddRefKData(model, callBack.nValue, done, false);
            break;
        case InnerCall::RemoveRefKData:
            consistent = m_model.RemoveRefKData(model, callBack.nValue, done);
            break;
        case InnerCall::UpdateQuote:
        case InnerCall::OnSymbolSunriseNotify:
        case InnerCall::OnSymbolQuoteNotify:
            // An unbound key must answer false. A bound one answers true, or false if refusals are
            // on; a true from an unbound key is not accepted under any refusals.
            consistent = bound == done || (bound && faults);
            break;
        case InnerCall::OnMinDataNotify:
            consistent = done;
            break;
        case InnerCall::OnSymbolTickNotify:
            // Records of tick id 1 and of the call's tick id.
            if (model.mapTicks.count(1) || model.mapTicks.count(callBack.nValue))
                consistent = done;
            else
                consistent = bound == done || (bound && faults);
            break;
        case InnerCall::OnSymbolTickListNotify:
            consistent = done == (model.mapTicks.count(callBack.nValue) != 0);
            break;
        case InnerCall::OnHistDataChangeNotify:
            consistent = done == (model.mapKData.count(callBack.nValue) != 0);
            break;
        case InnerCall::AssignKey:
            if (KeyModel* source = m_model.LooseKey(0))
                m_model.AssignKey(model, *source);
            break;
        case InnerCall::GetKData:
            consistent = (inner.pAnswer != nullptr) == (model.mapKData.count(callBack.nValue) != 0);
            break;
        case InnerCall::GetAttrFieldString:
            consistent = m_model.Faults().bRandomRefusals ||
                         inner.strAnswer == m_model.AttrText(model, 1, 8);
            break;
        default:
            break;
        }
        Check(consistent, what + ", the stock key's call gives " +
                              (inner.strAnswer.empty() ? Text(inner.nValue) : inner.strAnswer) +
                              ", which the model's stock key does not");
        ++g_figures.nInnerMade;
    }
}

// Judges the stored results of the callback. `compare` says that the reading after the step is
// meaningful; `refusing` says that changes from inside had to be refused, which a getter does not
// do. Callers come here once the model has made the step, or with an empty reading if it could
// not.
void CSoakSystem::CheckCallBack(const SoakStep& step, const Reading& after, bool compare,
                                bool refusing) {
    if (!m_bCallBack || !step.optCallBack)
        return;
    m_bCallBack = false;
    const CallBackFault& callBack = *step.optCallBack;
    const std::string what = Text(step);
    // The callback runs inside the call of its op, whenever the step's call reaches one.
    long runs = 0;
    for (std::size_t i = 0; i < 2; ++i) {
        const long ran = m_aCallBacksRan[i];
        const long calls = m_aOpCalls[i];
        // The op was called if and only if the callback ran, and a callback not meant for every
        // call ran at most once per service. Otherwise the step did not test what it claims to.
        Check((ran > 0) == (calls > 0) && (callBack.nTimes < 0 || ran <= 1),
              what + ": service " + Text(i + 1) + " ran the callback " + Text(ran) + " times in " +
                  Text(calls) + " calls of " + zimem::OpName(callBack.eOp));
        runs += ran;
    }
    // One stored result per run: fewer would mean that a call from inside was left by an exception
    // before it could note its answer.
    CheckEqual(static_cast<long>(m_vecInner.size()), runs, what + ": calls from the callback");
    g_figures.nCallBacksRun += runs > 0 ? 1 : 0;
    if (!refusing)
        return;
    const bool pool = IsPoolCall(callBack.eCall);
    for (const InnerResult& inner : m_vecInner) {
        // A change attempted from inside must give 0, whatever the step. Calls without an answer
        // pass this by themselves; for them CheckBooks is the test.
        if (!IsReading(callBack.eCall)) {
            CheckEqual(inner.nValue, 0L,
                       what + ": the change from inside the call was not refused");
            ++g_figures.nInnerRefused;
            continue;
        }
        if (!compare || !m_innerBefore.bCheck || !after.bCheck)
            continue;
        if (callBack.eCall == InnerCall::GetAttrFieldString) {
            // As before the step, as after it, or unbound in between for the calls that
            // give back or rebind.
            std::set<std::string> texts(m_innerBefore.vecTexts.begin(),
                                        m_innerBefore.vecTexts.end());
            texts.insert(after.vecTexts.begin(), after.vecTexts.end());
            // This text is what an unbound key or one with refused attributes gives. It is
            // accepted only for steps that let the binding go on the way, or when random refusals
            // could hit the reading itself.
            if (Traits(step.eKind).Has(kLetsGo) || step.dRandomRefusal > 0)
                texts.insert("UnDefine");
            Check(texts.count(inner.strAnswer) != 0,
                  what + ": from inside the call, GetAttrFieldString(1, 8) gives \"" +
                      inner.strAnswer + "\"");
        } else if (callBack.eCall == InnerCall::GetKData) {
            const long held = inner.pAnswer ? 1 : 0;
            const bool lettingGo = Traits(step.eKind).Has(kLetsGo);
            // An object held before or after the step may be seen, and so may its absence. A step
            // that lets go of its subscriptions and takes them again may show nothing in between:
            // before 1, after 1, inside 0 is then accepted.
            Check(held == m_innerBefore.nValue || held == after.nValue || (lettingGo && !held),
                  what + ": from inside the call, GetKData gives " +
                      (held ? "an object" : "nothing"));
        } else if (m_innerBefore.nValue == after.nValue) {
            // A reading the step leaves alone is the same all through it.
            if (pool && (callBack.eCall == InnerCall::Search ||
                         callBack.eCall == InnerCall::GetPoolStockKey)) {
                const int id = static_cast<int>(after.nValue);
                auto known = m_mapKeyObjects.find(id);
                // The model may name a stock key the step has just made, which has no object
                // paired with it until the books are compared. There is nothing to compare with
                // yet, so the reading is passed over.
                if (id != kNoKey && known == m_mapKeyObjects.end())
                    continue;
                const void* expected = id == kNoKey ? nullptr : known->second;
                Check(inner.pAnswer == expected,
                      what + ": from inside the call, the stock key found is not the model's (" +
                          Text(id) + ")");
            } else {
                CheckEqual(inner.nValue, after.nValue, what + ": from inside the call");
            }
        } else {
            // The step changed this reading, and at which moment the callback ran is not known, so
            // neither value can be demanded. It is not counted as a compared reading either.
            continue;
        }
        ++g_figures.nInnerRead;
    }
}

// --- The books ---

bool CSoakSystem::IsKeyOf(const CStockKey2* key, int id) const {
    // Asks without recording anything, since ChooseOutcome uses it on outcomes that may be
    // rejected. An id with no object paired yet gives false.
    auto known = m_mapKeyObjects.find(id);
    return known != m_mapKeyObjects.end() && known->second == key;
}

// Ties a library object to the model's id for it. A known id must come with the same object as
// before; a new id must come with an object not paired with another id, and the pair is then
// recorded. The two maps mirror each other and have to be changed together.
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

// Bound to the very symbol of the very service: the record GetAttr gives is the service's
// own (a symbol without one is asked by name), which the trimmed identifier is not ("F" and
// "F " read alike). And holding the model's subscriptions, each number a step may use: a
// tick object answers a volume (a missing one the missing volume), a K-line object is there
// to be had. (A stock key made anew can sit where a released one was; what it holds tells
// them apart.)
std::string CSoakSystem::BindingDiffers(CStockKey2& key, const KeyModel& model,
                                        const std::function<std::string()>& where) {
    for (int number : {1, 2, 5, 7, 100}) {
        // Both subscriptions are read from outside: a volume other than the missing one shows a
        // tick object, a non-null pointer a K-line object. Only the listed numbers are looked at,
        // so a step drawing another number would need it added here.
        const bool tick = key.GetTickVolumeField(number, 0, 0) != -2147483648.0;
        const bool kdata = key.GetKData(number) != nullptr;
        if (tick != (model.mapTicks.count(number) != 0))
            return where() + (tick ? ": holds" : ": does not hold") + " a tick object for " +
                   Text(number) + ", unlike the model's";
        if (kdata != (model.mapKData.count(number) != 0))
            return where() + (kdata ? ": holds" : ": does not hold") + " a K-line object for " +
                   Text(number) + ", unlike the model's";
    }
    zimem::CMemService* service = model.nService == 1   ? &m_service1
                                  : model.nService == 2 ? &m_service2
                                                        : nullptr;
    const VUZorodir::StockAttr* attr = key.GetAttr();
    const zimem::MemSymbol* symbol = service ? &service->Symbol(model.strSymbol) : nullptr;
    // Three cases: a symbol with attributes must give the service's very record, compared by
    // address; a symbol without them gives null and has to answer to its name; an unbound key
    // gives null. Refusals must be off, or a bound key would fall into the wrong case.
    const bool bound = symbol && symbol->bHasAttr ? attr == &symbol->attr
                       : symbol                   ? !attr && key.IsMyID(model.strSymbol.c_str())
                                                  : !attr;
    if (bound)
        return std::string();
    return where() + ": bound to \"" + (attr ? plaintext::WithinWidth(attr->szSymbolID, 40) : "?") +
           "\", the model says service " + Text(model.nService) + " \"" + model.strSymbol + "\"";
}

// Every tick and K-data count the service or the model has, against the other's (none is
// zero); read in place, since most steps change none.
std::string CSoakSystem::CountsDiffer(CPoolModel& model, const zimem::CMemService& service,
                                      int number, bool commit) {
    // The model knows a count as a range, because a refusal may have hit one call or another.
    // Inside the range is agreement; a count the model does not know has the default range.
    auto differs = [&](const CounterKey& key, long count) -> std::string {
        auto range = model.Counts().find(key);
        const CountRange expected = range == model.Counts().end() ? CountRange() : range->second;
        if (count < expected.nLow || count > expected.nHigh)
            return CountName(key) + " references: the library's calls leave " + Text(count) +
                   ", the model " + Text(expected.nLow) +
                   (expected.nLow == expected.nHigh ? std::string()
                                                    : " to " + Text(expected.nHigh));
        // With commit, an open range is narrowed to what the library really has: a range of 1 to 2
        // with a count of 2 goes on as 2. Without it later steps would carry the doubt along. An
        // outcome only being tried must not settle anything.
        if (commit && expected.nLow != expected.nHigh)
            model.Settle(key, count);
        return std::string();
    };
    // First pass, from the service's side: each count that is not zero is held against the model,
    // so references the model does not know of are found.
    for (const auto& symbol : service.Symbols()) {
        for (int kdata = 0; kdata < 2; ++kdata) {
            for (const auto& count :
                 kdata ? symbol.second.mapKDataRefs : symbol.second.mapTickRefs) {
                if (count.second == 0)
                    continue;
                const std::string differ = differs(
                    CounterKey{number, symbol.first, kdata != 0, count.first}, count.second);
                if (!differ.empty())
                    return differ;
            }
        }
    }
    // Second pass, from the model's side, for what the first could not see: counts the service has
    // at zero or not at all. They are compared as 0, so a lower bound above 0 is a difference.
    for (const auto& count : model.Counts()) {
        if (count.first.nService != number)
            continue;
        auto symbol = service.Symbols().find(count.first.strSymbol);
        const std::map<int, long>* counts = symbol == service.Symbols().end() ? nullptr
                                            : count.first.bKData ? &symbol->second.mapKDataRefs
                                                                 : &symbol->second.mapTickRefs;
        auto found =
            counts ? counts->find(count.first.nNumber) : std::map<int, long>::const_iterator();
        if (counts && found != counts->end() && found->second != 0)
            continue; // compared above
        const std::string differ = differs(count.first, 0);
        if (!differ.empty())
            return differ;
    }
    return std::string();
}

// Compares everything the library shows with a model and returns the first difference, or an empty
// text. With commit it records new stock keys, settles open counts and moves on in the proxy's
// record; without, it works on copies of the id maps and leaves the soak's state for the next
// outcome. The services' refusals must be off.
std::string CSoakSystem::Differences(CPoolModel& model, bool commit) {
    std::map<const CStockKey2*, int> tentativeIds;
    std::map<int, const CStockKey2*> tentativeObjects;
    if (!commit) {
        tentativeIds = m_mapKeyIds;
        tentativeObjects = m_mapKeyObjects;
    }
    std::map<const CStockKey2*, int>& ids = commit ? m_mapKeyIds : tentativeIds;
    std::map<int, const CStockKey2*>& objects = commit ? m_mapKeyObjects : tentativeObjects;
    // Forgets stock keys the model no longer has, in both maps. This comes first, because a new
    // object may sit at the address of a released one and would otherwise be taken for the old
    // stock key.
    for (auto known = objects.begin(); known != objects.end();) {
        if (model.Keys().count(known->first)) {
            ++known;
            continue;
        }
        ids.erase(known->second);
        known = objects.erase(known);
    }
    m_vecBindingsRead.clear();
    // The stock key the model names `id`, bound as the model says. Places are named only
    // for a message: most steps differ nowhere.
    auto keyIs = [&](CStockKey2* key, int id,
                     const std::function<std::string()>& where) -> std::string {
        // The same rule as CheckKeyIs, but on the maps chosen above and with the difference
        // returned instead of failing.
        auto known = objects.find(id);
        if (known != objects.end()) {
            if (known->second != key)
                return where() + ": not the stock key the model expects (" + Text(id) + ")";
        } else {
            auto taken = ids.find(key);
            if (taken != ids.end())
                return where() + ": a new stock key expected, but the library gives stock key " +
                       Text(taken->second);
            ids[key] = id;
            objects[id] = key;
        }
        // A stock key can be met in several places, for instance in an entry two managers share.
        // Its identity is checked at each, its binding just once per comparison.
        if (std::find(m_vecBindingsRead.begin(), m_vecBindingsRead.end(), id) !=
            m_vecBindingsRead.end())
            return std::string();
        m_vecBindingsRead.push_back(id);
        return BindingDiffers(*key, model.Key(id), where);
    };
    for (int slot = 0; slot < kManagerSlots; ++slot) {
        const std::string where = "pool" + std::to_string(slot);
        const std::optional<ManagerModel>& manager = model.Manager(slot);
        if (bool(m_aManagers[slot]) != bool(manager))
            return where + (manager ? ": gone, the model has it" : ": there, the model has none");
        if (!manager)
            continue;
        CPoolInspector books(*m_aManagers[slot]);
        if (!books.IndexAgrees())
            return where + ": the index by symbol text differs from the registry";
        const std::vector<PoolEntryView> entries = books.Entries();
        // Equal sizes are made sure of first, so that the walk along the model's registry below
        // cannot run past its end. The walk also needs both sides in the same order of symbols.
        if (entries.size() != manager->mapRegistry.size())
            return where + ": registry size " + Text(entries.size()) + ", the model " +
                   Text(manager->mapRegistry.size());
        auto expected = manager->mapRegistry.begin();
        for (const PoolEntryView& entry : entries) {
            auto at = [&] { return where + " entry \"" + entry.strSymbol + "\""; };
            if (entry.strSymbol != expected->first)
                return where + ": registry symbol \"" + entry.strSymbol + "\", the model \"" +
                       expected->first + "\"";
            const EntryModel& counts = model.Entry(expected->second);
            if (entry.nUseCount != counts.nUseCount)
                return at() + ": use count " + Text(entry.nUseCount) + ", the model " +
                       Text(counts.nUseCount);
            if (entry.bKeep != counts.bKeep)
                return at() + ": keep flag " + Text(entry.bKeep) + ", the model " +
                       Text(counts.bKeep);
            if (!entry.pStockKey)
                return at() + ": no stock key";
            const std::string key = keyIs(entry.pStockKey, counts.nKey, at);
            if (!key.empty())
                return key;
            ++expected;
        }
        const StoreModel& store = model.StoreOf(slot);
        const std::vector<CStockKey2*> unused = books.Unused();
        if (unused.size() != store.vecKeys.size())
            return where + ": unused store size " + Text(unused.size()) + ", the model " +
                   Text(store.vecKeys.size());
        // Compared position by position: the order of the unused stock keys is part of the books,
        // not just which ones there are.
        for (std::size_t i = 0; i < unused.size(); ++i) {
            const std::string key = keyIs(unused[i], store.vecKeys[i],
                                          [&] { return where + " unused store at " + Text(i); });
            if (!key.empty())
                return key;
        }
        if (m_aManagers[slot]->GetMaxUnusedPoolSize() != store.nMaxSize)
            return where + ": store maximum " + Text(m_aManagers[slot]->GetMaxUnusedPoolSize()) +
                   ", the model " + Text(store.nMaxSize);
        const std::map<unsigned long, std::string> lists(manager->mapLists.begin(),
                                                         manager->mapLists.end());
        if (books.QuoteLists() != lists)
            return where + ": quote lists";
        if (books.Service() != Service(manager->nService))
            return where + ": service";
        // Looks at later slots only, so that each pair of managers is compared once. The store
        // must be shared exactly when the model's store numbers are equal, and an entry both have
        // a symbol for must be shared exactly when the model gives it the same entry.
        for (int other = slot + 1; other < kManagerSlots; ++other) {
            const std::optional<ManagerModel>& theirs = model.Manager(other);
            if (!theirs)
                continue;
            if (books.SharesStoreWith(*m_aManagers[other]) != (manager->nStore == theirs->nStore))
                return where + " shares its store with pool" + Text(other) + ": " +
                       Text(books.SharesStoreWith(*m_aManagers[other])) + ", the model " +
                       Text(manager->nStore == theirs->nStore);
            for (const auto& entry : manager->mapRegistry) {
                auto match = theirs->mapRegistry.find(entry.first);
                if (match == theirs->mapRegistry.end())
                    continue;
                if (books.SharesEntriesWith(*m_aManagers[other], entry.first) !=
                    (entry.second == match->second))
                    return where + " shares \"" + entry.first + "\" with pool" + Text(other) +
                           ": the model says " + Text(entry.second == match->second);
            }
        }
    }
    for (int slot = 0; slot < kLooseSlots; ++slot) {
        if (bool(m_aLoose[slot]) != bool(model.Loose(slot)))
            return "own" + Text(slot) + ": there or not";
        if (!m_aLoose[slot])
            continue;
        const std::string bound = BindingDiffers(*m_aLoose[slot], *model.Loose(slot),
                                                 [slot] { return "own" + std::to_string(slot); });
        if (!bound.empty())
            return bound;
    }
    if (zqproxy::Lists() != model.Proxy().mapLists)
        return "the quote proxy's lists";
    // The numbers the proxy handed out, after a step that may register a list: one
    // registered and ended within the call shows only there. (The record is read as a copy,
    // so not after every step.)
    if (m_bListsNumbered) {
        // Starts from the number known after the last commit and follows the calls recorded since.
        // From 5, two lists numbered 5 and 6 give 7, even if one of them has ended already. The
        // position moves only with commit, so that the next outcome tried sees the same calls
        // again.
        std::uint32_t next = m_nProxyNext;
        const std::vector<zqproxy::ProxyCall> calls = zqproxy::Calls();
        for (std::size_t i = m_nProxyCallsSeen; i < calls.size(); ++i) {
            if (calls[i].strFunction == "ZQAddQuote")
                next = calls[i].nListNumber + 1;
        }
        if (next != model.Proxy().nNext)
            return "the quote proxy's next list number " + Text(next) + ", the model " +
                   Text(model.Proxy().nNext);
        if (commit) {
            m_nProxyNext = next;
            m_nProxyCallsSeen = calls.size();
        }
    }
    const zimem::CMemService* services[] = {&m_service1, &m_service2};
    for (int number = 1; number <= 2; ++number) {
        const zimem::CMemService& service = *services[number - 1];
        if (!service.Faults().empty())
            return "service " + Text(number) + ": " + service.Report();
        // With no managers and no stock keys left in the model, a single reference still
        // outstanding is a leak.
        if (model.Empty() && service.Outstanding() != 0)
            return "service " + Text(number) + " with nothing left: " + service.Report();
        const std::string counts = CountsDiffer(model, service, number, commit);
        if (!counts.empty())
            return counts;
        // The model's objects of this service: a range of its map, which is ordered by
        // service first.
        const std::map<CounterKey, long>& held = model.Objects();
        // The smallest possible key of this service and of the next one enclose the range: the
        // symbol is empty, tick comes before K-line, and the number is the least an int can be.
        const auto first = held.lower_bound(CounterKey{number, std::string(), false, INT_MIN});
        const auto last = held.lower_bound(CounterKey{number + 1, std::string(), false, INT_MIN});
        // Nothing taken or given back since the objects last matched: they match still.
        const std::pair<long, long> print(service.Acquisitions(), service.Outstanding());
        const std::size_t index = static_cast<std::size_t>(number - 1);
        const std::map<CounterKey, long>& seen = m_aObjectsSeen[index];
        // Reading the service's report is slow, so it is skipped when two things hold: the
        // service's totals are those of the last match, and the model's objects are too. The
        // second is needed because the model may have moved where the library did not.
        if (print == m_aObjectPrints[index] && std::equal(first, last, seen.begin(), seen.end()))
            continue;
        const std::map<CounterKey, long> expected(first, last);
        const std::map<CounterKey, long> outstanding = ServiceObjects(service, number);
        if (outstanding == expected) {
            if (commit) {
                m_aObjectPrints[index] = print;
                m_aObjectsSeen[index] = expected;
            }
            continue;
        }
        // Goes through the names of both sides together, so that an object only one of them has is
        // found as well. A name missing on one side counts as 0.
        std::set<CounterKey> names;
        for (const auto& object : outstanding)
            names.insert(object.first);
        for (const auto& object : expected)
            names.insert(object.first);
        for (const CounterKey& name : names) {
            const long have = outstanding.count(name) ? outstanding.at(name) : 0;
            const long want = expected.count(name) ? expected.at(name) : 0;
            if (have != want)
                return CountName(name) + " objects outstanding: " + Text(have) + ", the model " +
                       Text(want);
        }
    }
    return std::string();
}

// The comparison at the end of a step. It commits, so what it finds becomes the starting point for
// the next step; a difference fails the test case.
void CSoakSystem::CheckBooks() {
    const std::string differs = Differences(m_model, true);
    if (!differs.empty())
        RC_FAIL(differs);
}

} // namespace zisoak
