/*
 * Carries a module through start-up and shutdown by way of two shared pointers. A state's
 * constructor leaves its address in g_pAttachingState, and the next application object takes it
 * and clears it. AfxDllAttach then runs InitInstance and pushes the state onto the front of
 * g_pChain; AfxDllDetach runs ExitInstance and unlinks it. Each step passes through Record, which
 * also calls the watcher.
 */
#include "platform/WinApp.h"

#include <cstdlib>

namespace {

// Plain pointers, constant-initialised: modules may start before any other static of this
// library is constructed.
CModuleState* g_pAttachingState = nullptr;
CModuleState* g_pChain = nullptr;
AfxStepWatcher g_pWatcher = nullptr;
void* g_pWatcherContext = nullptr;

// Walks the addresses of the links, so the head needs no special case. A state not in the chain
// records nothing, so the destructor adds no second kStepUnchained after AfxDllDetach.
void Unchain(CModuleState& state) {
    for (CModuleState** link = &g_pChain; *link; link = &(*link)->m_pNextState) {
        if (*link == &state) {
            *link = state.m_pNextState;
            state.m_pNextState = nullptr;
            state.Record(kStepUnchained);
            return;
        }
    }
}

const DWORD kProcessDetach = 0;
const DWORD kProcessAttach = 1;

} // namespace

CModuleState::CModuleState()
    : m_pCurrentWinApp(nullptr), m_bInitialized(false), m_pNextState(nullptr), m_aSteps(),
      m_nSteps(0) {
    g_pAttachingState = this;
    Record(kStepStateConstructed);
}

CModuleState::~CModuleState() {
    if (g_pAttachingState == this)
        g_pAttachingState = nullptr;
    Unchain(*this);
    Record(kStepStateDestroyed);
}

void CModuleState::Record(AfxModuleStep step) {
    // One full load and unload fills all eight slots; later steps reach only the watcher.
    if (m_nSteps < kMaxSteps)
        m_aSteps[m_nSteps++] = step;
    if (g_pWatcher)
        g_pWatcher(this, step, g_pWatcherContext);
}

CWinApp::CWinApp(const char* appName) : m_pszAppName(appName), m_pModuleState(g_pAttachingState) {
    // Cleared so that a second application object gets a null state instead of displacing the
    // first.
    g_pAttachingState = nullptr;
    if (m_pModuleState) {
        m_pModuleState->m_pCurrentWinApp = this;
        m_pModuleState->Record(kStepAppConstructed);
    }
}

CWinApp::~CWinApp() {
    if (m_pModuleState) {
        m_pModuleState->m_pCurrentWinApp = nullptr;
        m_pModuleState->Record(kStepAppDestroyed);
    }
}

BOOL CWinApp::InitInstance() {
    return TRUE;
}

int CWinApp::ExitInstance() {
    return 0;
}

BOOL AfxDllAttach(CModuleState& state) {
    if (state.m_bInitialized)
        return TRUE;
    if (CWinApp* app = state.m_pCurrentWinApp) {
        state.Record(kStepInitInstance);
        if (!app->InitInstance()) {
            // m_bInitialized is still false here, so a later AfxDllDetach returns early and
            // ExitInstance does not run twice.
            state.Record(kStepExitInstance);
            app->ExitInstance();
            return FALSE;
        }
    }
    state.m_bInitialized = true;
    // Starting A, then B, gives the chain B, A.
    state.m_pNextState = g_pChain;
    g_pChain = &state;
    state.Record(kStepChained);
    return TRUE;
}

void AfxDllDetach(CModuleState& state) {
    if (!state.m_bInitialized)
        return;
    if (CWinApp* app = state.m_pCurrentWinApp) {
        state.Record(kStepExitInstance);
        app->ExitInstance();
    }
    Unchain(state);
    state.m_bInitialized = false;
}

BOOL AfxDllMain(CModuleState& state, DWORD reason) {
    if (reason == kProcessAttach)
        return AfxDllAttach(state);
    if (reason == kProcessDetach)
        AfxDllDetach(state);
    return TRUE;
}

CModuleEntry::CModuleEntry(CModuleState& state) : m_state(state) {
    if (!AfxDllAttach(m_state))
        std::abort();
}

CModuleEntry::~CModuleEntry() {
    AfxDllDetach(m_state);
}

const CModuleState* AfxGetModuleChain() {
    return g_pChain;
}

void AfxSetStepWatcher(AfxStepWatcher watcher, void* context) {
    g_pWatcher = watcher;
    g_pWatcherContext = context;
}
