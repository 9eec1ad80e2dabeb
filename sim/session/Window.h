// Window: one window of the simulated front end, the symbol it shows and what it subscribed
// there. The front end owns its windows; a host's side of the session fills in the
// subscriptions when it opens one.
#pragma once

#include <cstdint>

namespace zisim {

enum class WindowKind { Quote, Ticks, Chart };

// How many symbols a window remembers for going back to them.
constexpr int kWindowHistory = 4;

struct Window {
    int nSymbol = -1; // -1: closed
    WindowKind kind = WindowKind::Quote;
    int nFreq = 0;
    // The stock key on which the subscriptions below were taken, as a number: after a
    // renewal it names a stock key that is gone, and is only compared.
    std::uintptr_t nStockKey = 0;
    bool bTrades = false; // tick series 1 subscribed
    bool bBook = false;   // tick series 2 subscribed
    bool bKData = false;  // K-line frequency nFreq referenced
    // The symbols the window showed last, newest first (-1: none yet); they outlive a close.
    int aHistory[kWindowHistory] = {-1, -1, -1, -1};
};

} // namespace zisim
