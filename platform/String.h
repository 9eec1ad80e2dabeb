// CString: an owned, 8-bit text with the operations the library's interface uses.
// A text of up to 15 characters lives inside the object, so copying a symbol text never
// touches the heap; longer texts own one heap block. Positions and lengths are `int`, and
// every operation takes any position or length without reading outside the text.
//
// A text holds at most INT_MAX - 1 characters, so that its block with the terminating zero
// is still sized by an int. An operation that would make a longer text raises the memory
// exception (`throw new CMemoryException`, platform/Exception.h; the catcher calls Delete())
// and leaves the text as it was, never cut; the comments below say which operations can.
// Running out of heap raises std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Export.h"

class ZIDADAZARU2_API CString {
public:
    // A text of up to this many characters lives inside the object.
    static constexpr int kInPlaceLength = 15;

    // Construction. A null pointer gives the empty text. Raises for a text or a length of
    // INT_MAX characters or more.
    CString() noexcept;
    CString(const char* text);
    CString(const char* text, int length);
    CString(const CString& other);
    CString(CString&& other) noexcept;
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    // Raises for a text of INT_MAX characters or more.
    CString& operator=(const char* text);

    // Reading.
    int GetLength() const noexcept { return m_nLength; }
    bool IsEmpty() const noexcept { return m_nLength == 0; }
    const char* GetString() const noexcept { return m_pszData; }
    operator const char*() const noexcept { return m_pszData; }

    // Comparing: exact, case-sensitive byte order; <0, 0 or >0, with a text of any length,
    // even one too long to be held. Comparing with another CString is inline (below): the
    // registry's ordered map compares on every lookup.
    int Compare(const char* text) const noexcept;
    int Compare(const CString& other) const noexcept;

    // Searching. Each gives a position, or -1 when nothing is found or `start` lies outside.
    // A sought text may be of any length.
    int Find(char ch, int start = 0) const noexcept;
    int Find(const char* text, int start = 0) const noexcept;
    int ReverseFind(char ch) const noexcept;

    // Substrings. Positions and counts are clamped to the text.
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Left(int count) const;

    // Changing.
    void Empty() noexcept;
    // Removes trailing blanks, tabs, line ends, vertical tabs and form feeds.
    CString& TrimRight() noexcept;
    // printf-style; the text grows to whatever the format produces. Raises when that is
    // INT_MAX characters or more, or when the format cannot be produced at all (vsnprintf
    // fails: an output past INT_MAX, or a wide character with no multibyte form).
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    // Raise when the joined text would be INT_MAX characters or more.
    CString& operator+=(const CString& other);
    CString& operator+=(const char* text);
    CString& operator+=(char ch);

private:
    // kWord: every text's block has at least that many bytes, none of them left unwritten,
    // so Compare can read a leading word of any text.
    enum { kLocalCapacity = kInPlaceLength, kWord = 8 };
    static std::uint64_t LeadingWord(const char* text, int count) noexcept;

    void Assign(const char* text, int length);
    void Append(const char* text, int length);
    void Reserve(int capacity);
    bool IsLocal() const noexcept {
        return m_pszData == m_szLocal;
    }

    char* m_pszData;
    int m_nLength;
    int m_nCapacity;
    char m_szLocal[kLocalCapacity + 1];
};

// The first `count` bytes (at most a word) of `text`, as a number that orders as they do.
inline std::uint64_t CString::LeadingWord(const char* text, int count) noexcept {
    std::uint64_t word;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(&word, text, sizeof word);
    word = __builtin_bswap64(word);
#else
    word = 0;
    for (int i = 0; i < kWord; ++i)
        word = word << 8 | static_cast<unsigned char>(text[i]);
#endif
    return count == 0 ? 0 : word >> (8 * (kWord - count));
}

inline int CString::Compare(const CString& other) const noexcept {
    const int common = m_nLength < other.m_nLength ? m_nLength : other.m_nLength;
    // Most symbol texts differ within a word, and one compare of whole words beats a byte
    // loop; past a word, a byte loop is still faster than a call to memcmp for a few bytes,
    // and a longer common part goes to memcmp.
    if (common <= kWord) {
        const std::uint64_t mine = LeadingWord(m_pszData, common);
        const std::uint64_t theirs = LeadingWord(other.m_pszData, common);
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
        return m_nLength < other.m_nLength ? -1 : (m_nLength > other.m_nLength ? 1 : 0);
    }
    const int quick = common < kLocalCapacity ? common : kLocalCapacity;
    for (int i = 0; i < quick; ++i) {
        const unsigned char mine = static_cast<unsigned char>(m_pszData[i]);
        const unsigned char theirs = static_cast<unsigned char>(other.m_pszData[i]);
        if (mine != theirs)
            return mine < theirs ? -1 : 1;
    }
    if (common > quick) {
        const int rest = std::memcmp(m_pszData + quick, other.m_pszData + quick,
                                     static_cast<std::size_t>(common - quick));
        if (rest != 0)
            return rest;
    }
    return m_nLength < other.m_nLength ? -1 : (m_nLength > other.m_nLength ? 1 : 0);
}

// Raises as += does.
ZIDADAZARU2_API CString operator+(const CString& left, const CString& right);

inline bool operator==(const CString& a, const CString& b) noexcept {
    return a.Compare(b) == 0;
}
inline bool operator==(const CString& a, const char* b) noexcept {
    return a.Compare(b) == 0;
}
inline bool operator==(const char* a, const CString& b) noexcept {
    return b.Compare(a) == 0;
}
inline bool operator!=(const CString& a, const CString& b) noexcept {
    return a.Compare(b) != 0;
}
inline bool operator!=(const CString& a, const char* b) noexcept {
    return a.Compare(b) != 0;
}
inline bool operator!=(const char* a, const CString& b) noexcept {
    return b.Compare(a) != 0;
}
inline bool operator<(const CString& a, const CString& b) noexcept {
    return a.Compare(b) < 0;
}
inline bool operator>(const CString& a, const CString& b) noexcept {
    return a.Compare(b) > 0;
}
inline bool operator<=(const CString& a, const CString& b) noexcept {
    return a.Compare(b) <= 0;
}
inline bool operator>=(const CString& a, const CString& b) noexcept {
    return a.Compare(b) >= 0;
}
