// HostWrite and HostPrintf: the hosts' output, the same code in both builds. A 32-bit number
// is made by 32-bit division only, which an i686 program without a C runtime has.
#include <stdarg.h>

#include "Host.h"
#include "Kernel32.h"

namespace {

class CLine {
public:
    CLine() : m_used(0) {}
    ~CLine() { Flush(); }

    void Put(char c) {
        if (m_used == sizeof m_text)
            Flush();
        m_text[m_used++] = c;
        if (c == '\n')
            Flush();
    }
    void Put(const char* text) {
        if (!text)
            text = "(null)";
        while (*text)
            Put(*text++);
    }
    void PutNumber(unsigned int value, bool negative) {
        char digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        if (negative)
            Put('-');
        while (count > 0)
            Put(digits[--count]);
    }

private:
    void Flush() {
        HostWrite(m_text, m_used);
        m_used = 0;
    }

    char m_text[256];
    size_t m_used;
};

} // namespace

extern "C" void HostWrite(const char* text, size_t length) {
    while (length > 0) {
        // WriteFile takes a 32-bit count, and may write less than it was given.
        const unsigned long chunk = length < 0x10000 ? static_cast<unsigned long>(length) : 0x10000;
        unsigned long written = 0;
        if (!WriteFile(GetStdHandle(kStdOutput), text, chunk, &written, nullptr) || written == 0)
            return;
        text += written;
        length -= written;
    }
}

void HostPrintf(const char* format, ...) {
    CLine line;
    va_list arguments;
    va_start(arguments, format);
    for (const char* at = format; *at; ++at) {
        if (*at != '%' || at[1] == '\0') {
            line.Put(*at);
            continue;
        }
        switch (*++at) {
        case 'd': {
            const int value = va_arg(arguments, int);
            // The magnitude in unsigned arithmetic, where the least int has one too.
            const unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value)
                                                     : static_cast<unsigned int>(value);
            line.PutNumber(magnitude, value < 0);
            break;
        }
        case 'u':
            line.PutNumber(va_arg(arguments, unsigned int), false);
            break;
        case 's':
            line.Put(va_arg(arguments, const char*));
            break;
        case 'c':
            line.Put(static_cast<char>(va_arg(arguments, int)));
            break;
        default:
            line.Put(*at);
            break;
        }
    }
    va_end(arguments);
}
