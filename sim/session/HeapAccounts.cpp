/*
 * Charges each reported block to one account and keeps the running and peak byte counts. Allocated
 * picks the library's account when the caller's address lies in the library's code, and the open
 * account otherwise. The account it returns must be handed back to Freed, as the open one may have
 * changed since.
 */
#include "sim/session/HeapAccounts.h"

#include <cstdint>
#include <cstring>

#include <link.h>
#include <sys/resource.h>

namespace zisim {

namespace {

struct CodeRange {
    std::uintptr_t nBegin = 0;
    std::uintptr_t nEnd = 0;
    bool bSearched = false;
};

CodeRange g_library;
HeapFigures g_figures;
long long g_nTotal = 0;

// Returning 1 ends the walk over the loaded modules, 0 continues it. The range spans the
// executable segments, from the lowest start to the highest end.
int FindLibrary(dl_phdr_info* info, std::size_t, void* data) {
    CodeRange* range = static_cast<CodeRange*>(data);
    if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libziDadazAru2.so"))
        return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X))
            continue;
        const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
        if (range->nBegin == 0 || begin < range->nBegin)
            range->nBegin = begin;
        if (begin + segment.p_memsz > range->nEnd)
            range->nEnd = begin + segment.p_memsz;
    }
    return 1;
}

bool InLibrary(const void* caller) {
    if (!g_library.bSearched) {
        // Before the search, so that the search's own blocks do not search again.
        g_library.bSearched = true;
        dl_iterate_phdr(&FindLibrary, &g_library);
    }
    // If the library was not found, the range is still 0 to 0 and no address lies in it.
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(caller);
    return address >= g_library.nBegin && address < g_library.nEnd;
}

} // namespace

HeapAccount CHeapAccounts::s_open = HeapAccount::Simulator;

HeapAccount CHeapAccounts::Allocated(std::size_t bytes, const void* caller) {
    const HeapAccount account = InLibrary(caller) ? HeapAccount::Library : s_open;
    const int index = static_cast<int>(account);
    g_figures.bMeasured = true;
    g_figures.aInUse[index] += static_cast<long long>(bytes);
    if (g_figures.aInUse[index] > g_figures.aPeak[index])
        g_figures.aPeak[index] = g_figures.aInUse[index];
    g_nTotal += static_cast<long long>(bytes);
    if (g_nTotal > g_figures.nPeakTotal)
        g_figures.nPeakTotal = g_nTotal;
    return account;
}

void CHeapAccounts::Freed(std::size_t bytes, HeapAccount account) {
    g_figures.aInUse[static_cast<int>(account)] -= static_cast<long long>(bytes);
    g_nTotal -= static_cast<long long>(bytes);
}

HeapFigures CHeapAccounts::Figures() {
    HeapFigures figures = g_figures;
    // Linux gives ru_maxrss in kilobytes. If the call fails, the figure stays 0.
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        figures.nPeakResident = static_cast<long long>(usage.ru_maxrss) * 1024;
    return figures;
}

void CHeapAccounts::ResetPeaks() {
    // Starts from the current use, not zero, because blocks still held count towards the next
    // peak.
    g_figures.nPeakTotal = g_nTotal;
    for (int i = 0; i < kHeapAccounts; ++i)
        g_figures.aPeak[i] = g_figures.aInUse[i];
}

} // namespace zisim
