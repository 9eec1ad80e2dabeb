// The simulator's command line: what it refuses and with which exit status, what it folds,
// and what it runs. Builds without the simulator leave it out.
#if defined(ZI_HAVE_SIMULATOR)
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/program/CommandLine.h"
#include "sim/report/Sweep.h"

namespace {

zisim::ParsedCommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "ziDadazAru2-sim");
    std::vector<const char*> argv;
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    return zisim::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

struct RefusedCase {
    std::vector<std::string> args;
    std::string message; // part of what standard error gets
};

TEST(SimCommandLineTest, RefusesWhatItCannotRunWithStatusTwoAndSaysWhy) {
    const RefusedCase cases[] = {
        // Decimals that are no numbers, or no finite ones.
        {{"--churn", "nan"}, "--churn: wants a number from 0 to 100,000, not \"nan\""},
        {{"--keep-share", "inf"}, "--keep-share: wants a number from 0 to 1, not \"inf\""},
        {{"--recall", "-inf"}, "--recall: wants a number"},
        {{"--zipf", "NaN"}, "--zipf: wants a number"},
        {{"--trades", "1e999"}, "--trades: wants a number"},
        {{"--trades", "0.5x"}, "--trades: wants a number"},
        {{"--keep-share", "1.5"}, "not \"1.5\""},
        // Whole numbers: the option is named, with what it wants.
        {{"--symbols", "abc"}, "--symbols: wants a whole number from 1 to 1,000,000, not \"abc\""},
        {{"--symbols", "0"}, "--symbols: wants a whole number"},
        {{"--windows", "2.5"}, "--windows: wants a whole number from 0 to 1,000,000"},
        {{"--duration", "99999999999999999999"}, "--duration: wants a whole number"},
        {{"--seed", "-1"}, "--seed: wants a whole number"},
        {{"--sweep", "--maxima", "0,x"}, "--maxima: wants a whole number from -1 to"},
        {{"--sweep-symbols", "1000,0"}, "--sweep-symbols: wants a whole number from 1"},
        // Options that mean something only together are refused alike when alone.
        {{"--maxima", "0,16"}, "--maxima needs --sweep"},
        {{"--plot", "chart.svg"}, "--plot needs --sweep or --sweep-symbols"},
        {{"--sweep", "--sweep-symbols", "1000"}, "choose one"},
        {{"--no-such-option"}, "--no-such-option"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.args.front() + (c.args.size() > 1 ? " " + c.args[1] : std::string()));
        const zisim::ParsedCommandLine parsed = Parse(c.args);
        EXPECT_FALSE(parsed.bRun);
        EXPECT_EQ(parsed.nExit, zisim::kExitUsage);
        EXPECT_NE(parsed.strErr.find(c.message), std::string::npos) << parsed.strErr;
        EXPECT_TRUE(parsed.strOut.empty());
    }
}

// An option that wants a value and ends the command line is refused in the simulator's words,
// which say what the value must be, and with nothing more: no word of the parser's own.
TEST(SimCommandLineTest, AnOptionWithoutItsValueIsRefusedInTheSimulatorsWords) {
    const RefusedCase cases[] = {
        {{"-s"}, "--symbols: wants a whole number from 1 to 1,000,000 after it"},
        {{"--symbols"}, "--symbols: wants a whole number from 1 to 1,000,000 after it"},
        {{"--symbols="}, "--symbols: wants a whole number from 1 to 1,000,000 after it"},
        {{"--windows", "10", "-d"}, "--duration: wants a whole number from 1 to 100,000 after it"},
        {{"-c"}, "--churn: wants a number from 0 to 100,000 after it"},
        {{"--keep-share"}, "--keep-share: wants a number from 0 to 1 after it"},
        {{"--seed"}, "--seed: wants a whole number from 0 to 4,294,967,295 after it"},
        {{"-m"}, "--max-unused: wants a whole number from -1 to 1,000,000 after it"},
        {{"--sweep", "--maxima"},
         "--maxima: wants a list of whole numbers from -1 to 1,000,000 after it"},
        {{"--sweep-symbols"},
         "--sweep-symbols: wants a list of whole numbers from 1 to 1,000,000 after it"},
        {{"--sweep", "--plot"}, "--plot: wants a file name after it"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.args.back());
        const zisim::ParsedCommandLine parsed = Parse(c.args);
        EXPECT_FALSE(parsed.bRun);
        EXPECT_EQ(parsed.nExit, zisim::kExitUsage);
        EXPECT_EQ(parsed.strErr, c.message + "\nRun with --help for more information.\n");
        EXPECT_TRUE(parsed.strOut.empty());
    }
    // An option given twice, the second time with its value, lacks none.
    const zisim::ParsedCommandLine twice = Parse({"-s", "10", "-s", "20"});
    EXPECT_EQ(twice.nExit, zisim::kExitUsage);
    EXPECT_EQ(twice.strErr.find("after it"), std::string::npos) << twice.strErr;
}

