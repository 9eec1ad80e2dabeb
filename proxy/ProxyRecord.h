/// \file
/// The stand-in quote proxy's books, for tests and the simulator: the lists it knows and
/// every call it received. Only the stand-in DAZedud library has these; a real proxy does not.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "proxy/DAZedud.h"

/// The stand-in quote proxy's books.
namespace zqproxy {

/// One call that the stand-in proxy received.
struct ProxyCall {
    std::string strFunction; ///< "ZQAddQuote", "ZQUpdateQuote", "ZQRemoveQuote", "ZQUpdateData"
    DWORD nListNumber;       ///< the number passed in, or the one handed out by ZQAddQuote
    std::string strText;     ///< the symbol list text
    int nArg1;               ///< the flag / value / first constant
    int nArg2;               ///< the second constant
    std::string strExtra;    ///< the third text of ZQUpdateData
};

/// Every call since the last Reset, in order (a copy).
DAZEDUD_API std::vector<ProxyCall> Calls();
/// The registered lists by number (a copy).
DAZEDUD_API std::map<DWORD, std::string> Lists();
/// The next `times` updates are refused (-1: all of them).
DAZEDUD_API void RefuseUpdates(int times);
/// The next `times` lists added (-1: all of them) get `number`, 0 and a number in use
/// included, as a faulty proxy might hand out; a list the proxy holds under it is replaced.
DAZEDUD_API void HandOut(DWORD number, int times = 1);
/// Forgets every list and call; numbers start again at `firstNumber`.
DAZEDUD_API void Reset(DWORD firstNumber = 1);

} // namespace zqproxy
