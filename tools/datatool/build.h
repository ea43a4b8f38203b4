// The steps of `vysadek-data build`, each skipping the outputs that are up to
// date. All throw Error, naming the file involved, on failure.
#pragma once
#include "catalogue.h"
#include "files.h"

#include <map>
#include <string>
#include <vector>

namespace datatool {

struct BuildOptions {
    fs::path assets;  // the assets/ folder
    fs::path out;     // the game directory
    fs::path review;  // the review folder
    fs::path po;      // the translations (cs.po and one LANG.po each); empty: none built
    fs::path self;    // the tool's executable, an input of every output (may be empty)
    bool strict = false;
};

// Every picture list (data/*.dat). Prints one warning line per list that
// used placeholders.
void build_piclists(const catalogue::Catalogue& cat, const BuildOptions& opt);

// Every terrain map (levely/*.bmp). Prints one warning line when
// placeholders were used.
void build_terrains(const catalogue::Catalogue& cat, const BuildOptions& opt);

// The progress file, only when it does not exist yet.
void build_progress(const catalogue::Catalogue& cat, const BuildOptions& opt);

// The texts of every language (data/texty.dat) from the .po files: a
// language that lacks a text of cs.po fails, naming the text. The web
// page's words go to page-texts.js beside data/ (the page shows them before
// the game has loaded).
void build_texts(const BuildOptions& opt);

// Every language's words (po/*.po): the texts the game draws, the words
// in pictures (msgctxt "obrázek") and the web page's own words (msgctxt
// "stránka"), each by its Czech form. Throws Error naming the file and each
// text a language lacks.
inline const char* const picture_context = "obrázek";
inline const char* const page_context = "stránka";
struct Words {
    std::map<std::string, std::string> texts, pictures, page;
};
using Translations = std::map<std::string, Words>;  // by language code
Translations read_translations(const fs::path& po_dir);
std::vector<fs::path> po_files(const fs::path& po_dir);

// Each language's picture lists whose pictures hold words
// (data/LANG/NAME.dat): the same SVG sources with the words translated and
// fitted to their room. Needs the Czech lists built first.
void build_word_pictures(const catalogue::Catalogue& cat, const BuildOptions& opt);

// The contact sheets of the picture lists and the terrain review pictures.
void build_reviews(const catalogue::Catalogue& cat, const BuildOptions& opt);

}  // namespace datatool
