// The module's static objects. Their order in this file is their order of construction at
// load: the module state, then the application object (which attaches to it), then the entry
// that starts the module. Unloading destroys them in the reverse order.
#include "module/ZoRezovEda2ZeApp.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

CZoRezovEda2ZeApp::CZoRezovEda2ZeApp() : CWinApp(nullptr) {}

namespace {

CModuleState theModuleState;
CZoRezovEda2ZeApp theApp;

#if !defined(_WIN32)
CModuleEntry theEntry(theModuleState);
#endif

} // namespace

#if defined(_WIN32)
// The C runtime constructs the static objects above before it calls this, and destroys them
// after the detach; FALSE refuses the load.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    return AfxDllMain(theModuleState, reason);
}
#endif
