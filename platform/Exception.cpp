/*
 * Lets a catcher end an exception through Delete(), which destroys the object only when
 * m_bAutoDelete is set.
 */
#include "platform/Exception.h"

CException::CException(bool autoDelete) : m_bAutoDelete(autoDelete) {}

CException::~CException() = default;

void CException::Delete() {
    if (m_bAutoDelete)
        delete this;
}

CMemoryException::CMemoryException() : CException(true) {}

CMemoryException::~CMemoryException() = default;
