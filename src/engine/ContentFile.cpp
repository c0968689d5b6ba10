/*
 * Loads content files into memory under a size limit per kind, and serves such bytes to SDL as a
 * stream. ReadContentFile has two routes: POSIX calls that inspect the opened file before reading
 * it, and SDL's reader elsewhere. Both fill why on failure and leave bytes empty. RWFromBytes
 * stands apart from the reading: it takes over a byte vector and keeps it alive until the stream
 * is closed.
 */
#include "ContentFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "ContentJson.h"

#if (defined(__unix__) || defined(__APPLE__)) && !defined(__ANDROID__)
#define BRUMELKA_POSIX_FILES 1
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace eng {

// Json and Text leave the switch to share the JSON limit; the other kinds return their own.
std::size_t MaxBytes(ContentKind kind) {
    switch (kind) {
        case ContentKind::Picture:
            return kMaxPictureFileBytes;
        case ContentKind::Recording:
            return kMaxRecordingFileBytes;
        case ContentKind::Font:
            return kMaxFontFileBytes;
        case ContentKind::Json:
        case ContentKind::Text:
            break;
    }
    return kMaxJsonBytes;
}

const char* KindName(ContentKind kind) {
    switch (kind) {
        case ContentKind::Json:
            return "content file";
        case ContentKind::Picture:
            return "picture";
        case ContentKind::Recording:
            return "recording";
        case ContentKind::Font:
            return "font";
        case ContentKind::Text:
            break;
    }
    return "text file";
}

namespace {

// A recording of 20000000 bytes gives "20000000 bytes, more than the 16777216 bytes a recording
// may have".
std::string TooLarge(unsigned long long size, ContentKind kind) {
    return std::to_string(size) + " bytes, more than the " + std::to_string(MaxBytes(kind)) + " bytes a " +
           KindName(kind) + " may have";
}

#ifdef BRUMELKA_POSIX_FILES
// Lowers the first letter of the system's message to fit mid-sentence: "Permission denied" becomes
// "not readable: permission denied". The cast is needed because tolower is undefined for negative
// char values.
std::string NotReadable(int error) {
    if (error == ENOENT || error == ENOTDIR) return "no such file";
    std::string what = std::strerror(error);
    if (!what.empty()) what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
    return "not readable: " + what;
}

std::string NotRegular(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory, not a file";
    if (S_ISFIFO(mode)) return "a named pipe, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}
#endif

}  // namespace

bool ReadContentFile(const std::string& full, ContentKind kind, std::vector<unsigned char>& bytes,
                     std::string& why) {
    bytes.clear();
    const std::size_t cap = MaxBytes(kind);
#ifdef BRUMELKA_POSIX_FILES
    // Opened without blocking (a pipe with no writer would hold the open for good), then looked at before
    // anything is read: a link to a device or a directory names something that is not content.
    const int fd = ::open(full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = NotReadable(errno);
        return false;
    }
    struct stat st {};
    bool ok = false;
    // Asked of the open descriptor, not the path, so the file examined is the very one read below,
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        why = NotReadable(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = NotRegular(st.st_mode);
    } else if (static_cast<unsigned long long>(st.st_size) > cap) {
        why = TooLarge(static_cast<unsigned long long>(st.st_size), kind);
    } else {
        // The size has passed the cap by now, so this allocation is bounded by it.
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        ok = true;
        // A file that grows while it is read is read up to the size it had, and one byte past to tell.
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            // A signal interrupted the read before any byte arrived; try again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = NotReadable(errno);
                ok = false;
                break;
            }
            // The file became shorter since fstat; the resize below drops the unfilled tail, and
            // the read still counts as a success.
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);
        unsigned char more;
        // The extra byte is tried just when the cap is exactly reached: a 16777216-byte recording
        // that has grown is refused as 16777217 bytes, while a smaller file that grew is returned
        // at its earlier size.
        if (ok && got == cap && ::read(fd, &more, 1) == 1) {
            why = TooLarge(cap + 1ull, kind);
            ok = false;
        }
    }
    ::close(fd);
    if (!ok) bytes.clear();
    return ok;
#else
    // Inside an application package: SDL's reader, with the cap counted as it reads.
    SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
    if (!rw) {
        why = "no such file";
        return false;
    }
    const Sint64 size = SDL_RWsize(rw);
    // SDL reports an unknown size as a negative number, which passes here; the count in the loop
    // then enforces the cap.
    if (size > static_cast<Sint64>(cap)) {
        SDL_RWclose(rw);
        why = TooLarge(static_cast<unsigned long long>(size), kind);
        return false;
    }
    unsigned char buf[16384];
    size_t n;
    while ((n = SDL_RWread(rw, buf, 1, sizeof buf)) > 0) {
        // Checked before the insert, so bytes never grows past the cap.
        if (bytes.size() + n > cap) {
            SDL_RWclose(rw);
            why = TooLarge(bytes.size() + n, kind);
            bytes.clear();
            return false;
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    SDL_RWclose(rw);
    return true;
#endif
}

namespace {
// The stream's state: at stays between 0 and bytes.size(), which the subtraction in read relies
// on.
struct Owned {
    std::vector<unsigned char> bytes;
    Sint64 at = 0;
};
Owned* Of(SDL_RWops* rw) {
    return static_cast<Owned*>(rw->hidden.unknown.data1);
}
}  // namespace

// Returns null when SDL cannot allocate the stream. Otherwise the caller must close it, since
// close is what frees the bytes.
SDL_RWops* RWFromBytes(std::vector<unsigned char> bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->hidden.unknown.data1 = new Owned{std::move(bytes), 0};
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = [](SDL_RWops* r) -> Sint64 { return static_cast<Sint64>(Of(r)->bytes.size()); };
    rw->seek = [](SDL_RWops* r, Sint64 offset, int whence) -> Sint64 {
        Owned* o = Of(r);
        const Sint64 size = static_cast<Sint64>(o->bytes.size());
        // In a stream of 100 bytes at position 90, RW_SEEK_CUR with 20 is held at 100, and
        // RW_SEEK_END with -10 gives 90. A target below 0 fails and leaves the position alone.
        Sint64 to = whence == RW_SEEK_SET ? offset : whence == RW_SEEK_CUR ? o->at + offset : size + offset;
        if (to < 0) return SDL_SetError("seek before the start");
        o->at = to > size ? size : to;
        return o->at;
    };
    rw->read = [](SDL_RWops* r, void* ptr, size_t size, size_t maxnum) -> size_t {
        Owned* o = Of(r);
        // Guards the division below.
        if (size == 0) return 0;
        const size_t left = o->bytes.size() - static_cast<size_t>(o->at);
        // Whole items only: with 10 bytes left and items of 4, two are copied and the position
        // moves by 8.
        const size_t num = std::min(maxnum, left / size);
        if (num) std::memcpy(ptr, o->bytes.data() + o->at, num * size);
        o->at += static_cast<Sint64>(num * size);
        return num;
    };
    rw->write = [](SDL_RWops*, const void*, size_t, size_t) -> size_t {
        SDL_SetError("read-only");
        return 0;
    };
    rw->close = [](SDL_RWops* r) -> int {
        // The bytes go first, as the pointer to them lives inside r.
        delete Of(r);
        SDL_FreeRW(r);
        return 0;
    };
    return rw;
}

}  // namespace eng
