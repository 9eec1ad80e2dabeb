// HighBlock: a block of memory as high in the address space as the system gives, so that on
// a 64-bit build its address does not fit in 32 bits, for payloads that the host hands in
// as an address.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

class HighBlock {
public:
    explicit HighBlock(std::size_t size) : m_nSize(size) {
#if defined(_WIN32)
        m_pBytes = static_cast<unsigned char*>(
            VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT | MEM_TOP_DOWN, PAGE_READWRITE));
#else
        // A large block comes from its own mapping, far from the low addresses.
        m_pBytes = new unsigned char[size];
#endif
        std::fill(m_pBytes, m_pBytes + size, 0xEE);
    }
    ~HighBlock() {
#if defined(_WIN32)
        VirtualFree(m_pBytes, 0, MEM_RELEASE);
#else
        delete[] m_pBytes;
#endif
    }
    HighBlock(const HighBlock&) = delete;
    HighBlock& operator=(const HighBlock&) = delete;

    // Copies `bytes` to the block's very end, so that any read past them leaves the block.
    const unsigned char* PutAtEnd(const std::vector<unsigned char>& bytes) {
        unsigned char* at = m_pBytes + m_nSize - bytes.size();
        std::copy(bytes.begin(), bytes.end(), at);
        return at;
    }

private:
    std::size_t m_nSize;
    unsigned char* m_pBytes;
};
