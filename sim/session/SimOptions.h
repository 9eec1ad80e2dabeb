// SimOptions: everything that shapes one simulated session. Two runs with equal options give
// the same sequence of calls into the library, whatever the unused store's maximum.
#pragma once

#include <cstdint>

namespace zisim {

struct SimOptions {
    int nSymbols = 2000;     // market size
    int nWindows = 300;      // windows of the front end, each showing one symbol
    double dChurn = 5.0;     // window opens per simulated second (a window switching symbol)
    double dKeepShare = 0.2; // share of window opens that take the keep flag
    double dRecall = 0.25;   // share of window opens that go back to a recent symbol
    int nMinutes = 60;       // simulated market time
    int nDayMinutes = 30;    // length of a trading day; each new one brings a sunrise
    std::uint32_t nSeed = 1;
    int nMaxUnused = 64;           // the unused store's maximum (0: keep nothing, -1: no limit)
    int nLists = 20;               // watchlists registered with the quote proxy
    int nListSize = 50;            // symbols per watchlist
    double dZipfExponent = 1.0;    // how strongly attention gathers on the popular symbols
    double dTradesPerSymbol = 0.2; // trades per symbol per simulated second, on average
    int nReclaimSeconds = 60;      // how often the host reclaims kept entries without use
};

} // namespace zisim
