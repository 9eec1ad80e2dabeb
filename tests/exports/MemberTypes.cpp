// The full types of the exported members, results included, which a symbol table does not
// show. Each line names a member by address as the given member-pointer type; a member whose
// arguments, result, constness or static-ness differ does not compile. Names in an explicit
// instantiation are not access-checked, so private members are named the same way.
#include <type_traits>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/String.h"
#include "platform/WinTypes.h"
#include "pool/StockkeyPoolMgr2.h"
#include "service/Interfaces.h"
#include "stockkey/StockKey2.h"

namespace member_types {

// The second parameter takes its type from the first, so the compiler has to match &Class::Name to
// exactly the type given; where a name is overloaded, that type also picks the overload. The
// member must be declared in the class itself, as a pointer to an inherited one has the base's
// type and does not convert here. noexcept goes unnoticed: it is either no part of the type or may
// be dropped in the match. The body is empty because the check ends at compile time.
template <typename Type, Type Member> struct Names {};

using VUZorodir::FREQ_TYPE;
using VUZorodir::IFormatHelper;
using VUZorodir::IStockKey;
using VUZorodir::ISymbolInstantKData;
using VUZorodir::IVUZorodir;
using VUZorodir::RTDataArgs;
using VUZorodir::StockAttr;
// K and P stand both as the macro's Class argument and inside the member-pointer types. A typedef
// is the same type as what it names, so the short forms loosen nothing.
typedef CStockKey2 K;
typedef CStockkeyPoolMgr2 P;
typedef std::vector<RTDataArgs*> Records;

// ZI_MEMBER(K, UpdateQuote, bool (K::*)()) becomes template struct Names<bool (K::*)(),
// &K::UpdateQuote>; with its own semicolon, so the lines below carry none. Commas in a parameter
// list are guarded by its parentheses; the variadic tail also lets through a type with a bare
// comma, such as a result with two template arguments. A program may hold an explicit
// instantiation just once, so don't repeat a line.
#define ZI_MEMBER(Class, Name, ...) template struct Names<__VA_ARGS__, &Class::Name>;

// An overloaded member needs one line for each overload, as Create has here. A new overload or a
// new member breaks none of these lines, so it stays unchecked until its own line is added.
ZI_MEMBER(K, operator=, K& (K::*)(const K&))
ZI_MEMBER(K, Create, K* (K::*)(IStockKey*))
ZI_MEMBER(K, Create, bool (K::*)(IVUZorodir*, const CString&, bool))
ZI_MEMBER(K, UpdateQuote, bool (K::*)())
ZI_MEMBER(K, IsMyID, bool (K::*)(const CString&))
ZI_MEMBER(K, Release, void (K::*)())
ZI_MEMBER(K, GetField, LONG (K::*)(int))
ZI_MEMBER(K, GetPriceField, LONG (K::*)(int))
ZI_MEMBER(K, GetVolumeField, double (K::*)(int))
ZI_MEMBER(K, GetFieldString, CString (K::*)(IFormatHelper*, int, int, int))
ZI_MEMBER(K, GetVolumeFieldString, CString (K::*)(IFormatHelper*, int, int, int))
ZI_MEMBER(K, GetPriceFieldString, CString (K::*)(IFormatHelper*, int))
ZI_MEMBER(K, GetPriceDiffString, CString (K::*)(IFormatHelper*, LONG, LONG) const)
ZI_MEMBER(K, FindSpread, LONG (K::*)(IFormatHelper*, LONG, int*))
ZI_MEMBER(K, GetAttr, const StockAttr* (K::*)())
ZI_MEMBER(K, GetAttrField, LONG (K::*)(int))
ZI_MEMBER(K, GetAttrFieldString, CString (K::*)(int, int, int))
ZI_MEMBER(K, GetDecimalPoint, int (K::*)() const)
ZI_MEMBER(K, GetDBLotSize, LONG (K::*)(FREQ_TYPE) const)
ZI_MEMBER(K, GetTradingUnit, LONG (K::*)())
ZI_MEMBER(K, IsTFXStockM, bool (K::*)())
ZI_MEMBER(K, IsPricelegal, bool (K::*)(LONG))
ZI_MEMBER(K, RefTickID, bool (K::*)(int))
ZI_MEMBER(K, SubscribeTickID, ziDadazAru2::SeriesRef (K::*)(int))
ZI_MEMBER(K, UnrefTickID, bool (K::*)(int))
ZI_MEMBER(K, GetTickField, LONG (K::*)(int, int, int))
ZI_MEMBER(K, GetTickPriceField, LONG (K::*)(int, int, int))
ZI_MEMBER(K, GetTickVolumeField, double (K::*)(int, int, int))
ZI_MEMBER(K, GetTickFieldString, CString (K::*)(IFormatHelper*, int, int, int, int, int))
ZI_MEMBER(K, GetTickPriceFieldString, CString (K::*)(IFormatHelper*, int, int, int, int, int))
ZI_MEMBER(K, GetTickVolumeFieldString, CString (K::*)(IFormatHelper*, int, int, int, int, int))
ZI_MEMBER(K, GetTickSize, int (K::*)(int))
ZI_MEMBER(K, UpdateTick, bool (K::*)(int, int, int))
ZI_MEMBER(K, OnSymbolTickNotify, bool (K::*)(RTDataArgs*, int, Records&))
ZI_MEMBER(K, OnSymbolTickListNotify, bool (K::*)(RTDataArgs*, Records&))
ZI_MEMBER(K, AddRefKData, bool (K::*)(int))
ZI_MEMBER(K, SubscribeKData, ziDadazAru2::SeriesRef (K::*)(int))
ZI_MEMBER(K, RemoveRefKData, bool (K::*)(int))
ZI_MEMBER(K, RefTAData, bool (K::*)(int))
ZI_MEMBER(K, GetKData, ISymbolInstantKData* (K::*)(int))
ZI_MEMBER(K, UpdateHistK, bool (K::*)(LONG, LONG, int, int, LONG))
ZI_MEMBER(K, UpdateRTK, bool (K::*)(int, int))
ZI_MEMBER(K, OnHistDataChangeNotify, bool (K::*)(int, LONG, LONG, LONG, int, int, LONG, int&, int&))
ZI_MEMBER(K, OnMinDataNotify, bool (K::*)())
ZI_MEMBER(K, OnSymbolSunriseNotify, bool (K::*)())
ZI_MEMBER(K, OnSymbolQuoteNotify, bool (K::*)())

ZI_MEMBER(P, operator=, P& (P::*)(const P&))
ZI_MEMBER(P, swap, void (P::*)(P&))
ZI_MEMBER(P, Init, bool (P::*)(IVUZorodir*))
ZI_MEMBER(P, GetIVUZorodir, IVUZorodir* (P::*)())
ZI_MEMBER(P, SetIVUZorodir, void (P::*)(IVUZorodir*))
ZI_MEMBER(P, CreateStockKey, boost::shared_ptr<K> (P::*)(const CString&, bool))
ZI_MEMBER(P, AddPoolStockKey, bool (P::*)(const CString&, bool, bool))
ZI_MEMBER(P, DelPoolStockKey, bool (P::*)(const CString&))
ZI_MEMBER(P, DelPoolStockKey, bool (P::*)(K*))
ZI_MEMBER(P, GetPoolStockKey, K* (P::*)(const CString&) const)
ZI_MEMBER(P, Search, K* (P::*)(const CString&) const)
ZI_MEMBER(P, UseCount, LONG (P::*)(K*) const)
ZI_MEMBER(P, CheckStockkey, void (P::*)(const CString&, bool))
ZI_MEMBER(P, ClearPoolStockKey, void (P::*)())
ZI_MEMBER(P, ReclaimPoolStockKey, void (P::*)())
ZI_MEMBER(P, RenewPoolStockKey, bool (P::*)(const CString&))
ZI_MEMBER(P, SetMaxUnusedPoolSize, void (P::*)(int))
ZI_MEMBER(P, GetMaxUnusedPoolSize, int (P::*)() const)
ZI_MEMBER(P, GetTokens, std::vector<CString> (P::*)(const CString&, char) const)
ZI_MEMBER(P, AddPoolStockKeys, bool (P::*)(const CString&, bool))
ZI_MEMBER(P, UpdatePoolStockKeys, bool (P::*)(const CString&, bool))
ZI_MEMBER(P, AddQuoteListWithData, DWORD (P::*)(const CString&, bool, bool))
ZI_MEMBER(P, UpdateQuoteListWithData, bool (P::*)(DWORD, const CString&, bool, bool))
ZI_MEMBER(P, RemoveQuoteListWithData, bool (P::*)(DWORD))
ZI_MEMBER(P, UpdateStocksData, void (P::*)(LONG, const CString&))
// The payload's address: LONG on 32-bit Windows, as wide as an address elsewhere.
ZI_MEMBER(P, DoZQSDataNotify, LONG (P::*)(UINT, LONG_PTR))

// The special members, which have no address to take.
static_assert(std::is_default_constructible<K>::value && std::is_copy_constructible<K>::value,
              "a stock key is made empty or as a copy");
// Deleting a derived object through a CStockKey2 pointer is defined only while this holds.
static_assert(std::has_virtual_destructor<K>::value, "the stock key's destructor is virtual");
// These traits ask whether such a construction compiles, not how the constructor is declared:
// explicit or not, or one constructor with a default argument serving both of the first two,
// passes alike. They are therefore looser than the exact types above.
static_assert(std::is_default_constructible<P>::value && std::is_constructible<P, int>::value &&
                  std::is_copy_constructible<P>::value,
              "a pool manager is made empty, with a maximum, or as a copy");
// A first virtual member would put a table pointer into each object and so change the layout that
// already built hosts rely on.
static_assert(!std::is_polymorphic<P>::value, "the pool manager has no virtual members");

} // namespace member_types
