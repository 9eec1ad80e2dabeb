/// \file
/// Records and enumerations of the market data service. The service owns every record;
/// the library only reads them. 32-bit values are declared with 32-bit types.
#pragma once

#include <cstddef>
#include <cstdint>

/// The market data service's interfaces and records, as the library sees them.
namespace VUZorodir {

/// A symbol's static attributes, as IStockKey::GetAttr gives them. The two texts are meant
/// to end with a zero byte, but readers stay within each field's width in any case.
struct StockAttr {
    std::int16_t nAttr112; ///< attribute field 112 (CStockKey2::GetAttrField)
    char szSymbolID[40];   ///< full symbol identifier (CStockKey2::GetAttrFieldString kind 1)
    char szText2[54];      ///< second attribute text (CStockKey2::GetAttrFieldString kind 2)
    std::int32_t nAttr110; ///< attribute field 110
    std::int32_t nAttr111; ///< attribute field 111
    std::int32_t nDecimal; ///< decimal places of prices (IFormatHelper::FormatPrice)
};

static_assert(offsetof(StockAttr, nAttr112) == 0, "StockAttr layout");
static_assert(offsetof(StockAttr, szSymbolID) == 2, "StockAttr layout");
static_assert(offsetof(StockAttr, szText2) == 42, "StockAttr layout");
static_assert(offsetof(StockAttr, nAttr110) == 96, "StockAttr layout");
static_assert(offsetof(StockAttr, nAttr111) == 100, "StockAttr layout");
static_assert(offsetof(StockAttr, nDecimal) == 104, "StockAttr layout");

/// One real-time tick record; the host hands them in as contiguous arrays. The library reads
/// the tick id and passes the two values on as they are: what they stand for is the
/// service's.
struct RTDataArgs {
    std::int32_t nTickID; ///< the tick series the record belongs to
    std::int32_t nValue1; ///< first value: ISymbolTick::Update's and, for tick id 1,
                          ///< ISymbolInstantKData::UpdateRT's first argument
    std::int32_t nValue2; ///< second value: their second argument
};

static_assert(sizeof(RTDataArgs) == 12, "RTDataArgs layout");

/// Bar frequencies; the library passes them through without looking at them.
enum FREQ_TYPE : std::int32_t {
    FREQ_TICK = 0,    ///< ticks
    FREQ_MIN1 = 1,    ///< one minute
    FREQ_MIN5 = 5,    ///< five minutes
    FREQ_MIN15 = 15,  ///< fifteen minutes
    FREQ_MIN30 = 30,  ///< thirty minutes
    FREQ_MIN60 = 60,  ///< sixty minutes
    FREQ_DAY = 100,   ///< a day
    FREQ_WEEK = 101,  ///< a week
    FREQ_MONTH = 102, ///< a month
};

static_assert(sizeof(FREQ_TYPE) == 4, "FREQ_TYPE is 32-bit");

/// \name The service-wide messages
/// What a host hands to CStockkeyPoolMgr2::DoZQSDataNotify as the service sends it: a message
/// number and a payload of little-endian, unaligned bytes.
///@{

/// Message 1: every entry whose attribute field 112 has the payload's value is renewed. The
/// payload is that value, a signed 16-bit number.
constexpr unsigned int kRenewByAttribute = 1;
/// Message 2: the symbols the payload lists are renewed. The payload is a 32-bit count, then
/// that many records of kListedRecordWidth bytes, the first at kListedCountWidth.
constexpr unsigned int kRenewListed = 2;
/// The bytes of message 2's count, at the payload's start.
constexpr std::size_t kListedCountWidth = 4;
/// The bytes of one record of message 2: a symbol text, zero-padded when shorter (trailing
/// blanks are trimmed), cut when longer.
constexpr std::size_t kListedRecordWidth = 19;
/// The most records message 2 may count (from 1 up).
constexpr int kListedMaxRecords = 10;
/// Where record `index` (from 0) of message 2 starts in the payload.
constexpr std::size_t ListedRecordOffset(std::size_t index) {
    return kListedCountWidth + kListedRecordWidth * index;
}

///@}

} // namespace VUZorodir
