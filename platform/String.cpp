/*
 * Holds text in a small buffer inside the object and moves to a heap block when it outgrows that.
 * Constructors start from the empty local state; assignments and appends then go through Assign
 * and Append, which build a larger text aside and move it in when the capacity is too small. The
 * length is kept apart from the bytes, and a terminator always follows the last character.
 * Capacity never falls below kLocalCapacity, which lets a local text be copied into any other
 * without a check. Texts too long for an int raise CMemoryException by pointer.
 */
#include "platform/String.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/Exception.h"

namespace {

// The most characters a text holds: its capacity + 1 must still be an int.
const int kMaxLength = INT_MAX - 1;

[[noreturn]] void RaiseTooLong() {
    throw new CMemoryException;
}

// A null pointer counts as an empty text, and the callers that use this length rely on it.
std::size_t SizeOf(const char* text) noexcept {
    return text ? std::strlen(text) : 0;
}

// The length of a text to be held, checked before it is cut to an int.
int LengthOf(const char* text) {
    const std::size_t length = SizeOf(text);
    if (length > static_cast<std::size_t>(kMaxLength))
        RaiseTooLong();
    return static_cast<int>(length);
}

bool IsTrailingSpace(unsigned char ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Orders by bytes first and by length only when the shared part is equal: "ab" against "abc"
// compares two equal bytes, then gives -1. Only the sign of the result has meaning.
int CompareBytes(const char* a, std::size_t lengthA, const char* b, std::size_t lengthB) noexcept {
    const std::size_t common = lengthA < lengthB ? lengthA : lengthB;
    const int result = common ? std::memcmp(a, b, common) : 0;
    if (result != 0)
        return result;
    return lengthA < lengthB ? -1 : (lengthA > lengthB ? 1 : 0);
}

} // namespace

CString::CString() noexcept
    : m_pszData(m_szLocal), m_nLength(0), m_nCapacity(kLocalCapacity), m_szLocal() {}

CString::CString(const char* text) : CString() {
    Assign(text, LengthOf(text));
}

// Takes `length` bytes without looking for a terminator, so that many must be readable; a null
// text or a length of 0 or less gives an empty text.
CString::CString(const char* text, int length) : CString() {
    Assign(text, text && length > 0 ? length : 0);
}

CString::CString(const CString& other) : CString() {
    Assign(other.m_pszData, other.m_nLength);
}

CString::CString(CString&& other) noexcept : CString() {
    *this = static_cast<CString&&>(other);
}

CString::~CString() {
    if (!IsLocal())
        delete[] m_pszData;
}

CString& CString::operator=(const CString& other) {
    if (this != &other)
        Assign(other.m_pszData, other.m_nLength);
    return *this;
}

// Takes over a heap block, but copies a local text, whose buffer lives inside `other` and cannot
// change hands. Either way `other` ends as a valid empty text.
CString& CString::operator=(CString&& other) noexcept {
    if (this == &other)
        return *this;
    if (other.IsLocal()) {
        // The extra byte carries the terminator. This text keeps its own block, if it has one,
        // along with its capacity.
        std::memcpy(m_pszData, other.m_pszData, static_cast<size_t>(other.m_nLength) + 1);
        m_nLength = other.m_nLength;
    } else {
        if (!IsLocal())
            delete[] m_pszData;
        m_pszData = other.m_pszData;
        m_nLength = other.m_nLength;
        m_nCapacity = other.m_nCapacity;
        // Back to its own buffer before the common lines below write a terminator; otherwise they
        // would clear the text just taken, and both destructors would free one block.
        other.m_pszData = other.m_szLocal;
        other.m_nCapacity = kLocalCapacity;
    }
    other.m_nLength = 0;
    other.m_pszData[0] = '\0';
    return *this;
}

CString& CString::operator=(const char* text) {
    Assign(text, LengthOf(text));
    return *this;
}

int CString::Compare(const char* text) const noexcept {
    return CompareBytes(m_pszData, static_cast<std::size_t>(m_nLength), text ? text : "",
                        SizeOf(text));
}

// A start equal to the length finds nothing here, unlike in the text search, where an empty text
// can still match at the end.
int CString::Find(char ch, int start) const noexcept {
    if (start < 0 || start >= m_nLength)
        return -1;
    const void* hit = std::memchr(m_pszData + start, ch, static_cast<size_t>(m_nLength - start));
    return hit ? static_cast<int>(static_cast<const char*>(hit) - m_pszData) : -1;
}

int CString::Find(const char* text, int start) const noexcept {
    if (start < 0 || start > m_nLength || !text)
        return -1;
    // Compared as size_t: a text longer than the rest may be too long for an int.
    const std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(m_nLength - start))
        return -1;
    // The last place where the text still fits: for "cd" in "abcd" this is 2, and the match is
    // found there. An empty text matches at `start` at once.
    const int last = m_nLength - static_cast<int>(length);
    for (int i = start; i <= last; ++i) {
        if (std::memcmp(m_pszData + i, text, length) == 0)
            return i;
    }
    return -1;
}

