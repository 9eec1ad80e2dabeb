// The MSVC-ABI quote proxy's books, which a host reads through MsvcProxyCalls(): how many
// calls of each of DAZedud's four functions it took, and the lists registered now.
#pragma once

#if defined(MSVC_PROXY_BUILDING)
#define MSVC_PROXY_API __declspec(dllexport)
#else
#define MSVC_PROXY_API __declspec(dllimport)
#endif

// Its list numbers start here, far from the stand-in's 1, so a host sees whose it got.
#define MSVC_PROXY_FIRST_LIST 7001
#define MSVC_PROXY_MOST_LISTS 8
#define MSVC_PROXY_TEXT 128

struct MsvcProxyList {
    unsigned int number;
    char text[MSVC_PROXY_TEXT];
};

struct MsvcProxyBooks {
    int addQuote;
    int updateQuote;
    int removeQuote;
    int updateData;
    // The last call's two int arguments (flag and mode; ZQRemoveQuote's two modes).
    int addArgs[2];
    int updateArgs[2];
    int removeArgs[2];
    // Calls it could not keep: a text too long, more lists than it has room for.
    int lost;
    // The last ZQUpdateData: its list, value and extra text.
    char dataText[MSVC_PROXY_TEXT];
    int dataValue;
    char dataExtra[MSVC_PROXY_TEXT];
    // The lists registered now, in the order they came.
    int listCount;
    MsvcProxyList lists[MSVC_PROXY_MOST_LISTS];
};

extern "C" MSVC_PROXY_API const MsvcProxyBooks* __cdecl MsvcProxyCalls();
