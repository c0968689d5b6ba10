/*
 * Checks how FrameRequest finds where an HTTP request ends in the bytes received so far. It
 * reports the request as incomplete, complete with its end, or refused with a status and a reason.
 * The tests need no socket: each hands over a string and looks at the returned frame. The limits
 * used are the defaults of FramingLimits.
 */
#include "RequestFraming.h"

#include <gtest/gtest.h>

namespace brumelka::server {
namespace {

using Kind = RequestFrame::Kind;

// Has no blank line at the end, so a case can add more headers before closing the head.
const std::string kPost = "POST /register.php HTTP/1.1\r\nHost: a\r\n";

std::string chunked(const std::string& body) {
    return kPost + "Transfer-Encoding: chunked\r\n\r\n" + body;
}

// `count` chunks of `size` bytes, without the closing zero chunk, so a case can end the body or
// leave it open.
std::string chunks(std::size_t count, std::size_t size) {
    std::string out;
    char line[32];
    // Chunk sizes are hexadecimal: 4096 gives "1000" and 1 gives "1".
    std::snprintf(line, sizeof line, "%zx\r\n", size);
    for (std::size_t i = 0; i < count; ++i) out += line + std::string(size, 'x') + "\r\n";
    return out;
}

TEST(RequestFraming, FindsTheEndOrRefusesForEveryKindOfBody) {
    struct Case {
        const char* what;
        std::string bytes;
        Kind kind;
        // `status` and `end` are compared only for the kind they belong to; elsewhere the defaults
        // merely fill the place.
        int status = 0;       // when refused
        std::size_t end = 0;  // when complete; 0 for "all of the bytes"
        bool bodyUnread = false;
    };
    // 59 bytes long, so with its five-byte body the request ends at 64, and a pipelined request
    // after it must not move that end.
    const std::string head = kPost + "Content-Length: 5\r\n\r\n";
    // The body limit is 16384 bytes: a Content-Length of exactly that waits for the body, while
    // 16385 is refused from the head alone. Chunks are added up instead: four of 4096 pass, and
    // one more byte announced is too much. Framing has a limit of its own: 6000 one-byte chunks
    // hold only 6000 bytes of body but 30000 of size lines and line ends. For GET the end is that
    // of the head, 58 bytes in the chunked case, and whatever was announced is marked as unread.
    const Case cases[] = {
        {"a head still coming", "POST /register.php HTTP/1.1\r\nHo", Kind::Incomplete},
        {"a length body still coming", head + "abc", Kind::Incomplete},
        {"a length body", head + "abcde", Kind::Complete},
        {"a pipelined request after it", head + "abcdeGET / HTTP/1.1\r\n", Kind::Complete, 0,
         head.size() + 5},
        {"no body at all", kPost + "\r\n", Kind::Complete},
        {"a length over the limit, nothing of it sent", kPost + "Content-Length: 209715200\r\n\r\n",
         Kind::Refused, 413},
        {"a length just at the limit", kPost + "Content-Length: 16384\r\n\r\n", Kind::Incomplete},
        {"a length just over it", kPost + "Content-Length: 16385\r\n\r\n", Kind::Refused, 413},
        {"a length that is not a number", kPost + "Content-Length: 5x\r\n\r\n", Kind::Refused, 400},
        {"two lengths that differ", kPost + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n", Kind::Refused,
         400},
        {"chunks", chunked("3\r\nabc\r\n2;ext=1\r\nde\r\n0\r\n\r\n"), Kind::Complete},
        {"chunks still coming", chunked("3\r\nab"), Kind::Incomplete},
        {"the last chunk without its blank line", chunked("0\r\n"), Kind::Incomplete},
        {"chunks up to the limit", chunked(chunks(4, 4096) + "0\r\n\r\n"), Kind::Complete},
        {"chunks past the limit, more to come", chunked(chunks(4, 4096) + "1\r\n"), Kind::Refused, 413},
        {"one chunk announcing 200 MB", chunked("C800000\r\n"), Kind::Refused, 413},
        {"a chunk size of endless digits", chunked("00000000000000000000000000001\r\nx\r\n0\r\n\r\n"),
         Kind::Complete},
        {"framing past its own limit", chunked(chunks(6000, 1)), Kind::Refused, 413},
        {"a size line that never ends", chunked("1;" + std::string(40'000, 'e')), Kind::Refused, 413},
        {"a chunk size that is not hex", chunked("zz\r\n"), Kind::Refused, 400},
        {"a chunk size with 0x", chunked("0x3\r\nabc\r\n0\r\n\r\n"), Kind::Refused, 400},
        {"a chunk without its line end", chunked("3\r\nabcd\r\n"), Kind::Refused, 400},
        {"trailers, which the library cannot read", chunked("0\r\nX-A: b\r\n\r\n"), Kind::Refused, 400},
        {"a length and chunks", kPost + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n",
         Kind::Refused, 400},
        {"another transfer encoding", kPost + "Transfer-Encoding: gzip, chunked\r\n\r\n", Kind::Refused, 501},
        {"a head over 8 KiB", kPost + "X-Pad: " + std::string(9000, 'p'), Kind::Refused, 431},
        {"a method the library does not know", "BREW /register.php HTTP/1.1\r\n\r\n", Kind::Refused, 501},
        {"not HTTP/1.x", "POST /register.php HTTP/2.0\r\n\r\n", Kind::Refused, 400},
        {"a header without a colon", kPost + "Broken\r\n\r\n", Kind::Refused, 400},
        {"a control character in a header",
         kPost + "X-A: a\x01"
                 "b\r\n\r\n",
         Kind::Refused, 400},
        {"GET announcing a body it will not send",
         "GET /register.php HTTP/1.1\r\nContent-Length: 9999999\r\n\r\n", Kind::Complete, 0, 0, true},
        {"GET announcing chunks", "GET /register.php HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n",
         Kind::Complete, 0, 58, true},
        {"GET without a body", "GET /register.php HTTP/1.1\r\n\r\n", Kind::Complete},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh call with all the bytes of the case at once; nothing is carried over from one
        // case to the next.
        const RequestFrame f = FrameRequest(c.bytes, FramingLimits{});
        EXPECT_EQ(f.kind, c.kind);
        if (c.kind == Kind::Refused) {
            EXPECT_EQ(f.status, c.status) << f.reason;
            // A refusal must also say why, whatever the status.
            EXPECT_FALSE(f.reason.empty());
        }
        if (c.kind == Kind::Complete) {
            // Zero cannot be a real end, so it serves in the table for the full length of the
            // bytes.
            EXPECT_EQ(f.end, c.end ? c.end : c.bytes.size());
            EXPECT_EQ(f.bodyUnread, c.bodyUnread);
        }
    }
}

TEST(RequestFraming, NamesTheRequestEvenWhenRefused) {
    // Refused for its length, yet the method and target read from the request line are still
    // filled in, so a refusal can be told apart by request.
    const RequestFrame f = FrameRequest(kPost + "Content-Length: 99999\r\n\r\n", FramingLimits{});
    EXPECT_EQ(f.kind, Kind::Refused);
    EXPECT_EQ(f.method, "POST");
    EXPECT_EQ(f.target, "/register.php");
}

TEST(RequestFraming, MarksTheExpectLineToTakeOut) {
    const std::string expect = "Expect: 100-continue\r\n";
    // The Expect line stands between other headers, so its place has to be found rather than
    // assumed: it starts at byte 38, after kPost, and ends at 60.
    const std::string bytes = kPost + expect + "Content-Length: 3\r\n\r\n";
    RequestFrame f = FrameRequest(bytes, FramingLimits{});
    // The body has not come, so the request is incomplete, but the flag is already set. That is
    // the moment when the client is waiting for its "100 Continue".
    EXPECT_EQ(f.kind, Kind::Incomplete);
    EXPECT_TRUE(f.expectContinue);
    // The marked range includes the line's own CRLF, so cutting it out leaves the headers around
    // it intact.
    EXPECT_EQ(bytes.substr(f.expectLineStart, f.expectLineEnd - f.expectLineStart), expect);
    // The whole request is passed again with the body added, not just the new bytes, and the flag
    // is still reported once the request is complete.
    f = FrameRequest(bytes + "abc", FramingLimits{});
    EXPECT_EQ(f.kind, Kind::Complete);
    EXPECT_TRUE(f.expectContinue);
}

}  // namespace
}  // namespace brumelka::server
