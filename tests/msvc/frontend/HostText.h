// The front end's own text class, as a host built with another compiler brings one: no more
// than the shim and this program use, so that a host's string with nothing else is shown to
// be enough.
#pragma once

#include <cstring>

// In a namespace of the front end's: the library exports a CString of its own, and in an ELF
// process the dynamic linker would bind the library's calls of its members to any of this
// one's that the compiler emitted out of line (the executable's definitions come first).
namespace frontend {

class CString {
public:
    CString(const char* text) : CString(text, text ? static_cast<int>(std::strlen(text)) : 0) {}
    CString(const char* text, int length) : m_length(text && length > 0 ? length : 0) {
        m_text = new char[m_length + 1];
        if (m_length > 0)
            std::memcpy(m_text, text, static_cast<std::size_t>(m_length));
        m_text[m_length] = '\0';
    }
    CString(const CString& other) : CString(other.m_text, other.m_length) {}
    ~CString() { delete[] m_text; }

    // Deleted rather than left implicit: neither the shim nor the host may need it.
    CString& operator=(const CString&) = delete;

    int GetLength() const { return m_length; }
    bool IsEmpty() const { return m_length == 0; }
    operator const char*() const { return m_text; }

private:
    int m_length;
    char* m_text;
};

} // namespace frontend

// The shim and the service interfaces name the host's text class unqualified.
using frontend::CString;
