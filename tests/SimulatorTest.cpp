// Short seeded sessions of the simulator, checked against the pool's own books (its registry
// and unused store as CPoolInspector reads them) and the service's counters and ledger.
// Builds without the simulator (ZI_BUILD_SIM=OFF, as in the cross builds) leave them out.
#if defined(ZI_HAVE_SIMULATOR)
#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sim/report/ReportOutput.h"
#include "sim/report/RunEstimate.h"
#include "sim/report/Sweep.h"
#include "sim/report/SweepChart.h"
#include "sim/session/Market.h"
#include "sim/session/Simulator.h"
#include "tests/PoolInspector.h"
#include "tests/ServiceTest.h"

namespace {

// Small enough for a test, long enough for every timetable entry to come round: service
// messages of both kinds, a list replaced, reclamation, three sunrises.
zisim::SimOptions SmallSession(int maxUnused) {
    zisim::SimOptions options;
    options.nSymbols = 120;
    options.nWindows = 30;
    options.dChurn = 3.0;
    options.dKeepShare = 0.3;
    options.nMinutes = 6;
    options.nDayMinutes = 2;
    options.nLists = 4;
    options.nListSize = 12;
    options.nReclaimSeconds = 20;
    options.nSeed = 7;
    options.nMaxUnused = maxUnused;
    return options;
}

std::vector<std::string> Ids(const zisim::CMarket& market, const std::vector<int>& symbols) {
    std::vector<std::string> ids;
    for (int symbol : symbols)
        ids.push_back(market.Id(symbol).GetString());
    return ids;
}

// The report without the figures that depend on the machine's speed.
nlohmann::ordered_json Timeless(const zisim::SimReport& report) {
    nlohmann::ordered_json json = zisim::ReportJson(report);
    for (const char* key : {"setup_seconds", "wall_seconds", "memory", "library_time"})
        json.erase(key);
    json["tick_records"].erase("applied_per_second");
    return json;
}

class SimulatorTest : public ServiceTest, public ::testing::WithParamInterface<int> {};

// The simulator's books must be the pool's books at every point of the session, or the
// report's counts of binds and reuse mean nothing.
TEST_P(SimulatorTest, BooksMatchThePoolAndTheReportMatchesTheService) {
    zisim::CSimulator simulator(service, SmallSession(GetParam()));
    simulator.Start();
    const zisim::CExpectedPool& books = simulator.Pool().Expected();
    const zisim::CMarket& market = simulator.Market();
    int compared = 0;
    while (simulator.Step()) {
        if (simulator.Second() % 17 != 0)
            continue;
        SCOPED_TRACE("second " + std::to_string(simulator.Second()));
        CPoolInspector pool(simulator.Pool().Pool());
        const std::vector<int> registry = books.Registry();
        ASSERT_EQ(pool.Symbols(), Ids(market, registry));
        for (int symbol : registry) {
            const std::string id = market.Id(symbol).GetString();
            ASSERT_EQ(pool.UseCountOf(id), books.UseCount(symbol)) << id;
            ASSERT_EQ(pool.KeepOf(id), books.Keep(symbol)) << id;
        }
        ASSERT_EQ(pool.UnusedIds(), Ids(market, books.Store()));
        ++compared;
    }
    EXPECT_GT(compared, 10);

    const zisim::SimReport report = simulator.Finish();
    EXPECT_TRUE(report.Passed()) << zisim::ReportText(report);
    EXPECT_EQ(report.pool.nDisagreements, 0) << zisim::ReportText(report);
    EXPECT_EQ(report.pool.nBound, service.Calls(zimem::Op::GetStockKey));
    EXPECT_EQ(report.ledger.nServiceBinds, service.Calls(zimem::Op::GetStockKey));
    EXPECT_EQ(report.pool.nBound + report.pool.nReused, report.pool.nRequested);
    EXPECT_EQ(report.ledger.nPeakOutstanding, service.PeakOutstanding());
    EXPECT_EQ(report.ledger.nOutstandingAfter, 0);
    EXPECT_TRUE(service.Balanced()) << service.Report();
    if (GetParam() == 0)
        EXPECT_EQ(report.pool.nReused, 0);
    else
        EXPECT_GT(report.pool.nReused, 0);

    // Every window open is one AddPoolStockKey and is given back by one DelPoolStockKey.
    EXPECT_EQ(report.ops.Calls(zisim::SimOp::AddPoolStockKey), report.frontEnd.nWindowOpens);
    EXPECT_EQ(report.ops.Calls(zisim::SimOp::DelPoolStockKey), report.frontEnd.nWindowCloses);
    EXPECT_EQ(report.frontEnd.nWindowOpens, report.frontEnd.nWindowCloses);
    EXPECT_GT(report.frontEnd.nRenewals, 0);
    EXPECT_GT(report.ops.Calls(zisim::SimOp::OnSymbolSunriseNotify), 0);
    EXPECT_GT(report.ops.Calls(zisim::SimOp::RemoveQuoteListWithData), SmallSession(0).nLists);
    EXPECT_GT(report.frontEnd.nRecordsApplied, 0);
    EXPECT_LE(report.frontEnd.nRecordsApplied, report.frontEnd.nRecordsSent);
    EXPECT_LE(report.frontEnd.nRecordsSent, report.market.nRecords);

    const nlohmann::ordered_json json = zisim::ReportJson(report);
    EXPECT_EQ(json["stock_keys"]["bound"], report.pool.nBound);
    EXPECT_EQ(json["after_teardown"]["references_outstanding"], 0);
    EXPECT_EQ(json["passed"], true);
}

INSTANTIATE_TEST_SUITE_P(Maxima, SimulatorTest, ::testing::Values(0, 3, -1),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return param.param < 0 ? std::string("NoLimit")
                                                    : "Max" + std::to_string(param.param);
                         });

