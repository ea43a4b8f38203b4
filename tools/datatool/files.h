// File helpers of the data tool: reading and writing whole files, and the
// "is this output older than any of its inputs" test that keeps rebuilds quick.
#pragma once
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace datatool {

// Every failure of the tool is one of these; the message names the file.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string read_file(const fs::path& p);
// Writes through a temporary file and a rename, so an interrupted build never
// leaves a half-written output that would look up to date. Creates the folder.
void write_file(const fs::path& p, const void* data, size_t size);
inline void write_file(const fs::path& p, const std::string& s) { write_file(p, s.data(), s.size()); }
inline void write_file(const fs::path& p, const std::vector<uint8_t>& v) {
    write_file(p, v.data(), v.size());
}

// A set of inputs of one output. Missing inputs are allowed (a missing source
// is replaced by a placeholder); adding or removing one changes the mtime of
// its folder, so folders of optional sources are added as inputs too.
class Inputs {
public:
    void add(const fs::path& p);
    // True when `out` is missing or older than any existing input.
    bool stale(const fs::path& out) const;
private:
    fs::file_time_type newest_ = fs::file_time_type::min();
};

// The running tool's own executable (an input of every output), or empty.
fs::path self_path(const char* argv0);

}  // namespace datatool
