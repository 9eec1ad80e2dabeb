// The C interface's conversions: a handle is the object's address both ways and stays so; a
// text in keeps every byte of its length; a text out is inline up to ZI_TEXT_LOCAL characters
// and in a block beyond, and ZiText_Set and ZiText_Free keep a ZiText valid whatever they did.
#include <climits>
#include <cstdint>
#include <string>

#include "tests/AllocationHooks.h"
#include "tests/CHostObjects.h"
#include "tests/PoolInspector.h"
#include "tests/PoolTest.h"

using ctest::CHostPool;
using ctest::CHostStockKey;
using ctest::CTextOut;
using ctest::Handle;
using ctest::Object;

namespace {

class CConversionTest : public PoolTest {
protected:
    // A pool in the host's storage, bound to the service.
    void Init(const CHostPool& pool) {
        int result = 0;
        ASSERT_EQ(ZiPool_Init(pool.Pool(), Handle(&service), &result), ZI_OK);
        ASSERT_EQ(result, 1);
    }
    static int Add(const CHostPool& pool, const std::string& symbol) {
        int result = -1;
        EXPECT_EQ(ZiPool_AddPoolStockKey(pool.Pool(), symbol.data(), symbol.size(), 0, 0, &result),
                  ZI_OK);
        return result;
    }
    static ZiStockKey* Get(const CHostPool& pool, const std::string& symbol) {
        ZiStockKey* key = nullptr;
        EXPECT_EQ(ZiPool_GetPoolStockKey(pool.Pool(), symbol.data(), symbol.size(), &key), ZI_OK);
        return key;
    }
};

// --- Handles ---

TEST_F(CConversionTest, ObjectsLiveAtTheStoragesAddress) {
    CHostStockKey key;
    CHostPool pool(4);
    EXPECT_EQ(static_cast<const void*>(key.Key()), key.Storage());
    EXPECT_EQ(static_cast<const void*>(pool.Pool()), pool.Storage());
    CHostStockKey copy(key.Key());
    EXPECT_EQ(static_cast<const void*>(copy.Key()), copy.Storage());
}

// The pool's stock keys through the C functions are the classes' pointers, and a stock key's
// handle stays the same across further uses, getters and lookups.
TEST_F(CConversionTest, PoolStockKeysAreTheClassesPointers) {
    CHostPool pool(4);
    Init(pool);
    ASSERT_EQ(Add(pool, "A"), 1);
    ZiStockKey* key = Get(pool, "A");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(Object(key), pool.Object().GetPoolStockKey("A"));

    ZiStockKey* found = nullptr;
    ASSERT_EQ(ZiPool_Search(pool.Pool(), "Name A", 6, &found), ZI_OK);
    EXPECT_EQ(found, key);
    EXPECT_EQ(Object(found), pool.Object().Search("Name A"));

    ASSERT_EQ(Add(pool, "A"), 1);
    int field = 0;
    ASSERT_EQ(ZiStockKey_GetAttrField(key, 110, &field), ZI_OK);
    EXPECT_EQ(Get(pool, "A"), key);
    int uses = 0;
    ASSERT_EQ(ZiPool_UseCount(pool.Pool(), key, &uses), ZI_OK);
    EXPECT_EQ(uses, 2);
}

TEST_F(CConversionTest, AStockKeyCreatedFromAServiceKeyIsItsOwnHandle) {
    CHostStockKey key;
    VUZorodir::IStockKey* serviceKey = service.GetStockKey("A");
    ZiStockKey* made = nullptr;
    ASSERT_EQ(ZiStockKey_Create(key.Key(), reinterpret_cast<ZiServiceKey*>(serviceKey), &made),
              ZI_OK);
    EXPECT_EQ(made, key.Key());
    ASSERT_EQ(ZiStockKey_Create(key.Key(), nullptr, &made), ZI_OK);
    EXPECT_EQ(made, nullptr);
    serviceKey->Release();
}

// --- Text in ---

// Each text names exactly its own entry: neither a prefix of it nor a text that differs
// after a zero byte or past the 15 characters a CString keeps inline finds it.
TEST_F(CConversionTest, TextInKeepsEveryByteOfItsLength) {
    struct Case {
        const char* name;
        std::string text;
        std::string other;
    };
    const Case cases[] = {
        {"a zero inside", std::string("A\0B", 3), std::string("A\0C", 3)},
        {"a zero at the end", std::string("B\0", 2), "B"},
        {"16 characters", "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOQ"},
        {"40 characters", std::string(39, 'x') + "1", std::string(39, 'x') + "2"},
    };
    CHostPool pool(0);
    Init(pool);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Add(pool, c.text), 1);
        ZiStockKey* key = Get(pool, c.text);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(Object(key), pool.Object().GetPoolStockKey(
                                   CString(c.text.data(), static_cast<int>(c.text.size()))));
        EXPECT_EQ(Get(pool, c.other), nullptr);
        EXPECT_EQ(Get(pool, c.text.substr(0, c.text.size() - 1)), nullptr);
    }
    EXPECT_EQ(CPoolInspector(pool.Object()).Symbols().size(), 4u);
}

