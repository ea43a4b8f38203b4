#include "platform/texts.h"

#include <cstring>

#include "platform/error.h"
#include "platform/filenames.h"
#include "platform/listfile.h"

namespace plat {

namespace {

std::string g_language = "cs";
std::map<std::string, std::string> g_words;  // empty for Czech

}  // namespace

namespace {

// A language's own picture lists (data/LANG/NAME.dat, the pictures with
// words) stand in for the Czech ones (data/NAME.dat) of the same name.
void use_pictures(const std::string& code) {
    static std::vector<std::string> redirected;
    for (const std::string& name : redirected) redirect(name, "");
    redirected.clear();
    if (code == "cs") return;
    // The folder's and the files' names as UTF-8 both ways: a game folder
    // named "Hry-Výsadek-ž" keeps its English pictures on Windows too.
    const std::string folder = resolve("data/" + code);
    for (const std::string& file : folder_entries(folder)) {
        if (file.size() <= 4 || file.compare(file.size() - 4, 4, ".dat") != 0) continue;
        const std::string name = "data/" + file;
        redirect(name, folder + "/" + file);
        redirected.push_back(name);
    }
}

}  // namespace

void use_language(const std::string& code) {
    if (code == "cs") {
        g_language = code;
        g_words.clear();
        use_pictures(code);
        return;
    }
    // The file is parsed and the code looked up before any shared state changes, so a throw leaves
    // the current language in place.
    const std::string path = resolve("data/texty.dat");
    TextCatalogue cat = parse_texts(read_whole_file(path), path);
    auto it = cat.find(code);
    if (it == cat.end()) {
        std::string known;
        for (const auto& [c, w] : cat) known += (known.empty() ? "" : ", ") + c;
        throw Error(path + " has no language '" + code + "' (it has " + known + ")");
    }
    g_language = code;
    g_words = std::move(it->second);
    use_pictures(code);
}

const std::string& language() { return g_language; }

namespace {

// The languages of the game data and their names, read once per game folder
// (the settings screen asks every tick).
struct Names {
    std::string path;
    std::vector<std::string> codes;
    std::map<std::string, std::string> names;
};

const Names& names() {
    static Names n;
    const std::string path = resolve("data/texty.dat");
    if (n.path == path && !n.codes.empty()) return n;
    Names read;
    read.path = path;
    read.codes = {"cs"};
    read.names["cs"] = N_("čeština");
    // Without the file the game speaks Czech only (asking for another
    // language says why); a damaged one stops the game, naming it, and is
    // not taken for Czech only when asked again.
    if (file_kind(path) != FileKind::Missing) {
        for (const auto& [code, words] : parse_texts(read_whole_file(path), path)) {
            if (code != "cs") read.codes.push_back(code);
            auto it = words.find(N_("čeština"));
            if (it != words.end()) read.names[code] = it->second;
        }
    }
    n = std::move(read);
    return n;
}

}  // namespace

std::vector<std::string> languages() { return names().codes; }

std::string language_name(const std::string& code) {
    const Names& n = names();
    auto it = n.names.find(code);
    return it == n.names.end() ? code : it->second;
}

std::string tr(const std::string& czech) {
    if (g_words.empty()) return czech;
    auto it = g_words.find(czech);
    return it == g_words.end() ? czech : it->second;
}

// Replaces the first "%s" only and inserts the value literally: "%s=pause" with "P" gives
// "P=pause". A text without "%s" comes back unchanged.
std::string fill(const std::string& text, const std::string& value) {
    std::string out = text;
    const size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}

}  // namespace plat
