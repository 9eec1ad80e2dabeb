#include "tests/soak/SoakStep.h"

#include <cstring>

#include "tests/soak/SoakMarket.h"

namespace zisoak {

namespace {

int Pick(int count) {
    return *rc::gen::inRange(0, count);
}

// Shrinks towards false, so that a shrunk sequence keeps only the faults it needs.
bool Chance(int percent) {
    return Pick(100) >= 100 - percent;
}

// Mostly the first few host texts, so that steps keep meeting the same symbols.
std::string HostText() {
    const std::vector<std::string>& texts = CSoakMarket::HostTexts();
    return texts[static_cast<std::size_t>(Chance(75) ? Pick(8)
                                                     : Pick(static_cast<int>(texts.size())))];
}

std::string SecondText() {
    const std::vector<std::string>& texts = CSoakMarket::SecondTexts();
    return texts[static_cast<std::size_t>(Chance(60) ? Pick(7)
                                                     : Pick(static_cast<int>(texts.size())))];
}

std::string SymbolId() {
    const std::vector<std::string>& ids = CSoakMarket::SymbolIds();
    return ids[static_cast<std::size_t>(Chance(70) ? Pick(4) : Pick(static_cast<int>(ids.size())))];
}

std::string List() {
    const int tokens = Pick(7);
    std::string list;
    for (int i = 0; i < tokens; ++i) {
        if (i > 0)
            list += ",";
        list += HostText();
    }
    return list;
}

int Slot() {
    return Chance(60) ? 0 : Pick(3);
}

KeyRef Key() {
    KeyRef key;
    const int kind = Pick(10);
    if (kind < 7) {
        key.eKind = KeyRef::kPool;
        key.nSlot = Slot();
        key.strSymbol = HostText();
        key.nIndex = Chance(80) ? Pick(6) : -1;
    } else if (kind < 9) {
        key.eKind = KeyRef::kLoose;
        key.nSlot = Pick(2);
    } else {
        key.eKind = KeyRef::kNull;
    }
    return key;
}

// A 19-byte record of message 2 naming roughly `text`: padded with zeros, with trailing
// white space, with bytes behind its zero, with a leading blank, or filling the record.
void AppendRecord(std::vector<unsigned char>& payload, const std::string& text) {
    unsigned char record[19] = {};
    std::string written = text;
    switch (Pick(5)) {
    case 1:
        written += Chance(50) ? "  " : " \t";
        break;
    case 2:
        written += std::string(1, '\0') + "JUNK";
        break;
    case 3:
        written = " " + written;
        break;
    case 4:
        written = "ABCDEFGHIJKLMNOPQRSTUVW"; // fills the record with no zero byte
        break;
    default:
        break;
    }
    std::memcpy(record, written.data(), written.size() < 19 ? written.size() : 19);
    payload.insert(payload.end(), record, record + 19);
}

void MakePayload(SoakStep& step) {
    step.nMessage = *rc::gen::weightedElement<unsigned>({{5, 1u}, {5, 2u}, {1, 0u}, {1, 3u}});
    step.bPayload = !Chance(8);
    if (step.nMessage == 1) {
        const std::int16_t value =
            *rc::gen::elementOf(std::vector<std::int16_t>{1, 2, 3, -1, 4, 5, 7, 0, -32768});
        step.vecPayload = {static_cast<unsigned char>(value & 0xFF),
                           static_cast<unsigned char>((value >> 8) & 0xFF)};
        return;
    }
    const std::int32_t count =
        Chance(85) ? 1 + Pick(10)
                   : *rc::gen::elementOf(std::vector<std::int32_t>{0, -1, 11, 2147483647});
    const std::uint32_t raw = static_cast<std::uint32_t>(count);
    step.vecPayload = {static_cast<unsigned char>(raw), static_cast<unsigned char>(raw >> 8),
                       static_cast<unsigned char>(raw >> 16),
                       static_cast<unsigned char>(raw >> 24)};
    // Exactly as long as the count says, so that reading further is caught.
    for (std::int32_t i = 0; count >= 1 && count <= 10 && i < count; ++i)
        AppendRecord(step.vecPayload, HostText());
}

void MakeRecords(SoakStep& step) {
    const int records = Pick(5);
    for (int i = 0; i < records; ++i) {
        const int tickId = *rc::gen::elementOf(std::vector<int>{1, 2, 5, 7});
        step.vecRecords.push_back({tickId, Pick(1000), Pick(1000)});
    }
    step.nCount = Chance(80) ? records : Pick(records + 1) - (Chance(30) ? 1 : 0);
    step.bFlag1 = Chance(5);  // null records
    step.bFlag2 = Chance(20); // the applied vector already holds an element
}

// The service calls the step's call is likely to make, for its callback to sit in.
std::vector<zimem::Op> OpsOf(StepKind kind) {
    using zimem::Op;
    switch (kind) {
    case StepKind::AddPoolStockKey:
    case StepKind::CheckStockkey:
    case StepKind::AddPoolStockKeys:
    case StepKind::AddQuoteListWithData:
    case StepKind::UpdateQuoteListWithData:
        return {Op::GetStockKey, Op::RequestQuote, Op::GetQuote, Op::Update, Op::GetAttr};
    case StepKind::RenewPoolStockKey:
        return {Op::GetStockKey, Op::RequestQuote, Op::Update, Op::Release, Op::GetAttr};
    case StepKind::DelPoolStockKeyByKey:
    case StepKind::UseCount:
    case StepKind::Search:
        return {Op::GetAttr};
    case StepKind::DoZQSDataNotify:
        return {Op::GetAttr, Op::GetStockKey, Op::Update, Op::Release};
    case StepKind::Destroy:
    case StepKind::Assign:
    case StepKind::DelPoolStockKey:
    case StepKind::ClearPoolStockKey:
    case StepKind::ReclaimPoolStockKey:
    case StepKind::SetMaxUnusedPoolSize:
    case StepKind::RemoveQuoteListWithData:
        return {Op::Release};
    case StepKind::KeyRelease:
    case StepKind::AssignKey:
        return {Op::Release, Op::RemoveKDataRef};
    case StepKind::KeyCreate:
        return {Op::Release, Op::RemoveKDataRef, Op::GetStockKey};
    case StepKind::RefTickID:
        return {Op::AddTickRef, Op::GetTick};
    case StepKind::UnrefTickID:
        return {Op::RemoveTickRef, Op::Release};
    case StepKind::AddRefKData:
        return {Op::AddKDataRef, Op::GetKData, Op::UpdateRT, Op::UpdateHist};
    case StepKind::RemoveRefKData:
        return {Op::RemoveKDataRef, Op::Release};
    case StepKind::OnSymbolTickNotify:
        return {Op::Update, Op::UpdateRT, Op::RequestQuote, Op::GetQuote};
    case StepKind::OnSymbolTickListNotify:
        return {Op::Update, Op::UpdateRT};
    case StepKind::OnHistDataChangeNotify:
        return {Op::UpdateHist, Op::FindIndex};
    case StepKind::OnMinDataNotify:
        return {Op::OnMinData};
    case StepKind::OnSymbolSunriseNotify:
        return {Op::OnSunrise, Op::RequestQuote, Op::Update};
    case StepKind::OnSymbolQuoteNotify:
    case StepKind::UpdateQuote:
        return {Op::RequestQuote, Op::GetQuote, Op::Update};
    case StepKind::IsMyID:
        return {Op::IsMyID};
    case StepKind::ReadFields:
        return {Op::GetAttr, Op::GetField, Op::GetDBLotSize, Op::GetTickSize};
    default:
        return {};
    }
}

// Calls that allocate (or whose service does) on their way, where an allocation failing is
// most often reached; the others get one now and then, which they must never notice.
bool Allocates(StepKind kind) {
    switch (kind) {
    case StepKind::AddPoolStockKey:
    case StepKind::DelPoolStockKeyByKey:
    case StepKind::UseCount:
    case StepKind::CheckStockkey:
    case StepKind::RenewPoolStockKey:
    case StepKind::AddPoolStockKeys:
    case StepKind::AddQuoteListWithData:
    case StepKind::UpdateQuoteListWithData:
    case StepKind::RemoveQuoteListWithData:
    case StepKind::DoZQSDataNotify:
    case StepKind::Construct:
    case StepKind::CopyConstruct:
    case StepKind::Assign:
    case StepKind::KeyCreate:
    case StepKind::RefTickID:
    case StepKind::AddRefKData:
    case StepKind::OnSymbolTickNotify:
    case StepKind::OnSymbolTickListNotify:
    case StepKind::OnSymbolSunriseNotify:
    case StepKind::OnSymbolQuoteNotify:
    case StepKind::UpdateQuote:
    case StepKind::IsMyID:
    case StepKind::CopyKey:
    case StepKind::AssignKey:
        return true;
    default:
        return false;
    }
}

CallBackFault MakeCallBack(StepKind kind) {
    CallBackFault callBack;
    const std::vector<zimem::Op> ops = OpsOf(kind);
    callBack.eOp = Chance(90) ? ops[static_cast<std::size_t>(Pick(static_cast<int>(ops.size())))]
                              : static_cast<zimem::Op>(Pick(zimem::kOpCount));
    callBack.nTimes = Chance(25) ? -1 : 1;
    const bool pool = static_cast<int>(kind) < static_cast<int>(StepKind::KeyRelease);
    const int first = static_cast<int>(pool ? InnerCall::AddPoolStockKey : InnerCall::KeyRelease);
    const int last = static_cast<int>(pool ? InnerCall::KeyRelease : InnerCall::Count);
    callBack.eCall = static_cast<InnerCall>(first + Pick(last - first));
    if (pool)
        callBack.nSlot = Slot();
    switch (callBack.eCall) {
    case InnerCall::AddPoolStockKey:
        callBack.strText = HostText();
        callBack.bFlag = Chance(50);
        break;
    case InnerCall::DelPoolStockKey:
    case InnerCall::RenewPoolStockKey:
    case InnerCall::GetPoolStockKey:
    case InnerCall::KeyCreate:
        callBack.strText = HostText();
        break;
    case InnerCall::Search:
        callBack.strText = SecondText();
        break;
    case InnerCall::CheckStockkey:
    case InnerCall::AddPoolStockKeys:
    case InnerCall::AddQuoteListWithData:
    case InnerCall::UpdatePoolStockKeys:
        callBack.strList = List();
        callBack.bFlag = Chance(50);
        break;
    case InnerCall::UpdateQuoteListWithData:
        callBack.strList = List();
        callBack.bFlag = Chance(50);
        callBack.nValue = Pick(4);
        break;
    case InnerCall::RemoveQuoteListWithData:
        callBack.nValue = Pick(4);
        break;
    case InnerCall::AssignPool:
    case InnerCall::SwapPool:
        callBack.nOther = Pick(3);
        break;
    case InnerCall::SetMaxUnusedPoolSize:
        callBack.nValue = *rc::gen::elementOf(std::vector<int>{0, 1, 2, 3, -1});
        break;
    case InnerCall::DoZQSDataNotify:
        callBack.nValue = *rc::gen::elementOf(std::vector<int>{1, 2, 3, -1, 5, 7});
        break;
    case InnerCall::RefTickID:
    case InnerCall::UnrefTickID:
    case InnerCall::AddRefKData:
    case InnerCall::RemoveRefKData:
    case InnerCall::OnSymbolTickNotify:
    case InnerCall::OnSymbolTickListNotify:
    case InnerCall::OnHistDataChangeNotify:
    case InnerCall::GetKData:
        callBack.nValue = *rc::gen::elementOf(std::vector<int>{5, 1, 2, 7, 100});
        break;
    default:
        break;
    }
    return callBack;
}

void MakeFaults(SoakStep& step) {
    if (Chance(20))
        step.strAttrRefused = SymbolId();
    if (NeedsExactBinding(step.eKind) || step.eKind == StepKind::KeyCreate) {
        // Never the empty text: a refusal for "" would refuse every symbol.
        if (Chance(15)) {
            const std::string text = HostText();
            if (!text.empty())
                step.optBindRefused = text;
        }
    }
    if (step.eKind == StepKind::KeyCreate || step.eKind == StepKind::IsMyID)
        step.strAttrRefused.clear();
    static const zimem::Op kOthers[] = {zimem::Op::RequestQuote,  zimem::Op::GetQuote,
                                        zimem::Op::Update,        zimem::Op::AddTickRef,
                                        zimem::Op::RemoveTickRef, zimem::Op::GetTick,
                                        zimem::Op::AddKDataRef,   zimem::Op::RemoveKDataRef,
                                        zimem::Op::GetKData,      zimem::Op::IsMyID};
    const int scripted = Chance(25) ? 1 + Pick(2) : 0;
    for (int i = 0; i < scripted; ++i) {
        step.vecRefusals.push_back({kOthers[Pick(10)],
                                    *rc::gen::elementOf(std::vector<int>{1, 2, -1}),
                                    Chance(50) ? std::string() : SymbolId()});
    }
    if (!NeedsExactBinding(step.eKind) && step.eKind != StepKind::KeyCreate && Chance(25)) {
        step.dRandomRefusal = *rc::gen::elementOf(std::vector<double>{0.05, 0.3, 1.0});
        step.nRandomSeed = *rc::gen::arbitrary<std::uint32_t>();
        step.strAttrRefused.clear(); // random refusals cover GetAttr as well
    }
    switch (step.eKind) {
    case StepKind::AddPoolStockKey:
    case StepKind::CheckStockkey:
    case StepKind::RenewPoolStockKey:
    case StepKind::AddPoolStockKeys:
    case StepKind::AddQuoteListWithData:
    case StepKind::UpdateQuoteListWithData:
    case StepKind::DoZQSDataNotify:
        step.bAllocFails = Chance(20);
        break;
    default:
        break;
    }
    // Any allocation of the call, mostly one of the first few it makes.
    if (!step.bAllocFails && step.eKind != StepKind::ReadFields &&
        Chance(Allocates(step.eKind) ? 25 : 5))
        step.nFailAllocation = Chance(50) ? Pick(3) : Pick(12);
    // Not with an allocation failing: the service's copy of the callback would be one.
    if (!step.bAllocFails && step.nFailAllocation < 0 && !OpsOf(step.eKind).empty() && Chance(20))
        step.optCallBack = MakeCallBack(step.eKind);
    // From inside a getter a binding is made, and must be the model's to know.
    if (step.optCallBack && step.optCallBack->eCall == InnerCall::KeyCreate &&
        (step.eKind == StepKind::IsMyID || step.eKind == StepKind::ReadFields))
        step.dRandomRefusal = 0.0;
}

const char* KindName(StepKind kind) {
    static const char* const kNames[] = {"AddPoolStockKey",
                                         "DelPoolStockKey",
                                         "DelPoolStockKey(key)",
                                         "GetPoolStockKey",
                                         "Search",
                                         "UseCount",
                                         "CheckStockkey",
                                         "ClearPoolStockKey",
                                         "ReclaimPoolStockKey",
                                         "RenewPoolStockKey",
                                         "SetMaxUnusedPoolSize",
                                         "AddPoolStockKeys",
                                         "UpdatePoolStockKeys",
                                         "AddQuoteListWithData",
                                         "UpdateQuoteListWithData",
                                         "RemoveQuoteListWithData",
                                         "UpdateStocksData",
                                         "DoZQSDataNotify",
                                         "construct",
                                         "copy-construct",
                                         "assign",
                                         "swap",
                                         "destroy",
                                         "Init",
                                         "Release",
                                         "Create(service)",
                                         "Create(key)",
                                         "RefTickID",
                                         "UnrefTickID",
                                         "AddRefKData",
                                         "RemoveRefKData",
                                         "GetKData",
                                         "OnSymbolTickNotify",
                                         "OnSymbolTickListNotify",
                                         "OnHistDataChangeNotify",
                                         "OnMinDataNotify",
                                         "OnSymbolSunriseNotify",
                                         "OnSymbolQuoteNotify",
                                         "UpdateQuote",
                                         "IsMyID",
                                         "read fields",
                                         "copy stock key",
                                         "assign stock key",
                                         "destroy stock key"};
    static_assert(sizeof kNames / sizeof kNames[0] == static_cast<int>(StepKind::Count),
                  "a name for every step");
    return kNames[static_cast<int>(kind)];
}

const char* InnerName(InnerCall call) {
    static const char* const kNames[] = {"AddPoolStockKey",
                                         "DelPoolStockKey",
                                         "DelPoolStockKey(own0)",
                                         "ClearPoolStockKey",
                                         "ReclaimPoolStockKey",
                                         "RenewPoolStockKey",
                                         "SetMaxUnusedPoolSize",
                                         "CheckStockkey",
                                         "AddPoolStockKeys",
                                         "AddQuoteListWithData",
                                         "UpdateQuoteListWithData",
                                         "RemoveQuoteListWithData",
                                         "DoZQSDataNotify(1)",
                                         "assign from",
                                         "swap with",
                                         "Search",
                                         "GetPoolStockKey",
                                         "UseCount(own0)",
                                         "GetMaxUnusedPoolSize",
                                         "UpdatePoolStockKeys",
                                         "Release",
                                         "Create(service1)",
                                         "RefTickID",
                                         "UnrefTickID",
                                         "AddRefKData",
                                         "RemoveRefKData",
                                         "UpdateQuote",
                                         "OnSymbolTickNotify",
                                         "OnSymbolTickListNotify",
                                         "OnHistDataChangeNotify",
                                         "OnMinDataNotify",
                                         "OnSymbolSunriseNotify",
                                         "OnSymbolQuoteNotify",
                                         "assign from own0",
                                         "GetKData",
                                         "GetAttrFieldString(1, 8)"};
    static_assert(sizeof kNames / sizeof kNames[0] == static_cast<int>(InnerCall::Count),
                  "a name for every inner call");
    return kNames[static_cast<int>(call)];
}

void ShowCallBack(std::ostream& out, const CallBackFault& callBack) {
    out << " [inside " << (callBack.nTimes < 0 ? "every " : "the first ")
        << zimem::OpName(callBack.eOp) << ": ";
    if (IsPoolCall(callBack.eCall))
        out << "pool" << callBack.nSlot << " (or the step's manager) ";
    else
        out << "the stock key ";
    out << InnerName(callBack.eCall);
    switch (callBack.eCall) {
    case InnerCall::AddPoolStockKey:
    case InnerCall::DelPoolStockKey:
    case InnerCall::RenewPoolStockKey:
    case InnerCall::Search:
    case InnerCall::GetPoolStockKey:
    case InnerCall::KeyCreate:
        out << " \"" << callBack.strText << "\"";
        break;
    case InnerCall::CheckStockkey:
    case InnerCall::AddPoolStockKeys:
    case InnerCall::AddQuoteListWithData:
    case InnerCall::UpdatePoolStockKeys:
        out << " \"" << callBack.strList << "\"";
        break;
    case InnerCall::UpdateQuoteListWithData:
        out << " list " << callBack.nValue << ", \"" << callBack.strList << "\"";
        break;
    case InnerCall::AssignPool:
    case InnerCall::SwapPool:
        out << " pool" << callBack.nOther;
        break;
    case InnerCall::AssignKey:
    case InnerCall::ReclaimPoolStockKey:
    case InnerCall::ClearPoolStockKey:
    case InnerCall::GetMaxUnusedPoolSize:
    case InnerCall::DelPoolStockKeyByKey:
    case InnerCall::UseCount:
    case InnerCall::KeyRelease:
    case InnerCall::UpdateQuote:
    case InnerCall::OnMinDataNotify:
    case InnerCall::OnSymbolSunriseNotify:
    case InnerCall::OnSymbolQuoteNotify:
    case InnerCall::OnSymbolTickNotify:
    case InnerCall::OnSymbolTickListNotify:
    case InnerCall::GetAttrFieldString:
        break;
    default:
        out << " " << callBack.nValue;
        break;
    }
    out << "]";
}

void ShowKey(std::ostream& out, const KeyRef& key) {
    if (key.eKind == KeyRef::kPool)
        out << "pool" << key.nSlot << "[\"" << key.strSymbol << "\""
            << (key.nIndex < 0 ? "" : " or entry " + std::to_string(key.nIndex)) << "]";
    else if (key.eKind == KeyRef::kLoose)
        out << "own" << key.nSlot;
    else
        out << "null";
}

// Every kind; the subscriptions and the copies that share them twice as often, since the
// services' tick and K-data counts depend on how they meet; Init more often still. Shrinks
// towards the first kind, as a plain pick does.
StepKind Kind() {
    auto weight = [](int kind) {
        switch (static_cast<StepKind>(kind)) {
        case StepKind::RefTickID:
        case StepKind::UnrefTickID:
        case StepKind::AddRefKData:
        case StepKind::RemoveRefKData:
        case StepKind::CopyKey:
        case StepKind::AssignKey:
            return 2;
        case StepKind::Init:
            return 4; // a manager made or copied has no service until it is initialised
        default:
            return 1;
        }
    };
    int total = 0;
    for (int kind = 0; kind < static_cast<int>(StepKind::Count); ++kind)
        total += weight(kind);
    int drawn = Pick(total);
    int kind = 0;
    while (drawn >= weight(kind))
        drawn -= weight(kind++);
    return static_cast<StepKind>(kind);
}

} // namespace

bool IsPoolCall(InnerCall call) {
    return static_cast<int>(call) < static_cast<int>(InnerCall::KeyRelease);
}

bool IsReading(InnerCall call) {
    switch (call) {
    case InnerCall::Search:
    case InnerCall::GetPoolStockKey:
    case InnerCall::UseCount:
    case InnerCall::GetMaxUnusedPoolSize:
    case InnerCall::UpdatePoolStockKeys:
    case InnerCall::GetKData:
    case InnerCall::GetAttrFieldString:
        return true;
    default:
        return false;
    }
}

bool NeedsExactBinding(StepKind kind) {
    switch (kind) {
    case StepKind::AddPoolStockKey:
    case StepKind::DelPoolStockKeyByKey:
    case StepKind::Search:
    case StepKind::UseCount:
    case StepKind::CheckStockkey:
    case StepKind::RenewPoolStockKey:
    case StepKind::AddPoolStockKeys:
    case StepKind::AddQuoteListWithData:
    case StepKind::UpdateQuoteListWithData:
    case StepKind::DoZQSDataNotify:
    case StepKind::ReadFields:
        return true;
    default:
        return false;
    }
}

// Only what the step's kind uses is drawn: each draw costs, and a shrunk step then shows
// only what matters.
rc::Gen<SoakStep> GenStep() {
    return rc::gen::exec([] {
        SoakStep step;
        const StepKind kind = step.eKind = Kind();
        const bool pool = static_cast<int>(kind) < static_cast<int>(StepKind::KeyRelease);
        if (pool || kind == StepKind::CopyKey || kind == StepKind::DestroyKey)
            step.nSlot = Slot();
        switch (kind) {
        case StepKind::AddPoolStockKey:
            step.strText = HostText();
            step.bFlag1 = Chance(30);
            step.bFlag2 = Chance(50);
            break;
        case StepKind::DelPoolStockKey:
        case StepKind::GetPoolStockKey:
        case StepKind::RenewPoolStockKey:
        case StepKind::IsMyID:
            step.strText = HostText();
            break;
        case StepKind::Search:
            step.strText = SecondText();
            break;
        case StepKind::CheckStockkey:
            step.strList = List();
            step.bFlag2 = Chance(50);
            break;
        case StepKind::AddPoolStockKeys:
        case StepKind::UpdatePoolStockKeys:
            step.strList = List();
            step.bFlag1 = Chance(30);
            break;
        case StepKind::AddQuoteListWithData:
            step.strList = List();
            step.bFlag1 = Chance(30);
            step.bFlag2 = Chance(50);
            break;
        case StepKind::UpdateQuoteListWithData:
            step.strList = List();
            step.bFlag1 = Chance(30);
            step.bFlag2 = Chance(50);
            step.bFlag3 = Chance(50);
            step.nListMode = Chance(80) ? 0 : 1;
            step.nListNumber = static_cast<unsigned long>(Pick(4));
            break;
        case StepKind::RemoveQuoteListWithData:
            step.nListMode = Chance(80) ? 0 : 1;
            step.nListNumber = static_cast<unsigned long>(Pick(4));
            break;
        case StepKind::UpdateStocksData:
            step.strList = List();
            step.nValue = *rc::gen::elementOf(std::vector<int>{1, 2, 5, 7, 100});
            break;
        case StepKind::Construct:
        case StepKind::SetMaxUnusedPoolSize:
            step.nValue = *rc::gen::elementOf(std::vector<int>{0, 1, 2, 3, -1});
            break;
        case StepKind::CopyConstruct:
        case StepKind::Assign:
        case StepKind::Swap:
        case StepKind::Init:
            step.nOther = Pick(3);
            break;
        case StepKind::DoZQSDataNotify:
            MakePayload(step);
            break;
        default:
            break;
        }
        switch (kind) {
        case StepKind::DelPoolStockKeyByKey:
        case StepKind::UseCount:
        case StepKind::KeyRelease:
        case StepKind::KeyCreateFromKey:
        case StepKind::GetKData:
        case StepKind::OnSymbolTickNotify:
        case StepKind::OnSymbolTickListNotify:
        case StepKind::OnHistDataChangeNotify:
        case StepKind::OnMinDataNotify:
        case StepKind::OnSymbolSunriseNotify:
        case StepKind::OnSymbolQuoteNotify:
        case StepKind::UpdateQuote:
        case StepKind::IsMyID:
        case StepKind::ReadFields:
        case StepKind::CopyKey:
        case StepKind::RefTickID:
        case StepKind::UnrefTickID:
        case StepKind::AddRefKData:
        case StepKind::RemoveRefKData:
            step.key = Key();
            break;
        case StepKind::KeyCreate:
            step.key = Key();
            step.nOther = Pick(3);
            step.strText = HostText();
            step.bFlag1 = Chance(30);
            break;
        case StepKind::AssignKey:
            step.key = Key();
            step.key2 = Key();
            break;
        default:
            break;
        }
        switch (kind) {
        case StepKind::RefTickID:
        case StepKind::UnrefTickID:
        case StepKind::AddRefKData:
        case StepKind::RemoveRefKData:
        case StepKind::GetKData:
        case StepKind::OnHistDataChangeNotify:
            // Tick ids and frequencies: mostly two, so that subscriptions of copies meet.
            step.nValue = Chance(70) ? *rc::gen::elementOf(std::vector<int>{5, 1})
                                     : *rc::gen::elementOf(std::vector<int>{1, 2, 5, 7, 100});
            break;
        case StepKind::KeyCreateFromKey:
            step.bFlag1 = Chance(30);
            break;
        case StepKind::OnSymbolTickNotify:
        case StepKind::OnSymbolTickListNotify:
            MakeRecords(step);
            break;
        default:
            break;
        }
        MakeFaults(step);
        return step;
    });
}

std::ostream& operator<<(std::ostream& out, const SoakStep& step) {
    const StepKind kind = step.eKind;
    switch (kind) {
    case StepKind::Construct:
        out << "pool" << step.nSlot << " = new manager(" << step.nValue << ")";
        break;
    case StepKind::CopyConstruct:
        out << "pool" << step.nSlot << " = copy of pool" << step.nOther;
        break;
    case StepKind::Assign:
        out << "pool" << step.nSlot << " = pool" << step.nOther;
        break;
    case StepKind::Swap:
        out << "pool" << step.nSlot << ".swap(pool" << step.nOther << ")";
        break;
    case StepKind::Destroy:
        out << "destroy pool" << step.nSlot;
        break;
    case StepKind::Init:
        out << "pool" << step.nSlot << ".Init(service" << step.nOther << ")";
        break;
    case StepKind::CopyKey:
        out << "own" << (step.nSlot % 2) << " = copy of ";
        ShowKey(out, step.key);
        break;
    case StepKind::AssignKey:
        ShowKey(out, step.key);
        out << " = ";
        ShowKey(out, step.key2);
        break;
    case StepKind::DestroyKey:
        out << "destroy own" << (step.nSlot % 2);
        break;
    default:
        if (static_cast<int>(kind) >= static_cast<int>(StepKind::KeyRelease)) {
            ShowKey(out, step.key);
            out << "." << KindName(kind) << "(";
        } else {
            out << "pool" << step.nSlot << "." << KindName(kind) << "(";
            if (kind == StepKind::DelPoolStockKeyByKey || kind == StepKind::UseCount)
                ShowKey(out, step.key);
        }
        switch (kind) {
        case StepKind::AddPoolStockKey:
            out << "\"" << step.strText << "\", keep " << step.bFlag1;
            break;
        case StepKind::DelPoolStockKey:
        case StepKind::GetPoolStockKey:
        case StepKind::Search:
        case StepKind::RenewPoolStockKey:
        case StepKind::IsMyID:
            out << "\"" << step.strText << "\"";
            break;
        case StepKind::CheckStockkey:
        case StepKind::UpdatePoolStockKeys:
        case StepKind::UpdateStocksData:
            out << "\"" << step.strList << "\"";
            break;
        case StepKind::AddPoolStockKeys:
        case StepKind::AddQuoteListWithData:
            out << "\"" << step.strList << "\", flag " << step.bFlag1;
            break;
        case StepKind::UpdateQuoteListWithData:
            out << "list " << step.nListMode << ":" << step.nListNumber << ", \"" << step.strList
                << "\", proxy refuses " << step.bFlag3;
            break;
        case StepKind::RemoveQuoteListWithData:
            out << "list " << step.nListMode << ":" << step.nListNumber;
            break;
        case StepKind::SetMaxUnusedPoolSize:
            out << step.nValue;
            break;
        case StepKind::DoZQSDataNotify: {
            out << step.nMessage << ", ";
            if (!step.bPayload) {
                out << "null";
                break;
            }
            out << "bytes";
            for (unsigned char byte : step.vecPayload)
                out << " " << static_cast<int>(byte);
            break;
        }
        case StepKind::KeyCreate:
            out << "service" << step.nOther << ", \"" << step.strText << "\"";
            break;
        case StepKind::RefTickID:
        case StepKind::UnrefTickID:
        case StepKind::AddRefKData:
        case StepKind::RemoveRefKData:
        case StepKind::GetKData:
        case StepKind::OnHistDataChangeNotify:
            out << step.nValue;
            break;
        case StepKind::OnSymbolTickNotify:
        case StepKind::OnSymbolTickListNotify:
            out << (step.bFlag1 ? "null" : "records");
            for (const VUZorodir::RTDataArgs& record : step.vecRecords)
                out << " {" << record.nTickID << "," << record.nValue1 << "," << record.nValue2
                    << "}";
            out << ", count " << step.nCount << ", applied holds one " << step.bFlag2;
            break;
        default:
            break;
        }
        out << ")";
        break;
    }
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
