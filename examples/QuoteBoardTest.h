// The fixture of the examples' host tests: the test kit's base, a market of the test's own,
// and the board under test over a watched pool. docs/HOST-TESTING.md shows the marked region.
#pragma once

#include <ziDadazAru2.h>

#include "QuoteBoard.h"
#include "memservice/MemService.h"
#include "testkit/HostTest.h"

// [example: fixture]
class QuoteBoardTest : public zikit::CHostTest {
protected:
    QuoteBoardTest() {
        // A market of the test's own: symbols with their attributes and quote fields.
        service.AddSymbol("2330", "TSMC", 2); // identifier, second text, decimal places
        service.SetQuoteField("2330", 1, 59850);
        service.AddSymbol("2317", "Hon Hai", 2);
        service.SetQuoteField("2317", 1, 0); // no trade yet
        pool.Init(&service);
    }

    // The code under test, made after the base's service and destroyed before it. The pool
    // keeps stock keys for reuse: watched, the checks let go of them first.
    zikit::CWatchedPool pool{16};
    QuoteBoard board{pool, &format};
};
// [end]
