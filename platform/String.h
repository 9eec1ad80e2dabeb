/// \file
/// CString: an owned, 8-bit text with the operations the library's interface uses.
/// A text of up to 15 characters lives inside the object, so copying a symbol text never
/// touches the heap; longer texts own one heap block. Positions and lengths are `int`, and
/// every operation takes any position or length without reading outside the text.
///
/// A text holds at most INT_MAX - 1 characters, so that its block with the terminating zero
/// is still sized by an int. An operation that would make a longer text raises the memory
/// exception (`throw new CMemoryException`, platform/Exception.h; the catcher calls Delete())
/// and leaves the text as it was, never cut; the comments below say which operations can.
/// Running out of heap raises std::bad_alloc.
#pragma once

#if defined(ZIDADAZARU2_HOST_CSTRING)
#error                                                                                             \
    "platform/String.h declares the library's CString, which a host built against ziDadazAru2Shim.h does not include: include none of the classes' headers (ziDadazAru2.h, stockkey/, pool/) beside the shim"
#endif
/// Defined where the library's CString is declared: ziDadazAru2Shim.h refuses to build beside it.
#define ZIDADAZARU2_LIBRARY_CSTRING 1

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Export.h"

/// An owned, 8-bit text; short texts live inside the object.
///
/// Owns its text: up to 15 characters inside the object, longer ones in one heap block.
/// The assignments, appending, Format, TrimRight and the like change it; the rest read. One
/// thread at a time per object. How long a text may be, and which operations raise:
/// platform/String.h.
class ZIDADAZARU2_API CString {
public:
    /// \name Construction
    /// A null pointer gives the empty text. Raises for a text or a length of INT_MAX
    /// characters or more.
    ///@{

    /// The empty text.
    CString() noexcept;
    /// A copy of the zero-terminated `text`.
    CString(const char* text);
    /// A copy of the first `length` characters of `text` (zero bytes included).
    CString(const char* text, int length);
    /// A copy of `other`.
    CString(const CString& other);
    /// Takes `other`'s text and leaves it empty.
    CString(CString&& other) noexcept;
    /// Frees the heap block, if the text has one.
    ~CString();

    /// Makes this text a copy of `other`.
    CString& operator=(const CString& other);
    /// Takes `other`'s text and leaves it empty.
    CString& operator=(CString&& other) noexcept;
    /// Makes this text a copy of the zero-terminated `text`. Raises for a text of INT_MAX
    /// characters or more.
    CString& operator=(const char* text);
    ///@}

    /// \name Reading
    ///@{

    /// The number of characters, without the terminating zero.
    int GetLength() const noexcept { return m_nLength; }
    /// Whether the text has no characters.
    bool IsEmpty() const noexcept { return m_nLength == 0; }
    /// The zero-terminated text, valid until the text next changes or goes.
    const char* GetString() const noexcept { return m_pszData; }
    /// The same as GetString(), so that a CString passes where a `const char*` is asked for.
    operator const char*() const noexcept { return m_pszData; }
    ///@}

    /// \name Comparing
    /// Exact, case-sensitive byte order; <0, 0 or >0, with a text of any length, even one too
    /// long to be held. Comparing with another CString is inline (below): the registry's
    /// ordered map compares on every lookup.
    ///@{

    /// Compares with the zero-terminated `text`.
    int Compare(const char* text) const noexcept;
    /// Compares with `other`.
    int Compare(const CString& other) const noexcept;
    ///@}

    /// \name Searching
    /// Each gives a position, or -1 when nothing is found or `start` lies outside. A sought
    /// text may be of any length.
    ///@{

    /// The first position of `ch` at or after `start`.
    int Find(char ch, int start = 0) const noexcept;
    /// The first position of the zero-terminated `text` at or after `start`.
    int Find(const char* text, int start = 0) const noexcept;
    /// The last position of `ch`.
    int ReverseFind(char ch) const noexcept;
    ///@}

    /// \name Substrings
    /// Positions and counts are clamped to the text.
    ///@{

