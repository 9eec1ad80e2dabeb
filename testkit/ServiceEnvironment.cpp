/*
 * Compares the in-memory services' shared count of early destructions before and after all tests,
 * which also catches a fixture's own service, destroyed after that fixture's last check.
 */
#include "testkit/ServiceEnvironment.h"

#include "memservice/MemService.h"

namespace zikit {

void CServiceEnvironment::SetUp() {
    m_nDestroyedBefore = zimem::CMemService::DestroyedWithReferences();
}

void CServiceEnvironment::TearDown() {
    // With 2 counted at SetUp and 3 now, 1 is reported.
    const long destroyed = zimem::CMemService::DestroyedWithReferences() - m_nDestroyedBefore;
    if (destroyed != 0)
        ADD_FAILURE()
            << destroyed << " in-memory service(s) were destroyed in this run while references "
            << "were outstanding (a service must outlive every stock key and pool manager bound "
            << "to it); the last one held:\n"
            << zimem::CMemService::LastDestroyedReport();
}

} // namespace zikit
