// CCallTrace: in a checked build (ZI_CHECKED, which defines ZIDADAZARU2_CHECKED), the
// library's calls under way, each with the object it is a call of, the object whose calls
// must come from one thread at a time (its sequence: a stock key itself, or the unused store
// that a manager shares with its copies) and its name; an unchecked build keeps nothing and
// costs nothing. It turns two of a host's contract violations into a stop with a message
// naming the calls, where the call would otherwise go on in freed or torn memory:
// - destroying a stock key or a pool manager from inside one of its own calls (from a
//   service callback under it);
// - calling one sequence from two threads at once (two calls that overlap, reading calls
//   included, and a call made from inside another: a callback that hands a call to another
//   thread and waits for it overlaps too, though only one thread runs at a time). The
//   message names each thread by its OS id and its name (ThreadLabel.h).
// Changing calls are traced by their CCallGuard; a call that opens no guard (a reading call,
// or a change that calls nothing back) opens with ZI_TRACE_CALL(sequence), which is nothing at
// all in an unchecked build. Such a call counts for the check of threads alone, not for the
// check of destruction: a getter holds nothing across its one service call, and what is called
// from inside it is not refused, the end of its object included.
#pragma once

#if defined(ZIDADAZARU2_CHECKED)
#define ZI_TRACE_CALL(sequence) const CCallTrace ziTracedCall(nullptr, (sequence), __func__)
#else
#define ZI_TRACE_CALL(sequence) static_cast<void>(0)
#endif

class CCallTrace {
public:
#if defined(ZIDADAZARU2_CHECKED)
    // Marks `call` of `object` (null: of none) under way until the trace goes; stops the
    // process when a call of the same `sequence` is under way on another thread.
    CCallTrace(const void* object, const void* sequence, const char* call) noexcept;
    ~CCallTrace();
    // Stops the process, naming the call, when `object` has a call under way on this
    // thread; `destroyed` names what is being destroyed.
    static void ExpectNoCallOf(const void* object, const char* destroyed) noexcept;
#else
    CCallTrace(const void*, const void*, const char*) noexcept {}
    static void ExpectNoCallOf(const void*, const char*) noexcept {}
#endif
    CCallTrace(const CCallTrace&) = delete;
    CCallTrace& operator=(const CCallTrace&) = delete;

#if defined(ZIDADAZARU2_CHECKED)
private:
    const void* m_pObject;
    const void* m_pSequence;
    const char* m_pszCall;
    CCallTrace* m_pOuter; // the next call out on this thread
#endif
};