TEST_F(CConversionTest, ANullTextOfLengthZeroIsTheEmptyText) {
    CHostPool pool(0);
    Init(pool);
    int result = -1;
    ASSERT_EQ(ZiPool_AddPoolStockKey(pool.Pool(), nullptr, 0, 0, 0, &result), ZI_OK);
    EXPECT_EQ(result, pool.Object().AddPoolStockKey("", false, false) ? 1 : 0);
    ASSERT_EQ(ZiPool_DelPoolStockKey(pool.Pool(), nullptr, 0, &result), ZI_OK);
    EXPECT_EQ(result, pool.Object().DelPoolStockKey("") ? 1 : 0);
    EXPECT_EQ(service.Calls(zimem::Op::GetStockKey), 0);
}

// A length no CString holds fails before the text is read or anything is asked.
TEST_F(CConversionTest, ALengthOfIntMaxOrMoreRunsOutOfMemoryFirst) {
    CHostPool pool(0);
    Init(pool);
    CHostStockKey unrelated;
    for (size_t length : {static_cast<size_t>(INT_MAX), SIZE_MAX}) {
        SCOPED_TRACE(length);
        int result = -1;
        EXPECT_EQ(ZiPool_AddPoolStockKey(pool.Pool(), "A", length, 0, 0, &result), ZI_E_NOMEMORY);
        EXPECT_EQ(result, -1);
        ZiStockKey* key = unrelated.Key();
        EXPECT_EQ(ZiPool_GetPoolStockKey(pool.Pool(), "A", length, &key), ZI_E_NOMEMORY);
        EXPECT_EQ(key, unrelated.Key());
    }
    EXPECT_EQ(service.Calls(zimem::Op::GetStockKey), 0);
    EXPECT_TRUE(CPoolInspector(pool.Object()).Symbols().empty());
}

// --- Text out ---

// The second attribute text of each length, as the member gives it; inline up to
// ZI_TEXT_LOCAL characters, in a block of the library's beyond.
TEST_F(CConversionTest, TextOutIsInlineUpToItsRoomAndInABlockBeyond) {
    for (size_t length : {0, 1, 15, 16, ZI_TEXT_LOCAL, ZI_TEXT_LOCAL + 1, 53}) {
        SCOPED_TRACE(length);
        std::string text2;
        for (size_t i = 0; i < length; ++i)
            text2 += static_cast<char>('a' + i % 26);
        service.AddSymbol("T", text2);
        CHostStockKey key;
        ASSERT_TRUE(key.Object().Create(&service, "T", false));
        CTextOut text;
        ASSERT_EQ(ZiStockKey_GetAttrFieldString(key.Key(), 2, 0, -1, text.Out()), ZI_OK);
        EXPECT_EQ(text.Str(), key.Object().GetAttrFieldString(2, 0, -1).GetString());
        EXPECT_EQ(text.Text().length, length);
        EXPECT_EQ(text.Text().heap == nullptr, length <= ZI_TEXT_LOCAL);
        EXPECT_EQ(ZI_TEXT_DATA(&text.Text())[length], '\0');
    }
}

