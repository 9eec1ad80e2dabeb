// Texts across the C interface: in as a pointer and a length, which becomes a CString; out
// as a ZiText, inline when it fits, else in a heap block of the library's that FreeText gives
// back. SetText changes a ZiText only once it has all it needs, so a failure leaves it as it
// was. Internal to the library: not installed.
#pragma once

#include <cstddef>

#include "platform/String.h"
#include "ziDadazAru2C.h"

namespace zicapi {

// The host's `length` bytes at `data` (zeros included; null is the empty text). Throws
// std::bad_alloc, before anything else is done, for a length a CString cannot hold.
CString TextIn(const char* data, std::size_t length);

// Makes `text` the empty text, without giving anything back: for a ZiText of the host's that
// is only written.
void ClearText(ZiText* text) noexcept;
// Gives back the text's block, if any, and leaves the empty text.
void FreeText(ZiText* text) noexcept;
// Makes `text`, a valid ZiText, a copy of `length` bytes at `data` (null: the empty text).
// Throws std::bad_alloc, `text` unchanged, for want of memory and for a length of INT_MAX or
// more, which no text of the library's reaches.
void SetText(ZiText* text, const char* data, std::size_t length);
// The same with the library's text.
void SetText(ZiText* text, const CString& made);
// The text as a CString; `text` stays as it is.
CString TextOf(const ZiText& text);

} // namespace zicapi
