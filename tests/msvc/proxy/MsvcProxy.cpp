// DAZedud.dll as a host's own quote proxy built with an MSVC-ABI compiler: the library's
// MinGW DLL imports these four functions by name from whichever DAZedud.dll lies beside it.
// It registers lists as the stand-in does, with numbers of its own, and keeps books that a
// host reads with MsvcProxyCalls(). No allocation: the books are one fixed record.
#define DAZEDUD_BUILDING 1
#define MSVC_PROXY_BUILDING 1

#include <cstring>

#include "MsvcProxy.h"
#include "proxy/DAZedud.h"

namespace {

MsvcProxyBooks books;
unsigned int nextNumber = MSVC_PROXY_FIRST_LIST;

// False when the text does not fit; a null text is the empty one.
bool Keep(char* field, const char* text) {
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length >= MSVC_PROXY_TEXT) {
        ++books.lost;
        return false;
    }
    std::memcpy(field, text ? text : "", length + 1);
    return true;
}

MsvcProxyList* Find(DWORD number) {
    for (int i = 0; i < books.listCount; ++i) {
        if (books.lists[i].number == number)
            return &books.lists[i];
    }
    return nullptr;
}

void KeepArgs(int* args, int first, int second) {
    args[0] = first;
    args[1] = second;
}

} // namespace

extern "C" int __stdcall DllEntry(void*, unsigned long, void*) {
    return 1;
}

extern "C" const MsvcProxyBooks* __cdecl MsvcProxyCalls() {
    return &books;
}

DWORD __cdecl ZQAddQuote(const char* symbolList, int flag, int mode) {
    ++books.addQuote;
    KeepArgs(books.addArgs, flag, mode);
    if (books.listCount == MSVC_PROXY_MOST_LISTS) {
        ++books.lost;
        return 0;
    }
    MsvcProxyList& list = books.lists[books.listCount];
    if (!Keep(list.text, symbolList))
        return 0;
    list.number = nextNumber++;
    ++books.listCount;
    return list.number;
}

int __cdecl ZQUpdateQuote(DWORD listNumber, const char* symbolList, int flag, int mode) {
    ++books.updateQuote;
    KeepArgs(books.updateArgs, flag, mode);
    MsvcProxyList* list = Find(listNumber);
    return list && Keep(list->text, symbolList) ? 1 : 0;
}

void __cdecl ZQRemoveQuote(DWORD listNumber, int mode1, int mode2) {
    ++books.removeQuote;
    KeepArgs(books.removeArgs, mode1, mode2);
    MsvcProxyList* list = Find(listNumber);
    if (!list)
        return;
    const MsvcProxyList* end = books.lists + books.listCount;
    std::memmove(list, list + 1, static_cast<std::size_t>(end - (list + 1)) * sizeof *list);
    --books.listCount;
}

void __cdecl ZQUpdateData(const char* symbolList, int value, const char* extra) {
    ++books.updateData;
    Keep(books.dataText, symbolList);
    Keep(books.dataExtra, extra);
    books.dataValue = value;
}
