// ISessionHost: the host's side of a session, everything the front end asks of the library:
// the uses of symbols, their stock keys, the subscriptions, the notifications, the reads of a
// repaint, the watchlists and the service-wide messages. The simulator's is the pool client
// (CPoolClient), which makes every call through the pool manager and its stock keys; a
// benchmark can put a host of its own in its place that makes the same service calls by hand.
//
// A stock key is handed out as a SessionKey, which only its host looks into. Open and Notify
// are the two timed calls of a session (SpanSeconds): a window open (its use, its stock key
// and its subscriptions) and a tick notification.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/ServiceTypes.h"
#include "sim/session/SpanTimer.h"
#include "sim/session/Window.h"

namespace zisim {

struct HistChange;
struct LedgerFigures;
struct PoolFigures;

// A host's stock key; never defined, only pointed to.
struct SessionKey;

class ISessionHost {
public:
    virtual ~ISessionHost() = default;

    // --- Single symbols ---
    // A use of `symbol`, its stock key and the subscriptions of the window's kind (written
    // into `window`); false when the use was refused. `key` is null when no stock key came.
    virtual bool Open(int symbol, bool keep, Window& window, SessionKey*& key) = 0;
    virtual void Close(int symbol) = 0;
    virtual SessionKey* Get(int symbol) = 0;
    // The subscriptions of the window's kind on `key`, again after a renewal.
    virtual void Subscribe(SessionKey* key, Window& window) = 0;
    // What the window subscribed, given back before its use.
    virtual void Unsubscribe(SessionKey* key, const Window& window) = 0;
    virtual void Search(int symbol) = 0;
    virtual void Reclaim() = 0;
    // The registered symbols, for the notifications that reach every one.
    virtual std::vector<int> Registered() const = 0;

    // --- Notifications ---
    // `count` records as one array, or one at a time and then the quote (`oneByOne`).
    virtual void Notify(SessionKey* key, VUZorodir::RTDataArgs* records, int count, bool oneByOne,
                        std::vector<VUZorodir::RTDataArgs*>& applied) = 0;
    virtual void QuoteNotify(SessionKey* key) = 0;
    virtual void MinuteData(SessionKey* key) = 0;
    virtual void Sunrise(SessionKey* key) = 0;
    // False for a frequency not referenced; else the bars found for the two times.
    virtual bool HistoryChange(SessionKey* key, const HistChange& change, int& bar, int& last) = 0;

    // --- A repaint's reads ---
    virtual void ReadQuote(SessionKey* key) = 0;
    virtual void ReadTicks(SessionKey* key) = 0;
    virtual void ReadChart(SessionKey* key, int freq) = 0;
    virtual void ReadRow(SessionKey* key) = 0;

    // --- Watchlists: the symbols, in list order ---
    virtual unsigned long AddList(const std::vector<int>& symbols) = 0;
    virtual bool UpdateList(unsigned long number, const std::vector<int>& before,
                            const std::vector<int>& after) = 0;
    virtual bool RemoveList(unsigned long number, const std::vector<int>& symbols) = 0;

    // --- Service-wide messages; each gives the symbols whose stock keys were renewed ---
    virtual std::vector<int> RenewGroup(std::int16_t value) = 0;
    virtual std::vector<int> RenewListed(const std::vector<std::string>& texts,
                                         const std::vector<int>& named) = 0;

    // --- Checks and figures ---
    virtual void Audit() = 0;
    virtual void Disagree(const std::string& note) = 0;
    // Gives back every stock key, then reads the service's ledger.
    virtual LedgerFigures Destroy() = 0;
    virtual PoolFigures Figures() const = 0;
    virtual double SpanSeconds(Span span) const = 0;
};

} // namespace zisim
