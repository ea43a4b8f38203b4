#include "settings.h"

#include <optional>

#include "error.h"
#include "filenames.h"
#include "textfile.h"

namespace plat {

Settings read_settings_file(const std::string& path, std::vector<std::string>& warnings) {
    const FileKind kind = file_kind(path);
    if (kind == FileKind::Missing) return Settings{};
    if (kind != FileKind::File) {
        warnings.push_back(path + " is not a file; the default settings are used");
        return Settings{};
    }
    std::string why;
    const std::optional<std::string> text = read_file(path, &why);
    if (!text) {
        warnings.push_back("cannot read " + path + " (" + why + "); the default settings are used");
        return Settings{};
    }
    return parse_settings(*text, path, warnings);
}

void write_settings_file(const std::string& path, const Settings& s) {
    // A folder that cannot be made fails the write, which names the file.
    const std::string parent = parent_folder(path);
    if (!parent.empty()) make_folders(parent);
    replace_file(path, format_settings(s));
}

}  // namespace plat