class SimulatorRunTest : public ServiceTest {};

TEST_F(SimulatorRunTest, SameSeedGivesTheSameSessionAndAnotherSeedAnother) {
    const zisim::SimOptions options = SmallSession(8);
    zisim::CSimulator first(service, options);
    const zisim::SimReport a = first.Run();

    zimem::CMemService again;
    zisim::CSimulator second(again, options);
    const zisim::SimReport b = second.Run();
    EXPECT_TRUE(again.Balanced()) << again.Report();
    EXPECT_EQ(Timeless(a), Timeless(b));
    EXPECT_EQ(service.Calls(zimem::Op::GetStockKey), again.Calls(zimem::Op::GetStockKey));
    EXPECT_EQ(service.Acquisitions(), again.Acquisitions());

    zisim::SimOptions other = options;
    other.nSeed = options.nSeed + 1;
    zimem::CMemService elsewhere;
    zisim::CSimulator third(elsewhere, other);
    const zisim::SimReport c = third.Run();
    EXPECT_TRUE(c.Passed()) << zisim::ReportText(c);
    EXPECT_NE(Timeless(a)["operations"], Timeless(c)["operations"]);
}

TEST_F(SimulatorRunTest, AReferenceHeldPastTheTearDownFailsTheReport) {
    zisim::CSimulator simulator(service, SmallSession(4));
    simulator.Start();
    for (int i = 0; i < 30; ++i)
        simulator.Step();
    VUZorodir::IStockKey* held = service.GetStockKey("0001");
    ASSERT_NE(held, nullptr);
    const zisim::SimReport report = simulator.Finish();
    EXPECT_EQ(report.ledger.nOutstandingAfter, 1);
    EXPECT_FALSE(report.Passed());
    EXPECT_EQ(zisim::ReportJson(report)["passed"], false);
    EXPECT_NE(zisim::ReportText(report).find("FAIL"), std::string::npos);
    held->Release();
}

// The timetable decides how often each recurring step comes; SmallSession runs 360 s, and a
// step comes in the last second of each period (the group message a third of one later, the
// list replacement half of one).
struct TimetableCase {
    const char* name;
    int zisim::SimTimetable::*period;
    int every;
    zisim::SimOp op;
    long calls;
};

void PrintTo(const TimetableCase& c, std::ostream* out) {
    *out << c.name;
}

class SimulatorTimetableTest : public ::testing::TestWithParam<TimetableCase> {};

TEST_P(SimulatorTimetableTest, EachStepComesAsOftenAsItsPeriodSays) {
    const TimetableCase& c = GetParam();
    zisim::SimOptions options = SmallSession(8);
    options.timetable.*c.period = c.every;
    zimem::CMemService service;
    zisim::CSimulator simulator(service, options);
    const zisim::SimReport report = simulator.Run();
    EXPECT_TRUE(report.Passed()) << zisim::ReportText(report);
    EXPECT_EQ(report.ops.Calls(c.op), c.calls) << zisim::SimOpName(c.op);
}

