// The operations of the in-memory service, as counters, call-log names and refusal slots.
#pragma once

namespace zimem {

enum class Op {
    GetStockKey,
    Release,
    GetAttr,
    RequestQuote,
    AddTickRef,
    RemoveTickRef,
    AddKDataRef,
    RemoveKDataRef,
    IsMyID,
    GetQuote,
    GetTick,
    GetKData,
    GetDBLotSize,
    Update,
    GetField,
    GetTickSize,
    UpdateRT,
    UpdateHist,
    OnMinData,
    FindIndex,
    OnSunrise,
    Count
};

constexpr int kOpCount = static_cast<int>(Op::Count);

const char* OpName(Op op);

// Whether the operation gives a truth value or an object, and so can be told to fail.
bool IsRefusable(Op op);

} // namespace zimem
