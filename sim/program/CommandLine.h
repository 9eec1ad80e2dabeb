// SimCommand and ParseCommandLine: the simulator's command line, read into what one
// invocation runs (a session, a sweep over maxima, or a sweep over market sizes) and where
// its output goes. Parsing only reads the arguments: it writes nothing to the streams, so
// that every case can be checked in a test; what it would print comes back as text.
#pragma once

#include <string>
#include <vector>

#include "sim/session/SimOptions.h"

namespace zisim {

// The exit status of the program, one meaning each.
enum SimExit {
    kExitPassed = 0, // every session passed (and --help, --version)
    kExitFailed = 1, // a session left a reference outstanding, a fault, or a disagreement
    kExitUsage = 2,  // the command line was refused
    kExitOutput = 3, // an output file could not be written
};

struct SimCommand {
    SimOptions options;
    bool bJson = false;
    bool bSweep = false;              // one session per maximum in vecMaxima
    std::vector<int> vecMaxima;       // distinct, in the order given
    std::vector<int> vecSymbolCounts; // --sweep-symbols: one session per market size
    std::string strPlot;              // an SVG chart of the sweep, or empty
};

struct ParsedCommandLine {
    bool bRun = false; // false: exit with nExit after printing the texts below
    int nExit = kExitPassed;
    std::string strOut; // for standard output (--help, --version)
    std::string strErr; // for standard error (what was refused, and why)
    SimCommand command;
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// The program's version, as --version prints it.
const char* SimVersion();

} // namespace zisim
