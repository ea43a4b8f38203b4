/*
 * Parses marker text line by line into records kept in file order. The kind decides what follows
 * the label: nothing for a backdrop, two corners for a band, one point for the rest. The first
 * malformed line ends the parse with an exception.
 */
#include "markers.h"

#include <sstream>

#include "files.h"

namespace datatool {

std::vector<Marker> parse_markers(const std::string& text, const std::string& source) {
    static const char* const kinds[] = {"soldier", "entry", "creature", "object", "pickup", "band", "backdrop"};
    std::vector<Marker> out;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        auto fail = [&](const std::string& why) {
            throw Error(source + ":" + std::to_string(n) + ": " + why);
        };
        auto hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        Marker m;
        // Blank and comment-only lines are skipped here but already counted, so reported line
        // numbers match the file.
        if (!(ls >> m.terrain)) continue;
        if (!(ls >> m.kind >> m.label)) fail("expected TERRAIN KIND LABEL ...");
        bool known = false;
        for (const char* k : kinds) known = known || m.kind == k;
        if (!known) fail("unknown kind '" + m.kind + "'");
        if (m.kind == "backdrop") {
            if (m.label.find('/') == std::string::npos) fail("a backdrop is LIST/PICTURE");
        } else if (m.is_band()) {
            if (!(ls >> m.x0 >> m.y0 >> m.x1 >> m.y1)) fail("a band needs X0 Y0 X1 Y1");
            if (m.x1 < m.x0 || m.y1 < m.y0) fail("a band needs X0 <= X1 and Y0 <= Y1");
        } else {
            if (!(ls >> m.x0 >> m.y0)) fail("a marker needs X Y");
            m.x1 = m.x0, m.y1 = m.y0;
        }
        std::string extra;
        // This also catches fractions: for a last coordinate of 12.5 the integer read stops after
        // 12 and leaves ".5" here.
        if (ls >> extra) fail("unexpected '" + extra + "'");
        out.push_back(m);
    }
    return out;
}

}  // namespace datatool
