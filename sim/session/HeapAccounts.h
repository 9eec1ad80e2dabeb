// CHeapAccounts: who holds the heap while the simulator runs. The program replaces the
// global operator new (sim/program/HeapMeter.cpp) and reports every block here, with the code that
// asked for it: a block asked for by the library's own code is the library's; any other
// block goes to the account open at the time, the service's while the market is set up and
// while the session runs (the market's data, and every object the library has the service
// hand out), the simulator's otherwise (its own books and the front end).
//
// Owns the figures, process-wide and not thread-safe (the simulator runs on one thread).
// CHeapScope changes the open account; Allocated, Freed and ResetPeaks change the figures.
// Without the program's operator new (the test suite) nothing is measured.
#pragma once

#include <cstddef>

namespace zisim {

enum class HeapAccount : unsigned char { Simulator, Service, Library };
constexpr int kHeapAccounts = 3;

struct HeapFigures {
    bool bMeasured = false;
    long long nPeakTotal = 0;             // bytes in use at once, at most
    long long aPeak[kHeapAccounts] = {};  // per account, at most (peaks need not coincide)
    long long aInUse[kHeapAccounts] = {}; // per account, now
    long long nPeakResident = 0;          // the process's resident memory at most, bytes
};

class CHeapAccounts {
public:
    // Called by the replaced operator new for a block of `bytes` that `caller` asked for;
    // gives the account the block is charged to.
    static HeapAccount Allocated(std::size_t bytes, const void* caller);
    static void Freed(std::size_t bytes, HeapAccount account);

    static HeapFigures Figures();
    // Peaks start again from what is in use now (for each run of a sweep).
    static void ResetPeaks();

private:
    friend class CHeapScope;
    static HeapAccount s_open;
};

// Charges the blocks asked for in its lifetime (by code other than the library's) to one
// account.
class CHeapScope {
public:
    explicit CHeapScope(HeapAccount account) : m_previous(CHeapAccounts::s_open) {
        CHeapAccounts::s_open = account;
    }
    ~CHeapScope() { CHeapAccounts::s_open = m_previous; }
    CHeapScope(const CHeapScope&) = delete;
    CHeapScope& operator=(const CHeapScope&) = delete;

private:
    HeapAccount m_previous;
};

} // namespace zisim
