// A module whose start-up fails: its application object refuses in InitInstance. The load
// test loads it to see the load refused. Its static objects are laid out as every module's.
#include "platform/WinApp.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

namespace {

class CRefusingApp : public CWinApp {
public:
    BOOL InitInstance() override { return FALSE; }
};

CModuleState theModuleState;
CRefusingApp theApp;

#if !defined(_WIN32)
CModuleEntry theEntry(theModuleState);
#endif

} // namespace

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    return AfxDllMain(theModuleState, reason);
}
#endif
