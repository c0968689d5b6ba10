#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brumelka::server {

struct FramingLimits {
    std::size_t headMax = 8 * 1024;   // request line and headers, the blank line included
    std::size_t bodyMax = 16 * 1024;  // the body as the handler sees it, whatever its transfer encoding
    // A chunked body on the wire: data plus the size lines, extensions, line ends and trailers.
    std::size_t chunkedMax = 32 * 1024;
};

// Where one HTTP/1.1 request ends in the bytes received so far, decided before anything is handed to the
// library, so that no request can make the server read or keep more than the limits.
struct RequestFrame {
    enum class Kind { Incomplete, Complete, Refused };
    Kind kind = Kind::Incomplete;
    int status = 0;      // Refused: the status to answer with, then close
    std::string reason;  // Refused: a short plain-text reason for the reply
    std::string method;  // once the request line is in
    std::string target;
    std::size_t headEnd = 0;  // bytes of the head, blank line included (once complete)
    std::size_t end = 0;      // Complete: bytes of the whole request
    // A body was announced that is not read (only POST bodies are): the connection closes after the reply.
    bool bodyUnread = false;
    bool expectContinue = false;  // the client waits for "100 Continue" before it sends the body
    // The "Expect" header line within the head, so that it can be taken out before the library sees it.
    std::size_t expectLineStart = 0, expectLineEnd = 0;
};

// Frames the request at the start of `bytes`. Refuses a head over headMax (431), a body over bodyMax or a
// chunked body over chunkedMax on the wire (413), a malformed head or chunked framing, or both a length and a
// transfer encoding (400), and any transfer encoding other than chunked (501).
RequestFrame FrameRequest(std::string_view bytes, const FramingLimits& limits);

// Header text as both the framing and the forwarding headers read it: spaces and tabs off both ends, and
// names compared without regard to ASCII case.
std::string_view trimHeaderValue(std::string_view s);
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace brumelka::server
