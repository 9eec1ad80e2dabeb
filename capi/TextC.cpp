// The C interface's own functions: its texts and its version (ziDadazAru2C.h).
#include "capi/internal/Boundary.h"
#include "capi/internal/Text.h"
#include "ziDadazAru2C.h"

void ZIDADAZARU2_CDECL ZiText_Free(ZiText* text) {
    zicapi::FreeText(text);
}

ZiStatus ZIDADAZARU2_CDECL ZiText_Set(ZiText* text, const char* data, size_t length) {
    return zicapi::Run([&] { zicapi::SetText(text, data, length); });
}

int ZIDADAZARU2_CDECL ZiC_InterfaceVersion(void) {
    return ZIDADAZARU2_C_INTERFACE_VERSION;
}