int CString::ReverseFind(char ch) const noexcept {
    for (int i = m_nLength - 1; i >= 0; --i) {
        if (m_pszData[i] == ch)
            return i;
    }
    return -1;
}

CString CString::Mid(int first) const {
    return Mid(first, m_nLength);
}

// Clamps rather than fails. A negative `first` becomes 0 without shortening `count`, so Mid(-2, 3)
// of "abcdef" gives "abc".
CString CString::Mid(int first, int count) const {
    if (first < 0)
        first = 0;
    if (count < 0 || first >= m_nLength)
        return CString();
    // Compared by subtraction, since first + count could overflow an int.
    if (count > m_nLength - first)
        count = m_nLength - first;
    return CString(m_pszData + first, count);
}

CString CString::Left(int count) const {
    return Mid(0, count);
}

// Keeps the capacity and any heap block for the next text.
void CString::Empty() noexcept {
    m_nLength = 0;
    m_pszData[0] = '\0';
}

CString& CString::TrimRight() noexcept {
    while (m_nLength > 0 && IsTrailingSpace(static_cast<unsigned char>(m_pszData[m_nLength - 1])))
        --m_nLength;
    m_pszData[m_nLength] = '\0';
    return *this;
}

void CString::Format(const char* format, ...) {
    // Written into a fresh text, so an argument may be this very text.
    CString result;
    if (format) {
        va_list args;
        va_start(args, format);
        // The first pass both writes and measures: a result of up to kLocalCapacity characters is
        // complete already, while a longer one returns the size to reserve.
        const int needed = std::vsnprintf(result.m_pszData, kLocalCapacity + 1, format, args);
        va_end(args);
        if (needed < 0)
            RaiseTooLong();
        if (needed > kLocalCapacity) {
            // No argument list is open while Reserve may raise; the second pass starts anew.
            result.Reserve(needed);
            va_start(args, format);
            std::vsnprintf(result.m_pszData, static_cast<size_t>(needed) + 1, format, args);
            va_end(args);
        }
        result.m_nLength = needed;
        result.m_pszData[needed] = '\0';
    }
    *this = static_cast<CString&&>(result);
}

CString& CString::operator+=(const CString& other) {
    Append(other.m_pszData, other.m_nLength);
    return *this;
}

CString& CString::operator+=(const char* text) {
    Append(text, LengthOf(text));
    return *this;
}

CString& CString::operator+=(char ch) {
    Append(&ch, 1);
    return *this;
}

void CString::Assign(const char* text, int length) {
    if (length > m_nCapacity) {
        // The source may lie inside this text; copy it before the old block goes.
        CString copy;
        copy.Reserve(length);
        std::memcpy(copy.m_pszData, text, static_cast<size_t>(length));
        copy.m_pszData[length] = '\0';
        copy.m_nLength = length;
        *this = static_cast<CString&&>(copy);
        return;
    }
    // Skipped for length 0, when `text` may be null. memmove is needed because the source may be a
    // part of this same text.
    if (length > 0)
        std::memmove(m_pszData, text, static_cast<size_t>(length));
    m_nLength = length;
    m_pszData[length] = '\0';
}

void CString::Append(const char* text, int length) {
    if (length <= 0)
        return;
    // Written as a subtraction so that the test itself cannot overflow.
    if (length > m_nCapacity - m_nLength) {
        // Checked before the sum, which could pass INT_MAX.
        if (length > kMaxLength - m_nLength)
            RaiseTooLong();
        // Built aside while the old block is still alive, because `text` may point into it, as
        // when a text is appended to itself.
        CString joined;
        joined.Reserve(m_nLength + length);
        std::memcpy(joined.m_pszData, m_pszData, static_cast<size_t>(m_nLength));
        std::memcpy(joined.m_pszData + m_nLength, text, static_cast<size_t>(length));
        joined.m_nLength = m_nLength + length;
        joined.m_pszData[joined.m_nLength] = '\0';
        *this = static_cast<CString&&>(joined);
        return;
    }
    std::memmove(m_pszData + m_nLength, text, static_cast<size_t>(length));
    m_nLength += length;
    m_pszData[m_nLength] = '\0';
}

// Grows the block and keeps the text; it never shrinks, and m_nLength stays as it was, so the
// caller sets the new length after writing.
void CString::Reserve(int capacity) {
    if (capacity <= m_nCapacity)
        return;
    if (capacity > kMaxLength)
        RaiseTooLong();
    // Allocated before the old block is freed, so a failed allocation leaves this text unchanged.
    char* block = new char[static_cast<size_t>(capacity) + 1];
    std::memcpy(block, m_pszData, static_cast<size_t>(m_nLength) + 1);
    // Compare reads a whole leading word of every block.
    if (m_nLength + 1 < kWord)
        std::memset(block + m_nLength + 1, 0, static_cast<size_t>(kWord - m_nLength - 1));
    if (!IsLocal())
        delete[] m_pszData;
    m_pszData = block;
    m_nCapacity = capacity;
}

CString operator+(const CString& left, const CString& right) {
    CString joined(left);
    joined += right;
    return joined;
}
