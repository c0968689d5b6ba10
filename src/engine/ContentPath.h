#pragma once
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Why a path taken from content may not be used, or nullopt when it stays inside the content folder.
// Paths are relative, with "/" separators; any ".." step is refused rather than resolved.
inline std::optional<std::string> ContentPathProblem(std::string_view path) {
    if (path.empty()) return "empty path";
    if (path.front() == '/' || path.front() == '\\' ||
        (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))))
        return "absolute path; content paths are relative to the content folder";
    if (path.find('\\') != std::string_view::npos) return "\"\\\" in path; content paths use \"/\"";
    if (path.find('\0') != std::string_view::npos) return "NUL character in path";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return "\"..\" climbs out of the content folder";
        start = end + 1;
    }
    return std::nullopt;
}

// A content path under the content folder `root` ("" for the working folder).
inline std::string InContent(const std::string& root, const std::string& path) {
    return root.empty() ? path : root + "/" + path;
}

}  // namespace eng
