// Text as a JSON string, for the trace and the journal.
#pragma once
#include <string>

namespace plat {

// `s` quoted as a JSON string: valid JSON whatever it holds (control
// characters escaped, a byte that starts no UTF-8 character as U+FFFD).
std::string json_string(const std::string& s);

}  // namespace plat
