// The level markers of the terrain review pictures (assets/levels/markers.txt):
// start positions of the soldier, creatures, objects and pickups, the section
// exits, and which backdrop goes under which terrain map.
#pragma once
#include <string>
#include <vector>

namespace datatool {

struct Marker {
    std::string terrain;  // "poz1", "poz3_2", ...
    std::string kind;     // soldier, entry, creature, object, pickup, band, backdrop
    std::string label;    // for a backdrop: "LIST/PICTURE"
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // a point is x0,y0; a band is inclusive x0..x1, y0..y1
    bool is_band() const { return kind == "band"; }
};

// Throws Error naming the file and line of a malformed line.
std::vector<Marker> parse_markers(const std::string& text, const std::string& source);

}  // namespace datatool
