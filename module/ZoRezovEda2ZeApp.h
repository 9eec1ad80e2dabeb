// CZoRezovEda2ZeApp: the module's application object. The module has exactly one, constructed
// at load with no application name and destroyed at unload (module/ZoRezovEda2ZeApp.cpp).
// It adds nothing to CWinApp and overrides nothing, so the start-up runs CWinApp's own
// InitInstance and ExitInstance. The library never uses it; it exists because a DLL with its
// own application object is started through one. It owns nothing and changes no state.
#pragma once

#include "platform/WinApp.h"

class CZoRezovEda2ZeApp : public CWinApp {
public:
    CZoRezovEda2ZeApp();
};
