/// \file
/// CDeferScope: while one lives, the handles of its layer given back wait, and are given
/// back when the last scope of the layer closes. Open one around a notification that the
/// host passes to a stock key itself (OnSymbolTickNotify, OnSymbolQuoteNotify...) when a
/// window may close from inside it: the library refuses an UnrefTickID made from inside one
/// of the stock key's own calls, and a DelPoolStockKey from there could end the very stock
/// key that is calling. Taking handles inside a scope works as outside it. Its construction
/// and destruction change the layer's count of scopes; the destruction of the last one
/// makes the give-backs that wait. It costs two increments and a test when nothing waits.
#pragma once

namespace zihandles {

class CPoolHandles;

/// Holds back the give-backs of one layer for as long as it lives.
///
/// Owns nothing but its place in the layer's count of scopes; the last one to close makes the
/// give-backs that wait. Open one around a notification passed to a stock key from which a
/// window may close. More: handles/DeferScope.h.
class CDeferScope {
public:
    /// Holds back `handles`' give-backs; the layer must outlive the scope.
    explicit CDeferScope(CPoolHandles& handles) noexcept;
    /// Makes the give-backs that waited, when it is the layer's last scope and no call of
    /// the layer is under way.
    ~CDeferScope();
    /// Not copyable: a scope holds back its own layer once.
    CDeferScope(const CDeferScope&) = delete;
    /// Not assignable, likewise.
    CDeferScope& operator=(const CDeferScope&) = delete;

private:
    CPoolHandles& m_handles;
};

} // namespace zihandles
