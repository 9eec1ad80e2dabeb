// ziDadazAru2-sim: a simulated trading front end that drives the stock key library over the
// in-memory market data service and the stand-in quote proxy, then reports what it did and
// whether every service reference came back. The exit status (listed by --help) tells a
// failed session from a refused command line and from an output that could not be written.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "memservice/MemService.h"
#include "sim/program/CommandLine.h"
#include "sim/report/ProgressBar.h"
#include "sim/report/ReportOutput.h"
#include "sim/report/RunEstimate.h"
#include "sim/report/Sweep.h"
#include "sim/report/SweepChart.h"
#include "sim/report/TextLayout.h"
#include "sim/session/Simulator.h"

namespace {

using namespace zisim;

void WarnIfLong(const SimCommand& c) {
    RunEstimate total;
    std::vector<SimOptions> runs;
    if (c.bSweep) {
        for (int maximum : c.vecMaxima) {
            runs.push_back(c.options);
            runs.back().nMaxUnused = maximum;
        }
    } else if (!c.vecSymbolCounts.empty()) {
        for (int symbols : c.vecSymbolCounts) {
            runs.push_back(c.options);
            runs.back().nSymbols = symbols;
        }
    } else {
        runs.push_back(c.options);
    }
    for (const SimOptions& options : runs) {
        const RunEstimate one = EstimateRun(options);
        total.dSetupSeconds += one.dSetupSeconds;
        total.dSessionSeconds += one.dSessionSeconds;
    }
    std::cerr << LongRunWarning(total, static_cast<int>(runs.size())) << std::flush;
}

int RunSweep(const SimCommand& c, std::ofstream& plot) {
    const SweepOver over = c.bSweep ? SweepOver::Maxima : SweepOver::Symbols;
    CProgressBar progress;
    const std::vector<SimReport> runs =
        CSweep(c.options, c.bSweep ? c.vecMaxima : c.vecSymbolCounts, over).Run(&progress);
    progress.Finish();
    if (c.bJson)
        std::cout << CSweep::Json(runs, over).dump(2) << "\n";
    else
        std::cout << CSweep::Table(runs, over, TerminalColumns(STDOUT_FILENO));
    bool written = true;
    if (plot.is_open()) {
        plot << CSweepChart(runs, over).Svg();
        plot.close();
        written = static_cast<bool>(plot);
        if (!written)
            std::cerr << "cannot write " << c.strPlot << "\n";
    }
    // A failed session outweighs a chart not written: its report comes first.
    if (!CSweep::Passed(runs)) {
        for (const SimReport& run : runs) {
            if (!run.Passed())
                std::cerr << ReportText(run);
        }
        return kExitFailed;
    }
    return written ? kExitPassed : kExitOutput;
}

int RunSession(const SimCommand& c) {
    CProgressBar progress;
    progress.SetLabel("simulating");
    zimem::CMemService service;
    CSimulator simulator(service, c.options);
    const SimReport report =
        simulator.Run([&progress](int done, int total) { progress.Update(done, total); });
    progress.Finish();
    if (c.bJson)
        std::cout << ReportJson(report).dump(2) << "\n";
    else
        std::cout << ReportText(report, TerminalColumns(STDOUT_FILENO));
    if (!report.Passed() && !service.Balanced())
        std::cerr << service.Report();
    return report.Passed() ? kExitPassed : kExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv);
    std::cout << parsed.strOut;
    std::cerr << parsed.strErr;
    if (!parsed.bRun)
        return parsed.nExit;
    const SimCommand& c = parsed.command;

    // The chart's file is opened before the sweep, so that a path that cannot be written
    // costs nothing but the message.
    std::ofstream plot;
    if (!c.strPlot.empty()) {
        plot.open(c.strPlot, std::ios::binary | std::ios::trunc);
        if (!plot) {
            std::cerr << "cannot write " << c.strPlot << ": " << std::strerror(errno) << "\n";
            return kExitOutput;
        }
    }
    WarnIfLong(c);
    if (c.bSweep || !c.vecSymbolCounts.empty())
        return RunSweep(c, plot);
    return RunSession(c);
}
