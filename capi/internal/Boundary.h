// The edge that every function of the C interface runs through: it runs the call and maps
// whatever the call throws to a ZiStatus, so that no exception leaves the library. Results are
// written from inside the call, after the member returned, so that a failed call writes
// none. Owns nothing; changes nothing but the results it is given. Internal to the library:
// not installed.
#pragma once

#include <new>

#include "capi/internal/Text.h"
#include "capi/internal/Wrap.h"
#include "platform/Exception.h"
#include "ziDadazAru2C.h"

namespace zicapi {

// What the format helper adapter throws when a function of the host's table reports failure.
struct CHelperFailure {};

// Runs `call` and gives ZI_OK, or the status of what it threw. An exception raised by pointer
// is ended here, as its catcher must.
template <typename Call> ZiStatus Run(Call call) noexcept {
    try {
        call();
        return ZI_OK;
    } catch (const std::bad_alloc&) {
        return ZI_E_NOMEMORY;
    } catch (CMemoryException* exception) {
        exception->Delete();
        return ZI_E_NOMEMORY;
    } catch (const CHelperFailure&) {
        return ZI_E_HELPER;
    } catch (CException* exception) {
        exception->Delete();
        return ZI_E_EXCEPTION;
    } catch (...) {
        return ZI_E_EXCEPTION;
    }
}

// Runs `call` and writes the result it gives to `*out`, wrapped into the C type, which must be
// as wide as the member's.
template <typename Out, typename Call> ZiStatus Give(Out* out, Call call) noexcept {
    return Run([&] {
        const auto result = Wrap(call());
        static_assert(sizeof(result) == sizeof(Out), "the C result is as wide as the member's");
        *out = result;
    });
}

// Runs `call` and gives the text it makes in `*out`, which is the empty text unless the whole
// call, the copy of the text included, finished.
template <typename Call> ZiStatus GiveText(ZiText* out, Call call) noexcept {
    ClearText(out);
    return Run([&] { SetText(out, call()); });
}

} // namespace zicapi
