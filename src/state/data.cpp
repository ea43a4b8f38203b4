/*
 * Keeps the one game record with its media lists and makes its contents readable by name. The
 * field, variable and table macros are expanded once for lookup and again for listing, so both
 * follow the same declarations. A lookup tries the plain variables first, then splits a table name
 * and passes the chosen record to the matching field_json. Empty text means "no such name" all the
 * way up, and variable_exists depends on that.
 */
#include "state/data.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

Game game;

plat::PictureList zbrane("zbrane"), zelvan("zelvan"), alien("alien"), poz("poz");
plat::WaveList DXWaveList1("DXWaveList1"), dily("dily");

int32_t game_random(int32_t n) {
    // The product wraps modulo 2^32 and the seed advances before use. From seed 0 the first step
    // gives 1, so the first draw is 0 for any positive n; the second seed, 134775814, gives 3 for
    // n = 100.
    game.rand_seed = game.rand_seed * 134775813u + 1u;
    return int32_t((uint64_t(game.rand_seed) * uint32_t(n)) >> 32);
}

namespace {

std::string json_value(int32_t v) { return std::to_string(v); }
std::string json_value(uint32_t v) { return std::to_string(v); }
std::string json_value(uint8_t v) { return std::to_string(unsigned(v)); }
std::string json_value(bool v) { return v ? "true" : "false"; }
std::string json_value(float v) {
    char buf[32];
    // Nine significant digits bring a float back exactly when parsed; a double needs seventeen.
    std::snprintf(buf, sizeof buf, "%.9g", double(v));
    return buf;
}
std::string json_value(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// "name[3].field" -> name, 3, field
bool split(const std::string& s, std::string& table, int& index, std::string& field) {
    auto open = s.find('['), close = s.find(']');
    // The length test comes before s[close + 1] is read: "a[0]" fails it, while "a[0]." passes
    // with an empty field that no record matches.
    if (open == std::string::npos || close == std::string::npos || close < open ||
        close + 2 > s.size() || s[close + 1] != '.')
        return false;
    table = s.substr(0, open);
    std::string num = s.substr(open + 1, close - open - 1);
    // Decimal digits only, no leading zero, short enough not to overflow;
    // the table's own size is checked by the caller.
    if (num.empty() || num.size() > 9 || num.find_first_not_of("0123456789") != std::string::npos ||
        (num.size() > 1 && num[0] == '0'))
        return false;
    index = std::stoi(num);
    field = s.substr(close + 2);
    return true;
}

template <class R>
std::string field_json(const R& r, const std::string& field);

template <>
std::string field_json(const actor& r, const std::string& field) {
#define F(type, name) if (field == #name) return json_value(r.name);
    VYSADEK_ACTOR_FIELDS(F)
#undef F
    return "";
}
template <>
std::string field_json(const shot& r, const std::string& field) {
#define F(type, name) if (field == #name) return json_value(r.name);
    VYSADEK_SHOT_FIELDS(F)
#undef F
    return "";
}
template <>
std::string field_json(const snowflake& r, const std::string& field) {
#define F(type, name) if (field == #name) return json_value(r.name);
    VYSADEK_SNOWFLAKE_FIELDS(F)
#undef F
    return "";
}

}  // namespace

std::string variable_json(const std::string& name) {
#define V(type, var) if (name == #var) return json_value(game.var);
    VYSADEK_VARIABLES(V)
#undef V
    std::string table, field;
    int index = 0;
    if (!split(name, table, index, field)) return "";
// The index is checked before the record is touched, so creatures[6] yields empty text.
#define T(type, var, count) \
    if (table == #var) return index >= 0 && index < (count) ? field_json(game.var[index], field) : std::string();
    VYSADEK_TABLES(T)
#undef T
    return "";
}

bool variable_exists(const std::string& name) { return !variable_json(name).empty(); }

std::vector<std::string> variable_names() {
    std::vector<std::string> names;
#define V(type, var) names.push_back(#var);
    VYSADEK_VARIABLES(V)
#undef V
    auto add = [&](const char* table, int count, const std::vector<const char*>& fields) {
        for (int i = 0; i < count; ++i)
            for (const char* f : fields) names.push_back(std::string(table) + "[" + std::to_string(i) + "]." + f);
    };
#define F(type, name) #name,
// The pasted name must match a local vector, so a new record type needs its own vector here and
// its own field_json.
#define T(type, var, count) add(#var, count, type##_fields);
    const std::vector<const char*> actor_fields{VYSADEK_ACTOR_FIELDS(F)};
    const std::vector<const char*> shot_fields{VYSADEK_SHOT_FIELDS(F)};
    const std::vector<const char*> snowflake_fields{VYSADEK_SNOWFLAKE_FIELDS(F)};
    VYSADEK_TABLES(T)
#undef T
#undef F
    return names;
}

int table_size(const std::string& table) {
#define T(type, var, count) \
    if (table == #var) return (count);
    VYSADEK_TABLES(T)
#undef T
    return 0;
}
