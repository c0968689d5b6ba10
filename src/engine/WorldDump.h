#pragma once
#include <nlohmann/json.hpp>

#include "World.h"

namespace eng {

// The world's state as the headless driver's `dump` writes it (see the README). With screenPoints, each
// object also has `screen` [x, y, w, h]: its rectangle on screen, in window pixels divided by screenPoints
// (the page's CSS pixels in the browser), for a test that touches what it sees.
nlohmann::json DumpWorld(World& world, float screenPoints = 0);

}  // namespace eng
