/*
 * In debug builds, stops the process when calls of one sequence overlap on two threads, or when an
 * object is destroyed inside its own call. A trace links itself into a per-thread list, then
 * claims its sequence in a process-wide table under a mutex; its destructor undoes both. Traces
 * must therefore end in reverse order on the thread that made them, as local variables do.
 */
#include "platform/CallTrace.h"

#if !defined(NDEBUG)

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <unordered_map>

namespace {

// The innermost call under way on this thread.
thread_local CCallTrace* t_pInnermost = nullptr;

// Which thread has calls of a sequence under way, how many, and the outermost's name.
struct Owner {
    std::thread::id thread;
    const char* pszCall;
    int nDepth;
};

// Never destroyed: a call may still end while the process exits.
std::mutex& OwnersLock() {
    static auto* lock = new std::mutex();
    return *lock;
}
std::unordered_map<const void*, Owner>& Owners() {
    static auto* owners = new std::unordered_map<const void*, Owner>();
    return *owners;
}

std::string ThreadName(std::thread::id thread) {
    std::ostringstream out;
    out << thread;
    return out.str();
}

[[noreturn]] void StopOverlapping(const char* call, const Owner& owner) noexcept {
    std::fprintf(stderr,
                 "ziDadazAru2: %s called on thread %s while %s of the same object (or of a "
                 "manager sharing its unused store) is under way on thread %s; call one from "
                 "one thread at a time.\n",
                 call, ThreadName(std::this_thread::get_id()).c_str(), owner.pszCall,
                 ThreadName(owner.thread).c_str());
    std::abort();
}

} // namespace

CCallTrace::CCallTrace(const void* object, const void* sequence, const char* call) noexcept
    : m_pObject(object), m_pSequence(sequence), m_pszCall(call), m_pOuter(t_pInnermost) {
    t_pInnermost = this;
    std::lock_guard<std::mutex> lock(OwnersLock());
    try {
        // emplace leaves an existing entry alone and returns it. A nested call on the owning
        // thread thus raises nDepth from 1 to 2, while a call from another thread finds a
        // different id and stops.
        auto inserted = Owners().emplace(sequence, Owner{std::this_thread::get_id(), call, 0});
        Owner& owner = inserted.first->second;
        if (owner.thread != std::this_thread::get_id())
            StopOverlapping(call, owner);
        ++owner.nDepth;
    } catch (...) {
        // Without memory to note the call, it goes unchecked.
        m_pSequence = nullptr;
    }
}

CCallTrace::~CCallTrace() {
    t_pInnermost = m_pOuter;
    if (!m_pSequence)
        return;
    std::lock_guard<std::mutex> lock(OwnersLock());
    auto found = Owners().find(m_pSequence);
    // The entry goes only when the outermost call ends, which frees the sequence for another
    // thread.
    if (found != Owners().end() && --found->second.nDepth <= 0)
        Owners().erase(found);
}

void CCallTrace::ExpectNoCallOf(const void* object, const char* destroyed) noexcept {
    // The whole chain is searched, because the object's call may lie beneath calls of other
    // objects.
    for (const CCallTrace* trace = t_pInnermost; trace; trace = trace->m_pOuter) {
        if (trace->m_pObject != object)
            continue;
        std::fprintf(stderr,
                     "ziDadazAru2: %s destroyed from inside its own call %s (a callback under "
                     "it); that call would go on in freed memory. Destroy it after the call "
                     "returns.\n",
                     destroyed, trace->m_pszCall);
        std::abort();
    }
}

#endif
