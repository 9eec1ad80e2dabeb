// CWinApp: a module's application object, and CModuleState: one module's start-up record.
//
// A DLL with its own application object defines three static objects, in this order, in one
// source file: its CModuleState, its application object (a class derived from CWinApp), and its
// entry (a CModuleEntry where there is no DllMain; on Windows a DllMain that forwards to
// AfxDllMain). They are constructed in that order when the module loads and destroyed in the
// reverse order when it unloads:
//
//   load:   state constructed, application object constructed (it attaches to the state),
//           InitInstance, the state joins the chain of loaded modules;
//   unload: ExitInstance, the state leaves the chain, application object and state destroyed.
//
// A start-up whose InitInstance fails refuses the load: DllMain returns FALSE and the loader
// unloads the module. An ELF library cannot refuse dlopen, so there CModuleEntry ends the
// process instead, as Windows ends a process whose start-up DLL refuses to load.
//
// The state owns nothing; it points at its module's application object. What changes it: the
// application object's constructor and destructor, AfxDllAttach and AfxDllDetach.
//
// Each step is recorded in the state and reported to the step watcher, if one is set, so that
// a host or a test can see a module load and unload (AfxSetStepWatcher, AfxGetModuleChain).
#pragma once

#include "platform/Export.h"
#include "platform/WinTypes.h"

class CWinApp;

// The steps of a module's start-up and shutdown, in the order they run.
enum AfxModuleStep {
    kStepStateConstructed = 1,
    kStepAppConstructed,
    kStepInitInstance,
    kStepChained,
    kStepExitInstance,
    kStepUnchained,
    kStepAppDestroyed,
    kStepStateDestroyed,
};

class ZIDADAZARU2_API CModuleState {
public:
    // Becomes the state that the next application object constructed attaches to.
    CModuleState();
    ~CModuleState();

    // The module's application object; null until it is constructed and after it is gone.
    CWinApp* m_pCurrentWinApp;
    // True from a successful start-up until the shutdown.
    bool m_bInitialized;
    // The next module in the chain of started modules.
    CModuleState* m_pNextState;
    // The steps that this module has run so far, oldest first.
    enum { kMaxSteps = 8 };
    AfxModuleStep m_aSteps[kMaxSteps];
    int m_nSteps;

    void Record(AfxModuleStep step);

private:
    CModuleState(const CModuleState&) = delete;
    CModuleState& operator=(const CModuleState&) = delete;
};

class ZIDADAZARU2_API CWinApp {
public:
    // Attaches to the module state constructed just before it. `appName` is kept as given.
    explicit CWinApp(const char* appName = nullptr);
    virtual ~CWinApp();

    // Run once at load; FALSE refuses the load. This one succeeds.
    virtual BOOL InitInstance();
    // Run once at unload when InitInstance ran; gives the module's exit code.
    virtual int ExitInstance();

    const char* m_pszAppName;

private:
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    CModuleState* m_pModuleState;
};

// Start-up: InitInstance of the state's application object (if it has one), then the state
// joins the chain. FALSE, with nothing chained, when InitInstance fails; ExitInstance then
// runs at once, since it runs whenever InitInstance ran.
ZIDADAZARU2_API BOOL AfxDllAttach(CModuleState& state);
// Shutdown after a successful start-up: ExitInstance, then the state leaves the chain.
// Does nothing for a state that did not start.
ZIDADAZARU2_API void AfxDllDetach(CModuleState& state);
// What a module's DllMain forwards: attach for reason 1 (process attach), detach for 0.
ZIDADAZARU2_API BOOL AfxDllMain(CModuleState& state, DWORD reason);

// The entry of a module on platforms without DllMain: a static object defined after the
// application object. Its constructor starts the module (and ends the process when that
// fails); its destructor shuts it down.
class ZIDADAZARU2_API CModuleEntry {
public:
    explicit CModuleEntry(CModuleState& state);
    ~CModuleEntry();

private:
    CModuleEntry(const CModuleEntry&) = delete;
    CModuleEntry& operator=(const CModuleEntry&) = delete;

    CModuleState& m_state;
};

// For watching modules from outside; plain C names, so that a host that loads the library at
// run time finds them by name (dlsym, GetProcAddress).
extern "C" {
// The most recently started module still loaded, or null; follow m_pNextState for the others.
ZIDADAZARU2_API const CModuleState* AfxGetModuleChain();

// Called with every step of every module from now on; null stops it. The watcher must stay
// loaded while modules load and unload.
typedef void (*AfxStepWatcher)(const CModuleState* state, AfxModuleStep step, void* context);
ZIDADAZARU2_API void AfxSetStepWatcher(AfxStepWatcher watcher, void* context);
}
