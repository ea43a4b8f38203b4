// The game's words in every language: po/cs.po holds every text the game
// draws, its Czech form being the key; po/LANG.po gives each its form in
// another language. They are read here (no gettext at run time: the game
// reads one small file, docs/formats.md) and a language that lacks a text
// stops the build, naming it.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "build.h"
#include "text_format.h"

namespace datatool {

namespace {

struct Entry {
    std::string ctxt, id, str;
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
        else if (!cur.ctxt.empty() && !cur.line) throw Error(file.string() + ":" + std::to_string(n) + ": msgctxt without its msgid");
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
        } else if (line.rfind("msgid_plural", 0) == 0 || line.rfind("msgstr[", 0) == 0) {
            throw Error(where + ": the game's texts have no plurals");
        } else if (line.rfind("msgctxt ", 0) == 0) {
            finish();
            cur.ctxt = unquote(line.substr(7), where);
            if (cur.ctxt != picture_context && cur.ctxt != page_context)
                throw Error(where + ": the only contexts are \"" + picture_context + "\" and \"" + page_context + "\"");
            target = &cur.ctxt;
        } else if (line.rfind("msgid ", 0) == 0) {
            if (target != &cur.ctxt) finish();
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

// The key of an entry: its Czech text, after its context when it has one.
std::string key_of(const Entry& e) { return e.ctxt.empty() ? e.id : e.ctxt + "\x04" + e.id; }

// The entry as messages name it.
std::string named(const Entry& e) { return "\"" + e.id + "\"" + (e.ctxt.empty() ? "" : " (" + e.ctxt + ")"); }

int count_of(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + what.size())) ++n;
    return n;
}

// A text as the game takes it (text_format.h): UTF-8 without control
// characters, and no longer than the game's limit for a text it draws.
void check_text(const Entry& e, const std::string& text, const fs::path& file) {
    // The words in pictures are drawn into the pictures here, and the page's
    // by the browser, not by the game: only their characters are held to the
    // rule.
    const std::string problem = e.ctxt.empty() ? plat::text_problem(text) : plat::utf8_text_problem(text);
    if (!problem.empty())
        throw Error(file.string() + ":" + std::to_string(e.line) + ": the text " + (text == e.id ? "" : "of ") +
                    named(e) + " " + problem);
}

// Where an entry's words go by its context.
std::map<std::string, std::string>& words_of(Words& w, const Entry& e) {
    if (e.ctxt.empty()) return w.texts;
    return e.ctxt == picture_context ? w.pictures : w.page;
}

// A text as a JSON string.
std::string json(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '<') out += "\\u003c";  // never a tag, whatever the page does with the file
        else out += char(c);
    }
    return out + "\"";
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

std::vector<fs::path> po_files(const fs::path& dir) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".po") files.push_back(e.path());
    if (ec) throw Error("cannot read the folder " + dir.string() + ": " + ec.message());
    std::sort(files.begin(), files.end());
    return files;
}

Translations read_translations(const fs::path& dir) {
    // The Czech texts are the keys, and Czech draws them as they are.
    const fs::path source = dir / "cs.po";
    const std::vector<Entry> czech = read_po(source);
    std::map<std::string, const Entry*> keys;
    for (const Entry& e : czech) {
        if (!e.str.empty() && e.str != e.id)
            throw Error(source.string() + ":" + std::to_string(e.line) + ": the Czech text " + named(e) +
                        " is its own translation (msgstr empty or the same)");
        if (!keys.emplace(key_of(e), &e).second)
            throw Error(source.string() + ":" + std::to_string(e.line) + ": " + named(e) + " twice");
        check_text(e, e.id, source);
    }
    Translations all;
    for (const fs::path& f : po_files(dir)) {
        const std::string code = f.stem().string();
        // The code names a folder of the game data and an entry of the
        // settings file; the game refuses any other.
        if (!plat::is_language_code(code))
            throw Error(f.string() + ": a language's file is named by its code, two or three small letters");
        Words& words = all[code];
        if (f == source) {
            for (const Entry& e : czech) words_of(words, e)[e.id] = e.id;
            continue;
        }
        std::set<std::string> done;
        for (const Entry& e : read_po(f)) {
            const std::string where = f.string() + ":" + std::to_string(e.line);
            if (!keys.count(key_of(e))) throw Error(where + ": " + named(e) + " is no text of " + source.string());
            if (e.fuzzy || e.str.empty()) continue;  // said below as missing
            if (count_of(e.str, "%s") != count_of(e.id, "%s"))
                throw Error(where + ": the translation of " + named(e) + " must keep its %s");
            check_text(e, e.str, f);
            words_of(words, e)[e.id] = e.str;
            done.insert(key_of(e));
        }
        std::string missing;
        int count = 0;
        for (const Entry& e : czech)
            if (!done.count(key_of(e))) {
                missing += "\n  " + named(e) + " (" + source.string() + ":" + std::to_string(e.line) + ")";
                ++count;
            }
        if (count)
            throw Error(f.string() + ": " + std::to_string(count) + " text" + (count > 1 ? "s" : "") +
                        " not translated (a fuzzy one counts as not):" + missing);
    }
    return all;
}

void build_texts(const BuildOptions& opt) {
    if (opt.po.empty()) return;
    const fs::path out = opt.out / "data" / "texty.dat";
    const std::vector<fs::path> files = po_files(opt.po);
    Inputs in;
    in.add(opt.po);
    in.add(opt.self);
    for (const auto& f : files) in.add(f);
    const fs::path page = opt.out / "page-texts.js";
    if (!in.stale(out) && !in.stale(page)) return;

    // Only the texts the game draws: the words in pictures are drawn into
    // each language's pictures (wordpics.cpp).
    std::string data(plat::texts_magic, 8);
    const Translations all = read_translations(opt.po);
    put_u32(data, all.size());
    for (const auto& [code, words] : all) {
        put_u16(data, code.size(), "the language's name " + code);
        data += code;
        put_u32(data, words.texts.size());
        for (const auto& [id, str] : words.texts) {
            put_u16(data, id.size(), "\"" + id + "\"");
            data += id;
            put_u16(data, str.size(), "the translation of \"" + id + "\"");
            data += str;
        }
    }
    write_file(out, data);

    // The page's words, as a script the page loads before its own.
    std::string js =
        "// The web page's own words in every language of po/*.po, by their Czech\n"
        "// form; written by the data tool (vysadek-data), do not edit.\n"
        "window.vysadekPageTexts = {";
    bool first_language = true;
    for (const auto& [code, words] : all) {
        js += std::string(first_language ? "" : ",") + "\n  " + json(code) + ": {";
        first_language = false;
        bool first = true;
        for (const auto& [id, str] : words.page) {
            js += std::string(first ? "" : ",") + "\n    " + json(id) + ": " + json(str);
            first = false;
        }
        js += "\n  }";
    }
    js += "\n};\n";
    write_file(page, js);
}

}  // namespace datatool
