// The stand-in quote proxy: keeps its lists in memory and records every call. It hands out
// list numbers from 1 upwards, takes updates of lists it knows, refuses others, and forgets
// removed lists. These are C functions, so nothing may be thrown out of them: running out of
// memory makes a call fail as a C library's would (no number, an update refused), and a
// call that cannot be recorded goes unrecorded.
#include "proxy/ProxyRecord.h"

namespace {

struct ProxyState {
    std::vector<zqproxy::ProxyCall> vecCalls;
    std::map<DWORD, std::string> mapLists;
    DWORD nNextNumber = 1;
    int nRefuseUpdates = 0;
};

ProxyState& State() {
    static ProxyState state;
    return state;
}

std::string Text(const char* text) {
    return text ? text : "";
}

void Record(zqproxy::ProxyCall call) noexcept {
    try {
        State().vecCalls.push_back(std::move(call));
    } catch (...) {
    }
}

} // namespace

extern "C" {

DWORD ZQAddQuote(const char* symbolList, int flag, int mode) {
    ProxyState& state = State();
    DWORD number = 0;
    try {
        if (!state.mapLists.emplace(state.nNextNumber, Text(symbolList)).second)
            return 0;
        number = state.nNextNumber++;
        Record({"ZQAddQuote", number, Text(symbolList), flag, mode, ""});
    } catch (...) {
    }
    return number;
}

int ZQUpdateQuote(DWORD listNumber, const char* symbolList, int flag, int mode) {
    ProxyState& state = State();
    try {
        Record({"ZQUpdateQuote", listNumber, Text(symbolList), flag, mode, ""});
        auto list = state.mapLists.find(listNumber);
        if (list == state.mapLists.end())
            return 0;
        if (state.nRefuseUpdates != 0) {
            if (state.nRefuseUpdates > 0)
                --state.nRefuseUpdates;
            return 0;
        }
        list->second = Text(symbolList);
        return 1;
    } catch (...) {
        return 0;
    }
}

void ZQRemoveQuote(DWORD listNumber, int mode1, int mode2) {
    ProxyState& state = State();
    try {
        Record({"ZQRemoveQuote", listNumber, "", mode1, mode2, ""});
    } catch (...) {
    }
    state.mapLists.erase(listNumber);
}

void ZQUpdateData(const char* symbolList, int value, const char* extra) {
    try {
        Record({"ZQUpdateData", 0, Text(symbolList), value, 0, Text(extra)});
    } catch (...) {
    }
}
}

namespace zqproxy {

const std::vector<ProxyCall>& Calls() {
    return State().vecCalls;
}

const std::map<DWORD, std::string>& Lists() {
    return State().mapLists;
}

void RefuseUpdates(int times) {
    State().nRefuseUpdates = times;
}

void Reset(DWORD firstNumber) {
    ProxyState& state = State();
    state.vecCalls.clear();
    state.mapLists.clear();
    state.nNextNumber = firstNumber;
    state.nRefuseUpdates = 0;
}

} // namespace zqproxy
