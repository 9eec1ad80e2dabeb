// Line output and the checks. Every value goes through the 32-bit text functions here, so
// that the output is the same byte for byte wherever the front end is built.
#pragma once

#include <cstddef>
#include <cstdint>

#include "HostConfig.h"

// Writes `length` bytes to standard output; each platform's runtime provides it.
extern "C" void HostWrite(const char* text, std::size_t length);

namespace host {

// The most characters AppendDecimal writes: a sign, ten digits and a point.
constexpr int kMostDecimalChars = 12;

// Writes `magnitude` with `decimals` (0 to 9) digits after the point, after a "-" when
// `negative`; gives the count written, up to kMostDecimalChars.
int AppendDecimal(char* to, bool negative, std::uint32_t magnitude, int decimals);
// A 32-bit integer in decimal, the least one included.
int AppendInt(char* to, std::int32_t value);

// Whether `text` is exactly `want`.
bool SameText(const CString& text, const char* want);

// One line of output: words separated by single spaces, written out by Write.
class CLine {
public:
    explicit CLine(const char* first);
    CLine& Word(const char* word);
    CLine& Int(std::int32_t value);
    // The text between quotes, so that an empty one shows.
    CLine& Quoted(const CString& text);
    CLine& YesNo(bool value);
    void Write();

    CLine(const CLine&) = delete;
    CLine& operator=(const CLine&) = delete;

private:
    void Put(const char* text, int length);
    void Space();

    static constexpr int kMostChars = 160;
    char m_text[kMostChars + 1];
    int m_length;
    bool m_cut;
};

// The checks: each failed one writes a line and counts; the program fails when any did.
bool Expect(bool ok, const char* what);
bool ExpectInt(std::int32_t got, std::int32_t want, const char* what);
bool ExpectText(const CString& got, const char* want, const char* what);
int Failures();

} // namespace host
