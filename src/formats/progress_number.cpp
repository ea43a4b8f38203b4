#include "progress_number.h"

namespace plat {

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

}  // namespace plat
