/// \file
/// CWinApp: a module's application object, and CModuleState: one module's start-up record.
///
/// A DLL with its own application object defines three static objects, in this order, in one
/// source file: its CModuleState, its application object (a class derived from CWinApp), and its
/// entry (a CModuleEntry where there is no DllMain; on Windows a DllMain that forwards to
/// AfxDllMain). They are constructed in that order when the module loads and destroyed in the
/// reverse order when it unloads:
///
///   load:   state constructed, application object constructed (it attaches to the state),
///           InitInstance, the state joins the chain of loaded modules;
///   unload: ExitInstance, the state leaves the chain, application object and state destroyed.
///
/// A start-up whose InitInstance fails refuses the load: DllMain returns FALSE and the loader
/// unloads the module. An ELF library cannot refuse dlopen, so there CModuleEntry ends the
/// process instead, as Windows ends a process whose start-up DLL refuses to load.
///
/// The state owns nothing; it points at its module's application object. What changes it: the
/// application object's constructor and destructor, AfxDllAttach and AfxDllDetach.
///
/// Each step is recorded in the state and reported to the step watcher, if one is set, so that
/// a host or a test can see a module load and unload (AfxSetStepWatcher, AfxGetModuleChain).
#pragma once

#include "platform/Export.h"
#include "platform/WinTypes.h"

class CWinApp;

/// The steps of a module's start-up and shutdown, in the order they run.
enum AfxModuleStep {
    kStepStateConstructed = 1, ///< the module state is constructed
    kStepAppConstructed,       ///< the application object is constructed
    kStepInitInstance,         ///< InitInstance is called
    kStepChained,              ///< the state has joined the chain of started modules
    kStepExitInstance,         ///< ExitInstance is called
    kStepUnchained,            ///< the state has left the chain
    kStepAppDestroyed,         ///< the application object is destroyed
    kStepStateDestroyed,       ///< the module state is destroyed
};

/// One module's start-up record: its application object, whether it started, its place in
/// the chain of started modules, and the steps it has run.
class ZIDADAZARU2_API CModuleState {
public:
    /// Becomes the state that the next application object constructed attaches to.
    CModuleState();
    /// Leaves the chain, if it is still in it, and records kStepStateDestroyed.
    ~CModuleState();

    /// The module's application object; null until it is constructed and after it is gone.
    CWinApp* m_pCurrentWinApp;
    /// True from a successful start-up until the shutdown.
    bool m_bInitialized;
    /// The next module in the chain of started modules.
    CModuleState* m_pNextState;
    /// How many steps m_aSteps holds at most.
    enum { kMaxSteps = 8 };
    /// The steps that this module has run so far, oldest first.
    AfxModuleStep m_aSteps[kMaxSteps];
    /// How many of m_aSteps are filled.
    int m_nSteps;

    /// Adds `step` to m_aSteps (while there is room) and reports it to the step watcher.
    void Record(AfxModuleStep step);

private:
    CModuleState(const CModuleState&) = delete;
    CModuleState& operator=(const CModuleState&) = delete;
};

/// A module's application object: the base of the one a DLL defines.
class ZIDADAZARU2_API CWinApp {
public:
    /// Attaches to the module state constructed just before it. `appName` is kept as given.
    explicit CWinApp(const char* appName = nullptr);
    /// Detaches from the module state, which records kStepAppDestroyed.
    virtual ~CWinApp();

    /// Run once at load; FALSE refuses the load. This one succeeds.
    virtual BOOL InitInstance();
    /// Run once at unload when InitInstance ran; gives the module's exit code.
    virtual int ExitInstance();

    /// The application name given to the constructor (null when none was).
    const char* m_pszAppName;

private:
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    CModuleState* m_pModuleState;
};

/// Start-up: InitInstance of the state's application object (if it has one), then the state
/// joins the chain. FALSE, with nothing chained, when InitInstance fails; ExitInstance then
/// runs at once, since it runs whenever InitInstance ran.
ZIDADAZARU2_API BOOL AfxDllAttach(CModuleState& state);
/// Shutdown after a successful start-up: ExitInstance, then the state leaves the chain.
/// Does nothing for a state that did not start.
ZIDADAZARU2_API void AfxDllDetach(CModuleState& state);
/// What a module's DllMain forwards: attach for `reason` 1 (process attach), detach for 0.
ZIDADAZARU2_API BOOL AfxDllMain(CModuleState& state, DWORD reason);

/// The entry of a module on platforms without DllMain: a static object defined after the
/// application object.
class ZIDADAZARU2_API CModuleEntry {
public:
    /// Starts the module of `state` (AfxDllAttach), and ends the process when that fails.
    explicit CModuleEntry(CModuleState& state);
    /// Shuts the module down (AfxDllDetach).
    ~CModuleEntry();

private:
    CModuleEntry(const CModuleEntry&) = delete;
    CModuleEntry& operator=(const CModuleEntry&) = delete;

    CModuleState& m_state;
};

// For watching modules from outside; plain C names, so that a host that loads the library at
// run time finds them by name (dlsym, GetProcAddress).
extern "C" {
/// The most recently started module still loaded, or null; follow m_pNextState for the others.
ZIDADAZARU2_API const CModuleState* AfxGetModuleChain();

/// A step watcher: called with the module's state, the step it ran, and the `context` given
/// to AfxSetStepWatcher.
typedef void (*AfxStepWatcher)(const CModuleState* state, AfxModuleStep step, void* context);
/// Calls `watcher` with every step of every module from now on, passing it `context`; null
/// stops it. The watcher must stay loaded while modules load and unload.
ZIDADAZARU2_API void AfxSetStepWatcher(AfxStepWatcher watcher, void* context);
}
