// The game's words in every language: po/cs.po holds every text the game
// draws, its Czech form being the key; po/LANG.po gives each its form in
// another language. They are read here (no gettext at run time: the game
// reads one small file, docs/formats.md) and a language that lacks a text
// stops the build, naming it.
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "build.h"

namespace datatool {

namespace {

struct Entry {
    std::string id, str;
    bool fuzzy = false;
    bool c_format = false;
    int line = 0;  // of its msgid
};

// A quoted PO string: its escapes undone.
std::string unquote(const std::string& s, const std::string& where) {
    const size_t a = s.find('"'), b = s.rfind('"');
    if (a == std::string::npos || b == a) throw Error(where + ": a string in quotes was expected");
    std::string out;
    for (size_t i = a + 1; i < b; ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= b) throw Error(where + ": a lone backslash");
        switch (s[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default: throw Error(where + ": unknown escape \\" + std::string(1, s[i]));
        }
    }
    return out;
}

// The entries of a PO file, header and obsolete ones left out.
std::vector<Entry> read_po(const fs::path& file) {
    std::istringstream in(read_file(file));
    std::vector<Entry> entries;
    Entry cur;
    bool flags_fuzzy = false, flags_c = false;
    std::string* target = nullptr;
    int n = 0;
    auto finish = [&]() {
        if (cur.line && !cur.id.empty()) entries.push_back(cur);
        cur = Entry{};
        target = nullptr;
    };
    for (std::string line; std::getline(in, line);) {
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string where = file.string() + ":" + std::to_string(n);
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line = line.substr(first);
        if (line.rfind("#,", 0) == 0) {
            flags_fuzzy |= line.find("fuzzy") != std::string::npos;
            flags_c |= line.find("c-format") != std::string::npos && line.find("no-c-format") == std::string::npos;
        } else if (line[0] == '#') {
            continue;  // comments, references, obsolete entries (#~)
        } else if (line.rfind("msgid_plural", 0) == 0 || line.rfind("msgctxt", 0) == 0 ||
                   line.rfind("msgstr[", 0) == 0) {
            throw Error(where + ": the game's texts have no plurals or contexts");
        } else if (line.rfind("msgid ", 0) == 0) {
            finish();
            cur.line = n;
            cur.fuzzy = flags_fuzzy;
            cur.c_format = flags_c;
            flags_fuzzy = flags_c = false;
            cur.id = unquote(line.substr(5), where);
            target = &cur.id;
        } else if (line.rfind("msgstr ", 0) == 0) {
            if (!cur.line || target != &cur.id) throw Error(where + ": msgstr without its msgid");
            cur.str = unquote(line.substr(6), where);
            target = &cur.str;
        } else if (line[0] == '"') {
            if (!target) throw Error(where + ": a string outside an entry");
            *target += unquote(line, where);
        } else {
            throw Error(where + ": cannot read '" + line + "'");
        }
    }
    finish();
    return entries;
}

int count_of(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
    return n;
}

void put_u16(std::string& out, size_t v, const std::string& what) {
    if (v > 0xFFFF) throw Error(what + " is too long");
    out += char(v & 0xFF);
    out += char(v >> 8 & 0xFF);
}
void put_u32(std::string& out, size_t v) {
    for (int i = 0; i < 4; ++i) out += char(v >> (8 * i) & 0xFF);
}

}  // namespace

void build_texts(const BuildOptions& opt) {
    if (opt.po.empty()) return;
    const fs::path source = opt.po / "cs.po";
    const fs::path out = opt.out / "data" / "texty.dat";
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(opt.po, ec))
        if (e.path().extension() == ".po") files.push_back(e.path());
    if (ec) throw Error("cannot read the folder " + opt.po.string() + ": " + ec.message());
    std::sort(files.begin(), files.end());
    Inputs in;
    in.add(opt.po);
    in.add(opt.self);
    for (const auto& f : files) in.add(f);
    if (!in.stale(out)) return;

    // The Czech texts are the keys, and Czech draws them as they are.
    const std::vector<Entry> czech = read_po(source);
    std::map<std::string, const Entry*> keys;
    for (const Entry& e : czech) {
        if (!e.str.empty() && e.str != e.id)
            throw Error(source.string() + ":" + std::to_string(e.line) + ": the Czech text \"" + e.id +
                        "\" is its own translation (msgstr empty or the same)");
        if (!keys.emplace(e.id, &e).second)
            throw Error(source.string() + ":" + std::to_string(e.line) + ": \"" + e.id + "\" twice");
    }

    std::string data("VYSTXT1\0", 8);
    put_u32(data, files.size());
    for (const fs::path& f : files) {
        const std::string code = f.stem().string();
        std::map<std::string, std::string> words;
        if (f == source) {
            for (const Entry& e : czech) words[e.id] = e.id;
        } else {
            for (const Entry& e : read_po(f)) {
                const std::string where = f.string() + ":" + std::to_string(e.line);
                if (!keys.count(e.id))
                    throw Error(where + ": \"" + e.id + "\" is no text of " + source.string());
                if (e.fuzzy || e.str.empty()) continue;  // said below as missing
                if (count_of(e.str, "%s") != count_of(e.id, "%s"))
                    throw Error(where + ": the translation of \"" + e.id + "\" must keep its %s");
                words[e.id] = e.str;
            }
            std::string missing;
            int count = 0;
            for (const Entry& e : czech)
                if (!words.count(e.id)) {
                    missing += "\n  \"" + e.id + "\" (" + source.string() + ":" + std::to_string(e.line) + ")";
                    ++count;
                }
            if (count)
                throw Error(f.string() + ": " + std::to_string(count) + " text" + (count > 1 ? "s" : "") +
                            " not translated (a fuzzy one counts as not):" + missing);
        }
        put_u16(data, code.size(), f.string() + ": the language's name");
        data += code;
        put_u32(data, words.size());
        for (const auto& [id, str] : words) {
            put_u16(data, id.size(), "\"" + id + "\"");
            data += id;
            put_u16(data, str.size(), "the translation of \"" + id + "\"");
            data += str;
        }
    }
    write_file(out, data);
}

}  // namespace datatool
