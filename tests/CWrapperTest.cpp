// Every C function beside the member it wraps: each row runs the member on one market and the
// C function on a twin of it, and both must give the same result, make the same service calls
// (the format helper's among them, and the stand-in proxy's) and leave the same books. A row
// that gives the wrong member, or its arguments out of order, shows in its result or its log.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "memservice/MemMessages.h"
#include "proxy/ProxyRecord.h"
#include "tests/CBooks.h"
#include "tests/CFormatTable.h"
#include "tests/CHostObjects.h"
#include "tests/PoolInspector.h"
#include "tests/ServiceTest.h"

using ctest::CHostPool;
using ctest::CHostStockKey;
using ctest::CTextOut;
using ctest::Handle;
using ctest::Object;
using zimem::Op;

namespace {

// --- Results as text ---

std::string Str(bool value) {
    // The digits are those Str(int) gives for 1 and 0, so a member that returns bool compares
    // equal with a C function that writes the same answer as an int.
    return value ? "1" : "0";
}
std::string Str(int value) {
    return std::to_string(value);
}
#if defined(_WIN32)
// On Windows long and unsigned long are types of their own, and DWORD is unsigned long. Without
// these two overloads such a value would convert equally well to bool, int, unsigned int or
// double, and the call would be ambiguous.
std::string Str(long value) {
    return std::to_string(value);
}
std::string Str(unsigned long value) {
    return std::to_string(value);
}
#endif
std::string Str(unsigned int value) {
    return std::to_string(value);
}
// Six decimals are printed, so 1200 reads 1200.000000 and differs from the same number given as an
// int. Two doubles that part only after the sixth decimal read the same.
std::string Str(double value) {
    return std::to_string(value);
}
// The length is passed so that a null inside the text does not cut it short, and the quotes make
// an empty text visible as '' in a row's result.
std::string Str(const CString& text) {
    return "'" + std::string(text.GetString(), static_cast<size_t>(text.GetLength())) + "'";
}
// Quoted as a CString is, so that a member's text and a C function's text compare character by
// character.
std::string Str(const CTextOut& text) {
    return "'" + text.Str() + "'";
}
// A stock key by its identifier.
std::string Str(CStockKey2* key) {
    // The two sides of a row have different keys at different addresses, so a key is shown by its
    // identifier. A pointer type without an overload here would silently convert to bool and print
    // 1 for whatever it points to.
    return key ? "key " + std::string(key->GetAttrFieldString(1, 0, -1).GetString()) : "null";
}
std::string Str(ZiStockKey* key) {
    return Str(Object(key));
}
// A service's record by its identifier.
std::string Str(const VUZorodir::StockAttr* attr) {
    return attr ? "record " + std::string(attr->szSymbolID) : "null";
}
std::string Str(const ZiStockAttr* attr) {
    // The cast holds only while the C type is another name for the service's own record at the
    // same address; ZiKData is treated in the same way below.
    return Str(reinterpret_cast<const VUZorodir::StockAttr*>(attr));
}
std::string Str(VUZorodir::ISymbolInstantKData* kdata) {
    // This tells null from not null and no more, since addresses differ between the two markets. A
    // row that must know which data it got compares the pointers itself.
    return kdata ? "kdata" : "null";
}
std::string Str(ZiKData* kdata) {
    return Str(reinterpret_cast<VUZorodir::ISymbolInstantKData*>(kdata));
}

// A C function's result, or its status when it failed.
template <typename Value> std::string Got(ZiStatus status, const Value& value) {
    // A failed call reads "status N", a text the members' side does not produce, so a C function
    // that reports an error where the member just answers fails its row. The Str overloads must
    // stay declared above this template: for built-in types such as int and double, the lookup
    // finds only those already visible here.
    return status == ZI_OK ? Str(value) : "status " + std::to_string(status);
}
std::string Got(ZiStatus status) {
    // For C functions that give back nothing but a status. The member's half of such a row writes
    // the word done itself, and the two must be spelled alike.
    return status == ZI_OK ? "done" : "status " + std::to_string(status);
}

// A C function's result, written through the pointer it is given, or its status.
template <typename Out, typename Call> std::string Result(Call call) {
    // The value starts as 0 or null. A C function that returns ZI_OK without writing its result
    // therefore shows up only where the member gives something else. Out cannot be deduced from
    // the callable, so the rows name it, as in Result<int>.
    Out value{};
    const ZiStatus status = call(&value);
    return Got(status, value);
}
// A C function's text, or its status.
template <typename Call> std::string Text(Call call) {
    // Texts come back through a ZiText and not through a plain value, so the CTextOut must outlive
    // both the call and the reading of what it received.
    CTextOut text;
    const ZiStatus status = call(text.Out());
    return Got(status, text);
}

// The results of several calls in the order they were made: the operands of `<<` are
// sequenced, those of `+` are not.
class Line {
public:
    // Parts are joined by one blank, so "1" and then "null" read "1 null". The operator is a
    // member so that it can be called on a temporary Line(). The sequencing of the operands is
    // guaranteed from C++17 on, for overloaded operators written with the << sign too.
    Line& operator<<(const std::string& part) {
        m_text += m_text.empty() ? part : " " + part;
        return *this;
    }
    // Implicit, so that a row's lambda can end in a chain of << and still serve as a function
    // returning std::string. The chain yields a Line&, but the lambda's deduced return type drops
    // the reference, so a copy is returned and nothing dangles.
    operator std::string() const { return m_text; }

private:
    std::string m_text;
};

// --- The market, once per side ---

// 2330.TW (also found as 2330) with attributes, quote fields, tick values by selector,
// a lot size and K-line indexes; 1101 with its record only.
void Populate(zimem::CMemService& service) {
    service.AddSymbol("2330.TW", "Twin  ", 2);
    // The rows ask for 2330 while the symbol's own identifier is 2330.TW, so they reach it through
    // this alias.
    service.AddAlias("2330.TW", "2330");
    service.AddSymbol("1101", "Cement", 1);
    // It has to be a reference, or the edits below would go to a copy. It is taken after the last
    // AddSymbol, so no later insertion can move the record while it is in use.
    zimem::MemSymbol& symbol = service.Symbol("2330.TW");
    // Three different values, so that a field read under the wrong id shows. The attribute row
    // also asks for 113, which is given no value here.
    symbol.attr.nAttr110 = 6;
    symbol.attr.nAttr111 = 1;
    symbol.attr.nAttr112 = 3;
    // Frequency 5 gets a lot size and 100 does not; the lot size row asks for both, so an entry
    // found and an entry lacking are both compared.
    symbol.mapDBLotSize[5] = 250;
    // The two times lead to different indexes, 4 and 9. If the C function swapped the times or the
    // two index results, the OnHistDataChangeNotify row would show it.
    symbol.mapKData[5].mapIndex[777] = 4;
    symbol.mapKData[5].mapIndex[778] = 9;
    service.SetQuoteField("2330.TW", 1, 59850);
    service.SetQuoteField("2330.TW", 2, 1200);
    // A negative value beside the positive ones, read by the plain, price and volume getters.
    // Field 4 is left unset, and the GetPriceFieldString row asks for it.
    service.SetQuoteField("2330.TW", 3, -1);
    // The same two selectors are filled in both orders: 2, 3 holds 59900 and 3, 2 holds 120. A C
    // function that passed them on the wrong way round would therefore return the other number and
    // not a blank or a zero.
    service.SetTickField("2330.TW", 1, 2, 3, 59900);
    service.SetTickField("2330.TW", 1, 3, 2, 120);
    service.SetTickField("2330.TW", 1, 0, 0, -1);
}

// One side of a row: its own service, the service's format helper (logging into the
// service's log) and that helper as a C table.
struct Side {
    // The order of these members matters: the helper is built on the service's address and the
    // table on the helper, and members are built in the order they are declared. A Side is handed
    // round by reference, because a copy's helper would still have been built on the first one's
    // service.
    zimem::CMemService service;
    zimem::CMemFormatHelper helper{&service};
    CFormatTable table{helper};
    // Filled in the body, when the service and both helpers already exist, and before a runner
    // switches the log on.
    Side() { Populate(service); }
};

// What a row's call gave, and what it made the service and the proxy do.
struct Trace {
    std::string result;
    std::vector<std::string> log;
    // Filled by the pool rows. The stock key rows leave it empty on both sides, so there the
    // comparison of this field holds trivially.
    std::vector<std::string> proxy;
    // Taken while the row's object is still alive; the balance after its destruction is checked
    // separately by each runner.
    std::string books;
};

// Turns the proxy's record into lines of text that compare and print easily: the function, then in
// brackets the list number, the text, the two arguments and the extra text. The record is shared
// by both sides of a row, which is why RunPoolRow resets it before it starts a side.
std::vector<std::string> ProxyCalls() {
    std::vector<std::string> calls;
    for (const zqproxy::ProxyCall& call : zqproxy::Calls())
        calls.push_back(call.strFunction + "(" + std::to_string(call.nListNumber) + ", " +
                        call.strText + ", " + std::to_string(call.nArg1) + ", " +
                        std::to_string(call.nArg2) + ", " + call.strExtra + ")");
    return calls;
}

void ExpectSame(const Trace& c, const Trace& member) {
    // EXPECT and not ASSERT, so that one run shows which of the four parts differ. The C side
    // stands first in each comparison and so first in a failure message.
    EXPECT_EQ(c.result, member.result);
    EXPECT_EQ(c.log, member.log);
    EXPECT_EQ(c.proxy, member.proxy);
    EXPECT_EQ(c.books, member.books);
}

// --- The stock key ---

// Bound to 2330, its quote bound, tick series 1 and K-line data of frequency 5.
void Bind(CStockKey2& key, Side& side) {
    // Both sides are bound through the C++ members, so the row's own call is what differs between
    // them. Create comes first because the later steps act on the symbol it binds. A failed ASSERT
    // leaves this function but not its caller, so the row then still runs, on a key that is only
    // partly bound.
    ASSERT_TRUE(key.Create(&side.service, "2330", false));
    ASSERT_TRUE(key.UpdateQuote());
    ASSERT_TRUE(key.RefTickID(1));
    ASSERT_TRUE(key.AddRefKData(5));
}

struct KeyRow {
    const char* name;
    // The same action written twice, once on the object and once on its C handle. Both return text
    // made by the helpers above, so the order and number of the parts must agree between the two.
    std::function<std::string(CStockKey2&, Side&)> member;
    std::function<std::string(ZiStockKey*, Side&)> c;
};

// Key is MemberKey or CHostStockKey; the template needs no more than a default constructor and
// Object(). Each run builds a market of its own, so nothing the member changes can reach the C
// function's run.
template <typename Key, typename Call> Trace RunKeyRow(Call call) {
    Trace trace;
    Side side;
    {
        // The inner block ends the key's life before the balance check. Logging starts after Bind,
        // which keeps the set-up calls out, and the log and the books are taken before the key
        // goes, which keeps the calls of its destruction out.
        Key key;
        Bind(key.Object(), side);
        side.service.EnableLog();
        trace.result = call(key, side);
        trace.log = side.service.TakeLog();
        trace.books = ctest::ServiceBooks(side.service);
    }
    // Now that the key is gone, the references it took must have been given back. This is checked
    // on both sides separately, since two logs could agree and still both leave a reference
    // behind.
    EXPECT_TRUE(side.service.Balanced()) << side.service.Report();
    return trace;
}

// Gives a bare CStockKey2 the same Object() as the C host's key, so that one runner serves both.
struct MemberKey {
    CStockKey2 key;
    CStockKey2& Object() { return key; }
};

void RunKeyRows(const std::vector<KeyRow>& rows) {
    for (const KeyRow& row : rows) {
        // Adds the row's name to failures inside the loop; without it the shared comparison would
        // not tell which function differs.
        SCOPED_TRACE(row.name);
        const Trace member = RunKeyRow<MemberKey>(
            [&](MemberKey& key, Side& side) { return row.member(key.key, side); });
        const Trace c = RunKeyRow<CHostStockKey>(
            [&](CHostStockKey& key, Side& side) { return row.c(key.Key(), side); });
        ExpectSame(c, member);
    }
}

TEST(CWrapperTest, BindingAndQuoteAsTheMembers) {
    RunKeyRows({
        {"Create for a symbol",
         [](CStockKey2& k, Side& s) {
             // The key still carries what Bind gave it for 2330, so this is a rebinding and not a
             // first one. The books show what became of the earlier quote, tick and K-line
             // references.
             return Line() << Str(k.Create(&s.service, "1101", false)) << Str(&k);
         },
         [](ZiStockKey* k, Side& s) {
             return Line() << Result<int>([&](int* r) {
                        return ZiStockKey_CreateFor(k, Handle(&s.service), "1101", 4, 1, r);
                    }) << Str(k);
         }},
        {"Create for an unknown symbol",
         [](CStockKey2& k, Side& s) {
             // The key was bound to 2330 before, so the record read after the failed Create shows
             // what a failure leaves in the key.
             return Line() << Str(k.Create(&s.service, "9999", false)) << Str(k.GetAttr());
         },
         [](ZiStockKey* k, Side& s) {
             return Line() << Result<int>([&](int* r) {
                        return ZiStockKey_CreateFor(k, Handle(&s.service), "9999", 4, 0, r);
                    }) << Result<const ZiStockAttr*>([&](const ZiStockAttr** attr) {
                        return ZiStockKey_GetAttr(k, attr);
                    });
         }},
        {"Create without a service",
         [](CStockKey2& k, Side&) { return Str(k.Create(nullptr, "1101", false)); },
         [](ZiStockKey* k, Side&) {
             // The null service must go through to the member and come back as the member's
             // result. A C function that turned it away with a status would print "status N" and
             // fail the row.
             return Result<int>(
                 [&](int* r) { return ZiStockKey_CreateFor(k, nullptr, "1101", 4, 0, r); });
         }},
        {"UpdateQuote", [](CStockKey2& k, Side&) { return Str(k.UpdateQuote()); },
         [](ZiStockKey* k, Side&) {
             return Result<int>([&](int* r) { return ZiStockKey_UpdateQuote(k, r); });
         }},
        {"IsMyID",
         [](CStockKey2& k, Side&) {
             // Three cases: the alias the key was created with, a symbol that exists but is
             // another's, and an empty identifier.
             return Line() << Str(k.IsMyID("2330")) << Str(k.IsMyID("1101")) << Str(k.IsMyID(""));
         },
         [](ZiStockKey* k, Side&) {
             return Line() << Result<int>([&](int* r) {
                        // The C functions take a text with its length, here 4. The empty
                        // identifier goes with length 0, so it is the length that makes it empty.
                        return ZiStockKey_IsMyID(k, "2330", 4, r);
                    }) << Result<int>([&](int* r) { return ZiStockKey_IsMyID(k, "1101", 4, r); })
                           << Result<int>([&](int* r) { return ZiStockKey_IsMyID(k, "", 0, r); });
         }},
        {"Release",
         [](CStockKey2& k, Side&) {
             // The read after Release shows how a released key answers. The key's destructor still
             // runs later, so the balance check also proves that nothing is given back twice.
             k.Release();
             return Line() << "done" << Str(k.GetField(1));
         },
         [](ZiStockKey* k, Side&) {
             return Line() << Got(ZiStockKey_Release(k))
                           << Result<int>([&](int* r) { return ZiStockKey_GetField(k, 1, r); });
         }},
    });
}

TEST(CWrapperTest, QuoteAndAttributeFieldsAsTheMembers) {
    RunKeyRows({
        {"GetField, GetPriceField",
         [](CStockKey2& k, Side&) {
             // One positive field and the -1 one, both through the plain and the price getter, so
             // a C function wired to the other getter shows wherever the two differ.
             return Line() << Str(k.GetField(1)) << Str(k.GetField(3)) << Str(k.GetPriceField(1))
                           << Str(k.GetPriceField(3));
         },
         [](ZiStockKey* k, Side&) {
             return Line() << Result<int>([&](int* r) { return ZiStockKey_GetField(k, 1, r); })
                           << Result<int>([&](int* r) { return ZiStockKey_GetField(k, 3, r); })
                           << Result<int>([&](int* r) { return ZiStockKey_GetPriceField(k, 1, r); })
                           << Result<int>(
                                  [&](int* r) { return ZiStockKey_GetPriceField(k, 3, r); });
         }},
        {"GetVolumeField",
         [](CStockKey2& k, Side&) {
             return Line() << Str(k.GetVolumeField(2)) << Str(k.GetVolumeField(3));
         },
         [](ZiStockKey* k, Side&) {
             return Line() << Result<double>([&](double* r) {
                        return ZiStockKey_GetVolumeField(k, 2, r);
                    }) << Result<double>([&](double* r) {
                        return ZiStockKey_GetVolumeField(k, 3, r);
                    });
         }},
        {"GetFieldString",
         [](CStockKey2& k, Side& s) {
             // The last two arguments are 5 and 6, so a swap shows in the helper's logged call.
             // The second call has no helper, a case the C function must answer just as the member
             // does.
             return Line() << Str(k.GetFieldString(&s.helper, 1, 5, 6))
                           << Str(k.GetFieldString(nullptr, 1, 5, 6));
         },
         [](ZiStockKey* k, Side& s) {
             return Line() << Text([&](ZiText* t) {
                        return ZiStockKey_GetFieldString(k, s.table.Table(), 1, 5, 6, t);
                    }) << Text([&](ZiText* t) {
                        return ZiStockKey_GetFieldString(k, nullptr, 1, 5, 6, t);
                    });
         }},
        {"GetPriceFieldString",
         [](CStockKey2& k, Side& s) {
             // Field 1 holds 59850 and field 4 was left unset, so the text for a lacking price is
             // compared as well, and so is the call without a helper.
             return Line() << Str(k.GetPriceFieldString(&s.helper, 1))
                           << Str(k.GetPriceFieldString(&s.helper, 4))
                           << Str(k.GetPriceFieldString(nullptr, 1));
         },
         [](ZiStockKey* k, Side& s) {
             return Line() << Text([&](ZiText* t) {
                        return ZiStockKey_GetPriceFieldString(k, s.table.Table(), 1, t);
                    }) << Text([&](ZiText* t) {
                        return ZiStockKey_GetPriceFieldString(k, s.table.Table(), 4, t);
                    }) << Text([&](ZiText* t) {
                        return ZiStockKey_GetPriceFieldString(k, nullptr, 1, t);
                    });
         }},
        {"GetVolumeFieldString",
         [](CStockKey2& k, Side& s) { return Str(k.GetVolumeFieldString(&s.helper, 2, 5, 6)); },
         [](ZiStockKey* k, Side& s) {
             return Text([&](ZiText* t) {
                 return ZiStockKey_GetVolumeFieldString(k, s.table.Table(), 2, 5, 6, t);
             });
         }},
        {"GetPriceDiffString",
         [](CStockKey2& k, Side& s) {
             // The two prices differ by 50, so passing them in the wrong order changes what the
             // helper is asked.
             return Line() << Str(k.GetPriceDiffString(&s.helper, 59900, 59850))
                           << Str(k.GetPriceDiffString(nullptr, 59900, 59850));
         },
         [](ZiStockKey* k, Side& s) {
             return Line() << Text([&](ZiText* t) {
                        return ZiStockKey_GetPriceDiffString(k, s.table.Table(), 59900, 59850, t);
                    }) << Text([&](ZiText* t) {
                        return ZiStockKey_GetPriceDiffString(k, nullptr, 59900, 59850, t);
                    });
         }},
        {"FindSpread",
         [](CStockKey2& k, Side& s) {
             // The starting value -7 makes it visible whether the call wrote its output: a
             // parameter left alone prints -7 on both sides. The second variable is kept apart so
             // that the first call's spread cannot pass for the second's.
             int spread = -7;
             int untouched = -7;
             Line line;
             // Reading the output in the same statement as the call that writes it is sound only
             // because << evaluates its left side first; with + the old value could be read.
             line << Str(k.FindSpread(&s.helper, 59850, &spread)) << Str(spread);
             line << Str(k.FindSpread(nullptr, 59850, &untouched)) << Str(untouched);
             return std::string(line);
         },
         [](ZiStockKey* k, Side& s) {
             int spread = -7;
             int untouched = -7;
             Line line;
             // There are two outputs here: the member's own spread parameter, passed on as a
             // pointer, and the member's return value, written through the last argument.
             line << Result<int>([&](int* r) {
                 return ZiStockKey_FindSpread(k, s.table.Table(), 59850, &spread, r);
             }) << Str(spread);
             line << Result<int>([&](int* r) {
                 return ZiStockKey_FindSpread(k, nullptr, 59850, &untouched, r);
             }) << Str(untouched);
             return std::string(line);
         }},
        {"GetAttr", [](CStockKey2& k, Side&) { return Str(k.GetAttr()); },
         [](ZiStockKey* k, Side&) {
             return Result<const ZiStockAttr*>(
                 [&](const ZiStockAttr** attr) { return ZiStockKey_GetAttr(k, attr); });
         }},
        {"GetAttrField",
         [](CStockKey2& k, Side&) {
             Line line;
             for (int id : {110, 111, 112, 113})
                 line << Str(k.GetAttrField(id));
             return std::string(line);
         },
         [](ZiStockKey* k, Side&) {
             Line line;
             for (int id : {110, 111, 112, 113})
                 line << Result<int>([&](int* r) { return ZiStockKey_GetAttrField(k, id, r); });
             return std::string(line);
         }},
        {"GetAttrFieldString",
         [](CStockKey2& k, Side&) {
             Line line;
             // Six texts, in the order 1 with 7, 1 with 0, 2 with 7 and so on. The kinds and
             // options have no value in common, so exchanged arguments would ask for something
             // else. The C half must loop in the same order.
             for (int kind : {1, 2, 3})
                 for (int option : {7, 0})
                     line << Str(k.GetAttrFieldString(kind, option, -1));
             return std::string(line);
         },
         [](ZiStockKey* k, Side&) {
             Line line;
             for (int kind : {1, 2, 3})
                 for (int option : {7, 0})
                     line << Text([&](ZiText* t) {
                         return ZiStockKey_GetAttrFieldString(k, kind, option, -1, t);
                     });
             return std::string(line);
         }},
        {"GetDecimalPoint, GetDBLotSize, GetTradingUnit, IsTFXStockM",
         [](CStockKey2& k, Side&) {
             return Line() << Str(k.GetDecimalPoint()) << Str(k.GetDBLotSize(VUZorodir::FREQ_MIN5))
                           << Str(k.GetDBLotSize(VUZorodir::FREQ_DAY)) << Str(k.GetTradingUnit())
                           << Str(k.IsTFXStockM());
         },
         [](ZiStockKey* k, Side&) {
             // The C function takes the frequency as a plain int, so this half passes 5 and 100
             // where the member gets enumerators. The row therefore also checks that these numbers
             // stand for the same frequencies.
             return Line() << Result<int>([&](int* r) { return ZiStockKey_GetDecimalPoint(k, r); })
                           << Result<int>([&](int* r) { return ZiStockKey_GetDBLotSize(k, 5, r); })
                           << Result<int>(
                                  [&](int* r) { return ZiStockKey_GetDBLotSize(k, 100, r); })
                           << Result<int>([&](int* r) { return ZiStockKey_GetTradingUnit(k, r); })
                           << Result<int>([&](int* r) { return ZiStockKey_IsTFXStockM(k, r); });
         }},
    });
}

TEST(CWrapperTest, TickSubscriptionsAsTheMembers) {
    RunKeyRows({
        {"RefTickID", [](CStockKey2& k, Side&) { return Str(k.RefTickID(2)); },
         [](ZiStockKey* k, Side&) {
             return Result<int>([&](int* r) { return ZiStockKey_RefTickID(k, 2, r); });
         }},
        // Subscribed, refused, and taken without an object (tick id 4's GetTick refused).
        {"SubscribeTickID",
         [](CStockKey2& k, Side& side) {
             // The refusal is set inside the row because each side has a service of its own; both
             // must set it at the same point, before the first request. Asking for id 3 twice then
             // takes the key through the refusal and a repeated request.
             side.service.Refuse(zimem::Op::AddTickRef);
             Line line;
             // Cast to int because the C function writes its answer as an int, and both must print
             // as the same number.
             line << Str(static_cast<int>(k.SubscribeTickID(3)));
             line << Str(static_cast<int>(k.SubscribeTickID(3)));
             side.service.Refuse(zimem::Op::GetTick);
             // line is a local and << returns a reference to it, but the lambda's return type is
             // deduced as a plain Line, so a copy leaves the function.
             return line << Str(static_cast<int>(k.SubscribeTickID(4)));
         },
         [](ZiStockKey* k, Side& side) {
             side.service.Refuse(zimem::Op::AddTickRef);
             Line line;
             line << Result<int>([&](int* r) { return ZiStockKey_SubscribeTickID(k, 3, r); });
             line << Result<int>([&](int* r) { return ZiStockKey_SubscribeTickID(k, 3, r); });
             side.service.Refuse(zimem::Op::GetTick);
             return line << Result<int>(
                        [&](int* r) { return ZiStockKey_SubscribeTickID(k, 4, r); });
         }},
        {"UnrefTickID",
         [](CStockKey2& k, Side&) {
             // Series 1 is held since Bind, series 9 was not referenced, so releasing a held and
             // an unknown series are both compared.
             return Line() << Str(k.UnrefTickID(1)) << Str(k.UnrefTickID(9));
         },
         [](ZiStockKey* k, Side&) {
             return Line() << Result<int>([&](int* r) { return ZiStockKey_UnrefTickID(k, 1, r); })
                           << Result<int>([&](int* r) { return ZiStockKey_UnrefTickID(k, 9, r); });
         }},
        {"GetTickField, GetTickPriceField",
         [](CStockKey2& k, Side&) {
             // By the market's values, selectors 2, 3 and 3, 2 of series 1 hold 59900 and 120,
             // which exposes a swap. Series 9 is one the key holds no reference to, and selectors
             // 0, 0 hold -1.
             return Line() << Str(k.GetTickField(1, 2, 3)) << Str(k.GetTickField(1, 3, 2))
                           << Str(k.GetTickField(9, 2, 3)) << Str(k.GetTickPriceField(1, 2, 3))
                           << Str(k.GetTickPriceField(1, 0, 0));
         },
         [](ZiStockKey* k, Side&) {
             return Line() << Result<int>([&](int* r) {
                        return ZiStockKey_GetTickField(k, 1, 2, 3, r);
                    }) << Result<int>([&](int* r) {
                        return ZiStockKey_GetTickField(k, 1, 3, 2, r);
                    }) << Result<int>([&](int* r) {
                        return ZiStockKey_GetTickField(k, 9, 2, 3, r);
                    }) << Result<int>([&](int* r) {
                        return ZiStockKey_GetTickPriceField(k, 1, 2, 3, r);
                    }) << Result<int>([&](int* r) {
                        return ZiStockKey_GetTickPriceField(k, 1, 0, 0, r);
                    });
         }},
        {"GetTickVolumeField",
         [](CStockKey2& k, Side&) {
             return Line() << Str(k.GetTickVolumeField(1, 3, 2))
                           << Str(k.GetTickVolumeField(9, 3, 2));
         },
         [](ZiStockKey* k, Side&) {
             return Line() << Result<double>([&](double* r) {
                        return ZiStockKey_GetTickVolumeField(k, 1, 3, 2, r);
                    }) << Result<double>([&](double* r) {
                        return ZiStockKey_GetTickVolumeField(k, 9, 3, 2, r);
                    });
         }},
        {"the tick texts",
         [](CStockKey2& k, Side& s) {
             // The numbers within each call are all different, as in 1, 2, 3, 5, 6, so two
             // arguments exchanged anywhere along the way change the text or the helper's logged
             // calls.
             return Line() << Str(k.GetTickFieldString(&s.helper, 1, 2, 3, 5, 6))
                           << Str(k.GetTickPriceFieldString(&s.helper, 1, 2, 3, 5, 6))
                           << Str(k.GetTickVolumeFieldString(&s.helper, 1, 3, 2, 5, 6));
         },
         [](ZiStockKey* k, Side& s) {
             const ZiFormatHelper* h = s.table.Table();
             return Line() << Text([&](ZiText* t) {
                        return ZiStockKey_GetTickFieldString(k, h, 1, 2, 3, 5, 6, t);
                    }) << Text([&](ZiText* t) {
                        return ZiStockKey_GetTickPriceFieldString(k, h, 1, 2, 3, 5, 6, t);
                    }) << Text([&](ZiText* t) {
                        return ZiStockKey_GetTickVolumeFieldString(k, h, 1, 3, 2, 5, 6, t);
                    });
         }},
        {"GetTickSize", [](CStockKey2& k, Side&) { return Str(k.GetTickSize(1)); },
         [](ZiStockKey* k, Side&) {
             return Result<int>([&](int* r) { return ZiStockKey_GetTickSize(k, 1, r); });
         }},
    });
}

TEST(CWrapperTest, KLineDataAndNotificationsAsTheMembers) {
    RunKeyRows({
        {"AddRefKData", [](CStockKey2& k, Side&) { return Str(k.AddRefKData(15)); },
         [](ZiStockKey* k, Side&) {
             return Result<int>([&](int* r) { return ZiStockKey_AddRefKData(k, 15, r); });
         }},
        {"SubscribeKData",
         [](CStockKey2& k, Side& side) {
             // Laid out as the tick subscription row is, with K-line frequencies: two requests for
             // 15 after a refused AddKDataRef, then one for 16 whose GetKData is refused.
             side.service.Refuse(zimem::Op::AddKDataRef);
             Line line;
             line << Str(static_cast<int>(k.SubscribeKData(15)));
             line << Str(static_cast<int>(k.SubscribeKData(15)));
             side.service.Refuse(zimem::Op::GetKData);
             return line << Str(static_cast<int>(k.SubscribeKData(16)));
         },
         [](ZiStockKey* k, Side& side) {
             side.service.Refuse(zimem::Op::AddKDataRef);
             Line line;
             line << Result<int>([&](int* r) { return ZiStockKey_SubscribeKData(k, 15, r); });
             line << Result<int>([&](int* r) { return ZiStockKey_SubscribeKData(k, 15, r); });
             side.service.Refuse(zimem::Op::GetKData);
             return line << Result<int>(
                        [&](int* r) { return ZiStockKey_SubscribeKData(k, 16, r); });
         }},
        {"RemoveRefKData",
         [](CStockKey2& k, Side&) {
             // Frequency 5 is held since Bind and 99 is not, so the second call removes something
             // the key does not have.
             return Line() << Str(k.RemoveRefKData(5)) << Str(k.RemoveRefKData(99));
         },
         [](ZiStockKey* k, Side&) {
             return Line() << Result<int>([&](int* r) {
                        return ZiStockKey_RemoveRefKData(k, 5, r);
                    }) << Result<int>([&](int* r) { return ZiStockKey_RemoveRefKData(k, 99, r); });
         }},
        {"RefTAData", [](CStockKey2& k, Side&) { return Str(k.RefTAData(4)); },
         [](ZiStockKey* k, Side&) {
             return Result<int>([&](int* r) { return ZiStockKey_RefTAData(k, 4, r); });
         }},
        {"GetKData",
         [](CStockKey2& k, Side&) { return Line() << Str(k.GetKData(5)) << Str(k.GetKData(99)); },
         [](ZiStockKey* k, Side&) {
             ZiKData* held = nullptr;
             // Str would show any K-line data as kdata, so the pointer is fetched first and
             // compared with what the member returns for the same key. That makes one more
             // GetKData call than the member's side makes, so the logs can agree only while such a
             // call leaves nothing in the service's log.
             EXPECT_EQ(ZiStockKey_GetKData(k, 5, &held), ZI_OK);
             EXPECT_EQ(reinterpret_cast<VUZorodir::ISymbolInstantKData*>(held),
                       Object(k)->GetKData(5));
             return Line() << Str(held) << Result<ZiKData*>([&](ZiKData** r) {
                        return ZiStockKey_GetKData(k, 99, r);
                    });
         }},
        {"OnHistDataChangeNotify",
         [](CStockKey2& k, Side&) {
             // Both outputs start at -7, so an index the call did not write is told from a real
             // one. Frequency 5 is bound and knows the times 777 and 778; frequency 99 has no data
             // in this key, and its outputs show what is left in that case.
             int index1 = -7, index2 = -7, other1 = -7, other2 = -7;
             Line line;
             line << Str(k.OnHistDataChangeNotify(5, 10, 777, 778, 1, 2, 3, index1, index2))
                  << Str(index1) << Str(index2);
             line << Str(k.OnHistDataChangeNotify(99, 10, 777, 778, 1, 2, 3, other1, other2))
                  << Str(other1) << Str(other2);
             return std::string(line);
         },
         [](ZiStockKey* k, Side&) {
             int index1 = -7, index2 = -7, other1 = -7, other2 = -7;
             Line line;
             // The member takes the two indexes by reference and the C function by pointer, with
             // the return value in one more pointer at the end. All seven numbers passed in are
             // different, so a misplaced one can show.
             line << Result<int>([&](int* r) {
                 return ZiStockKey_OnHistDataChangeNotify(k, 5, 10, 777, 778, 1, 2, 3, &index1,
                                                          &index2, r);
             }) << Str(index1)
                  << Str(index2);
             line << Result<int>([&](int* r) {
                 return ZiStockKey_OnHistDataChangeNotify(k, 99, 10, 777, 778, 1, 2, 3, &other1,
                                                          &other2, r);
             }) << Str(other1)
                  << Str(other2);
             return std::string(line);
         }},
        {"OnMinDataNotify", [](CStockKey2& k, Side&) { return Str(k.OnMinDataNotify()); },
         [](ZiStockKey* k, Side&) {
             return Result<int>([&](int* r) { return ZiStockKey_OnMinDataNotify(k, r); });
         }},
        {"OnSymbolSunriseNotify",
         [](CStockKey2& k, Side&) { return Str(k.OnSymbolSunriseNotify()); },
         [](ZiStockKey* k, Side&) {
             return Result<int>([&](int* r) { return ZiStockKey_OnSymbolSunriseNotify(k, r); });
         }},
        {"OnSymbolQuoteNotify", [](CStockKey2& k, Side&) { return Str(k.OnSymbolQuoteNotify()); },
         [](ZiStockKey* k, Side&) {
             return Result<int>([&](int* r) { return ZiStockKey_OnSymbolQuoteNotify(k, r); });
         }},
    });
}

// Runs one side of a row over two stock keys on a market of their own: `key` bound as every
// row's, `other` to 1101 with tick series 2.
template <typename Key, typename Call> Trace RunKeyPair(Call call) {
    Trace trace;
    Side side;
    {
        // Both keys live on one service and both are destroyed before the balance check, so a
        // reference that a copy or an assignment took twice or lost is found there.
        Key key;
        Key other;
        Bind(key.Object(), side);
        // EXPECT because this function returns a Trace, and Google Test's ASSERT macros can be
        // used only in functions that return void.
        EXPECT_TRUE(other.Object().Create(&side.service, "1101", false));
        EXPECT_TRUE(other.Object().RefTickID(2));
        side.service.EnableLog();
        trace.result = call(key, other);
        trace.log = side.service.TakeLog();
        trace.books = ctest::ServiceBooks(side.service);
    }
    EXPECT_TRUE(side.service.Balanced()) << side.service.Report();
    return trace;
}

TEST(CWrapperTest, StockKeyCopiesAsTheMembers) {
    struct PairRow {
        const char* name;
        std::function<std::string(CStockKey2&, CStockKey2&)> member;
        std::function<std::string(ZiStockKey*, ZiStockKey*)> c;
    };
    const PairRow rows[] = {
        {"copy construction",
         [](CStockKey2& k, CStockKey2&) {
             // The copy dies when the lambda returns, before the log is taken, so the calls of its
             // construction and of its destruction are both in the log. The tick field read shows
             // whether series 1 came along with the copy.
             CStockKey2 copy(k);
             return Line() << Str(&copy) << Str(copy.GetTickField(1, 2, 3));
         },
         [](ZiStockKey* k, ZiStockKey*) {
             CHostStockKey copy(k);
             return Line() << Str(copy.Key()) << Result<int>([&](int* r) {
                        return ZiStockKey_GetTickField(copy.Key(), 1, 2, 3, r);
                    });
         }},
        {"assignment",
         [](CStockKey2& k, CStockKey2& o) {
             // The two keys differ in symbol, in tick series (1 against 2) and in K-line data,
             // which the second key lacks. The three reads afterwards show whether the assignment
             // replaced the first key's state or mixed the two.
             k = o;
             return Line() << "done" << Str(&k) << Str(k.GetTickSize(2)) << Str(k.GetKData(5));
         },
         [](ZiStockKey* k, ZiStockKey* o) {
             // Only the assignment goes through the C function; the result is read from the object
             // behind the handle, so a mistake in another C function cannot blur this row.
             return Line() << Got(ZiStockKey_Assign(k, o)) << Str(k)
                           << Str(Object(k)->GetTickSize(2)) << Str(Object(k)->GetKData(5));
         }},
    };
    for (const PairRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Trace member = RunKeyPair<MemberKey>(
            [&](MemberKey& key, MemberKey& other) { return row.member(key.key, other.key); });
        const Trace c = RunKeyPair<CHostStockKey>([&](CHostStockKey& key, CHostStockKey& other) {
            return row.c(key.Key(), other.Key());
        });
        ExpectSame(c, member);
    }
}

// --- The pool manager ---

// A pool of unused store maximum 2 over the market and A to D: 2330 with one use, 1101 kept
// without a use, C in the unused store.
void Prepare(CStockkeyPoolMgr2& pool, Side& side) {
    for (const char* id : {"A", "B", "C", "D"})
        side.service.AddSymbol(id, std::string("Name ") + id);
    // Init has to come first, as the pool needs the service before it can add symbols. The steps
    // leave one symbol in each state the rows need: 2330 in use, 1101 added with the keep flag and
    // then deleted, C added without it and then deleted. A, B and D are on the market but not in
    // the pool.
    ASSERT_TRUE(pool.Init(&side.service));
    ASSERT_TRUE(pool.AddPoolStockKey("2330", false, false));
    ASSERT_TRUE(pool.AddPoolStockKey("1101", true, false));
    ASSERT_TRUE(pool.DelPoolStockKey("1101"));
    ASSERT_TRUE(pool.AddPoolStockKey("C", false, false));
    ASSERT_TRUE(pool.DelPoolStockKey("C"));
}

struct PoolRow {
    const char* name;
    std::function<std::string(CStockkeyPoolMgr2&, Side&)> member;
    std::function<std::string(ZiPool*, Side&)> c;
};

struct MemberPool {
    // Must be the same maximum as HostPool's below, or the two books would differ before a row had
    // done anything.
    CStockkeyPoolMgr2 pool{2};
    CStockkeyPoolMgr2& Object() { return pool; }
};
struct HostPool {
    CHostPool pool{2};
    CStockkeyPoolMgr2& Object() { return pool.Object(); }
};

template <typename Pool, typename Call> Trace RunPoolRow(Call call) {
    // The proxy's record outlives a run, so without this the second side would list the first
    // side's calls as well as its own.
    zqproxy::Reset();
    Trace trace;
    Side side;
    {
        Pool pool;
        Prepare(pool.Object(), side);
        side.service.EnableLog();
        trace.result = call(pool, side);
        trace.log = side.service.TakeLog();
        trace.proxy = ProxyCalls();
        // Log, proxy record and books are taken in the inner block, before the pool's destructor
        // can add calls of its own. The balance is checked after the block, when the pool has
        // given back its keys.
        trace.books = ctest::PoolBooks(pool.Object(), side.service);
    }
    EXPECT_TRUE(side.service.Balanced()) << side.service.Report();
    return trace;
}

void RunPoolRows(const std::vector<PoolRow>& rows) {
    for (const PoolRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Trace member = RunPoolRow<MemberPool>(
            [&](MemberPool& pool, Side& side) { return row.member(pool.pool, side); });
        const Trace c = RunPoolRow<HostPool>(
            [&](HostPool& pool, Side& side) { return row.c(pool.pool.Pool(), side); });
        ExpectSame(c, member);
    }
}

TEST(CWrapperTest, PoolSymbolsAsTheMembers) {
    RunPoolRows({
        {"Init",
         [](CStockkeyPoolMgr2& p, Side& s) {
             // The pool is already set up and holds symbols, so these are repeated calls: first
             // without a service, then again with the one it has. Their order is part of the row,
             // since the second starts from whatever the first left.
             return Line() << Str(p.Init(nullptr)) << Str(p.Init(&s.service));
         },
         [](ZiPool* p, Side& s) {
             return Line() << Result<int>([&](int* r) { return ZiPool_Init(p, nullptr, r); })
                           << Result<int>(
                                  [&](int* r) { return ZiPool_Init(p, Handle(&s.service), r); });
         }},
        {"AddPoolStockKey",
         [](CStockkeyPoolMgr2& p, Side&) {
             // The states in turn: D not yet in the pool, B new and kept, 2330 gaining a second
             // use, C waiting in the unused store, an empty symbol, and one the market does not
             // know.
             return Line() << Str(p.AddPoolStockKey("D", false, true))
                           << Str(p.AddPoolStockKey("B", true, false))
                           << Str(p.AddPoolStockKey("2330", false, false))
                           << Str(p.AddPoolStockKey("C", false, false))
                           << Str(p.AddPoolStockKey("", false, false))
                           << Str(p.AddPoolStockKey("9999", false, false));
         },
         [](ZiPool* p, Side&) {
             // Measures the length itself and takes the flags in the C function's order, keep
             // before createFlag: add("D", 0, 1) stands for the member's ("D", false, true).
             const auto add = [p](const char* symbol, int keep, int createFlag) {
                 return Result<int>([&](int* r) {
                     return ZiPool_AddPoolStockKey(p, symbol, std::strlen(symbol), keep, createFlag,
                                                   r);
                 });
             };
             return Line() << add("D", 0, 1) << add("B", 1, 0) << add("2330", 0, 0)
                           << add("C", 0, 0) << add("", 0, 0) << add("9999", 0, 0);
         }},
        {"DelPoolStockKey",
         [](CStockkeyPoolMgr2& p, Side&) {
             // The first call takes away the single use 2330 has; the others name a symbol that is
             // not in the pool and an empty one.
             return Line() << Str(p.DelPoolStockKey("2330")) << Str(p.DelPoolStockKey("Z"))
                           << Str(p.DelPoolStockKey(""));
         },
         [](ZiPool* p, Side&) {
             return Line() << Result<int>([&](int* r) {
                        return ZiPool_DelPoolStockKey(p, "2330", 4, r);
                    }) << Result<int>([&](int* r) {
                        return ZiPool_DelPoolStockKey(p, "Z", 1, r);
                    }) << Result<int>([&](int* r) { return ZiPool_DelPoolStockKey(p, "", 0, r); });
         }},
        {"DelPoolStockKey of a stock key",
         [](CStockkeyPoolMgr2& p, Side&) {
             CStockKey2* key = p.GetPoolStockKey("2330");
             // The cast names the stock key overload outright, where a bare nullptr would be left
             // to overload resolution between it and the one taking a symbol. The key is not
             // touched after its own deletion.
             return Line() << Str(p.DelPoolStockKey(key))
                           << Str(p.DelPoolStockKey(static_cast<CStockKey2*>(nullptr)));
         },
         [](ZiPool* p, Side&) {
             ZiStockKey* key = nullptr;
             EXPECT_EQ(ZiPool_GetPoolStockKey(p, "2330", 4, &key), ZI_OK);
             return Line() << Result<int>([&](int* r) {
                        // C has no overloads, so the form taking a stock key has a name of its
                        // own.
                        return ZiPool_DelPoolStockKeyOf(p, key, r);
                    }) << Result<int>([&](int* r) {
                        return ZiPool_DelPoolStockKeyOf(p, nullptr, r);
                    });
         }},
        {"GetPoolStockKey, Search, UseCount",
         [](CStockkeyPoolMgr2& p, Side&) {
             CStockKey2* key = p.GetPoolStockKey("2330");
             // Lookups by identifier and by name, each with one that finds nothing, then the use
             // counts of a key in use, of one kept without a use, and of null.
             return Line() << Str(key) << Str(p.GetPoolStockKey("Z")) << Str(p.Search("Cement"))
                           << Str(p.Search("none")) << Str(p.UseCount(key))
                           << Str(p.UseCount(p.GetPoolStockKey("1101")))
                           << Str(p.UseCount(nullptr));
         },
         [](ZiPool* p, Side&) {
             ZiStockKey* key = nullptr;
             ZiStockKey* kept = nullptr;
             EXPECT_EQ(ZiPool_GetPoolStockKey(p, "2330", 4, &key), ZI_OK);
             // The member's side looks 1101 up after the searches and this side before them, so
             // the row counts on such a lookup leaving nothing in the log whose place would
             // matter.
             EXPECT_EQ(ZiPool_GetPoolStockKey(p, "1101", 4, &kept), ZI_OK);
             return Line() << Str(key) << Result<ZiStockKey*>([&](ZiStockKey** r) {
                        return ZiPool_GetPoolStockKey(p, "Z", 1, r);
                    }) << Result<ZiStockKey*>([&](ZiStockKey** r) {
                        return ZiPool_Search(p, "Cement", 6, r);
                    }) << Result<ZiStockKey*>([&](ZiStockKey** r) {
                        return ZiPool_Search(p, "none", 4, r);
                    }) << Result<int>([&](int* r) { return ZiPool_UseCount(p, key, r); })
                           << Result<int>([&](int* r) { return ZiPool_UseCount(p, kept, r); })
                           << Result<int>([&](int* r) { return ZiPool_UseCount(p, nullptr, r); });
         }},
        {"CheckStockkey",
         [](CStockkeyPoolMgr2& p, Side&) {
             // A list of nine characters with a symbol in use, a new one, an empty entry and one
             // from the unused store. The member returns nothing, so the row is decided by the
             // log, the proxy's record and the books.
             p.CheckStockkey("2330,D,,C", false);
             return std::string("done");
         },
         [](ZiPool* p, Side&) { return Got(ZiPool_CheckStockkey(p, "2330,D,,C", 9, 0)); }},
        {"ClearPoolStockKey",
         [](CStockkeyPoolMgr2& p, Side&) {
             p.ClearPoolStockKey();
             return std::string("done");
         },
         [](ZiPool* p, Side&) { return Got(ZiPool_ClearPoolStockKey(p)); }},
    });
}

TEST(CWrapperTest, PoolReclamationAndRenewalAsTheMembers) {
    RunPoolRows({
        {"ReclaimPoolStockKey",
         [](CStockkeyPoolMgr2& p, Side&) {
             p.ReclaimPoolStockKey();
             return std::string("done");
         },
         [](ZiPool* p, Side&) { return Got(ZiPool_ReclaimPoolStockKey(p)); }},
        {"RenewPoolStockKey",
         [](CStockkeyPoolMgr2& p, Side&) {
             return Line() << Str(p.RenewPoolStockKey("2330")) << Str(p.RenewPoolStockKey("Z"));
         },
         [](ZiPool* p, Side&) {
             return Line() << Result<int>([&](int* r) {
                        return ZiPool_RenewPoolStockKey(p, "2330", 4, r);
                    }) << Result<int>([&](int* r) {
                        return ZiPool_RenewPoolStockKey(p, "Z", 1, r);
                    });
         }},
        {"the unused store's maximum",
         [](CStockkeyPoolMgr2& p, Side&) {
             Line line;
             // The maximum is lowered to 0 while C is in the store, so the books also show what
             // becomes of a stored key when there is no longer room for it.
             line << Str(p.GetMaxUnusedPoolSize());
             p.SetMaxUnusedPoolSize(0);
             line << "done" << Str(p.GetMaxUnusedPoolSize());
             return std::string(line);
         },
         [](ZiPool* p, Side&) {
             return Line() << Result<int>([&](int* r) { return ZiPool_GetMaxUnusedPoolSize(p, r); })
                           << Got(ZiPool_SetMaxUnusedPoolSize(p, 0)) << Result<int>([&](int* r) {
                                  return ZiPool_GetMaxUnusedPoolSize(p, r);
                              });
         }},
    });
}

TEST(CWrapperTest, PoolListsAsTheMembers) {
    RunPoolRows({
        {"AddPoolStockKeys, UpdatePoolStockKeys",
         [](CStockkeyPoolMgr2& p, Side&) {
             return Line() << Str(p.AddPoolStockKeys("2330,D", true))
                           << Str(p.UpdatePoolStockKeys("A", false));
         },
         [](ZiPool* p, Side&) {
             return Line() << Result<int>([&](int* r) {
                        return ZiPool_AddPoolStockKeys(p, "2330,D", 6, 1, r);
                    }) << Result<int>([&](int* r) {
                        return ZiPool_UpdatePoolStockKeys(p, "A", 1, 0, r);
                    });
         }},
        {"a quote list added, updated and removed",
         [](CStockkeyPoolMgr2& p, Side&) {
             // The number is fetched in a statement of its own because the later calls depend on
             // it. number + 5 belongs to no list this row has added, and the second removal comes
             // when the list is already gone, so both kinds of unknown number are compared.
             const DWORD number = p.AddQuoteListWithData("2330,D", true, false);
             return Line() << Str(number)
                           << Str(p.UpdateQuoteListWithData(number, "D,C", false, true))
                           << Str(p.UpdateQuoteListWithData(number + 5, "A", false, false))
                           << Str(p.RemoveQuoteListWithData(number))
                           << Str(p.RemoveQuoteListWithData(number));
         },
         [](ZiPool* p, Side&) {
             unsigned int number = 0;
             EXPECT_EQ(ZiPool_AddQuoteListWithData(p, "2330,D", 6, 1, 0, &number), ZI_OK);
             // The list number itself is part of the result, so both sides must number their lists
             // alike; a pool that had handed out one number more would fail here.
             return Line() << Str(number) << Result<int>([&](int* r) {
                        return ZiPool_UpdateQuoteListWithData(p, number, "D,C", 3, 0, 1, r);
                    }) << Result<int>([&](int* r) {
                        return ZiPool_UpdateQuoteListWithData(p, number + 5, "A", 1, 0, 0, r);
                    }) << Result<int>([&](int* r) {
                        return ZiPool_RemoveQuoteListWithData(p, number, r);
                    }) << Result<int>([&](int* r) {
                        return ZiPool_RemoveQuoteListWithData(p, number, r);
                    });
         }},
        {"a quote list kept",
         [](CStockkeyPoolMgr2& p, Side&) {
             return Str(p.AddQuoteListWithData("A,B", false, true));
         },
         [](ZiPool* p, Side&) {
             return Result<unsigned int>([&](unsigned int* number) {
                 return ZiPool_AddQuoteListWithData(p, "A,B", 3, 0, 1, number);
             });
         }},
        {"UpdateStocksData",
         [](CStockkeyPoolMgr2& p, Side&) {
             // Nothing is returned, so a wrong number or text can show only in the log, the
             // proxy's record or the books.
             p.UpdateStocksData(-5, "2330,B");
             return std::string("done");
         },
         [](ZiPool* p, Side&) { return Got(ZiPool_UpdateStocksData(p, -5, "2330,B", 6)); }},
    });
}

TEST(CWrapperTest, ServiceWideMessagesAsTheMembers) {
    // The rows keep bare pointers into these three buffers, so the buffers must live, unchanged,
    // until RunPoolRows has finished at the end of the test.
    const std::vector<unsigned char> group = zimem::RenewByAttributePayload(3);
    const std::vector<unsigned char> listed = zimem::RenewListedPayload({"2330", "1101"});
    const std::vector<unsigned char> tooMany =
        zimem::RenewListedPayload(std::vector<std::string>(11, "2330"));
    struct Message {
        const char* name;
        unsigned int message;
        const void* payload;
    };
    const Message messages[] = {
        {"message 1", 1, group.data()},
        {"message 2", 2, listed.data()},
        {"message 2 counting too many", 2, tooMany.data()},
        {"another message", 3, group.data()},
        {"a null payload", 1, nullptr},
    };
    std::vector<PoolRow> rows;
    // The lambdas capture the message by value, as the rows are run after this loop has ended.
    // What is copied is the payload's address, not its bytes.
    for (const Message& m : messages)
        rows.push_back(
            {m.name,
             [m](CStockkeyPoolMgr2& p, Side&) {
                 // The member takes the payload as a LONG_PTR, an integer as wide as a pointer, so
                 // the cast loses nothing; the C function takes the pointer itself.
                 return Str(p.DoZQSDataNotify(m.message, reinterpret_cast<LONG_PTR>(m.payload)));
             },
             [m](ZiPool* p, Side&) {
                 return Result<int>(
                     [&](int* r) { return ZiPool_DoZQSDataNotify(p, m.message, m.payload, r); });
             }});
    RunPoolRows(rows);
}

// Copying, assigning and swapping managers: `pool` prepared as every row's, `other` with its
// own registry (A and B) and store (D). Each row shows both managers' books and what they
// share afterwards.
std::string Shares(const CStockkeyPoolMgr2& a, const CStockkeyPoolMgr2& b) {
    // Before the row's call, 2330 is in the first manager's registry alone and A in the second's
    // alone. Asking for both, and for the store, tells a manager that took over the other's
    // contents from one that kept its own.
    const CPoolInspector inspector(a);
    return Line() << Str(inspector.SharesEntriesWith(b, "2330"))
                  << Str(inspector.SharesEntriesWith(b, "A")) << Str(inspector.SharesStoreWith(b));
}

template <typename Pool, typename Call> Trace RunPoolPair(Call call) {
    // Built on RunPoolRow, so the first manager is prepared, logged and checked as in the other
    // rows, and the second lives inside the row's call.
    return RunPoolRow<Pool>([&](Pool& pool, Side& side) {
        // The second manager is destroyed when this lambda returns, which is before RunPoolRow
        // takes the log and the first manager's books. Its destruction is thus logged, and the
        // first manager must still be in order without it.
        Pool other;
        EXPECT_TRUE(other.Object().Init(&side.service));
        EXPECT_TRUE(other.Object().AddPoolStockKey("A", false, false));
        EXPECT_TRUE(other.Object().AddPoolStockKey("B", false, false));
        EXPECT_TRUE(other.Object().AddPoolStockKey("D", false, false));
        EXPECT_TRUE(other.Object().DelPoolStockKey("D"));
        // The log is already on when the second manager is set up, so the calls of that set-up are
        // dropped here.
        side.service.ClearLog();
        Line line;
        // The second manager's books are read here because they could not be read after the
        // return. They must come after the row's call, which the sequencing of << guarantees.
        line << call(pool, other, side) << "|" << ctest::PoolBooks(other.Object(), side.service);
        return std::string(line);
    });
}

TEST(CWrapperTest, PoolCopiesAsTheMembers) {
    struct PairRow {
        const char* name;
        std::function<std::string(CStockkeyPoolMgr2&, CStockkeyPoolMgr2&, Side&)> member;
        std::function<std::string(ZiPool*, ZiPool*, Side&)> c;
    };
    const auto object = [](ZiPool* pool) -> CStockkeyPoolMgr2& {
        // Right only while a ZiPool handle is the address of the manager itself. It lets the C
        // rows inspect sharing on the object without going through more C functions.
        return *reinterpret_cast<CStockkeyPoolMgr2*>(pool);
    };
    const PairRow rows[] = {
        {"copy construction",
         [](CStockkeyPoolMgr2& p, CStockkeyPoolMgr2&, Side& s) {
             // The books and the sharing are read while the copy and its source are both alive.
             // The copy is gone before the source's books are taken, so a copy that gave back what
             // it shares would show there.
             CStockkeyPoolMgr2 copy(p);
             return Line() << ctest::PoolBooks(copy, s.service) << Shares(copy, p);
         },
         [&](ZiPool* p, ZiPool*, Side& s) {
             CHostPool copy(p);
             return Line() << ctest::PoolBooks(copy.Object(), s.service)
                           << Shares(copy.Object(), object(p));
         }},
        {"assignment",
         [](CStockkeyPoolMgr2& p, CStockkeyPoolMgr2& o, Side&) {
             // The first manager held 2330, 1101 and the stored C. RunPoolRow takes its books
             // after the second manager has been destroyed, so they also show whether the assigned
             // contents outlast their source.
             p = o;
             return Line() << "done" << Shares(p, o);
         },
         [&](ZiPool* p, ZiPool* o, Side&) {
             return Line() << Got(ZiPool_Assign(p, o)) << Shares(object(p), object(o));
         }},
        {"swap",
         [](CStockkeyPoolMgr2& p, CStockkeyPoolMgr2& o, Side&) {
             // Unlike the assignment, the second manager must now have the first one's contents;
             // its books after the "|" show this.
             p.swap(o);
             return Line() << "done" << Shares(p, o);
         },
         [&](ZiPool* p, ZiPool* o, Side&) {
             return Line() << Got(ZiPool_Swap(p, o)) << Shares(object(p), object(o));
         }},
    };
    for (const PairRow& row : rows) {
        SCOPED_TRACE(row.name);
        const Trace member =
            RunPoolPair<MemberPool>([&](MemberPool& pool, MemberPool& other, Side& side) {
                return row.member(pool.pool, other.pool, side);
            });
        const Trace c = RunPoolPair<HostPool>([&](HostPool& pool, HostPool& other, Side& side) {
            return row.c(pool.pool.Pool(), other.pool.Pool(), side);
        });
        ExpectSame(c, member);
    }
}

// A change made through the C functions from inside a pool call is refused, and a lookup
// answers, as through the members.
class CWrapperCallBackTest : public ServiceTest {};

TEST_F(CWrapperCallBackTest, AChangeFromInsideAPoolCallIsRefused) {
    for (const char* id : {"A", "B"})
        service.AddSymbol(id, std::string("Name ") + id);
    CHostPool pool(0);
    ASSERT_TRUE(pool.Object().Init(&service));
    // A has one use, and it is added before the callback is set, so that adding it cannot set the
    // callback off.
    ASSERT_TRUE(pool.Object().AddPoolStockKey("A", false, false));
    // -1 is neither answer the function gives here, so if the callback did not run, the check for
    // 0 below fails and the test cannot pass by accident.
    int deleted = -1;
    ZiStockKey* found = nullptr;
    // The callback runs while the pool is asking the service for B's stock key, that is, in the
    // middle of AddPoolStockKey. It writes to locals of this test, which are declared earlier and
    // so outlive the call.
    service.CallBack(
        Op::GetStockKey,
        [&] {
            // The refusal is not an error of the C function: the status is ZI_OK and the refusal
            // is the 0 written to deleted.
            EXPECT_EQ(ZiPool_DelPoolStockKey(pool.Pool(), "A", 1, &deleted), ZI_OK);
            EXPECT_EQ(ZiPool_GetPoolStockKey(pool.Pool(), "A", 1, &found), ZI_OK);
        },
        1, "B");
    int added = -1;
    // This call sets off the callback. It must still succeed, which shows that a change refused
    // inside it does not spoil the change under way.
    ASSERT_EQ(ZiPool_AddPoolStockKey(pool.Pool(), "B", 1, 0, 0, &added), ZI_OK);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(deleted, 0);
    // The lookup made during the addition must have given A's real key, and A's use count must
    // still be 1, as the refused deletion may not have touched it.
    EXPECT_EQ(Object(found), pool.Object().GetPoolStockKey("A"));
    EXPECT_EQ(CPoolInspector(pool.Object()).UseCountOf("A"), 1);
}

} // namespace
