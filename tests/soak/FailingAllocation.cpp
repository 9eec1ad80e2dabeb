#include "tests/soak/FailingAllocation.h"

#include <cstdlib>
#include <new>

#include <boost/make_shared.hpp>

#include "stockkey/StockKey2.h"

namespace {

bool g_bArmed = false;
int g_nSkip = -1; // -1: nothing armed
bool g_bCounting = false;
int g_nFailures = 0;
int g_nCounted = 0;
std::size_t g_nLastSize = 0;
std::size_t g_nStockKeyBlock = 0;

void* Allocate(std::size_t size) {
    if ((g_bArmed && size == g_nStockKeyBlock) || (g_nSkip >= 0 && g_nSkip-- == 0)) {
        g_bArmed = false;
        g_nSkip = -1;
        ++g_nFailures;
        throw std::bad_alloc();
    }
    if (g_bCounting) {
        ++g_nCounted;
        g_nLastSize = size;
    }
    if (void* block = std::malloc(size ? size : 1))
        return block;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

namespace zisoak {

bool FailingAllocation::Calibrate() {
    g_nCounted = 0;
    g_bCounting = true;
    {
        boost::shared_ptr<CStockKey2> probe = boost::make_shared<CStockKey2>();
        g_bCounting = false;
    }
    g_nStockKeyBlock = g_nLastSize;
    return g_nCounted == 1;
}

std::size_t FailingAllocation::StockKeyBlockSize() {
    return g_nStockKeyBlock;
}

void FailingAllocation::Arm() {
    g_bArmed = true;
}

void FailingAllocation::ArmAfter(int skip) {
    g_nSkip = skip;
}

void FailingAllocation::Disarm() {
    g_bArmed = false;
    g_nSkip = -1;
}

int FailingAllocation::Failures() {
    return g_nFailures;
}

void FailingAllocation::Reset() {
    g_nFailures = 0;
}

} // namespace zisoak
