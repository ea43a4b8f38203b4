#include "filenames.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace plat {

namespace fs = std::filesystem;

#ifdef _WIN32

fs::path native_path(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::string utf8_path(const fs::path& path) {
    const std::u8string s = path.u8string();
    return std::string(s.begin(), s.end());
}

namespace {
std::wstring wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), w.data(), n);
    return w;
}
int process_id() { return _getpid(); }
}  // namespace

std::FILE* open_file(const std::string& utf8, const char* mode) {
    return _wfopen(wide(utf8).c_str(), wide(mode).c_str());
}

#else

fs::path native_path(const std::string& utf8) { return fs::path(utf8); }

std::string utf8_path(const fs::path& path) { return path.string(); }

namespace {
int process_id() { return int(getpid()); }
}  // namespace

std::FILE* open_file(const std::string& utf8, const char* mode) { return std::fopen(utf8.c_str(), mode); }

#endif

FileKind file_kind(const std::string& utf8) {
    std::error_code ec;
    const fs::file_status st = fs::status(native_path(utf8), ec);
    if (ec || !fs::exists(st)) return FileKind::Missing;
    if (fs::is_regular_file(st)) return FileKind::File;
    if (fs::is_directory(st)) return FileKind::Folder;
    return FileKind::Other;
}

std::optional<std::uintmax_t> file_size(const std::string& utf8) {
    std::error_code ec;
    const std::uintmax_t n = fs::file_size(native_path(utf8), ec);
    if (ec) return std::nullopt;
    return n;
}

bool open_for_write(std::ofstream& f, const std::string& utf8) {
    f.open(native_path(utf8), std::ios::binary | std::ios::trunc);
    return bool(f);
}

std::optional<std::string> read_file(const std::string& utf8, std::string* why) {
    errno = 0;
    std::FILE* f = open_file(utf8, "rb");
    if (!f) {
        if (why) *why = errno ? std::strerror(errno) : "it cannot be opened";
        return std::nullopt;
    }
    std::string text;
    if (const auto n = file_size(utf8)) text.reserve(size_t(*n));
    char buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    // A folder opens like a file on some systems and then fails to read.
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) {
        if (why) *why = err ? std::strerror(err) : "it cannot be read";
        return std::nullopt;
    }
    return text;
}

bool make_folders(const std::string& utf8) {
    std::error_code ec;
    fs::create_directories(native_path(utf8), ec);
    return file_kind(utf8) == FileKind::Folder;
}

std::string rename_file(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(native_path(from), native_path(to), ec);
    return ec ? ec.message() : "";
}

bool remove_file(const std::string& utf8) {
    std::error_code ec;
    return fs::remove(native_path(utf8), ec);
}

bool copy_file_to_new(const std::string& from, const std::string& to) {
    std::error_code ec;
    return fs::copy_file(native_path(from), native_path(to), fs::copy_options::none, ec) && !ec;
}

std::vector<std::string> folder_entries(const std::string& utf8) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(native_path(utf8), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) names.push_back(utf8_path(it->path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::string parent_folder(const std::string& utf8) { return utf8_path(native_path(utf8).parent_path()); }

std::string last_part(const std::string& utf8) { return utf8_path(native_path(utf8).filename()); }

std::string temporary_name(const std::string& path) {
    static std::atomic<unsigned> count{0};
    return path + "." + std::to_string(process_id()) + "-" + std::to_string(++count) + ".tmp";
}

}  // namespace plat