// A format helper's text comes back byte for byte, zeros and length included.
TEST_F(CConversionTest, AHelpersTextComesBackWhole) {
    struct Helper {
        static int ZIDADAZARU2_CDECL Price(void* context, int, int, int, int, ZiText* text) {
            const std::string& made = *static_cast<const std::string*>(context);
            return ZiText_Set(text, made.data(), made.size());
        }
        static int ZIDADAZARU2_CDECL Spread(void*, const ZiStockAttr*, int, int*, int* result) {
            *result = 1;
            return 0;
        }
    };
    service.SetQuoteField("A", 1, 100);
    CHostStockKey key;
    ASSERT_TRUE(key.Object().Create(&service, "A", false));
    ASSERT_TRUE(key.Object().UpdateQuote());
    for (const std::string& made :
         {std::string("1\0002", 3), std::string(30, '7') + std::string("\0", 1) + "8"}) {
        SCOPED_TRACE(made.size());
        ZiFormatHelper table = {};
        table.context = const_cast<std::string*>(&made);
        table.FormatPrice = &Helper::Price;
        table.FindSpread = &Helper::Spread;
        CTextOut text;
        ASSERT_EQ(ZiStockKey_GetPriceFieldString(key.Key(), &table, 1, text.Out()), ZI_OK);
        EXPECT_EQ(text.Str(), made);
    }
}

// --- ZiText_Set and ZiText_Free ---

TEST_F(CConversionTest, SetReplacesTheTextAndItsBlock) {
    const std::string longText(40, 'L');
    struct Step {
        const char* name;
        std::string text;
    };
    const Step steps[] = {
        {"short", "abc"},     {"long", longText}, {"longer", longText + longText},
        {"short again", "x"}, {"empty", ""},      {"long again", longText},
    };
    CTextOut text;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(ZiText_Set(text.Out(), step.text.data(), step.text.size()), ZI_OK);
        EXPECT_EQ(text.Str(), step.text);
        EXPECT_EQ(ZI_TEXT_DATA(&text.Text())[step.text.size()], '\0');
    }
    ZiText_Free(text.Out());
    EXPECT_TRUE(text.ZeroFilled());
    ZiText_Free(text.Out());
    EXPECT_TRUE(text.ZeroFilled());
}

// A text set from its own characters, inline or in its block, is the copy it asked for.
TEST_F(CConversionTest, SetFromItsOwnCharacters) {
    for (const std::string& start : {std::string("0123456789"), std::string(40, 'b') + "e"}) {
        SCOPED_TRACE(start.size());
        CTextOut text;
        ASSERT_EQ(ZiText_Set(text.Out(), start.data(), start.size()), ZI_OK);
        ASSERT_EQ(ZiText_Set(text.Out(), ZI_TEXT_DATA(&text.Text()) + 1, start.size() - 1), ZI_OK);
        EXPECT_EQ(text.Str(), start.substr(1));
        ASSERT_EQ(ZiText_Set(text.Out(), ZI_TEXT_DATA(&text.Text()), 3), ZI_OK);
        EXPECT_EQ(text.Str(), start.substr(1, 3));
    }
}

TEST_F(CConversionTest, SetThatFailsLeavesTheTextAsItWas) {
    CTextOut text;
    ASSERT_EQ(ZiText_Set(text.Out(), "kept", 4), ZI_OK);
    EXPECT_EQ(ZiText_Set(text.Out(), "x", static_cast<size_t>(INT_MAX)), ZI_E_NOMEMORY);
    EXPECT_EQ(text.Str(), "kept");
    ASSERT_EQ(ZiText_Set(text.Out(), nullptr, 5), ZI_OK);
    EXPECT_EQ(text.Str(), "");
}

TEST_F(CConversionTest, SetThatRunsOutOfMemoryLeavesTheTextAsItWas) {
    TESTALLOC_SKIP_LIBRARY_ALLOCATIONS();
    const std::string longText(40, 'n');
    CTextOut text;
    ASSERT_EQ(ZiText_Set(text.Out(), longText.data(), longText.size()), ZI_OK);
    testalloc::FailAfter(0);
    EXPECT_EQ(ZiText_Set(text.Out(), "0123456789012345678901234", 25), ZI_E_NOMEMORY);
    testalloc::Disarm();
    EXPECT_EQ(text.Str(), longText);
}

} // namespace
