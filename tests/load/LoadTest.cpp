// Loads and unloads the built library the way a host does at run time, and watches its
// start-up and shutdown through the platform layer's step record and step watcher.
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/WinApp.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#endif

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

const char kLibrary[] = ZI_LIBRARY_FILE;
const char kRefusingModule[] = ZI_REFUSING_MODULE_FILE;

#if defined(_WIN32)
typedef HMODULE Handle;
Handle Open(const char* file) {
    return LoadLibraryA(file);
}
bool Close(Handle module) {
    return FreeLibrary(module) != 0;
}
bool IsLoaded(const char* file) {
    return GetModuleHandleA(file) != nullptr;
}
template <typename Function> Function Find(Handle module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}
#else
typedef void* Handle;
Handle Open(const char* file) {
    return dlopen(file, RTLD_NOW | RTLD_LOCAL);
}
bool Close(Handle module) {
    return dlclose(module) == 0;
}
bool IsLoaded(const char* file) {
    Handle module = dlopen(file, RTLD_NOW | RTLD_NOLOAD);
    if (module)
        dlclose(module);
    return module != nullptr;
}
template <typename Function> Function Find(Handle module, const char* name) {
    return reinterpret_cast<Function>(dlsym(module, name));
}
#endif

typedef const CModuleState* (*GetChainFunction)();
typedef void (*SetWatcherFunction)(AfxStepWatcher, void*);

typedef std::vector<std::pair<const CModuleState*, AfxModuleStep>> StepLog;

void LogStep(const CModuleState* state, AfxModuleStep step, void* context) {
    static_cast<StepLog*>(context)->push_back({state, step});
}

std::vector<AfxModuleStep> StepsOf(const CModuleState& state) {
    return std::vector<AfxModuleStep>(state.m_aSteps, state.m_aSteps + state.m_nSteps);
}

std::string Demangled(const char* name) {
    int status = 0;
    char* text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 ? text : name;
    std::free(text);
    return result;
}

// Every load is a fresh start: the module's statics are made anew, CWinApp's InitInstance
// runs, and the unload runs ExitInstance and takes everything down in reverse order.
TEST(ModuleLoadTest, StartsAtLoadAndShutsDownAtUnloadEachTime) {
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("load " + std::to_string(round));
        ASSERT_FALSE(IsLoaded(kLibrary));
        Handle library = Open(kLibrary);
        ASSERT_NE(library, nullptr) << kLibrary;
        auto getChain = Find<GetChainFunction>(library, "AfxGetModuleChain");
        auto setWatcher = Find<SetWatcherFunction>(library, "AfxSetStepWatcher");
        ASSERT_TRUE(getChain && setWatcher);

        const CModuleState* state = getChain();
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->m_pNextState, nullptr) << "the library is the only module started";
        EXPECT_TRUE(state->m_bInitialized);
        EXPECT_THAT(StepsOf(*state), ElementsAre(kStepStateConstructed, kStepAppConstructed,
                                                 kStepInitInstance, kStepChained));
        const CWinApp* app = state->m_pCurrentWinApp;
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->m_pszAppName, nullptr);
        EXPECT_EQ(Demangled(typeid(*app).name()), "CZoRezovEda2ZeApp");

        StepLog unload;
        setWatcher(&LogStep, &unload);
        ASSERT_TRUE(Close(library));
        EXPECT_THAT(unload,
                    ElementsAre(Pair(state, kStepExitInstance), Pair(state, kStepUnchained),
                                Pair(state, kStepAppDestroyed), Pair(state, kStepStateDestroyed)));
        EXPECT_FALSE(IsLoaded(kLibrary)) << "nothing keeps the library loaded";
    }
}

#if defined(_WIN32)
// DllMain answers FALSE, so the loader refuses the module and unloads it again; the
// module ran ExitInstance after its failed InitInstance and never joined the chain.
TEST(ModuleLoadTest, RefusesTheLoadWhenInitInstanceFails) {
    Handle library = Open(kLibrary);
    ASSERT_NE(library, nullptr);
    auto getChain = Find<GetChainFunction>(library, "AfxGetModuleChain");
    auto setWatcher = Find<SetWatcherFunction>(library, "AfxSetStepWatcher");
    ASSERT_TRUE(getChain && setWatcher);
    const CModuleState* libraryState = getChain();

    StepLog steps;
    setWatcher(&LogStep, &steps);
    EXPECT_EQ(Open(kRefusingModule), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    setWatcher(nullptr, nullptr);
    EXPECT_FALSE(IsLoaded(kRefusingModule));
    std::vector<AfxModuleStep> refusing;
    for (const auto& step : steps)
        refusing.push_back(step.second);
    EXPECT_THAT(refusing, ElementsAre(kStepStateConstructed, kStepAppConstructed, kStepInitInstance,
                                      kStepExitInstance, kStepAppDestroyed, kStepStateDestroyed));
    EXPECT_EQ(getChain(), libraryState) << "the refused module is not in the chain";
    EXPECT_TRUE(Close(library));
}
#else
void PrintStep(const CModuleState*, AfxModuleStep step, void*) {
    std::fprintf(stderr, "step %d\n", static_cast<int>(step));
}

// An ELF library cannot refuse dlopen: a module whose InitInstance fails ends the process,
// right after its ExitInstance and before it joins the chain.
TEST(ModuleLoadDeathTest, EndsTheProcessWhenInitInstanceFails) {
    EXPECT_DEATH(
        {
            Handle library = Open(kLibrary);
            if (library)
                Find<SetWatcherFunction>(library, "AfxSetStepWatcher")(&PrintStep, nullptr);
            Open(kRefusingModule);
        },
        "step 1\nstep 2\nstep 3\nstep 5\n$");
}
#endif

} // namespace
