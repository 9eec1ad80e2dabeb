// ISymbolQuote with GetField overloaded: MSVC gives overloads' slots in another order than
// GCC, so check_interfaces.py must refuse it.
#pragma once

#include <cstdint>

namespace VUZorodir {

class ISymbolQuote {
public:
    virtual void Release() = 0;
    virtual std::int32_t Update(std::int32_t mode) = 0;
    virtual std::int32_t GetField(std::int32_t fieldId) = 0;
    virtual std::int32_t GetField(std::int32_t fieldId, std::int32_t part) = 0;

protected:
    virtual ~ISymbolQuote() = default;
};

} // namespace VUZorodir
