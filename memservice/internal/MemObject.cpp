/*
 * Passes each object's calls to the books of its service. Check counts the call and tells whether
 * to log it, and only then are arguments formatted. DropReference takes the same path before it
 * lowers the count.
 */
#include "memservice/internal/MemObject.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "memservice/MemService.h"

namespace zimem {

CMemObject::CMemObject(CMemService& service, MemSymbol& symbol, const char* kind, int number)
    : m_pService(&service), m_symbol(symbol), m_pszKind(kind), m_nNumber(number), m_nRefs(1),
      m_nSlot(0) {}

CMemObject::~CMemObject() = default;

const std::string& CMemObject::Name() const {
    if (m_strName.empty()) {
        m_strName = std::string(m_pszKind) + " " + m_symbol.strId;
        if (m_nNumber >= 0)
            m_strName += "/" + std::to_string(m_nNumber);
    }
    return m_strName;
}

void CMemObject::Touch(Op op) const {
    if (m_pService->Check(*this, op))
        m_pService->WriteLog(*this, op, "");
}

void CMemObject::Touch(Op op, const char* format, ...) const {
    if (!m_pService->Check(*this, op))
        return;
    // Longer arguments are cut to 127 characters, still ended by a zero.
    char args[128];
    va_list list;
    va_start(list, format);
    std::vsnprintf(args, sizeof args, format, list);
    va_end(list);
    m_pService->WriteLog(*this, op, args);
}

bool CMemObject::Refused(Op op) const {
    return m_pService->ShouldRefuse(op, m_symbol);
}

CLetGoBooks& CMemObject::LetGo() const {
    return m_pService->LetGo();
}

void CMemObject::DropReference() {
    Touch(Op::Release);
    // Returning here keeps the count from going negative and Released from hearing of it.
    if (m_nRefs <= 0) {
        m_pService->Flag("double release of " + Name());
        return;
    }
    // Lowered before Released, which may free this object when the quarantine is 0, so nothing
    // reads it afterwards.
    --m_nRefs;
    m_pService->Released(*this);
}

} // namespace zimem
