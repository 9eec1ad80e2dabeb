// The stand-in quote proxy: keeps its lists in memory and records every call. It hands out
// list numbers from 1 upwards, takes updates of lists it knows, refuses others, and forgets
// removed lists.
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

} // namespace

extern "C" {

DWORD ZQAddQuote(const char* symbolList, int flag, int mode) {
    ProxyState& state = State();
    DWORD number = state.nNextNumber++;
    state.mapLists[number] = Text(symbolList);
    state.vecCalls.push_back({"ZQAddQuote", number, Text(symbolList), flag, mode, ""});
    return number;
}

int ZQUpdateQuote(DWORD listNumber, const char* symbolList, int flag, int mode) {
    ProxyState& state = State();
    state.vecCalls.push_back({"ZQUpdateQuote", listNumber, Text(symbolList), flag, mode, ""});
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
}

void ZQRemoveQuote(DWORD listNumber, int mode1, int mode2) {
    ProxyState& state = State();
    state.vecCalls.push_back({"ZQRemoveQuote", listNumber, "", mode1, mode2, ""});
    state.mapLists.erase(listNumber);
}

void ZQUpdateData(const char* symbolList, int value, const char* extra) {
    State().vecCalls.push_back({"ZQUpdateData", 0, Text(symbolList), value, 0, Text(extra)});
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
