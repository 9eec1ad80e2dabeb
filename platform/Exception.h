// CException: the base of the exceptions that the platform raises by pointer
// (`throw new CMemoryException`). Whoever catches one ends it with Delete(), which frees
// the object when it was allocated for the throw.
#pragma once

#include "platform/Export.h"

class ZIDADAZARU2_API CException {
public:
    explicit CException(bool autoDelete = true);
    virtual ~CException();

    // Frees the exception object if it was made to be deleted by its catcher.
    void Delete();

protected:
    bool m_bAutoDelete;

private:
    CException(const CException&) = delete;
    CException& operator=(const CException&) = delete;
};

// Raised by pointer when memory runs out in platform code.
class ZIDADAZARU2_API CMemoryException : public CException {
public:
    CMemoryException();
    ~CMemoryException() override;
};
