// The front end's runtime on a POSIX system: standard output through write(2).
#include <cstddef>

#include <unistd.h>

int HostMain();

extern "C" void HostWrite(const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t written = write(1, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

int main() {
    return HostMain();
}
