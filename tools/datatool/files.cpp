/*
 * Reads and writes whole files, judges by modification times whether an output needs rebuilding,
 * and finds the running executable. Inputs keeps just the newest time it has seen, so every input
 * must be added before stale is asked.
 */
#include "files.h"

#include <fstream>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace datatool {

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    if (!f) throw Error("cannot read " + p.string());
    std::ostringstream ss;
    ss << f.rdbuf();
    if (f.bad()) throw Error("cannot read " + p.string());
    return ss.str();
}

void write_file(const fs::path& p, const void* data, size_t size) {
    std::error_code ec;
    if (p.has_parent_path()) {
        fs::create_directories(p.parent_path(), ec);
        if (ec) throw Error("cannot create the folder " + p.parent_path().string() + ": " + ec.message());
    }
    fs::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) throw Error("cannot write " + tmp.string());
        f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Closing flushes the buffer, so a full disk shows in the stream's state before the rename
        // replaces the previous output.
        f.close();
        if (!f) throw Error("cannot write " + tmp.string());
    }
    fs::rename(tmp, p, ec);
    if (ec) {
        fs::remove(tmp, ec);
        throw Error("cannot write " + p.string());
    }
}

void Inputs::add(const fs::path& p) {
    std::error_code ec;
    auto t = fs::last_write_time(p, ec);
    // An input whose time cannot be read, such as an empty path, leaves the newest time as it was.
    if (!ec && t > newest_) newest_ = t;
}

bool Inputs::stale(const fs::path& out) const {
    std::error_code ec;
    auto t = fs::last_write_time(out, ec);
    if (ec) return true;
    return t < newest_;
}

fs::path self_path(const char* argv0) {
    std::error_code ec;
#ifdef _WIN32
    wchar_t buf[32768];
    DWORD n = GetModuleFileNameW(nullptr, buf, 32768);
    // A return value equal to the buffer size means the path was cut off, so it is not used.
    if (n > 0 && n < 32768) return fs::path(std::wstring(buf, n));
#else
    auto p = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return p;
#endif
    if (argv0 && *argv0) {
        auto abs = fs::absolute(argv0, ec);
        if (!ec && fs::exists(abs, ec)) return abs;
    }
    return {};
}

}  // namespace datatool
