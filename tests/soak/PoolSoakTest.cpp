// The pool's soak: random sequences of every public operation of the pool manager and the
// stock key, with the services refusing calls and calling back into the library, and
// allocations failing, each step compared with a reference model (see SoakSystem.h).
// RapidCheck generates the sequences and shrinks a failing one to a short one, printed with
// its seed; the run ends with how often each fault was met.
//
// ZI_SOAK_OPS sets how many operations to run (default 100000); ZI_SOAK_SEED fixes the
// first seed (default: drawn at start and printed). Each batch of sequences uses the next
// seed, so a failure is reproduced with the seed its message names and ZI_SOAK_OPS=1.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>
#include <rapidcheck/state.h>

#include "tests/soak/FailingAllocation.h"
#include "tests/soak/SoakStep.h"
#include "tests/soak/SoakSystem.h"

namespace zisoak {

namespace {

struct SoakState {}; // the reference model lives beside the system, in CSoakSystem

class SoakCommand : public rc::state::Command<SoakState, CSoakSystem> {
public:
    explicit SoakCommand(SoakStep step) : m_step(std::move(step)) {}
    void run(const SoakState&, CSoakSystem& system) const override { system.Run(m_step); }
    void show(std::ostream& out) const override { out << m_step; }

private:
    SoakStep m_step;
};

long long EnvNumber(const char* name, long long fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::strtoll(text, nullptr, 0) : fallback;
}

void RunSequence() {
    const std::uint32_t firstListNumber =
        *rc::gen::element<std::uint32_t>(1u, 0xFFFFFFFEu, 0x7FFFFFFFu);
    const int maxSize = *rc::gen::element(0, 1, 2, -1);
    CSoakSystem system(firstListNumber, maxSize);
    rc::state::check(SoakState(), system, [](const SoakState&) {
        return rc::gen::map(GenStep(), [](SoakStep step) {
            return std::shared_ptr<const rc::state::Command<SoakState, CSoakSystem>>(
                std::make_shared<SoakCommand>(std::move(step)));
        });
    });
    system.Finish();
}

TEST(PoolSoak, MatchesTheModelUnderRefusalsAndFailedAllocations) {
    ASSERT_TRUE(FailingAllocation::Calibrate())
        << "a new stock key should take exactly one allocation";
    const long long wanted = EnvNumber("ZI_SOAK_OPS", 100000);
    std::uint64_t seed = static_cast<std::uint64_t>(EnvNumber("ZI_SOAK_SEED", 0));
    if (seed == 0)
        seed = std::random_device()() | 1u;
    std::cout << "soak: " << wanted << " operations from seed " << seed << std::endl;
    rc::detail::TestParams params;
    params.maxSuccess = 100;
    params.maxSize = 300;
    rc::detail::TestMetadata metadata;
    metadata.id = "PoolSoak";
    metadata.description = "pool soak";
    long long batches = 0;
    int tenthsShown = 0; // progress on standard error, every tenth of the operations
    while (CSoakSystem::Operations() < wanted) {
        const int tenths = static_cast<int>(10 * CSoakSystem::Operations() / wanted);
        if (tenths > tenthsShown) {
            tenthsShown = tenths;
            std::cerr << "soak: " << 10 * tenths << "% of " << wanted << " operations" << std::endl;
        }
        params.seed = seed + static_cast<std::uint64_t>(batches++);
        const rc::detail::TestResult result =
            rc::detail::checkTestable(&RunSequence, metadata, params);
        if (!result.template is<rc::detail::SuccessResult>()) {
            std::ostringstream message;
            rc::detail::printResultMessage(result, message);
            FAIL() << "soak failed in the batch of seed " << params.seed
                   << " (again: ZI_SOAK_SEED=" << params.seed << " ZI_SOAK_OPS=1)\n"
                   << message.str();
        }
    }
    const SoakFigures& figures = CSoakSystem::Figures();
    std::cout << "soak: " << CSoakSystem::Operations() << " operations in " << batches
              << " batches of " << params.maxSuccess << " sequences" << std::endl
              << "soak: " << figures.nRefusals << " with the services refusing, "
              << figures.nAllocationsArmed << " with an allocation to fail ("
              << figures.nAllocationsFailed << " reached it), " << figures.nCallBacks
              << " with a callback (" << figures.nCallBacksRun << " ran it; "
              << figures.nInnerRefused << " changes refused and " << figures.nInnerRead
              << " readings checked from inside a call, " << figures.nInnerMade
              << " calls made from inside a getter)" << std::endl;
}

} // namespace

} // namespace zisoak
