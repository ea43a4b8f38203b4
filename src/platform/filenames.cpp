/*
 * Converts between UTF-8 strings and the system's own file names, and opens files by UTF-8 name.
 * Windows goes through wide characters; elsewhere the bytes pass unchanged.
 */
#include "filenames.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace plat {

#ifdef _WIN32

std::filesystem::path native_path(const std::string& utf8) {
    // The char8_t string tells path that the bytes are UTF-8, not the system code page.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_path(const std::filesystem::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

namespace {
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    // The first call only measures; the explicit length keeps a terminator out of n.
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    return w;
}
}  // namespace

std::FILE* open_file(const std::string& utf8, const char* mode) {
    return _wfopen(wide(utf8).c_str(), wide(mode).c_str());
}

#else

std::filesystem::path native_path(const std::string& utf8) { return std::filesystem::path(utf8); }

std::string utf8_path(const std::filesystem::path& path) { return path.string(); }

std::FILE* open_file(const std::string& utf8, const char* mode) { return std::fopen(utf8.c_str(), mode); }

#endif

}  // namespace plat
