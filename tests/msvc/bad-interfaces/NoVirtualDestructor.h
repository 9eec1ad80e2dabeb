// An interface whose destructor is not virtual: check_interfaces.py must refuse it.
#pragma once

#include <cstdint>

namespace VUZorodir {

class ISymbolQuote {
public:
    virtual void Release() = 0;
    virtual std::int32_t GetField(std::int32_t fieldId) = 0;

protected:
    ~ISymbolQuote() = default;
};

} // namespace VUZorodir