    /// The characters from position `first` to the end.
    CString Mid(int first) const;
    /// Up to `count` characters from position `first`.
    CString Mid(int first, int count) const;
    /// The first `count` characters.
    CString Left(int count) const;
    ///@}

    /// \name Changing
    ///@{

    /// Makes the text empty.
    void Empty() noexcept;
    /// Removes trailing blanks, tabs, line ends, vertical tabs and form feeds.
    CString& TrimRight() noexcept;
    /// Replaces the text with what printf would write for `format` and the arguments; the
    /// text grows to whatever the format produces. Raises when that is INT_MAX characters or
    /// more, or when the format cannot be produced at all (vsnprintf fails: an output past
    /// INT_MAX, or a wide character with no multibyte form).
    void Format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    /// Appends `other`. Raises when the joined text would be INT_MAX characters or more, as
    /// do the two below.
    CString& operator+=(const CString& other);
    /// Appends the zero-terminated `text`.
    CString& operator+=(const char* text);
    /// Appends the character `ch`.
    CString& operator+=(char ch);
    ///@}

private:
    // kLocalCapacity: a text of up to that many characters lives inside the object. kWord:
    // every text's block has at least that many bytes, none of them left unwritten, so
    // Compare can read a leading word of any text.
    enum { kLocalCapacity = 15, kWord = 8 };
    static std::uint64_t LeadingWord(const char* text, int count) noexcept;
    static bool SameBytes(const char* a, const char* b, int count) noexcept;
    friend bool operator==(const CString& a, const CString& b) noexcept;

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

// Whether the first `count` bytes of `a` and `b` are the same. A text of up to a word is one
// compare of whole words, read past its end within its block.
inline bool CString::SameBytes(const char* a, const char* b, int count) noexcept {
    if (count > kWord)
        return std::memcmp(a, b, static_cast<std::size_t>(count)) == 0;
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t mine;
    std::uint64_t theirs;
    std::memcpy(&mine, a, sizeof mine);
    std::memcpy(&theirs, b, sizeof theirs);
    // The first bytes are the low ones: the shift drops the bytes past `count`.
    return count == 0 || ((mine ^ theirs) << (8 * (kWord - count))) == 0;
#else
    return LeadingWord(a, count) == LeadingWord(b, count);
#endif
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

/// `left` followed by `right`. Raises as += does.
ZIDADAZARU2_API CString operator+(const CString& left, const CString& right);

/// \name Comparing texts
/// By Compare: exact, case-sensitive byte order.
///@{

/// Whether the two texts are equal.
inline bool operator==(const CString& a, const CString& b) noexcept {
    return a.m_nLength == b.m_nLength && CString::SameBytes(a.m_pszData, b.m_pszData, a.m_nLength);
}
/// Whether `a` equals the zero-terminated `b`.
inline bool operator==(const CString& a, const char* b) noexcept {
    return a.Compare(b) == 0;
}
/// Whether the zero-terminated `a` equals `b`.
inline bool operator==(const char* a, const CString& b) noexcept {
    return b.Compare(a) == 0;
}
/// Whether the two texts differ.
inline bool operator!=(const CString& a, const CString& b) noexcept {
    return a.Compare(b) != 0;
}
/// Whether `a` differs from the zero-terminated `b`.
inline bool operator!=(const CString& a, const char* b) noexcept {
    return a.Compare(b) != 0;
}
/// Whether the zero-terminated `a` differs from `b`.
inline bool operator!=(const char* a, const CString& b) noexcept {
    return b.Compare(a) != 0;
}
/// Whether `a` orders before `b`.
inline bool operator<(const CString& a, const CString& b) noexcept {
    return a.Compare(b) < 0;
}
/// Whether `a` orders after `b`.
inline bool operator>(const CString& a, const CString& b) noexcept {
    return a.Compare(b) > 0;
}
/// Whether `a` orders before `b` or equals it.
inline bool operator<=(const CString& a, const CString& b) noexcept {
    return a.Compare(b) <= 0;
}
/// Whether `a` orders after `b` or equals it.
inline bool operator>=(const CString& a, const CString& b) noexcept {
    return a.Compare(b) >= 0;
}
///@}
