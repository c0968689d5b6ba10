/*
 * Finds where one HTTP request ends in a buffer of received bytes, or refuses it with a status and
 * a reason. FrameRequest reads the request line, then looks for the end of the head, goes through
 * the header lines and comes last to the body, which is framed by its length or by frameChunked.
 * Nothing is remembered between calls: after an Incomplete result, the next call has to bring the
 * same bytes again with more after them. One RequestFrame is filled on the way, so a refusal still
 * carries the method and target found so far.
 */
#include "RequestFraming.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

namespace brumelka::server {

namespace {

constexpr std::string_view kCrlf = "\r\n";

bool isTokenChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u)) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool isToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar);
}

// Visible characters, spaces and tabs; anything else in a header is refused rather than guessed at.
bool isFieldText(std::string_view s) {
    // A lone CR or LF is below 0x20 and fails here, so a line cut at CRLF holds no other line
    // break. Bytes from 0x80 up pass, as the comparison is on the unsigned value.
    return std::none_of(s.begin(), s.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return (u < 0x20 && c != '\t') || u == 0x7F;
    });
}

RequestFrame refused(RequestFrame frame, int status, std::string reason) {
    frame.kind = RequestFrame::Kind::Refused;
    frame.status = status;
    frame.reason = std::move(reason);
    return frame;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Frames a chunked body starting at `start`; the library decodes it afterwards, and it accepts no trailers.
RequestFrame frameChunked(RequestFrame frame, std::string_view bytes, std::size_t start,
                          const FramingLimits& limits) {
    const std::string tooLarge = "request body over " + std::to_string(limits.bodyMax) + " bytes";
    std::size_t pos = start;
    std::size_t decoded = 0;
    // For when the framing needs bytes that are not in yet. The frame goes back still Incomplete,
    // unless what came after the head is already over chunkedMax, which bounds the wait.
    auto incomplete = [&]() {
        if (bytes.size() - start > limits.chunkedMax) return refused(frame, 413, tooLarge);
        return frame;
    };
    for (;;) {
        const std::size_t lineEnd = bytes.find(kCrlf, pos);
        if (lineEnd == std::string_view::npos) return incomplete();
        const std::string_view line = bytes.substr(pos, lineEnd - pos);
        std::size_t digits = 0;
        std::uint64_t size = 0;
        while (digits < line.size() && hexValue(line[digits]) >= 0) {
            size = size * 16 + static_cast<std::uint64_t>(hexValue(line[digits]));
            // Checked at every digit, so size is at most bodyMax before the next multiplication
            // and cannot wrap, however many digits follow. With the default of 16384 the largest
            // value reached is 16384 * 16 + 15 = 262159.
            if (size > limits.bodyMax) return refused(frame, 413, tooLarge);
            ++digits;
        }
        const std::string_view extension = line.substr(digits);
        if (digits == 0 || !isFieldText(extension) ||
            (!extension.empty() && extension[0] != ';' && extension[0] != ' ' && extension[0] != '\t')) {
            return refused(frame, 400, "malformed chunk size");
        }
        // Bounds the sum of the chunks: 0x3000 and then 0x2000 are each under 16384, but 12288 +
        // 8192 = 20480 is refused before the data of the second is waited for.
        if (decoded + size > limits.bodyMax) return refused(frame, 413, tooLarge);
        const std::size_t dataStart = lineEnd + kCrlf.size();
        if (dataStart - start > limits.chunkedMax) return refused(frame, 413, tooLarge);
        if (size == 0) {
            if (bytes.size() < dataStart + kCrlf.size()) return incomplete();
            // For 5 CRLF hello CRLF 0 CRLF CRLF from offset 0, the last size line is at 10,
            // dataStart is 13 and end becomes 15. Anything but CRLF here would begin a trailer.
            if (bytes.substr(dataStart, kCrlf.size()) != kCrlf) return refused(frame, 400, "chunk trailers");
            frame.kind = RequestFrame::Kind::Complete;
            frame.end = dataStart + kCrlf.size();
            return frame;
        }
        if (bytes.size() < dataStart + size + kCrlf.size()) return incomplete();
        if (bytes.substr(dataStart + size, kCrlf.size()) != kCrlf) {
            return refused(frame, 400, "malformed chunk");
        }
        decoded += size;
        pos = dataStart + size + kCrlf.size();
    }
}

}  // namespace

