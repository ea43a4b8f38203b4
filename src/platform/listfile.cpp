#include "listfile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "error.h"
#include "filenames.h"

namespace plat {

std::vector<uint8_t> read_whole_file(const std::string& path) {
    // A folder opens like a file on some systems and then fails to read;
    // refuse it (and every other non-file) by name first.
    const FileKind kind = file_kind(path);
    if (kind == FileKind::Missing) throw Error("cannot open " + path + " (it is missing)");
    if (kind != FileKind::File) throw Error("cannot read " + path + " (it is not a file)");
    std::FILE* f = open_file(path, "rb");
    if (!f) throw Error("cannot open " + path + " (" + std::strerror(errno) + ")");
    // Read at the size the file has now, in one go; a file that grows
    // meanwhile is read on to its end.
    std::vector<uint8_t> d(size_t(file_size(path).value_or(0)));
    size_t got = d.empty() ? 0 : std::fread(d.data(), 1, d.size(), f);
    d.resize(got);
    uint8_t buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) d.insert(d.end(), buf, buf + n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw Error("cannot read " + path);
    return d;
}

std::vector<ListItem> read_list_file(const std::string& path, const char magic[8], bool has_key) {
    return parse_list_file(read_whole_file(path), path, magic, has_key);
}

}  // namespace plat
