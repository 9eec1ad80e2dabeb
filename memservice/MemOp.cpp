/*
 * Answers two questions about an operation: its log name, from a table in the declaration order of
 * Op, and whether random refusals apply to it, from a switch.
 */
#include "memservice/MemOp.h"

namespace zimem {

const char* OpName(Op op) {
    static const char* const kNames[] = {
        "GetStockKey",  "Release",        "GetAttr",  "RequestQuote", "AddTickRef", "RemoveTickRef",
        "AddKDataRef",  "RemoveKDataRef", "IsMyID",   "GetQuote",     "GetTick",    "GetKData",
        "GetDBLotSize", "Update",         "GetField", "GetTickSize",  "UpdateRT",   "UpdateHist",
        "OnMinData",    "FindIndex",      "OnSunrise"};
    // Catches a missing or extra name, but not two names in the wrong order.
    static_assert(sizeof kNames / sizeof kNames[0] == kOpCount, "a name for every operation");
    int index = static_cast<int>(op);
    return index >= 0 && index < kOpCount ? kNames[index] : "?";
}

bool IsRefusable(Op op) {
    switch (op) {
    case Op::GetStockKey:
    case Op::GetAttr:
    case Op::RequestQuote:
    case Op::AddTickRef:
    case Op::RemoveTickRef:
    case Op::AddKDataRef:
    case Op::RemoveKDataRef:
    case Op::IsMyID:
    case Op::GetQuote:
    case Op::GetTick:
    case Op::GetKData:
    case Op::Update:
        return true;
    // ShouldRefuse asks this for random refusals only; one scripted with Refuse is matched without
    // it.
    default:
        return false;
    }
}

} // namespace zimem
