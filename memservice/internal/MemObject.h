// CMemObject: what every object of the in-memory service shares: its name in the call log,
// its count of outstanding references, and the checks that feed the service's ledger (a
// release of a reference that is not held, or any call once all references are gone).
// Internal to the service: not installed, never included by hosts.
#pragma once

#include <cstddef>
#include <string>

#include "memservice/MemOp.h"

namespace zimem {

class CLetGoBooks;
class CMemService;
struct MemSymbol;

class CMemObject {
public:
    // The object is named "kind symbol", with "/number" for a number of 0 or more.
    CMemObject(CMemService& service, MemSymbol& symbol, const char* kind, int number = -1);
    virtual ~CMemObject();

    // Made on first use: most objects are never named, and binding one should not build text.
    const std::string& Name() const;
    long References() const { return m_nRefs; }
    MemSymbol& Symbol() const { return m_symbol; }

protected:
    // Counts the call, logs it when the log is on, and flags a call on a released object.
    // The arguments are only formatted when the log is on.
    void Touch(Op op) const;
    void Touch(Op op, const char* format, ...) const
#if defined(__GNUC__)
        __attribute__((format(printf, 3, 4)))
#endif
        ;
    // Whether the service was told to refuse this call.
    bool Refused(Op op) const;
    // Gives back one reference, flagging one that is not held.
    void DropReference();
    // The service's books of keys let go.
    CLetGoBooks& LetGo() const;

    // The service whose books count this object: the one that made it, or the orphanage
    // once that one is destroyed while the object is still held.
    CMemService* m_pService;

private:
    friend class CMemService; // keeps m_nSlot, and hands the object on

    MemSymbol& m_symbol;
    const char* m_pszKind;
    int m_nNumber;
    mutable std::string m_strName;
    long m_nRefs;
    std::size_t m_nSlot; // where the service's books of live objects hold it
};

} // namespace zimem
