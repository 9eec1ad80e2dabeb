// The host's session built against the library's own headers.
#include <cstdint>
#include <string>
#include <vector>

#include <ziDadazAru2.h>

#include "memservice/MemFormatHelper.h"
#include "memservice/MemMessages.h"
#include "proxy/ProxyRecord.h"
#include "tests/shim/Sessions.h"

namespace classside {
#include "tests/shim/HostSession.inc"
} // namespace classside

namespace shimtest {

std::vector<std::string> RunThroughClasses(zimem::CMemService& service, bool callBacks) {
    zimem::CMemFormatHelper format;
    return classside::RunHostSession(service, &format, callBacks);
}

} // namespace shimtest
