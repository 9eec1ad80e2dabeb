// HostText: the host's own text class, standing in for the one a host built with another
// compiler brings (MFC's CString): what the shim may use (the constructors from a text and
// from a pointer and a length, copying, GetLength, IsEmpty, the conversion to const char*),
// and the default constructor and assignment that the host's own code uses (the README's
// example). The MSVC-ABI test host's text class has only what the shim may use.
#pragma once

#include <cstring>
#include <utility>

class HostText {
public:
    HostText() : HostText("", 0) {}
    HostText(const char* text) : HostText(text, text ? static_cast<int>(std::strlen(text)) : 0) {}
    HostText(const char* text, int length) : m_pszData(new char[length + 1]), m_nLength(length) {
        if (length > 0)
            std::memcpy(m_pszData, text, static_cast<std::size_t>(length));
        m_pszData[length] = '\0';
    }
    HostText(const HostText& other) : HostText(other.m_pszData, other.m_nLength) {}
    ~HostText() { delete[] m_pszData; }
    HostText& operator=(const HostText& other) {
        HostText copy(other);
        std::swap(m_pszData, copy.m_pszData);
        std::swap(m_nLength, copy.m_nLength);
        return *this;
    }

    int GetLength() const { return m_nLength; }
    bool IsEmpty() const { return m_nLength == 0; }
    operator const char*() const { return m_pszData; }

private:
    char* m_pszData;
    int m_nLength;
};

// The name the shim and the service's interfaces take: a host's own class, not the library's.
typedef HostText CString;
