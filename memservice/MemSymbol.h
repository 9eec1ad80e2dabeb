// MemSymbol: the market data of one symbol in the in-memory service. Every object that the
// service hands out for the symbol reads and writes this record; tests and the simulator set
// it up through CMemService.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "service/ServiceTypes.h"

namespace zimem {

struct MemTickSeries {
    std::int32_t nSize = 0;       // grows with every Update
    std::int32_t nLastValue1 = 0; // the last record that Update applied
    std::int32_t nLastValue2 = 0;
    long nUpdates = 0;
    std::map<std::pair<int, int>, std::int32_t> mapFields; // scripted GetField answers
};

struct MemKDataSeries {
    long nUpdateRT = 0;
    long nUpdateHist = 0;
    long nMinData = 0;
    long nSunrise = 0;
    std::int32_t nLastValue1 = 0;
    std::int32_t nLastValue2 = 0;
    std::map<std::int32_t, std::int32_t> mapIndex; // FindIndex answers by value; else -1
};

// Quote fields by id, unknown ones reading 0. The low ids that every market uses sit in place,
// so that a market of a million symbols holds them without a heap block each; others go to
// a map.
class MemQuoteFields {
public:
    std::int32_t& operator[](int fieldId) {
        return InPlace(fieldId) ? m_aLow[fieldId] : m_mapOther[fieldId];
    }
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

struct MemSymbol {
    std::string strId;
    VUZorodir::StockAttr attr = {};
    bool bHasAttr = true; // false: GetAttr gives null
    // true: each key hands out a record of its own, a copy of `attr` made at its first
    // GetAttr and freed at its last Release, as a service may; a read after that is a
    // use of freed memory, for the sanitizers to see.
    bool bAttrPerKey = false;
    MemQuoteFields mapQuoteFields;
    long nQuoteUpdates = 0;
    std::map<int, MemTickSeries> mapTicks;    // made on first use
    std::map<int, MemKDataSeries> mapKData;   // made on first use
    std::map<int, long> mapTickRefs;          // AddTickRef minus RemoveTickRef, per tick id
    std::map<int, long> mapKDataRefs;         // AddKDataRef minus RemoveKDataRef, per freq
    std::int32_t nDBLotSize = 1000;           // for a frequency not in mapDBLotSize
    std::map<int, std::int32_t> mapDBLotSize; // by frequency
};

} // namespace zimem