INSTANTIATE_TEST_SUITE_P(
    Periods, SimulatorTimetableTest,
    ::testing::Values(TimetableCase{"SearchEvery5s", &zisim::SimTimetable::nSearchEvery, 5,
                                    zisim::SimOp::Search, 72},
                      TimetableCase{"SearchNever", &zisim::SimTimetable::nSearchEvery, 0,
                                    zisim::SimOp::Search, 0},
                      TimetableCase{"ListedMessageEvery7s",
                                    &zisim::SimTimetable::nListedMessageEvery, 7,
                                    zisim::SimOp::DoZQSDataNotify2, 51},
                      // At 32, 132, 232 and 332 s: a third of a period after each period ends.
                      TimetableCase{"GroupMessageEvery100s",
                                    &zisim::SimTimetable::nGroupMessageEvery, 100,
                                    zisim::SimOp::DoZQSDataNotify1, 4},
                      TimetableCase{"ListEditNever", &zisim::SimTimetable::nListEditEvery, 0,
                                    zisim::SimOp::UpdateQuoteListWithData, 0},
                      // At 49, 149, 249 and 349 s, then the four lists of the tear-down.
                      TimetableCase{"ListReplaceEvery100s", &zisim::SimTimetable::nListReplaceEvery,
                                    100, zisim::SimOp::RemoveQuoteListWithData, 8},
                      TimetableCase{"MinuteDataNever", &zisim::SimTimetable::nMinuteDataEvery, 0,
                                    zisim::SimOp::OnMinDataNotify, 0},
                      TimetableCase{"HistoryChangeNever", &zisim::SimTimetable::nHistoryChangeEvery,
                                    0, zisim::SimOp::OnHistDataChangeNotify, 0}),
    [](const ::testing::TestParamInfo<TimetableCase>& param) { return param.param.name; });

// The window mix decides what windows subscribe and read: a tick window takes two tick
// series, a chart window one series and one K-line frequency, a quote window nothing.
struct WindowMixCase {
    const char* name;
    zisim::WindowMix mix;
    int nSeriesPerWindow;
    int nKLinesPerWindow;
};

// By name: GoogleTest would print the case's bytes, padding and all.
void PrintTo(const WindowMixCase& c, std::ostream* out) {
    *out << c.name;
}

class SimulatorWindowMixTest : public ::testing::TestWithParam<WindowMixCase> {};

TEST_P(SimulatorWindowMixTest, WindowsSubscribeWhatTheirKindSays) {
    const WindowMixCase& c = GetParam();
    zisim::SimOptions options = SmallSession(8);
    options.windowMix = c.mix;
    zimem::CMemService service;
    zisim::CSimulator simulator(service, options);
    const zisim::SimReport report = simulator.Run();
    ASSERT_TRUE(report.Passed()) << zisim::ReportText(report);
    const long series = report.ops.Calls(zisim::SimOp::RefTickID);
    const long klines = report.ops.Calls(zisim::SimOp::AddRefKData);
    if (c.nSeriesPerWindow == 0) {
        EXPECT_EQ(series, 0);
        EXPECT_EQ(klines, 0);
    } else {
        // Every open subscribes once, and a renewal may make a window subscribe again.
        const long subscriptions = series / c.nSeriesPerWindow;
        EXPECT_EQ(series % c.nSeriesPerWindow, 0);
        EXPECT_GE(subscriptions, report.frontEnd.nWindowOpens);
        EXPECT_EQ(klines, c.nKLinesPerWindow * subscriptions);
    }
    EXPECT_EQ(report.ops.Calls(zisim::SimOp::GetTickSize) > 0, c.nSeriesPerWindow == 2);
    EXPECT_EQ(report.ops.Calls(zisim::SimOp::GetKData) > 0, c.nKLinesPerWindow == 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SimulatorWindowMixTest,
                         ::testing::Values(WindowMixCase{"QuotesOnly", {1, 0, 0}, 0, 0},
                                           WindowMixCase{"TicksOnly", {0, 3, 0}, 2, 0},
                                           WindowMixCase{"ChartsOnly", {0, 0, 2}, 1, 1},
                                           WindowMixCase{"NoWeightShowsQuotes", {0, 0, 0}, 0, 0},
                                           WindowMixCase{"NegativeCountsAsNone", {-5, 0, 1}, 1, 1}),
                         [](const ::testing::TestParamInfo<WindowMixCase>& param) {
                             return param.param.name;
                         });

// The store's maximum changes how stock keys are supplied, never what the host asks for.
TEST(SimulatorSweepTest, MaximaChangeOnlyHowStockKeysAreSupplied) {
    const std::vector<int> maxima = {0, 4, 32, -1};
    const std::vector<zisim::SimReport> runs = zisim::CSweep(SmallSession(0), maxima).Run();
    ASSERT_EQ(runs.size(), maxima.size());
    EXPECT_TRUE(zisim::CSweep::Passed(runs));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE("maximum " + std::to_string(maxima[i]));
        EXPECT_EQ(runs[i].options.nMaxUnused, maxima[i]);
        EXPECT_EQ(runs[i].frontEnd.nWindowOpens, runs[0].frontEnd.nWindowOpens);
        EXPECT_EQ(runs[i].pool.nRequested, runs[0].pool.nRequested);
        EXPECT_EQ(zisim::ReportJson(runs[i])["operations"],
                  zisim::ReportJson(runs[0])["operations"]);
        EXPECT_EQ(runs[i].pool.nBound + runs[i].pool.nReused, runs[i].pool.nRequested);
        if (i > 0) {
            EXPECT_LE(runs[i].pool.nBound, runs[i - 1].pool.nBound);
            EXPECT_GE(runs[i].pool.nPeakAlive, runs[i - 1].pool.nPeakAlive);
            EXPECT_GE(zisim::CSweep::SavedPerThousand(runs, i),
                      zisim::CSweep::SavedPerThousand(runs, i - 1));
        }
    }
    EXPECT_EQ(runs[0].pool.nReused, 0);
    EXPECT_EQ(zisim::CSweep::SavedPerThousand(runs, 0), 0.0);
    EXPECT_GT(runs.back().pool.nReused, runs[1].pool.nReused);

    const std::string svg = zisim::CSweepChart(runs).Svg();
    EXPECT_EQ(svg.rfind("<svg ", 0), 0u);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    std::size_t bars = 0;
    for (std::size_t at = svg.find("<title>maximum "); at != std::string::npos;
         at = svg.find("<title>maximum ", at + 1))
        ++bars;
    EXPECT_EQ(bars, maxima.size());
    EXPECT_NE(svg.find(">no limit<"), std::string::npos);
}

