/// \file
/// MemSymbol: the market data of one symbol in the in-memory service. Every object that the
/// service hands out for the symbol reads and writes this record; tests and the simulator set
/// it up through CMemService.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "service/ServiceTypes.h"

namespace zimem {

/// One tick series of a symbol, as its tick objects read and write it.
struct MemTickSeries {
    std::int32_t nSize = 0;       ///< what GetTickSize gives; grows with every Update
    std::int32_t nLastValue1 = 0; ///< the first value of the last record that Update applied
    std::int32_t nLastValue2 = 0; ///< its second value
    long nUpdates = 0;            ///< the Update calls so far
    /// Scripted GetField answers by (selector1, selector2). Other selectors read the last
    /// record: nLastValue1 for a selector2 of 0, else nLastValue2.
    std::map<std::pair<int, int>, std::int32_t> mapFields;
};

/// The K-line data of one frequency of a symbol, as its K-line objects record their calls.
struct MemKDataSeries {
    long nUpdateRT = 0;                            ///< the UpdateRT calls so far
    long nUpdateHist = 0;                          ///< the UpdateHist calls so far
    long nMinData = 0;                             ///< the OnMinData calls so far
    long nSunrise = 0;                             ///< the OnSunrise calls so far
    std::int32_t nLastValue1 = 0;                  ///< the first value of the last UpdateRT
    std::int32_t nLastValue2 = 0;                  ///< its second value
    std::map<std::int32_t, std::int32_t> mapIndex; ///< FindIndex answers by value; else -1
};

/// Quote fields by id, unknown ones reading 0. The low ids that every market uses sit in place,
/// so that a market of a million symbols holds them without a heap block each; others go to
/// a map.
class MemQuoteFields {
public:
    /// The field `fieldId`, to read or set; an unknown one is made, reading 0.
    std::int32_t& operator[](int fieldId) {
        return InPlace(fieldId) ? m_aLow[fieldId] : m_mapOther[fieldId];
    }
    /// The field `fieldId`; 0 for an unknown one, which is not made.
    std::int32_t Get(int fieldId) const {
        if (InPlace(fieldId))
            return m_aLow[fieldId];
        auto found = m_mapOther.find(fieldId);
        return found == m_mapOther.end() ? 0 : found->second;
    }

private:
    static constexpr int kInPlace = 16;
    static bool InPlace(int fieldId) { return fieldId >= 0 && fieldId < kInPlace; }

    std::int32_t m_aLow[kInPlace] = {};
    std::map<int, std::int32_t> m_mapOther;
};

/// The market data of one symbol.
struct MemSymbol {
    std::string strId;              ///< the identifier GetStockKey finds it by
    VUZorodir::StockAttr attr = {}; ///< what GetAttr gives
    bool bHasAttr = true;           ///< false: GetAttr gives null
    /// True: each key hands out a record of its own, a copy of `attr` made at its first
    /// GetAttr and given up at its last Release, as a service may free it. It is scribbled
    /// over then (every byte 0xdb: decimal places and fields 110 to 112 negative, texts
    /// without a zero), so that a read after that gives wrong values in any build, and freed
    /// with the key when it leaves the quarantine (at once with SetQuarantine(0), for the
    /// sanitizers to see the read).
    bool bAttrPerKey = false;
    MemQuoteFields mapQuoteFields;            ///< what the quote's GetField gives, by field id
    long nQuoteUpdates = 0;                   ///< the quote's accepted Update calls so far
    std::map<int, MemTickSeries> mapTicks;    ///< by tick id; made on first use
    std::map<int, MemKDataSeries> mapKData;   ///< by frequency; made on first use
    std::map<int, long> mapTickRefs;          ///< AddTickRef minus RemoveTickRef, per tick id
    std::map<int, long> mapKDataRefs;         ///< AddKDataRef minus RemoveKDataRef, per freq
    std::int32_t nDBLotSize = 1000;           ///< for a frequency not in mapDBLotSize
    std::map<int, std::int32_t> mapDBLotSize; ///< GetDBLotSize answers by frequency
};

} // namespace zimem
