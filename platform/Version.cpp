/*
 * Returns the version number and text compiled into the library.
 */
#include "platform/Version.h"

int ZIDADAZARU2_CDECL ZiDadazAru2GetVersion() {
    return ZIDADAZARU2_VERSION;
}

const char* ZIDADAZARU2_CDECL ZiDadazAru2GetVersionString() {
    return ZIDADAZARU2_VERSION_STRING;
}
