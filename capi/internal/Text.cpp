#include "capi/internal/Text.h"

#include <climits>
#include <cstring>
#include <new>

namespace zicapi {

namespace {

// The longest text a CString holds, and so the longest the library ever gives.
const std::size_t kMaxLength = INT_MAX - 1;

void CheckLength(std::size_t length) {
    if (length > kMaxLength)
        throw std::bad_alloc();
}

} // namespace

CString TextIn(const char* data, std::size_t length) {
    CheckLength(length);
    return CString(data, static_cast<int>(length));
}

void ClearText(ZiText* text) noexcept {
    std::memset(text, 0, sizeof *text);
}

void FreeText(ZiText* text) noexcept {
    delete[] text->heap;
    ClearText(text);
}

void SetText(ZiText* text, const char* data, std::size_t length) {
    if (!data)
        length = 0;
    CheckLength(length);
    if (length <= ZI_TEXT_LOCAL) {
        // `data` may be the text's own characters: moved before the block they may be in goes.
        std::memmove(text->local, data ? data : "", length);
        text->local[length] = '\0';
        delete[] text->heap;
        text->heap = nullptr;
    } else {
        char* block = new char[length + 1];
        std::memcpy(block, data, length);
        block[length] = '\0';
        delete[] text->heap;
        text->heap = block;
    }
    text->length = length;
}

void SetText(ZiText* text, const CString& made) {
    SetText(text, made.GetString(), static_cast<std::size_t>(made.GetLength()));
}

CString TextOf(const ZiText& text) {
    return TextIn(ZI_TEXT_DATA(&text), text.length);
}

} // namespace zicapi
