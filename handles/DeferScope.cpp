/*
 * Raises the layer's hold count, then lowers it before SettleIfIdle, which does nothing while
 * holds remain.
 */
#include "handles/DeferScope.h"

#include "handles/PoolHandles.h"

namespace zihandles {

CDeferScope::CDeferScope(CPoolHandles& handles) noexcept : m_handles(handles) {
    ++m_handles.m_nHolds;
}

CDeferScope::~CDeferScope() {
    --m_handles.m_nHolds;
    m_handles.SettleIfIdle();
}

} // namespace zihandles
