// The front end's display rules for prices and volumes, handed to every text getter.
#pragma once

#include <cstdint>

#include "HostConfig.h"

namespace host {

class CHostFormat : public VUZorodir::IFormatHelper {
public:
    CHostFormat() : m_calls(0), m_faults(0) {}
    virtual ~CHostFormat() = default;

    // `decimals` digits after the point; the spread does not change the text.
    CString FormatPrice(std::int32_t value, std::int32_t radix, std::int32_t decimals,
                        std::int32_t spread) override;
    // A whole number; format1 1 groups the thousands with ",". format2 is not used.
    CString FormatVolume(double value, std::int32_t format1, std::int32_t format2) override;
    // The price step of the band `price` falls in, in the symbol's units; gives the band,
    // from 1 up.
    std::int32_t FindSpread(const VUZorodir::StockAttr* attr, std::int32_t price,
                            std::int32_t* spread) override;
    // value1 - value2 with the symbol's decimals and a sign: "+8.50", "-0.50", "0.00".
    CString GetPriceDiffString(const VUZorodir::StockAttr* attr, std::int32_t value1,
                               std::int32_t value2) override;

    // How often the library called this helper.
    int Calls() const { return m_calls; }
    // Calls with arguments the library promises never to pass.
    int Faults() const { return m_faults; }

    CHostFormat(const CHostFormat&) = delete;
    CHostFormat& operator=(const CHostFormat&) = delete;

private:
    int m_calls;
    int m_faults;
};

// A volume as the 32-bit whole number it is shown as: cut towards zero, held to the 32-bit
// range, which the missing volume (-2147483648.0) is the least of.
std::int32_t WholeVolume(double value);

} // namespace host
