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

void MakeFaults(SoakStep& step) {
    if (Chance(20))
        step.strAttrRefused = SymbolId();
    if (NeedsExactBinding(step.eKind) || step.eKind == StepKind::KeyCreate) {
        // Never the empty text: a refusal for "" would refuse every symbol.
        const std::string text = HostText();
        if (Chance(15) && !text.empty())
            step.optBindRefused = text;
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

void ShowKey(std::ostream& out, const KeyRef& key) {
    if (key.eKind == KeyRef::kPool)
        out << "pool" << key.nSlot << "[\"" << key.strSymbol << "\"]";
    else if (key.eKind == KeyRef::kLoose)
        out << "own" << key.nSlot;
    else
        out << "null";
}

} // namespace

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

rc::Gen<SoakStep> GenStep() {
    return rc::gen::exec([] {
        SoakStep step;
        step.eKind = static_cast<StepKind>(Pick(static_cast<int>(StepKind::Count)));
        step.nSlot = Slot();
        step.nOther = Pick(3);
        step.strText = HostText();
        step.strList = List();
        step.bFlag1 = Chance(30);
        step.bFlag2 = Chance(50);
        step.bFlag3 = Chance(50);
        step.nValue = *rc::gen::elementOf(std::vector<int>{1, 2, 5, 7, 100});
        switch (step.eKind) {
        case StepKind::DelPoolStockKeyByKey:
        case StepKind::UseCount:
        case StepKind::KeyRelease:
        case StepKind::KeyCreate:
        case StepKind::KeyCreateFromKey:
        case StepKind::RefTickID:
        case StepKind::UnrefTickID:
        case StepKind::AddRefKData:
        case StepKind::RemoveRefKData:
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
        case StepKind::AssignKey:
            step.key = Key();
            step.key2 = Key();
            break;
        case StepKind::Construct:
        case StepKind::SetMaxUnusedPoolSize:
            step.nValue = *rc::gen::elementOf(std::vector<int>{0, 1, 2, 3, -1});
            break;
        case StepKind::UpdateQuoteListWithData:
        case StepKind::RemoveQuoteListWithData:
            step.nListMode = Chance(80) ? 0 : 1 + Pick(2);
            step.nListNumber = static_cast<unsigned long>(Pick(4));
            break;
        case StepKind::DoZQSDataNotify:
            MakePayload(step);
            break;
        default:
            break;
        }
        if (step.eKind == StepKind::OnSymbolTickNotify ||
            step.eKind == StepKind::OnSymbolTickListNotify)
            MakeRecords(step);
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
    return out;
}

} // namespace zisoak
