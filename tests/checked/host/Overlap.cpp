// A host's mistake that only the checked build catches: while its window thread is inside
// the pool manager (a service callback under AddPoolStockKey), a feed thread looks a symbol
// up in the same manager. The checked library stops, naming both calls and threads; the
// unchecked one lets it through (harmless here, as the window thread waits), and the
// program then says "no stop".
#include <cstdio>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#endif

#include <memservice/MemService.h>
#include <pool/StockkeyPoolMgr2.h>

namespace {

void Name(const char* name) {
#if defined(__linux__)
    pthread_setname_np(pthread_self(), name);
#else
    static_cast<void>(name);
#endif
}

} // namespace

int main() {
    zimem::CMemService service;
    service.AddSymbol("2330", "Alpha", 2);
    service.AddSymbol("2454", "Beta", 2);
    CStockkeyPoolMgr2 pool(4);
    pool.Init(&service);
    Name("zi-window");
    service.CallBack(zimem::Op::GetStockKey, [&pool] {
        std::thread feed([&pool] {
            Name("zi-feed");
            pool.GetPoolStockKey("2330");
        });
        feed.join();
    });
    pool.AddPoolStockKey("2454", false, false);
    pool.DelPoolStockKey("2454");
    std::puts("no stop");
    return service.Balanced() ? 0 : 1;
}
