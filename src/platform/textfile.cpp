#include "textfile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "error.h"

namespace plat {

std::optional<int> read_first_int(const std::string& game_file) {
    std::ifstream f(resolve(game_file), std::ios::binary);
    if (!f) return std::nullopt;
    std::string line;
    if (!std::getline(f, line)) return std::nullopt;
    return parse_first_int(line);
}

std::optional<int> parse_first_int(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
    size_t digits = i;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == digits) return std::nullopt;
    if (i < line.size() && line[i] != '\r' && line[i] != ' ' && line[i] != '\t') return std::nullopt;
    try {
        long long v = std::stoll(line.substr(start, i - start));
        if (v > 2147483647LL || v < -2147483648LL) return std::nullopt;
        return int(v);
    } catch (...) {
        return std::nullopt;
    }
}

void write_number_line(const std::string& game_file, int value) {
    const std::string path = resolve(game_file);
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) throw Error("cannot write " + tmp);
        f << value << "\r\n";
        f.flush();
        if (!f) throw Error("cannot write " + tmp);
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        throw Error("cannot replace " + path);
    }
}

}  // namespace plat