RequestFrame FrameRequest(std::string_view bytes, const FramingLimits& limits) {
    RequestFrame frame;
    const std::size_t lineEnd = bytes.find(kCrlf);
    if (lineEnd != std::string_view::npos) {
        const std::string_view line = bytes.substr(0, lineEnd);
        const std::size_t space = line.find(' ');
        frame.method = std::string(line.substr(0, std::min(space, line.size())));
        if (space != std::string_view::npos) {
            const std::string_view rest = line.substr(space + 1);
            frame.target = std::string(rest.substr(0, std::min(rest.find(' '), rest.size())));
        }
    }
    // Only the first headMax bytes are searched, so the blank line has to end within them; at the
    // default a head of exactly 8192 bytes passes. Once that many are in without it, no later byte
    // can help, hence the >= below.
    const std::size_t blank = bytes.substr(0, limits.headMax).find("\r\n\r\n");
    if (blank == std::string_view::npos) {
        if (bytes.size() >= limits.headMax)
            return refused(frame, 431, "request head over " + std::to_string(limits.headMax) + " bytes");
        return frame;
    }
    frame.headEnd = blank + 4;

    // Request line: METHOD SP target SP HTTP/1.x
    {
        const std::string_view line = bytes.substr(0, lineEnd);
        const std::size_t first = line.find(' ');
        const std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second == std::string_view::npos || !isToken(line.substr(0, first))) {
            return refused(frame, 400, "malformed request line");
        }
        const std::string_view target = line.substr(first + 1, second - first - 1);
        // All that follows the second space, so a third space makes the version differ from both
        // accepted strings.
        const std::string_view version = line.substr(second + 1);
        if (target.empty() || !isFieldText(target) || target.find_first_of(" \t") != std::string_view::npos ||
            (version != "HTTP/1.1" && version != "HTTP/1.0")) {
            return refused(frame, 400, "malformed request line");
        }
        // The methods the library knows; it would answer any other with a bare 400.
        constexpr std::string_view kMethods[] = {"GET",     "HEAD",    "POST",  "PUT",   "DELETE",
                                                 "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"};
        if (std::find(std::begin(kMethods), std::end(kMethods), line.substr(0, first)) ==
            std::end(kMethods)) {
            return refused(frame, 501, "method not implemented");
        }
    }

    std::optional<std::uint64_t> length;
    int encodings = 0;
    bool chunked = false;
    // blank is the CRLF that ends the last header, so the loop stops at blank + 2, the empty line.
    // For GET / HTTP/1.1 with the one header Host: a, pos starts at 16, end is 23 and the next
    // pos, 25, ends the loop. Without headers it does not run.
    for (std::size_t pos = lineEnd + kCrlf.size(); pos < blank + kCrlf.size();) {
        const std::size_t end = bytes.find(kCrlf, pos);
        const std::string_view line = bytes.substr(pos, end - pos);
        const std::size_t colon = line.find(':');
        // A space before the colon, or a continuation line that starts with a space, fails the
        // token check.
        if (colon == std::string_view::npos || !isToken(line.substr(0, colon)) ||
            !isFieldText(line.substr(colon + 1))) {
            return refused(frame, 400, "malformed header");
        }
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimHeaderValue(line.substr(colon + 1));
        if (equalsIgnoringCase(name, "Content-Length")) {
            // Eighteen digits stay below 2^63, so std::stoull cannot throw. A sign or a list such
            // as 5, 5 fails the digit check.
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                return refused(frame, 400, "malformed Content-Length");
            }
            const std::uint64_t n = std::stoull(std::string(value));
            // A repeated length is accepted when the numbers agree, so 5 and 05 count as the same.
            if (length && *length != n) return refused(frame, 400, "two different Content-Length values");
            length = n;
        } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
            ++encodings;
            chunked = equalsIgnoringCase(value, "chunked");
        } else if (equalsIgnoringCase(name, "Expect") && equalsIgnoringCase(value, "100-continue")) {
            frame.expectContinue = true;
            frame.expectLineStart = pos;
            frame.expectLineEnd = end + kCrlf.size();
        }
        pos = end + kCrlf.size();
    }
    if (encodings > 0 && length) return refused(frame, 400, "both Content-Length and Transfer-Encoding");
    if (encodings > 1 || (encodings == 1 && !chunked)) {
        return refused(frame, 501, "only the chunked transfer encoding is understood");
    }

    // Other methods end at the head whatever body they announce: PUT with a length of 5 gives end
    // = headEnd and bodyUnread set. expectContinue is cleared because that body is not going to be
    // read.
    if (frame.method != "POST") {
        frame.kind = RequestFrame::Kind::Complete;
        frame.end = frame.headEnd;
        frame.bodyUnread = chunked || (length && *length > 0);
        frame.expectContinue = false;
        return frame;
    }
    if (chunked) {
        const std::size_t bodyStart = frame.headEnd;
        return frameChunked(std::move(frame), bytes, bodyStart, limits);
    }
    const std::uint64_t n = length.value_or(0);
    if (n > limits.bodyMax) {
        return refused(frame, 413, "request body over " + std::to_string(limits.bodyMax) + " bytes");
    }
    // headEnd lies within bytes, so the subtraction cannot wrap.
    if (bytes.size() - frame.headEnd < n) return frame;
    frame.kind = RequestFrame::Kind::Complete;
    frame.end = frame.headEnd + n;
    return frame;
}

std::string_view trimHeaderValue(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The sizes are compared first because std::equal reads as many characters from b as a has.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace brumelka::server
