// usage: ziDadazAru2-shim-cost classes|shim CALL COUNT
// Makes COUNT calls of CALL (ShimCost.h) on one side; exits 0 when they gave what they should.
#include <cstdlib>
#include <cstring>

#include "bench/shimcost/ShimCost.h"

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    zimem::CMemService service;
    service.AddSymbol("2330", "TSMC", 2);
    service.SetQuoteField("2330", 1, 59850);
    const long count = std::atol(argv[3]);
    const bool shim = std::strcmp(argv[1], "shim") == 0;
    const bool ran = shim ? shimcost::RunThroughShim(service, argv[2], count)
                          : shimcost::RunThroughClasses(service, argv[2], count);
    return ran && service.Balanced() ? 0 : 1;
}
