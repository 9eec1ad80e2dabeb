// IStockKey, shortened, with a virtual that returns a record by value: the compilers pass
// the result differently, so check_interfaces.py must refuse it.
#pragma once

#include <cstdint>

#include "service/ServiceTypes.h"

namespace VUZorodir {

class IStockKey {
public:
    virtual void Release() = 0;
    virtual const StockAttr* GetAttr(std::int32_t which) = 0;
    virtual StockAttr GetAttrRecord(std::int32_t which) = 0;
    virtual std::int32_t GetDBLotSize(FREQ_TYPE freq) = 0;

protected:
    virtual ~IStockKey() = default;
};

} // namespace VUZorodir
