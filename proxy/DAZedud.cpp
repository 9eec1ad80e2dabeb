// The stand-in quote proxy: keeps its lists in memory and records every call. It hands out
// list numbers from 1 upwards (or the number a test scripted), takes updates of lists it
// knows, refuses others, and forgets removed lists. These are C functions, so nothing may be
// thrown out of them: running out of memory makes a call fail as a C library's would (no
// number, an update refused), and a call that cannot be recorded goes unrecorded. Like a C
// library, it keeps its books on the C heap, which a host's own operator new (a test's
// failing one, say) never reaches. One lock over the books: managers on threads of their own
// may call it at once.
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "proxy/ProxyRecord.h"

namespace {

template <typename T> struct CHeap {
    typedef T value_type;
    CHeap() = default;
    template <typename U> CHeap(const CHeap<U>&) noexcept {}
    T* allocate(std::size_t count) {
        if (void* block = std::malloc(count * sizeof(T)))
            return static_cast<T*>(block);
        throw std::bad_alloc();
    }
    void deallocate(T* block, std::size_t) noexcept { std::free(block); }
};
template <typename T, typename U> bool operator==(const CHeap<T>&, const CHeap<U>&) {
    return true;
}
template <typename T, typename U> bool operator!=(const CHeap<T>&, const CHeap<U>&) {
    return false;
}

typedef std::basic_string<char, std::char_traits<char>, CHeap<char>> Text;

struct Call {
    const char* pszFunction;
    DWORD nListNumber;
    Text strText;
    int nArg1;
    int nArg2;
    Text strExtra;
};

struct ProxyState {
    std::vector<Call, CHeap<Call>> vecCalls;
    std::map<DWORD, Text, std::less<DWORD>, CHeap<std::pair<const DWORD, Text>>> mapLists;
    DWORD nNextNumber = 1;
    int nRefuseUpdates = 0;
    DWORD nHandOut = 0;
    int nHandOutTimes = 0;
};

ProxyState& State() {
    static ProxyState state;
    return state;
}

// One lock over the books: a proxy is one per process, and independent managers may call it
// from threads of their own, as a real proxy allows.
std::mutex& Books() {
    static std::mutex lock;
    return lock;
}

Text TextOf(const char* text) {
    return text ? Text(text) : Text();
}

void Record(const char* function, DWORD number, const char* text, int arg1, int arg2,
            const char* extra) noexcept {
    try {
        State().vecCalls.push_back({function, number, TextOf(text), arg1, arg2, TextOf(extra)});
    } catch (...) {
    }
}

} // namespace

extern "C" {

DWORD DAZEDUD_CDECL ZQAddQuote(const char* symbolList, int flag, int mode) {
    std::lock_guard<std::mutex> lock(Books());
    ProxyState& state = State();
    if (state.nHandOutTimes != 0) {
        try {
            state.mapLists[state.nHandOut] = TextOf(symbolList);
        } catch (...) {
            return 0;
        }
        if (state.nHandOutTimes > 0)
            --state.nHandOutTimes;
        Record("ZQAddQuote", state.nHandOut, symbolList, flag, mode, "");
        return state.nHandOut;
    }
    try {
        if (!state.mapLists.emplace(state.nNextNumber, TextOf(symbolList)).second)
            return 0;
    } catch (...) {
        return 0;
    }
    const DWORD number = state.nNextNumber++;
    Record("ZQAddQuote", number, symbolList, flag, mode, "");
    return number;
}

int DAZEDUD_CDECL ZQUpdateQuote(DWORD listNumber, const char* symbolList, int flag, int mode) {
    std::lock_guard<std::mutex> lock(Books());
    ProxyState& state = State();
    Record("ZQUpdateQuote", listNumber, symbolList, flag, mode, "");
    auto list = state.mapLists.find(listNumber);
    if (list == state.mapLists.end())
        return 0;
    if (state.nRefuseUpdates != 0) {
        if (state.nRefuseUpdates > 0)
            --state.nRefuseUpdates;
        return 0;
    }
    try {
        list->second = TextOf(symbolList);
    } catch (...) {
        return 0;
    }
    return 1;
}

void DAZEDUD_CDECL ZQRemoveQuote(DWORD listNumber, int mode1, int mode2) {
    std::lock_guard<std::mutex> lock(Books());
    Record("ZQRemoveQuote", listNumber, "", mode1, mode2, "");
    State().mapLists.erase(listNumber);
}

void DAZEDUD_CDECL ZQUpdateData(const char* symbolList, int value, const char* extra) {
    std::lock_guard<std::mutex> lock(Books());
    Record("ZQUpdateData", 0, symbolList, value, 0, extra);
}
}

namespace zqproxy {

std::vector<ProxyCall> Calls() {
    std::lock_guard<std::mutex> lock(Books());
    std::vector<ProxyCall> calls;
    for (const Call& call : State().vecCalls)
        calls.push_back({call.pszFunction, call.nListNumber, std::string(call.strText.c_str()),
                         call.nArg1, call.nArg2, std::string(call.strExtra.c_str())});
    return calls;
}

std::map<DWORD, std::string> Lists() {
    std::lock_guard<std::mutex> lock(Books());
    std::map<DWORD, std::string> lists;
    for (const auto& list : State().mapLists)
        lists.emplace(list.first, std::string(list.second.c_str()));
    return lists;
}

void RefuseUpdates(int times) {
    std::lock_guard<std::mutex> lock(Books());
    State().nRefuseUpdates = times;
}

void HandOut(DWORD number, int times) {
    std::lock_guard<std::mutex> lock(Books());
    State().nHandOut = number;
    State().nHandOutTimes = times;
}

void Reset(DWORD firstNumber) {
    std::lock_guard<std::mutex> lock(Books());
    ProxyState& state = State();
    state.vecCalls.clear();
    state.mapLists.clear();
    state.nNextNumber = firstNumber;
    state.nRefuseUpdates = 0;
    state.nHandOutTimes = 0;
}

} // namespace zqproxy
