/*
 * Makes chosen allocations fail in a test, through the shared allocation hook. Calibrate has to
 * come before Arm: it builds one stock key and keeps the size of its block, which Arm then uses to
 * pick the allocations to fail. ArmAfter goes by a count instead, and Failures counts from the
 * last Reset.
 */
#include "tests/soak/FailingAllocation.h"

#include <boost/make_shared.hpp>

#include "stockkey/StockKey2.h"
#include "testsupport/AllocationHook.h"

using zitest::CAllocationHook;

namespace {

std::size_t g_nLastSize = 0;
std::size_t g_nStockKeyBlock = 0;
long g_nFailuresAtReset = 0;

// Watches the allocations of the calibration; fails none.
bool NoteSize(std::size_t size) {
    g_nLastSize = size;
    return false;
}

// Matches by size alone, so an unrelated block of the same size fails too.
bool IsStockKeyBlock(std::size_t size) {
    return size == g_nStockKeyBlock;
}

} // namespace

namespace zisoak {

bool FailingAllocation::Calibrate() {
    CAllocationHook::Disarm();
    const long before = CAllocationHook::Count();
    {
        CAllocationHook::FailWhen(NoteSize);
        boost::shared_ptr<CStockKey2> probe = boost::make_shared<CStockKey2>();
        CAllocationHook::Disarm();
    }
    g_nStockKeyBlock = g_nLastSize;
    // make_shared places the key and its reference count in one block; with further allocations
    // the last size noted might not be that block's.
    return CAllocationHook::Count() - before == 1;
}

std::size_t FailingAllocation::StockKeyBlockSize() {
    return g_nStockKeyBlock;
}

void FailingAllocation::Arm() {
    CAllocationHook::FailWhen(IsStockKeyBlock);
}

void FailingAllocation::ArmAfter(int skip) {
    CAllocationHook::FailAfter(skip);
}

void FailingAllocation::Disarm() {
    CAllocationHook::Disarm();
}

int FailingAllocation::Failures() {
    return static_cast<int>(CAllocationHook::Failures() - g_nFailuresAtReset);
}

void FailingAllocation::Reset() {
    g_nFailuresAtReset = CAllocationHook::Failures();
}

} // namespace zisoak
