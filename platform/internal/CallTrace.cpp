#include "platform/internal/CallTrace.h"

#if defined(ZIDADAZARU2_CHECKED)

#include <mutex>

#include "platform/internal/CheckedStop.h"
#include "platform/internal/ThreadLabel.h"

namespace {

// The innermost call under way on this thread.
thread_local CCallTrace* t_pInnermost = nullptr;

// Which thread has calls of a sequence under way, how many, and the outermost's name. A
// fixed table, so that tracing a call never allocates (the allocation tests count the
// library's allocations): only a few sequences have calls under way at any moment.
struct Owner {
    const void* pSequence; // null: a free slot
    unsigned long thread;  // its OS id
    const char* pszCall;
    int nDepth;
};
const int kOwners = 256;
Owner g_aOwners[kOwners];
std::mutex g_ownersLock; // constant-initialised: never allocates

Owner* FindOwner(const void* sequence) {
    for (Owner& owner : g_aOwners) {
        if (owner.pSequence == sequence)
            return &owner;
    }
    return nullptr;
}

[[noreturn]] void StopOverlapping(const char* call, const Owner& owner) noexcept {
    ZiCheckedStop("%s called on thread %s while %s of the same object (or of a manager sharing "
                  "its unused store) is under way on thread %s; call one from one thread at a "
                  "time.",
                  call, CThreadLabel::Describe(CThreadLabel::CurrentId()).c_str(), owner.pszCall,
                  CThreadLabel::Describe(owner.thread).c_str());
}

} // namespace

CCallTrace::CCallTrace(const void* object, const void* sequence, const char* call) noexcept
    : m_pObject(object), m_pSequence(sequence), m_pszCall(call), m_pOuter(t_pInnermost) {
    t_pInnermost = this;
    const unsigned long thread = CThreadLabel::CurrentId();
    std::lock_guard<std::mutex> lock(g_ownersLock);
    Owner* owner = FindOwner(sequence);
    if (owner && owner->thread != thread)
        StopOverlapping(call, *owner);
    if (!owner && (owner = FindOwner(nullptr)) != nullptr)
        *owner = Owner{sequence, thread, call, 0};
    if (owner)
        ++owner->nDepth;
    else
        m_pSequence = nullptr; // the table is full: this call goes unchecked
}

CCallTrace::~CCallTrace() {
    t_pInnermost = m_pOuter;
    if (!m_pSequence)
        return;
    std::lock_guard<std::mutex> lock(g_ownersLock);
    Owner* owner = FindOwner(m_pSequence);
    if (owner && --owner->nDepth <= 0)
        *owner = Owner{};
}

void CCallTrace::ExpectNoCallOf(const void* object, const char* destroyed) noexcept {
    for (const CCallTrace* trace = t_pInnermost; trace; trace = trace->m_pOuter) {
        if (trace->m_pObject != object)
            continue;
        ZiCheckedStop("%s destroyed from inside its own call %s (a callback under it); that call "
                      "would go on in freed memory. Destroy it after the call returns.",
                      destroyed, trace->m_pszCall);
    }
}

#endif
