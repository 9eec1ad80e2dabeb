// The host's own CString, as a host built with another compiler has one: only what the
// shim and service/Interfaces.h use of it. Included before the library's headers, with
// ZIDADAZARU2_HOST_CSTRING defined, so that they take this one.
#pragma once

#include <cstring>
#include <new>

class CString {
public:
    CString(const char* text) { Make(text, text ? static_cast<int>(std::strlen(text)) : 0); }
    CString(const char* text, int length) { Make(text, length); }
    CString(const CString& other) { Make(other.m_text, other.m_length); }
    ~CString() { delete[] m_text; }

    int GetLength() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    operator const char*() const { return m_text; }

private:
    CString& operator=(const CString&);

    void Make(const char* text, int length) {
        m_length = text && length > 0 ? length : 0;
        m_text = new char[m_length + 1];
        if (m_length > 0)
            std::memcpy(m_text, text, static_cast<std::size_t>(m_length));
        m_text[m_length] = '\0';
    }

    char* m_text;
    int m_length;
};

#define ZIDADAZARU2_HOST_CSTRING 1