TEST(SimCommandLineTest, HelpListsTheExitStatusesAndVersionNamesTheProgram) {
    const zisim::ParsedCommandLine help = Parse({"--help"});
    EXPECT_FALSE(help.bRun);
    EXPECT_EQ(help.nExit, zisim::kExitPassed);
    for (const char* status : {"  0  ", "  1  ", "  2  ", "  3  ", "--sweep-symbols", "--version"})
        EXPECT_NE(help.strOut.find(status), std::string::npos) << status;
    // Each option's range, grouped as the messages group it.
    for (const char* range : {"FLOAT:0 to 100,000=", "INT:1 to 1,000,000=", "FLOAT:0 to 1,000="})
        EXPECT_NE(help.strOut.find(range), std::string::npos) << range;

    const zisim::ParsedCommandLine version = Parse({"--version"});
    EXPECT_FALSE(version.bRun);
    EXPECT_EQ(version.nExit, zisim::kExitPassed);
    EXPECT_EQ(version.strOut, std::string("ziDadazAru2-sim ") + zisim::SimVersion() + "\n");
    // The version is the project's, not the stand-in of a build without it.
    EXPECT_NE(std::string(zisim::SimVersion()), "unknown");
}

TEST(SimCommandLineTest, ReadsWhatItRuns) {
    struct Case {
        std::vector<std::string> args;
        bool sweep;
        std::vector<int> maxima;
        std::vector<int> symbols;
        std::string plot;
    };
    const std::vector<int> defaults = zisim::CSweep::DefaultMaxima();
    const Case cases[] = {
        {{}, false, defaults, {}, ""},
        {{"--sweep"}, true, defaults, {}, ""},
        // A maximum given twice would run the same session twice: it runs once.
        {{"--sweep", "--maxima", "0,64,0,-1,64"}, true, {0, 64, -1}, {}, ""},
        {{"--sweep", "--plot", "out.svg"}, true, defaults, {}, "out.svg"},
        {{"--sweep-symbols", "1000,10000,1000"}, false, defaults, {1000, 10000}, ""},
        {{"--sweep-symbols", "1000", "--plot", "sizes.svg"}, false, defaults, {1000}, "sizes.svg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args.front());
        const zisim::ParsedCommandLine parsed = Parse(c.args);
        ASSERT_TRUE(parsed.bRun) << parsed.strErr;
        EXPECT_EQ(parsed.command.bSweep, c.sweep);
        EXPECT_EQ(parsed.command.vecMaxima, c.maxima);
        EXPECT_EQ(parsed.command.vecSymbolCounts, c.symbols);
        EXPECT_EQ(parsed.command.strPlot, c.plot);
        EXPECT_TRUE(parsed.strErr.empty()) << parsed.strErr;
    }

    const zisim::ParsedCommandLine options = Parse(
        {"-s", "500", "--windows", "0", "--churn", "2.5", "--seed", "4294967295", "-m", "-1"});
    ASSERT_TRUE(options.bRun) << options.strErr;
    EXPECT_EQ(options.command.options.nSymbols, 500);
    EXPECT_EQ(options.command.options.nWindows, 0);
    EXPECT_EQ(options.command.options.dChurn, 2.5);
    EXPECT_EQ(options.command.options.nSeed, 4294967295u);
    EXPECT_EQ(options.command.options.nMaxUnused, -1);
}

} // namespace

#endif // ZI_HAVE_SIMULATOR
