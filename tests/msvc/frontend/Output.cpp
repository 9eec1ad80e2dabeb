/*
 * Builds each output line in a fixed buffer and passes it whole to HostWrite, and runs the checks
 * whose failures are reported the same way. The checks share one failure count, which Failures
 * gives back. CLine::Write uses a check itself, so a line cut short also counts as a failure.
 */
#include "Output.h"

#include <cstdlib>
#include <cstring>

namespace host {

namespace {

int failures = 0;

} // namespace

// Writes no terminator; the caller uses the returned length. Magnitude 5 with 2 decimals collects
// the digits 5, 0, 0 and comes out as "0.05". With 0 decimals the point is never reached.
int AppendDecimal(char* to, bool negative, std::uint32_t magnitude, int decimals) {
    if (decimals < 0)
        decimals = 0;
    if (decimals > 9)
        decimals = 9;
    // Digits come out lowest first; at least one before the point.
    char digits[kMostDecimalChars];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0u || count <= decimals);
    int length = 0;
    if (negative)
        to[length++] = '-';
    while (count > 0) {
        if (count == decimals)
            to[length++] = '.';
        to[length++] = digits[--count];
    }
    return length;
}

int AppendInt(char* to, std::int32_t value) {
    // Negated in unsigned arithmetic, where the least int has a magnitude too.
    const std::uint32_t bits = static_cast<std::uint32_t>(value);
    // For -5, bits is 4294967291 and 0u - bits is 5.
    return value < 0 ? AppendDecimal(to, true, 0u - bits, 0) : AppendDecimal(to, false, bits, 0);
}

// Lengths are compared first, so memcmp stays within both texts.
bool SameText(const CString& text, const char* want) {
    const std::size_t length = std::strlen(want);
    return static_cast<std::size_t>(text.GetLength()) == length &&
           std::memcmp(static_cast<const char*>(text), want, length) == 0;
}

CLine::CLine(const char* first) : m_length(0), m_cut(false) {
    Put(first, static_cast<int>(std::strlen(first)));
}

CLine& CLine::Word(const char* word) {
    Space();
    Put(word, static_cast<int>(std::strlen(word)));
    return *this;
}

CLine& CLine::Int(std::int32_t value) {
    char text[kMostDecimalChars];
    Space();
    Put(text, AppendInt(text, value));
    return *this;
}

CLine& CLine::Quoted(const CString& text) {
    Space();
    Put("\"", 1);
    Put(text, text.GetLength());
    Put("\"", 1);
    return *this;
}

CLine& CLine::YesNo(bool value) {
    return Word(value ? "yes" : "no");
}

// Ends the line and empties the buffer. When the check fails, its own line appears before the cut
// one; that message is short enough to fit, so the nesting stops there.
void CLine::Write() {
    // A line too long for its buffer is a fault of this program, not of the library.
    Expect(!m_cut, "an output line fits its buffer");
    // The buffer has one byte more than kMostChars, which leaves room for this newline even in a
    // full line.
    m_text[m_length] = '\n';
    HostWrite(m_text, static_cast<std::size_t>(m_length) + 1);
    m_length = 0;
}

// Keeps what fits: with 150 characters used, a word of 20 adds 10 and marks the line as cut.
void CLine::Put(const char* text, int length) {
    if (length > kMostChars - m_length) {
        length = kMostChars - m_length;
        m_cut = true;
    }
    std::memcpy(m_text + m_length, text, static_cast<std::size_t>(length));
    m_length += length;
}

void CLine::Space() {
    Put(" ", 1);
}

// Returns `ok` so that a caller can skip steps that depend on it.
bool Expect(bool ok, const char* what) {
    if (!ok) {
        ++failures;
        CLine("FAILED:").Word(what).Write();
    }
    return ok;
}

bool ExpectInt(std::int32_t got, std::int32_t want, const char* what) {
    if (got == want)
        return true;
    ++failures;
    CLine("FAILED:").Word(what).Word("gave").Int(got).Word("instead of").Int(want).Write();
    return false;
}

// `want` becomes a temporary CString for Quoted, so both texts show in quotes.
bool ExpectText(const CString& got, const char* want, const char* what) {
    if (SameText(got, want))
        return true;
    ++failures;
    CLine("FAILED:").Word(what).Word("gave").Quoted(got).Word("instead of").Quoted(want).Write();
    return false;
}

int Failures() {
    return failures;
}

} // namespace host

// Does not return: the status is written out, then the program aborts without touching the failure
// count.
void HostShimFailed(int status) {
    host::CLine("shim call failed with status").Int(status).Write();
    std::abort();
}
