// ISymbolTick with its destructor declared first: GCC gives a destructor two slots and MSVC
// one, so every slot after it differs, and check_interfaces.py must refuse it.
#pragma once

#include <cstdint>

namespace VUZorodir {

class ISymbolTick {
protected:
    virtual ~ISymbolTick() = default;

public:
    virtual void Release() = 0;
    virtual std::int32_t GetTickSize() = 0;
    virtual std::int32_t GetField(std::int32_t selector1, std::int32_t selector2) = 0;
    virtual std::int32_t Update(std::int32_t value1, std::int32_t value2) = 0;
};

} // namespace VUZorodir
