// What a host of the C interface holds, for the C interface's suites: a text out that it gives
// back, a stock key and a pool manager built in its own storage by the Construct functions and
// ended by Destruct, and the handles of the classes' objects, which are their addresses.
#pragma once

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "pool/StockkeyPoolMgr2.h"
#include "service/Interfaces.h"
#include "stockkey/StockKey2.h"
#include "ziDadazAru2C.h"

namespace ctest {

inline ZiStockKey* Handle(CStockKey2* key) {
    return reinterpret_cast<ZiStockKey*>(key);
}
inline ZiPool* Handle(CStockkeyPoolMgr2* pool) {
    return reinterpret_cast<ZiPool*>(pool);
}
inline ZiService* Handle(VUZorodir::IVUZorodir* service) {
    return reinterpret_cast<ZiService*>(service);
}
inline ZiRTDataArgs* Handle(VUZorodir::RTDataArgs* record) {
    return reinterpret_cast<ZiRTDataArgs*>(record);
}
inline CStockKey2* Object(ZiStockKey* key) {
    return reinterpret_cast<CStockKey2*>(key);
}

// A ZiText the library fills, given back at the end of its scope.
class CTextOut {
public:
    CTextOut() { std::memset(&m_text, 0, sizeof m_text); }
    ~CTextOut() { ZiText_Free(&m_text); }
    CTextOut(const CTextOut&) = delete;
    CTextOut& operator=(const CTextOut&) = delete;

    ZiText* Out() { return &m_text; }
    const ZiText& Text() const { return m_text; }
    std::string Str() const { return std::string(ZI_TEXT_DATA(&m_text), m_text.length); }
    // Every byte zero: the empty text that a failed call leaves.
    bool ZeroFilled() const {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&m_text);
        for (size_t i = 0; i < sizeof m_text; ++i)
            if (bytes[i] != 0)
                return false;
        return true;
    }
    // Fills the text with bytes that no call writes (but a null block, which ZiText_Free
    // could not give back), so that a test sees what a call left in it.
    void Scribble() {
        std::memset(&m_text, 0x5a, sizeof m_text);
        m_text.heap = nullptr;
    }

private:
    ZiText m_text;
};

// A stock key in the host's storage.
class CHostStockKey {
public:
    CHostStockKey() { EXPECT_EQ(ZiStockKey_Construct(&m_storage, &m_key), ZI_OK); }
    explicit CHostStockKey(const ZiStockKey* other) {
        EXPECT_EQ(ZiStockKey_CopyConstruct(&m_storage, other, &m_key), ZI_OK);
    }
    ~CHostStockKey() { ZiStockKey_Destruct(m_key); }
    CHostStockKey(const CHostStockKey&) = delete;
    CHostStockKey& operator=(const CHostStockKey&) = delete;

    ZiStockKey* Key() const { return m_key; }
    CStockKey2& Object() const { return *ctest::Object(m_key); }
    const void* Storage() const { return &m_storage; }

private:
    ZiStockKeyStorage m_storage;
    ZiStockKey* m_key = nullptr;
};

// A pool manager in the host's storage.
class CHostPool {
public:
    explicit CHostPool(int maxUnused) {
        EXPECT_EQ(ZiPool_Construct(&m_storage, maxUnused, &m_pool), ZI_OK);
    }
    explicit CHostPool(const ZiPool* other) {
        EXPECT_EQ(ZiPool_CopyConstruct(&m_storage, other, &m_pool), ZI_OK);
    }
    ~CHostPool() { ZiPool_Destruct(m_pool); }
    CHostPool(const CHostPool&) = delete;
    CHostPool& operator=(const CHostPool&) = delete;

    ZiPool* Pool() const { return m_pool; }
    CStockkeyPoolMgr2& Object() const { return *reinterpret_cast<CStockkeyPoolMgr2*>(m_pool); }
    const void* Storage() const { return &m_storage; }

private:
    ZiPoolStorage m_storage;
    ZiPool* m_pool = nullptr;
};

} // namespace ctest
