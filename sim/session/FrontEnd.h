// CFrontEnd: the simulated trading front end. Its windows each show one symbol: a quote
// window reads fields and display texts, a tick window also subscribes the trade and book
// tick series, a chart window subscribes trades and one K-line frequency. Windows switch
// symbols as the user browses (popular symbols far more often), some with the keep flag, and
// give back every subscription before their use. Now and then a window goes back to one of
// the symbols it showed before, as a user flips between a few. Its watchlists are symbol lists
// registered with the quote proxy, edited and replaced now and then. It routes the service's
// per-symbol notifications to the stock keys and passes service-wide messages to the pool.
//
// Owns its windows, watchlists, random stream and figures (FrontEndFigures, its part of the
// report); the host's side (ISessionHost: the pool client, or a benchmark's host without the
// library) and the market are borrowed. Every member but the accessors calls
// the host's side. The options' window mix sets which kinds open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/Interfaces.h"
#include "sim/session/OpCounts.h"
#include "sim/session/Random.h"
#include "sim/session/SessionHost.h"
#include "sim/session/SimOptions.h"
#include "sim/session/Window.h"

namespace zisim {

class CMarket;
struct HistChange;

// What the front end did in a session: its part of the report.
struct FrontEndFigures {
    long nWindowOpens = 0;
    long nWindowCloses = 0;
    long nRecordsSent = 0;    // tick records handed to stock keys of registered symbols
    long nRecordsApplied = 0; // of them, applied to a subscribed tick series
    long nRenewals = 0;       // stock keys renewed by service-wide messages
    // Wall time inside the host side's calls (with the service's work inside them): those of
    // window opens (the pool's AddPoolStockKey and GetPoolStockKey, then the
    // subscriptions), and the tick notifications.
    double dOpenSeconds = 0.0;
    double dTickSeconds = 0.0;
};

struct Watchlist {
    unsigned long nNumber = 0;
    std::vector<int> vecSymbols;
};

class CFrontEnd {
public:
    CFrontEnd(ISessionHost& host, CMarket& market, const SimOptions& options);

    // Opens every window and registers every watchlist.
    void Start();
    // The window opens of one simulated second.
    void Churn();
    // The market's moves of this second, to the stock keys of registered symbols.
    void Deliver(int second);
    // Windows whose symbol moved this second read their fields again.
    void RepaintWindows(int second);
    // Watchlist rows whose symbol moved since `since`.
    void RepaintLists(int since);
    void MinuteData();
    void Sunrise();
    void HistoryChange(const HistChange& change);
    void EditList();
    void ReplaceList();
    void SearchSymbol();
    // Message 1 with a random attribute group, or message 2 with a few symbols.
    void GroupMessage();
    void ListedMessage();
    // Closes every window and removes every watchlist.
    void Stop();

    // With the time of the window opens and the notifications, which the host side takes.
    FrontEndFigures Figures() const;
    const std::vector<Window>& Windows() const { return m_vecWindows; }
    const std::vector<Watchlist>& Watchlists() const { return m_vecLists; }

private:
    void Open(Window& window);
    void Close(Window& window);
    void Remember(Window& window, int symbol);
    // After a renewal: windows on renewed symbols subscribe again on the new stock key.
    void Resubscribe(const std::vector<int>& renewed);
    void Read(SessionKey* key, const Window& window);
    std::vector<int> DrawList();
    int DrawSymbolNotIn(const std::vector<int>& symbols);
    // Calls `visit` with the stock key of every registered symbol.
    template <typename Visit> void ForEachRegistered(Visit visit);

    ISessionHost& m_host;
    CMarket& m_market;
    SimOptions m_options;
    CRandom m_random;
    std::vector<Window> m_vecWindows;
    std::vector<Watchlist> m_vecLists;
    std::vector<int> m_vecLastMove; // per symbol: the second it last moved, or -1
    std::vector<VUZorodir::RTDataArgs*> m_vecApplied;
    FrontEndFigures m_figures; // the seconds are the host side's
};

} // namespace zisim
