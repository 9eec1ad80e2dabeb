/*
 * Gives callers the version number and text this library was compiled with.
 */
#include "platform/Version.h"

int ZiDadazAru2GetVersion() {
    return ZIDADAZARU2_VERSION;
}

const char* ZiDadazAru2GetVersionString() {
    return ZIDADAZARU2_VERSION_STRING;
}
