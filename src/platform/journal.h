// The event journal: when enabled, every picture drawn, every text drawn and
// every wave or music operation is recorded in order, for the headless
// runner's --trace-events and for tests.
#pragma once
#include <string>
#include <vector>

#include "formats/json.h"

namespace plat {

struct Journal {
    bool enabled = false;
    std::vector<std::string> events;  // each a JSON array, e.g. ["pic","zelvan","demo",0,0]
    void add(std::string json_array) {
        if (enabled) events.push_back(std::move(json_array));
    }
};

Journal& journal();

}  // namespace plat
