/// \file
/// CException: the base of the exceptions that the platform raises by pointer
/// (`throw new CMemoryException`). Whoever catches one ends it with Delete(), which frees
/// the object when it was allocated for the throw.
#pragma once

#include "platform/Export.h"

/// The base of the exceptions raised by pointer; the catcher ends one with Delete().
class ZIDADAZARU2_API CException {
public:
    /// An exception that Delete() frees when `autoDelete` is set (one made for the throw).
    explicit CException(bool autoDelete = true);
    /// Virtual, so that Delete() frees the whole derived exception.
    virtual ~CException();

    /// Frees the exception object if it was made to be deleted by its catcher.
    void Delete();

protected:
    /// Whether Delete() frees the object: set by the constructor, never changed.
    bool m_bAutoDelete;

private:
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;
};

/// Raised by pointer when memory runs out in platform code.
class ZIDADAZARU2_API CMemoryException : public CException {
public:
    /// An exception to be thrown with `new` and freed by its catcher's Delete().
    CMemoryException();
    /// Called by Delete(); a catcher never deletes the object itself.
    ~CMemoryException() override;
};
