// SimOptions: everything that shapes one simulated session. Two runs with equal options give
// the same sequence of calls into the library, whatever the unused store's maximum.
#pragma once

#include <cstdint>

namespace zisim {

// When the recurring steps of a session come, in simulated seconds. A step comes in the last
// second of each of its periods (a period of 0 or less: never); the watchlist replacement
// comes half a period later, the group message a third of a period later, so that they
// fall apart from the steps whose periods divide theirs.
struct SimTimetable {
    int nListRepaintEvery = 2;    // watchlist rows whose symbol moved since the last repaint
    int nHistoryChangeEvery = 5;  // one history correction (OnHistDataChangeNotify)
    int nListEditEvery = 10;      // one watchlist edited (UpdateQuoteListWithData)
    int nSearchEvery = 10;        // one Search by a symbol's second text
    int nListedMessageEvery = 30; // DoZQSDataNotify message 2, naming a few symbols
    int nMinuteDataEvery = 60;    // OnMinDataNotify to every registered stock key
    int nListReplaceEvery = 600;  // one watchlist removed and a new one registered
    int nGroupMessageEvery = 900; // DoZQSDataNotify message 1, naming an attribute group
};

// The kinds of window the front end opens, as weights: a window opens as each kind with its
// weight's share of their sum (weights below 0 count as 0; with no weight at all, every
// window shows quotes only).
struct WindowMix {
    int nQuote = 5; // fields and display texts
    int nTicks = 3; // also the trade and book tick series
    int nChart = 2; // also the trades and one K-line frequency
};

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
    SimTimetable timetable;        // when the other recurring steps come
    WindowMix windowMix;           // which kinds of window open
};

} // namespace zisim
