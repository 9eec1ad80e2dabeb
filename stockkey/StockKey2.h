// CStockKey2: the library's object for one traded symbol, bound to the service's key for it.
//
// Owns one service reference to each object it points at: the key (m_pStockKey), the quote
// (m_pQuote, bound lazily by UpdateQuote), and every tick object and K-line object in
// m_keyData. All of them are given back in one place, Release(), which the destructor runs.
// Copies are allowed: they share a table of holder counts, so that each reference is given
// back once, by the last copy that holds it, whichever copy goes first.
//
// Calls that change state: Create, UpdateQuote (binds the quote), Release, RefTickID,
// UnrefTickID, AddRefKData, RemoveRefKData, the copy operations. The getters and the
// notifications read and pass on; they never keep anything.
//
// Calls from inside a call. The service may call back into the host from inside any call,
// and the host may then call this stock key again. The getters (and copying from it) answer
// as always. Every other call (Create, UpdateQuote, Release, the subscriptions, the
// notifications, assignment), made while another of those is still inside the service, is
// refused: it does nothing and gives its failure result (false; Release and assignment leave
// the stock key as it is). So no walk over its maps and no binding ever sees them changed
// from under it. A getter holds nothing across its one service call, so what is called from
// inside a getter is not refused. A stock key must not be destroyed from inside one of its
// own calls; the pool never lets go of one during a pool call that is using it.
//
// Running out of memory. The exception reaches the caller and every reference is still
// given back exactly once. The stock key's own allocations come before the service is asked
// for anything. When a service call throws after the service accepted another of the same
// call (GetTick after AddTickRef, GetKData after AddKDataRef), the accepted one is taken back
// before the exception passes on; a null answer, by contrast, leaves it taken, and
// UnrefTickID or RemoveRefKData drops it.
#pragma once

#include <vector>

#include <boost/shared_ptr.hpp>

#include "platform/Export.h"
#include "platform/String.h"
#include "service/Interfaces.h"
#include "stockkey/MissingValues.h"
#include "stockkey/StockKeyData.h"

class CSharedRefs;

class ZIDADAZARU2_API CStockKey2 {
public:
    // --- Construction, copying and binding ---
    CStockKey2();
    // The copy names the same service references; each is still given back exactly once.
    CStockKey2(const CStockKey2& other);
    // Gives back what this stock key held (unless another copy still holds it), then copies.
    CStockKey2& operator=(const CStockKey2& other);
    virtual ~CStockKey2();

    // Gives this stock key when `key` is non-null, else null. Stores nothing.
    CStockKey2* Create(VUZorodir::IStockKey* key);
    // Binds to the service's key for `symbol`. False only for a null service. A stock key
    // that is already bound gives back what it holds first. `flag` is not used.
    bool Create(VUZorodir::IVUZorodir* service, const CString& symbol, bool flag);
    // Binds the quote on first use (RequestQuote, GetQuote), then Update(1) on it.
    bool UpdateQuote();
    bool IsMyID(const CString& id);
    // Gives back ticks, K-line objects (each with RemoveKDataRef), quote and key, in that order.
    void Release();

    // --- Quote and attribute fields: read anew on every call ---
    LONG GetField(int fieldId);
    LONG GetPriceField(int fieldId);
    double GetVolumeField(int fieldId);
    CString GetFieldString(VUZorodir::IFormatHelper* formatHelper, int fieldId, int, int);
    CString GetPriceFieldString(VUZorodir::IFormatHelper* formatHelper, int fieldId);
    CString GetVolumeFieldString(VUZorodir::IFormatHelper* formatHelper, int fieldId, int format1,
                                 int format2);
    CString GetPriceDiffString(VUZorodir::IFormatHelper* formatHelper, LONG value1,
                               LONG value2) const;
    LONG FindSpread(VUZorodir::IFormatHelper* formatHelper, LONG price, int* spread);
    const VUZorodir::StockAttr* GetAttr();
    LONG GetAttrField(int fieldId);
    // Kind 1: the identifier (option 7: cut before its last "."); kind 2: the second text.
    CString GetAttrFieldString(int kind, int option, int);
    int GetDecimalPoint() const;
    LONG GetDBLotSize(VUZorodir::FREQ_TYPE freq) const;
    LONG GetTradingUnit();
    bool IsTFXStockM();

    // --- Tick subscriptions ---
    bool RefTickID(int tickId);
    bool UnrefTickID(int tickId);
    LONG GetTickField(int tickId, int selector1, int selector2);
    LONG GetTickPriceField(int tickId, int selector1, int selector2);
    double GetTickVolumeField(int tickId, int selector1, int selector2);
    CString GetTickFieldString(VUZorodir::IFormatHelper* formatHelper, int tickId, int selector1,
                               int selector2, int format1, int format2);
    CString GetTickPriceFieldString(VUZorodir::IFormatHelper* formatHelper, int tickId,
                                    int selector1, int selector2, int format1, int format2);
    CString GetTickVolumeFieldString(VUZorodir::IFormatHelper* formatHelper, int tickId,
                                     int selector1, int selector2, int format1, int format2);
    int GetTickSize(int tickId);
    // Applies each record of a subscribed tick id, appends its address to `appliedRecords`,
    // feeds tick id 1 to the K-line objects, then refreshes the quote.
    bool OnSymbolTickNotify(VUZorodir::RTDataArgs* records, int count,
                            std::vector<VUZorodir::RTDataArgs*>& appliedRecords);
    // The same for one record, without the quote refresh.
    bool OnSymbolTickListNotify(VUZorodir::RTDataArgs* record,
                                std::vector<VUZorodir::RTDataArgs*>& appliedRecords);

    // --- K-line references and symbol notifications ---
    bool AddRefKData(int freq);
    bool RemoveRefKData(int freq);
    bool RefTAData(int);
    // The referenced object, without a reference of its own for the caller.
    VUZorodir::ISymbolInstantKData* GetKData(int freq);
    bool OnHistDataChangeNotify(int freq, LONG hist1, LONG hist2, LONG lookupValue, int hist3,
                                int hist4, LONG hist5, int& index1, int& index2);
    bool OnMinDataNotify();
    bool OnSymbolSunriseNotify();
    bool OnSymbolQuoteNotify();

private:
    bool IsPricelegal(LONG price);
    bool UpdateTick(int tickId, int value1, int value2);
    bool UpdateHistK(LONG hist1, LONG hist2, int hist3, int hist4, LONG hist5);
    bool UpdateRTK(int value1, int value2);

    VUZorodir::IStockKey* m_pStockKey;
    VUZorodir::ISymbolQuote* m_pQuote;
    CStockKeyData m_keyData;
    // Shared by the copies of one stock key; null until a copy is made.
    mutable boost::shared_ptr<CSharedRefs> m_spSharedRefs;
    // This stock key's calls that are under way (more than one only from inside a call).
    int m_nCallsUnderWay;

    // The pool asks whether a call is under way before it lets a stock key go.
    friend class CStockKeyCalls;
};
