/// \file
/// The operations of the in-memory service, as counters, call-log names and refusal slots.
#pragma once

/// The in-memory market data service.
namespace zimem {

/// An operation of the service interfaces, named as in service/Interfaces.h; one operation
/// stands for the calls of that name on every kind of object.
enum class Op {
    GetStockKey,    ///< IVUZorodir::GetStockKey
    Release,        ///< Release of any object
    GetAttr,        ///< IStockKey::GetAttr
    RequestQuote,   ///< IStockKey::RequestQuote
    AddTickRef,     ///< IStockKey::AddTickRef
    RemoveTickRef,  ///< IStockKey::RemoveTickRef
    AddKDataRef,    ///< IStockKey::AddKDataRef
    RemoveKDataRef, ///< IStockKey::RemoveKDataRef
    IsMyID,         ///< IStockKey::IsMyID
    GetQuote,       ///< IStockKey::GetQuote
    GetTick,        ///< IStockKey::GetTick
    GetKData,       ///< IStockKey::GetKData
    GetDBLotSize,   ///< IStockKey::GetDBLotSize
    Update,         ///< ISymbolQuote::Update and ISymbolTick::Update
    GetField,       ///< ISymbolQuote::GetField and ISymbolTick::GetField
    GetTickSize,    ///< ISymbolTick::GetTickSize
    UpdateRT,       ///< ISymbolInstantKData::UpdateRT
    UpdateHist,     ///< ISymbolInstantKData::UpdateHist
    OnMinData,      ///< ISymbolInstantKData::OnMinData
    FindIndex,      ///< ISymbolInstantKData::FindIndex
    OnSunrise,      ///< ISymbolInstantKData::OnSunrise
    Count           ///< the number of operations, not one itself
};

/// The number of operations: the size of a table indexed by Op.
constexpr int kOpCount = static_cast<int>(Op::Count);

/// The operation's name, as the call log writes it ("AddKDataRef").
const char* OpName(Op op);

/// Whether the operation gives a truth value or an object, and so can be told to fail.
bool IsRefusable(Op op);

} // namespace zimem
