/*
 * Holds two compile-time tables, one row for each kind of step a soak sequence can take and one
 * for each call a callback can make from inside a step, with its name, flags, and the functions
 * that draw and print its arguments. A Draw function fills fields of a SoakStep or CallBackFault
 * and the row's Show function prints from them, so the pair must agree on what a shared field
 * means for that kind. Lookups index the tables directly by enum value, so the rows must keep the
 * enums' order, which static_asserts check. Callers reach the rows through the Traits overloads
 * and the names through StepName and InnerCallName.
 */
#include "tests/soak/StepTraits.h"

#include <string>
#include <vector>

#include <rapidcheck.h>

#include "tests/soak/SoakDraw.h"

namespace zisoak {

namespace {

using zimem::Op;

// --- What a step, or a callback's call, draws ---

template <typename Drawn> void DrawNothing(Drawn&) {}

// A template so that steps and callback calls can share it: it needs only a strText member, which
// SoakStep and CallBackFault both have. A row names the instance it wants, such as
// DrawText<SoakStep>.
template <typename Drawn> void DrawText(Drawn& drawn) {
    drawn.strText = HostText();
}

// Used by Search alone, both as a step and as a callback's call; the other texts come from
// HostText.
template <typename Drawn> void DrawSecondText(Drawn& drawn) {
    drawn.strText = SecondText();
}

// bFlag1 is the keep flag, as ShowAddKey prints it. bFlag2 is drawn too but isn't printed, so two
// steps that look the same in the output can still differ in it.
void DrawAddKey(SoakStep& step) {
    step.strText = HostText();
    step.bFlag1 = Chance(30);
    step.bFlag2 = Chance(50);
}

void DrawCheck(SoakStep& step) {
    step.strList = List();
    step.bFlag2 = Chance(50);
}

// Serves both AddPoolStockKeys and UpdatePoolStockKeys. The first prints the flag through
// ShowListFlag, the second prints only the list.
void DrawListFlag(SoakStep& step) {
    step.strList = List();
    step.bFlag1 = Chance(30);
}

// Also the first part of DrawUpdateQuoteList, so a change to these draws reaches both quote list
// steps.
void DrawQuoteList(SoakStep& step) {
    step.strList = List();
    step.bFlag1 = Chance(30);
    step.bFlag2 = Chance(50);
}

// A list is drawn as a mode and a small index rather than as a real list number, because the lists
// in the books are known only once the step is about to run. CSoakSystem::ListNumber then turns
// the pair into a DWORD with the help of the model.
void DrawListNumber(SoakStep& step) {
    step.nListMode = Chance(80) ? 0 : 1;
    step.nListNumber = static_cast<unsigned long>(Pick(4));
}

// Adds to the quote list's fields whether the proxy refuses, in bFlag3, and which list to update.
// It uses all three flags, so a further option for this step needs a field of its own.
void DrawUpdateQuoteList(SoakStep& step) {
    DrawQuoteList(step);
    step.bFlag3 = Chance(50);
    DrawListNumber(step);
}

void DrawDataUpdate(SoakStep& step) {
    step.strList = List();
    step.nValue = *rc::gen::elementOf(std::vector<int>{1, 2, 5, 7, 100});
}

// Shared by SetMaxUnusedPoolSize and the manager's constructor step. elementOf chooses evenly, so
// the two edge values, 0 and -1, make up two draws in five.
void DrawSize(SoakStep& step) {
    step.nValue = *rc::gen::elementOf(std::vector<int>{0, 1, 2, 3, -1});
}

// nOther has no fixed meaning: for copy, assign and swap it is the other manager, for Init it is
// the service. Nothing here keeps it different from nSlot, so whatever runs the step can't count
// on two distinct managers.
void DrawOther(SoakStep& step) {
    step.nOther = Pick(3);
}

void DrawKey(SoakStep& step) {
    step.key = Key();
}

void DrawIsMyID(SoakStep& step) {
    DrawText(step);
    step.key = Key();
}

// Here nOther is the number of the service, as for Init, and not a manager. bFlag1 is drawn but
// ShowKeyCreate leaves it out.
void DrawKeyCreate(SoakStep& step) {
    step.key = Key();
    step.nOther = Pick(3);
    step.strText = HostText();
    step.bFlag1 = Chance(30);
}

void DrawKeyCreateFromKey(SoakStep& step) {
    step.key = Key();
    step.bFlag1 = Chance(30);
}

// Tick ids and frequencies: mostly two, so that subscriptions of copies meet.
void DrawKeyNumber(SoakStep& step) {
    step.key = Key();
    // The second list contains 5 and 1 as well, so they come up more often than the first branch
    // alone suggests. Reading Chance(70) as 70 in 100, they get 70 + 30 * 2/5 = 82 draws in 100,
    // and 2, 7 and 100 share the other 18.
    step.nValue = Chance(70) ? *rc::gen::elementOf(std::vector<int>{5, 1})
                             : *rc::gen::elementOf(std::vector<int>{1, 2, 5, 7, 100});
}

// Only the stock key is drawn here; MakeRecords takes the whole step and fills in the rest.
void DrawKeyRecords(SoakStep& step) {
    step.key = Key();
    MakeRecords(step);
}

// key is assigned to and key2 is assigned from, the order in which ShowAssignKey prints them. They
// are drawn independently, so nothing here rules out a stock key being assigned to itself.
void DrawAssignKey(SoakStep& step) {
    step.key = Key();
    step.key2 = Key();
}

// --- How a step is shown ---

using ShowFn = void (*)(std::ostream&, const SoakStep&);

// A pool reference carries a symbol and, when nIndex isn't negative, an entry number as well. Slot
// 0 with symbol A and index 2 prints as pool0["A" or entry 2]; with index -1 it prints as
// pool0["A"]. Kinds other than kPool and kLoose print as null.
void ShowKey(std::ostream& out, const KeyRef& key) {
    if (key.eKind == KeyRef::kPool)
        out << "pool" << key.nSlot << "[\"" << key.strSymbol << "\""
            << (key.nIndex < 0 ? "" : " or entry " + std::to_string(key.nIndex)) << "]";
    else if (key.eKind == KeyRef::kLoose)
        out << "own" << key.nSlot;
    else
        out << "null";
}

// "pool0.Name(arguments)" or "stock key.Name(arguments)".
template <ShowFn Arguments> void AsCall(std::ostream& out, const SoakStep& step) {
    // The row's group decides what stands before the dot: the stock key for kKey, otherwise the
    // manager in nSlot. The rows of kSteps point to instances of this function, and it reads the
    // same rows back through Traits; that works because the lookup happens only when a step is
    // printed.
    if (Traits(step.eKind).eGroup == StepGroup::kKey) {
        ShowKey(out, step.key);
        out << ".";
    } else {
        out << "pool" << step.nSlot << ".";
    }
    // The table's name goes out as it stands, so one that already has brackets gets a second pair:
    // DelPoolStockKeyByKey on slot 0 with own1 prints as pool0.DelPoolStockKey(key)(own1).
    out << StepName(step.eKind) << "(";
    Arguments(out, step);
    out << ")";
}

void ShowNothing(std::ostream&, const SoakStep&) {}

// For pool steps that take a stock key as their argument. Steps of the stock key group don't need
// it, since AsCall has already printed step.key before the dot.
void ShowKeyArgument(std::ostream& out, const SoakStep& step) {
    ShowKey(out, step.key);
}

void ShowAddKey(std::ostream& out, const SoakStep& step) {
    out << "\"" << step.strText << "\", keep " << step.bFlag1;
}

void ShowText(std::ostream& out, const SoakStep& step) {
    out << "\"" << step.strText << "\"";
}

void ShowList(std::ostream& out, const SoakStep& step) {
    out << "\"" << step.strList << "\"";
}

void ShowListFlag(std::ostream& out, const SoakStep& step) {
    out << "\"" << step.strList << "\", flag " << step.bFlag1;
}

// The list appears as mode:index, the way it was drawn, and not as the number the call finally
// receives. Mode 0 and index 2 give list 0:2. bFlag1 and bFlag2 are drawn for this step but not
// printed.
void ShowUpdateQuoteList(std::ostream& out, const SoakStep& step) {
    out << "list " << step.nListMode << ":" << step.nListNumber << ", \"" << step.strList
        << "\", proxy refuses " << step.bFlag3;
}

void ShowListNumber(std::ostream& out, const SoakStep& step) {
    out << "list " << step.nListMode << ":" << step.nListNumber;
}

void ShowValue(std::ostream& out, const SoakStep& step) {
    out << step.nValue;
}

// Keeps a null payload apart from an empty one: the first prints null, the second prints bytes
// with nothing after it.
void ShowPayload(std::ostream& out, const SoakStep& step) {
    out << step.nMessage << ", ";
    // Returns before the loop, so whatever vecPayload holds is not shown for a null payload.
    if (!step.bPayload) {
        out << "null";
        return;
    }
    out << "bytes";
    // The cast to int makes each byte print as a number. Streamed as an unsigned char it would
    // come out as a raw character, so 65 would show as A.
    for (unsigned char byte : step.vecPayload)
        out << " " << static_cast<int>(byte);
}

void ShowKeyCreate(std::ostream& out, const SoakStep& step) {
    out << "service" << step.nOther << ", \"" << step.strText << "\"";
}

// nCount is a field of its own and is printed apart from the records, so the output shows when the
// two disagree: one record {5,1,2} with a count of 2 prints as records {5,1,2}, count 2.
void ShowRecords(std::ostream& out, const SoakStep& step) {
    // bFlag1 stands for a null pointer in place of the records. The loop below still lists
    // vecRecords in that case, so null followed by records is possible output.
    out << (step.bFlag1 ? "null" : "records");
    for (const VUZorodir::RTDataArgs& record : step.vecRecords)
        out << " {" << record.nTickID << "," << record.nValue1 << "," << record.nValue2 << "}";
    out << ", count " << step.nCount << ", applied holds one " << step.bFlag2;
}

// The manager steps have Show functions that print the whole statement, slot included, so their
// rows name them directly instead of wrapping them in AsCall.
void ShowConstruct(std::ostream& out, const SoakStep& step) {
    out << "pool" << step.nSlot << " = new manager(" << step.nValue << ")";
}

void ShowCopyConstruct(std::ostream& out, const SoakStep& step) {
    out << "pool" << step.nSlot << " = copy of pool" << step.nOther;
}

void ShowAssign(std::ostream& out, const SoakStep& step) {
    out << "pool" << step.nSlot << " = pool" << step.nOther;
}

void ShowSwap(std::ostream& out, const SoakStep& step) {
    out << "pool" << step.nSlot << ".swap(pool" << step.nOther << ")";
}

void ShowDestroy(std::ostream& out, const SoakStep& step) {
    out << "destroy pool" << step.nSlot;
}

// Reads nOther as a service, where the copy, assign and swap functions above read it as a manager.
void ShowInit(std::ostream& out, const SoakStep& step) {
    out << "pool" << step.nSlot << ".Init(service" << step.nOther << ")";
}

// The remainder folds the slot onto the soak's two stock keys, since slots also number the
// managers, of which there can be three: slots 0 and 2 both give own0, slot 1 gives own1. The code
// that runs the step has to fold it the same way for the output to be true.
void ShowCopyKey(std::ostream& out, const SoakStep& step) {
    out << "own" << (step.nSlot % 2) << " = copy of ";
    ShowKey(out, step.key);
}

void ShowAssignKey(std::ostream& out, const SoakStep& step) {
    ShowKey(out, step.key);
    out << " = ";
    ShowKey(out, step.key2);
}

// Folds the slot as ShowCopyKey does, so the same slot names the same stock key in both steps.
void ShowDestroyKey(std::ostream& out, const SoakStep& step) {
    out << "destroy own" << (step.nSlot % 2);
}

// --- The step kinds ---

// The service calls whose callback most steps can meet.
constexpr OpList kBindOps =
    MakeOps(Op::GetStockKey, Op::RequestQuote, Op::GetQuote, Op::Update, Op::GetAttr);
// For the pool steps that are given a stock key or a text to look up: DelPoolStockKeyByKey, Search
// and UseCount.
constexpr OpList kAttrOps = MakeOps(Op::GetAttr);
// For steps that can let go of stock keys, such as ClearPoolStockKey, a smaller
// SetMaxUnusedPoolSize, or assigning over a manager.
constexpr OpList kReleaseOps = MakeOps(Op::Release);
// For the two stock key steps that fetch a quote, UpdateQuote and OnSymbolQuoteNotify.
constexpr OpList kQuoteOps = MakeOps(Op::RequestQuote, Op::GetQuote, Op::Update);
// An empty list, for rows that offer no service call in which a callback could be placed.
constexpr OpList kNoOps = MakeOps();

// Short names to keep the rows below readable. The group does more than sort the steps: AsCall
// uses it to choose between printing a manager and printing a stock key.
constexpr StepGroup kPool = StepGroup::kPool;
constexpr StepGroup kManagers = StepGroup::kManagers;
constexpr StepGroup kKey = StepGroup::kKey;

// The subscriptions and the copies that share them are drawn twice as often, since the
// services' tick and K-data counts depend on how they meet; Init more often still, since a
// manager made or copied has no service until it is initialised.
constexpr StepTraits kSteps[] = {
    // Single symbols.
    {StepKind::AddPoolStockKey, "AddPoolStockKey", kPool, 1,
     kSlot | kExactBinding | kNewKeyMayFail | kMayThrow, 25, kBindOps, DrawAddKey,
     AsCall<ShowAddKey>},
    {StepKind::DelPoolStockKey, "DelPoolStockKey", kPool, 1, kSlot, 5, kReleaseOps,
     DrawText<SoakStep>, AsCall<ShowText>},
    {StepKind::DelPoolStockKeyByKey, "DelPoolStockKey(key)", kPool, 1,
     kSlot | kExactBinding | kMayThrow | kKeyArgument, 25, kAttrOps, DrawKey,
     AsCall<ShowKeyArgument>},
    {StepKind::GetPoolStockKey, "GetPoolStockKey", kPool, 1, kSlot | kMayThrow | kAnswersKey, 5,
     kNoOps, DrawText<SoakStep>, AsCall<ShowText>},
    {StepKind::Search, "Search", kPool, 1, kSlot | kExactBinding | kMayThrow | kAnswersKey, 5,
     kAttrOps, DrawSecondText<SoakStep>, AsCall<ShowText>},
    {StepKind::UseCount, "UseCount", kPool, 1, kSlot | kExactBinding | kMayThrow | kKeyArgument, 25,
     kAttrOps, DrawKey, AsCall<ShowKeyArgument>},
    {StepKind::CheckStockkey, "CheckStockkey", kPool, 1,
     kSlot | kExactBinding | kNewKeyMayFail | kMayThrow, 25, kBindOps, DrawCheck, AsCall<ShowList>},
    {StepKind::ClearPoolStockKey, "ClearPoolStockKey", kPool, 1, kSlot | kMayThrow, 5, kReleaseOps,
     DrawNothing<SoakStep>, AsCall<ShowNothing>},
    {StepKind::ReclaimPoolStockKey, "ReclaimPoolStockKey", kPool, 1, kSlot, 5, kReleaseOps,
     DrawNothing<SoakStep>, AsCall<ShowNothing>},
    {StepKind::RenewPoolStockKey, "RenewPoolStockKey", kPool, 1,
     kSlot | kExactBinding | kNewKeyMayFail | kMayThrow, 25,
     MakeOps(Op::GetStockKey, Op::RequestQuote, Op::Update, Op::Release, Op::GetAttr),
     DrawText<SoakStep>, AsCall<ShowText>},
    {StepKind::SetMaxUnusedPoolSize, "SetMaxUnusedPoolSize", kPool, 1, kSlot | kMayThrow, 5,
     kReleaseOps, DrawSize, AsCall<ShowValue>},
    // Lists.
    {StepKind::AddPoolStockKeys, "AddPoolStockKeys", kPool, 1,
     kSlot | kExactBinding | kNewKeyMayFail | kMayThrow | kNumbersLists, 25, kBindOps, DrawListFlag,
     AsCall<ShowListFlag>},
    {StepKind::UpdatePoolStockKeys, "UpdatePoolStockKeys", kPool, 1, kSlot | kMayThrow, 5, kNoOps,
     DrawListFlag, AsCall<ShowList>},
    {StepKind::AddQuoteListWithData, "AddQuoteListWithData", kPool, 1,
     kSlot | kExactBinding | kNewKeyMayFail | kMayThrow | kNumbersLists, 25, kBindOps,
     DrawQuoteList, AsCall<ShowListFlag>},
    {StepKind::UpdateQuoteListWithData, "UpdateQuoteListWithData", kPool, 1,
     kSlot | kExactBinding | kNewKeyMayFail | kMayThrow | kNamesList, 25, kBindOps,
     DrawUpdateQuoteList, AsCall<ShowUpdateQuoteList>},
    {StepKind::RemoveQuoteListWithData, "RemoveQuoteListWithData", kPool, 1, kSlot | kNamesList, 25,
     kReleaseOps, DrawListNumber, AsCall<ShowListNumber>},
    {StepKind::UpdateStocksData, "UpdateStocksData", kPool, 1, kSlot | kMayThrow, 5, kNoOps,
     DrawDataUpdate, AsCall<ShowList>},
    {StepKind::DoZQSDataNotify, "DoZQSDataNotify", kPool, 1,
     kSlot | kExactBinding | kNewKeyMayFail | kMayThrow, 25,
     MakeOps(Op::GetAttr, Op::GetStockKey, Op::Update, Op::Release), MakePayload,
     AsCall<ShowPayload>},
    // Managers.
    {StepKind::Construct, "construct", kManagers, 1, kSlot | kMayThrow, 25, kNoOps, DrawSize,
     ShowConstruct},
    {StepKind::CopyConstruct, "copy-construct", kManagers, 1, kSlot | kMayThrow, 25, kNoOps,
     DrawOther, ShowCopyConstruct},
    {StepKind::Assign, "assign", kManagers, 1, kSlot | kMayThrow, 25, kReleaseOps, DrawOther,
     ShowAssign},
    {StepKind::Swap, "swap", kManagers, 1, kSlot, 5, kNoOps, DrawOther, ShowSwap},
    {StepKind::Destroy, "destroy", kManagers, 1, kSlot, 5, kReleaseOps, DrawNothing<SoakStep>,
     ShowDestroy},
    {StepKind::Init, "Init", kManagers, 4, kSlot, 5, kNoOps, DrawOther, ShowInit},
    // Stock keys.
    {StepKind::KeyRelease, "Release", kKey, 1, kLetsGo, 5, MakeOps(Op::Release, Op::RemoveKDataRef),
     DrawKey, AsCall<ShowNothing>},
    {StepKind::KeyCreate, "Create(service)", kKey, 1,
     kExactBinding | kNoAttrRefusal | kMayThrow | kLetsGo, 25,
     MakeOps(Op::Release, Op::RemoveKDataRef, Op::GetStockKey), DrawKeyCreate,
     AsCall<ShowKeyCreate>},
    {StepKind::KeyCreateFromKey, "Create(key)", kKey, 1, 0, 5, kNoOps, DrawKeyCreateFromKey,
     AsCall<ShowNothing>},
    {StepKind::RefTickID, "RefTickID", kKey, 2, kMayThrow, 25, MakeOps(Op::AddTickRef, Op::GetTick),
     DrawKeyNumber, AsCall<ShowValue>},
    {StepKind::UnrefTickID, "UnrefTickID", kKey, 2, kMayThrow, 5,
     MakeOps(Op::RemoveTickRef, Op::Release), DrawKeyNumber, AsCall<ShowValue>},
    {StepKind::AddRefKData, "AddRefKData", kKey, 2, kMayThrow, 25,
     MakeOps(Op::AddKDataRef, Op::GetKData, Op::UpdateRT, Op::UpdateHist), DrawKeyNumber,
     AsCall<ShowValue>},
    {StepKind::RemoveRefKData, "RemoveRefKData", kKey, 2, kMayThrow, 5,
     MakeOps(Op::RemoveKDataRef, Op::Release), DrawKeyNumber, AsCall<ShowValue>},
    {StepKind::GetKData, "GetKData", kKey, 1, 0, 5, kNoOps, DrawKeyNumber, AsCall<ShowValue>},
    {StepKind::OnSymbolTickNotify, "OnSymbolTickNotify", kKey, 1, kMayThrow, 25,
     MakeOps(Op::Update, Op::UpdateRT, Op::RequestQuote, Op::GetQuote), DrawKeyRecords,
     AsCall<ShowRecords>},
    {StepKind::OnSymbolTickListNotify, "OnSymbolTickListNotify", kKey, 1, kMayThrow, 25,
     MakeOps(Op::Update, Op::UpdateRT), DrawKeyRecords, AsCall<ShowRecords>},
    {StepKind::OnHistDataChangeNotify, "OnHistDataChangeNotify", kKey, 1, 0, 5,
     MakeOps(Op::UpdateHist, Op::FindIndex), DrawKeyNumber, AsCall<ShowValue>},
    {StepKind::OnMinDataNotify, "OnMinDataNotify", kKey, 1, 0, 5, MakeOps(Op::OnMinData), DrawKey,
     AsCall<ShowNothing>},
    {StepKind::OnSymbolSunriseNotify, "OnSymbolSunriseNotify", kKey, 1, kMayThrow, 25,
     MakeOps(Op::OnSunrise, Op::RequestQuote, Op::Update), DrawKey, AsCall<ShowNothing>},
    {StepKind::OnSymbolQuoteNotify, "OnSymbolQuoteNotify", kKey, 1, kMayThrow, 25, kQuoteOps,
     DrawKey, AsCall<ShowNothing>},
    {StepKind::UpdateQuote, "UpdateQuote", kKey, 1, kMayThrow, 25, kQuoteOps, DrawKey,
     AsCall<ShowNothing>},
    {StepKind::IsMyID, "IsMyID", kKey, 1, kNoAttrRefusal | kMayThrow | kGetter, 25,
     MakeOps(Op::IsMyID), DrawIsMyID, AsCall<ShowText>},
    {StepKind::ReadFields, "read fields", kKey, 1, kExactBinding | kGetter, 0,
     MakeOps(Op::GetAttr, Op::GetField, Op::GetDBLotSize, Op::GetTickSize), DrawKey,
     AsCall<ShowNothing>},
    {StepKind::CopyKey, "copy stock key", kKey, 2, kSlot | kMayThrow, 25, kNoOps, DrawKey,
     ShowCopyKey},
    {StepKind::AssignKey, "assign stock key", kKey, 2, kMayThrow | kLetsGo, 25,
     MakeOps(Op::Release, Op::RemoveKDataRef), DrawAssignKey, ShowAssignKey},
    {StepKind::DestroyKey, "destroy stock key", kKey, 1, kSlot, 5, kNoOps, DrawNothing<SoakStep>,
     ShowDestroyKey},
};

// Traits uses the enum value as an index without searching, so row n must describe kind n. Were
// the rows of GetPoolStockKey and Search exchanged, each step would be drawn, flagged and printed
// as the other; this check turns that into a failed build.
constexpr bool StepRowsInOrder() {
    for (int kind = 0; kind < kStepKindCount; ++kind) {
        if (static_cast<int>(kSteps[kind].eKind) != kind)
            return false;
    }
    return true;
}

// Needed beside the order check, whose loop stops at kStepKindCount and so would not notice a
// surplus row at the end. The array takes its size from its rows, which is why the count can be
// compared at all.
static_assert(sizeof kSteps / sizeof kSteps[0] == kStepKindCount, "a row for every step kind");
// A new step kind therefore needs its row at the same position as in the enum, not just somewhere
// in the table.
static_assert(StepRowsInOrder(), "each step kind's row at its index");

// --- What a callback's call draws and shows ---

void DrawCallAddKey(CallBackFault& callBack) {
    // The flag is not printed, since this call's row shows only the text.
    callBack.strText = HostText();
    callBack.bFlag = Chance(50);
}

// Shared by all the callback's calls that take a list. ShowCallList prints the list and leaves out
// the flag.
void DrawCallList(CallBackFault& callBack) {
    callBack.strList = List();
    callBack.bFlag = Chance(50);
}

// Unlike a step's DrawListNumber this draws no mode, and the number goes into nValue, where
// ShowCallUpdateList and ShowCallValue look for it.
void DrawCallListNumber(CallBackFault& callBack) {
    callBack.nValue = Pick(4);
}

void DrawCallUpdateList(CallBackFault& callBack) {
    DrawCallList(callBack);
    DrawCallListNumber(callBack);
}

void DrawCallOther(CallBackFault& callBack) {
    callBack.nOther = Pick(3);
}

// The same sizes as DrawSize gives a step, so a change to one set probably belongs in the other
// too.
void DrawCallSize(CallBackFault& callBack) {
    callBack.nValue = *rc::gen::elementOf(std::vector<int>{0, 1, 2, 3, -1});
}

void DrawCallGroup(CallBackFault& callBack) {
    callBack.nValue = *rc::gen::elementOf(std::vector<int>{1, 2, 3, -1, 5, 7});
}

// The same five numbers as DrawKeyNumber but without its leaning towards 5 and 1: each comes up
// one time in five.
void DrawCallNumber(CallBackFault& callBack) {
    callBack.nValue = *rc::gen::elementOf(std::vector<int>{5, 1, 2, 7, 100});
}

// The other ShowCall functions start with a space, so that their output can follow directly on the
// call's name; a call without arguments adds nothing.
void ShowCallNothing(std::ostream&, const CallBackFault&) {}

void ShowCallText(std::ostream& out, const CallBackFault& callBack) {
    out << " \"" << callBack.strText << "\"";
}

void ShowCallList(std::ostream& out, const CallBackFault& callBack) {
    out << " \"" << callBack.strList << "\"";
}

void ShowCallUpdateList(std::ostream& out, const CallBackFault& callBack) {
    out << " list " << callBack.nValue << ", \"" << callBack.strList << "\"";
}

// Completes names that read as a phrase: "assign from" with nOther 1 becomes assign from pool1,
// and "swap with" becomes swap with pool1.
void ShowCallOther(std::ostream& out, const CallBackFault& callBack) {
    out << " pool" << callBack.nOther;
}

void ShowCallValue(std::ostream& out, const CallBackFault& callBack) {
    out << " " << callBack.nValue;
}

// --- The callback's calls ---

constexpr unsigned kManagerChanges = kCallsManager;
// The two flags are independent: kCallsManager says whose call it is, kReads that it leaves the
// books as they are.
constexpr unsigned kManagerReads = kCallsManager | kReads;
// Zero on purpose: a stock key's call that changes something is marked by having neither flag.
constexpr unsigned kKeyChanges = 0;
constexpr unsigned kKeyReads = kReads;

// A manager's calls first, as a step draws from the manager's or from the stock key's.
// Those that change the books are refused from inside a call (a stock key's but from inside
// a getter); the others read.
constexpr InnerCallTraits kInnerCalls[] = {
    {InnerCall::AddPoolStockKey, "AddPoolStockKey", kManagerChanges, DrawCallAddKey, ShowCallText},
    {InnerCall::DelPoolStockKey, "DelPoolStockKey", kManagerChanges, DrawText<CallBackFault>,
     ShowCallText},
    {InnerCall::DelPoolStockKeyByKey, "DelPoolStockKey(own0)", kManagerChanges,
     DrawNothing<CallBackFault>, ShowCallNothing},
    {InnerCall::ClearPoolStockKey, "ClearPoolStockKey", kManagerChanges, DrawNothing<CallBackFault>,
     ShowCallNothing},
    {InnerCall::ReclaimPoolStockKey, "ReclaimPoolStockKey", kManagerChanges,
     DrawNothing<CallBackFault>, ShowCallNothing},
    {InnerCall::RenewPoolStockKey, "RenewPoolStockKey", kManagerChanges, DrawText<CallBackFault>,
     ShowCallText},
    {InnerCall::SetMaxUnusedPoolSize, "SetMaxUnusedPoolSize", kManagerChanges, DrawCallSize,
     ShowCallValue},
    {InnerCall::CheckStockkey, "CheckStockkey", kManagerChanges, DrawCallList, ShowCallList},
    {InnerCall::AddPoolStockKeys, "AddPoolStockKeys", kManagerChanges, DrawCallList, ShowCallList},
    {InnerCall::AddQuoteListWithData, "AddQuoteListWithData", kManagerChanges, DrawCallList,
     ShowCallList},
    {InnerCall::UpdateQuoteListWithData, "UpdateQuoteListWithData", kManagerChanges,
     DrawCallUpdateList, ShowCallUpdateList},
    {InnerCall::RemoveQuoteListWithData, "RemoveQuoteListWithData", kManagerChanges,
     DrawCallListNumber, ShowCallValue},
    {InnerCall::DoZQSDataNotify, "DoZQSDataNotify(1)", kManagerChanges, DrawCallGroup,
     ShowCallValue},
    {InnerCall::AssignPool, "assign from", kManagerChanges, DrawCallOther, ShowCallOther},
    {InnerCall::SwapPool, "swap with", kManagerChanges, DrawCallOther, ShowCallOther},
    {InnerCall::Search, "Search", kManagerReads, DrawSecondText<CallBackFault>, ShowCallText},
    {InnerCall::GetPoolStockKey, "GetPoolStockKey", kManagerReads, DrawText<CallBackFault>,
     ShowCallText},
    {InnerCall::UseCount, "UseCount(own0)", kManagerReads, DrawNothing<CallBackFault>,
     ShowCallNothing},
    {InnerCall::GetMaxUnusedPoolSize, "GetMaxUnusedPoolSize", kManagerReads,
     DrawNothing<CallBackFault>, ShowCallNothing},
    {InnerCall::UpdatePoolStockKeys, "UpdatePoolStockKeys", kManagerReads, DrawCallList,
     ShowCallList},
    // The stock key's.
    {InnerCall::KeyRelease, "Release", kKeyChanges, DrawNothing<CallBackFault>, ShowCallNothing},
    {InnerCall::KeyCreate, "Create(service1)", kKeyChanges, DrawText<CallBackFault>, ShowCallText},
    {InnerCall::RefTickID, "RefTickID", kKeyChanges, DrawCallNumber, ShowCallValue},
    {InnerCall::UnrefTickID, "UnrefTickID", kKeyChanges, DrawCallNumber, ShowCallValue},
    {InnerCall::AddRefKData, "AddRefKData", kKeyChanges, DrawCallNumber, ShowCallValue},
    {InnerCall::RemoveRefKData, "RemoveRefKData", kKeyChanges, DrawCallNumber, ShowCallValue},
    {InnerCall::UpdateQuote, "UpdateQuote", kKeyChanges, DrawNothing<CallBackFault>,
     ShowCallNothing},
    {InnerCall::OnSymbolTickNotify, "OnSymbolTickNotify", kKeyChanges, DrawCallNumber,
     ShowCallNothing},
    {InnerCall::OnSymbolTickListNotify, "OnSymbolTickListNotify", kKeyChanges, DrawCallNumber,
     ShowCallNothing},
    {InnerCall::OnHistDataChangeNotify, "OnHistDataChangeNotify", kKeyChanges, DrawCallNumber,
     ShowCallValue},
    {InnerCall::OnMinDataNotify, "OnMinDataNotify", kKeyChanges, DrawNothing<CallBackFault>,
     ShowCallNothing},
    {InnerCall::OnSymbolSunriseNotify, "OnSymbolSunriseNotify", kKeyChanges,
     DrawNothing<CallBackFault>, ShowCallNothing},
    {InnerCall::OnSymbolQuoteNotify, "OnSymbolQuoteNotify", kKeyChanges, DrawNothing<CallBackFault>,
     ShowCallNothing},
    {InnerCall::AssignKey, "assign from own0", kKeyChanges, DrawNothing<CallBackFault>,
     ShowCallNothing},
    {InnerCall::GetKData, "GetKData", kKeyReads, DrawCallNumber, ShowCallValue},
    {InnerCall::GetAttrFieldString, "GetAttrFieldString(1, 8)", kKeyReads,
     DrawNothing<CallBackFault>, ShowCallNothing},
};

// Checks two things at compile time: that each row stands at its enum value's index, and that the
// rows with kCallsManager are exactly those before kFirstKeyCall. The second lets a draw choose
// between a manager's and a stock key's calls by range alone.
constexpr bool InnerRowsInOrder() {
    for (int call = 0; call < kInnerCallCount; ++call) {
        const InnerCallTraits& row = kInnerCalls[call];
        // Comparing the two as booleans catches both mistakes: a manager's call at or after
        // kFirstKeyCall, and a stock key's call before it.
        if (static_cast<int>(row.eCall) != call || row.Has(kCallsManager) != (call < kFirstKeyCall))
            return false;
    }
    return true;
}

// As with the steps, the loop above looks only at the first kInnerCallCount rows, so a surplus row
// has to be caught here.
static_assert(sizeof kInnerCalls / sizeof kInnerCalls[0] == kInnerCallCount,
              "a row for every inner call");
// A new manager call must go before the stock key's calls in the enum and in the table, and
// kFirstKeyCall must move with it.
static_assert(InnerRowsInOrder(), "each inner call's row at its index, the manager's first");

} // namespace

// The index isn't checked, so kind must be a real step kind and not the count or a value cast from
// an arbitrary number. The reference stays valid for the whole run, as the table is static.
const StepTraits& Traits(StepKind kind) {
    return kSteps[static_cast<int>(kind)];
}

// The same contract as for steps: call must be a real inner call, since nothing checks the range.
const InnerCallTraits& Traits(InnerCall call) {
    return kInnerCalls[static_cast<int>(call)];
}

// Unlike Traits this accepts any value, which suits messages about a kind that may itself be
// wrong.
const char* StepName(StepKind kind) {
    const int index = static_cast<int>(kind);
    // The range is tested before the table is touched: kStepKindCount itself, one past the last
    // row, already gives "?".
    return index >= 0 && index < kStepKindCount ? kSteps[index].szName : "?";
}

// Range-checked in the same way as StepName, so it can be used where Traits can't.
const char* InnerCallName(InnerCall call) {
    const int index = static_cast<int>(call);
    return index >= 0 && index < kInnerCallCount ? kInnerCalls[index].szName : "?";
}

} // namespace zisoak
