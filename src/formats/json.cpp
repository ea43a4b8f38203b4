#include "json.h"

#include <cstdint>

#include "text_format.h"

namespace plat {

std::string json_string(const std::string& s) {
    // Valid JSON whatever it is given: every control character escaped, and
    // each byte that starts no UTF-8 character written as U+FFFD.
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        uint32_t cp = 0;
        const size_t n = utf8_length(s, i, cp);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += char(cp);
        } else if (is_control(cp)) {
            // Control characters are C0, DEL and C1: two hex digits.
            static const char hex[] = "0123456789abcdef";
            out += "\\u00";
            out += hex[cp >> 4 & 15];
            out += hex[cp & 15];
        } else {
            out.append(s, i, n);
        }
        i += n;
    }
    return out + "\"";
}

}  // namespace plat