// Only the symbols the front end shows move second by second; the others take the trades
// they missed when they are shown again, across the sunrises in between.
TEST(SimulatorMarketTest, SymbolsNobodyShowsCatchUpWhenShown) {
    zisim::SimOptions options;
    options.nSymbols = 40;
    options.dTradesPerSymbol = 2.0;
    options.nDayMinutes = 1;
    zimem::CMemService service;
    zisim::CMarket market(service, options);
    zisim::CRandom random(3);
    const int symbol = market.DrawSymbol(random);
    const zimem::MemQuoteFields& fields =
        service.Symbol(market.Id(symbol).GetString()).mapQuoteFields;
    ASSERT_NE(fields.Get(zisim::kFieldOpen), fields.Get(zisim::kFieldPrevClose));

    for (int second = 0; second < 90; ++second) {
        if (second == 60)
            market.Sunrise();
        market.Step();
    }
    EXPECT_EQ(market.Figures().nTrades, 0);
    EXPECT_EQ(market.Figures().nRecords, 0);
    EXPECT_TRUE(market.Moves().empty());

    market.Watch(symbol);
    EXPECT_GT(market.Figures().nTrades, 0);
    // The new day began with the last price before it, and the day's range holds the price.
    EXPECT_EQ(fields.Get(zisim::kFieldOpen), fields.Get(zisim::kFieldPrevClose));
    EXPECT_LE(fields.Get(zisim::kFieldLow), fields.Get(zisim::kFieldLast));
    EXPECT_GE(fields.Get(zisim::kFieldHigh), fields.Get(zisim::kFieldLast));
    EXPECT_LE(fields.Get(zisim::kFieldTrades), market.Figures().nTrades);

    // Shown, it moves every second, with a record per trade.
    long records = 0;
    for (int second = 0; second < 10; ++second) {
        market.Step();
        for (const zisim::SymbolMove& move : market.Moves()) {
            EXPECT_EQ(move.nSymbol, symbol);
            records += move.nCount;
        }
    }
    EXPECT_GT(records, 0);
    EXPECT_EQ(records, market.Figures().nRecords);

    // Brought up to date, the whole market traded at its rate: 40 * 2 trades a second.
    market.CatchUpAll();
    EXPECT_NEAR(static_cast<double>(market.Figures().nTrades), 40 * 2.0 * 100,
                40 * 2.0 * 100 * 0.1);
    market.Unwatch(symbol);
    EXPECT_FALSE(market.Watched(symbol));
}

// A run that will take long says so before it starts; the default run does not.
TEST(SimulatorEstimateTest, WarnsOfLongRunsOnly) {
    const zisim::SimOptions defaults;
    EXPECT_EQ(zisim::LongRunWarning(zisim::EstimateRun(defaults), 1), "");
    zisim::SimOptions large = defaults;
    large.nSymbols = 1000000;
    const zisim::RunEstimate estimate = zisim::EstimateRun(large);
    EXPECT_GT(estimate.dSetupSeconds, zisim::EstimateRun(defaults).dSetupSeconds * 100);
    const std::string warning = zisim::LongRunWarning(estimate, 1);
    EXPECT_NE(warning.find("this run takes about"), std::string::npos) << warning;
    EXPECT_NE(zisim::LongRunWarning(estimate, 4).find("these 4 sessions take"), std::string::npos);
}

} // namespace

#endif // ZI_HAVE_SIMULATOR
