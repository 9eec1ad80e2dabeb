// CTickKind and CKDataKind: what tells a stock key's two kinds of subscription apart, tick
// series by tick id (RefTickID, UnrefTickID) and K-line data by frequency (AddRefKData,
// RemoveRefKData). StockKey2.cpp runs one protocol over both (SubscribeOne, UnsubscribeOne);
// a kind gives it the service calls that take a reference, get its object and give the
// reference back, the calls a new object receives before it is kept, and two answers that
// differ. A kind holds nothing and changes nothing of its own: only the service calls
// change the service's books.
//
// Internal to the library: not installed.
#pragma once

#include "service/Interfaces.h"

// Tick series, named by tick id.
struct CTickKind {
    typedef VUZorodir::ISymbolTick Object;
    // UnrefTickID is true once the service let go, whether or not an object was held.
    static constexpr bool kTrueWithoutObject = true;
    // No release gives a tick reference back, so a copy's UnrefTickID has nothing to mark.
    static constexpr bool kMarksGiveBack = false;

    static bool Add(VUZorodir::IStockKey& key, int tickId) { return key.AddTickRef(tickId) != 0; }
    static Object* Get(VUZorodir::IStockKey& key, int tickId) { return key.GetTick(tickId); }
    static bool GiveBack(VUZorodir::IStockKey& key, int tickId) {
        return key.RemoveTickRef(tickId) != 0;
    }
    static void Prepare(Object&) {}
};

// K-line data, named by frequency; every call passes the service's K-data kind first.
struct CKDataKind {
    typedef VUZorodir::ISymbolInstantKData Object;
    static constexpr int kServiceKind = 1;
    // RemoveRefKData is true only for a frequency whose object it held.
    static constexpr bool kTrueWithoutObject = false;
    // The last holder's release gives the K-data reference back, unless a copy's
    // RemoveRefKData marked it given back already (CSharedRefs).
    static constexpr bool kMarksGiveBack = true;

    static bool Add(VUZorodir::IStockKey& key, int freq) {
        return key.AddKDataRef(kServiceKind, freq) != 0;
    }
    static Object* Get(VUZorodir::IStockKey& key, int freq) {
        return key.GetKData(kServiceKind, freq);
    }
    static bool GiveBack(VUZorodir::IStockKey& key, int freq) {
        return key.RemoveKDataRef(kServiceKind, freq) != 0;
    }
    // The service expects these two on every object it hands out, before it is kept.
    static void Prepare(Object& kdata) {
        kdata.UpdateRT(1, 0);
        kdata.UpdateHist(0, 0, -1, -1, 0);
    }
};
