// CCallTrace: in a debug build, the library's calls under way on this thread, innermost
// first, each with the object it is a call of and its name; a release build keeps nothing
// and costs nothing. It turns a host's contract violation, destroying a stock key or a pool
// manager from inside one of its own calls (from a service callback under it), into a stop
// with a message naming the call, where the call would otherwise go on in freed memory.
// Internal to the library: not installed.
#pragma once

class CCallTrace {
public:
#if defined(NDEBUG)
    CCallTrace(const void*, const char*) noexcept {}
    static void ExpectNoCallOf(const void*, const char*) noexcept {}
#else
    // Marks `call` of `object` under way until the trace goes.
    CCallTrace(const void* object, const char* call) noexcept;
    ~CCallTrace();
    // Stops the process, naming the call, when `object` has a call under way on this
    // thread; `destroyed` names what is being destroyed.
    static void ExpectNoCallOf(const void* object, const char* destroyed) noexcept;
#endif
    CCallTrace(const CCallTrace&) = delete;
    CCallTrace& operator=(const CCallTrace&) = delete;

#if !defined(NDEBUG)
private:
    const void* m_pObject;
    const char* m_pszCall;
    CCallTrace* m_pOuter;
#endif
};
