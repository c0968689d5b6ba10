// Prints the window pixel at the centre of the first active object of that name in a headless dump, for
// driving the real window with synthetic clicks:  where DUMP NAME WIDTH HEIGHT  ->  "X Y"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    std::ifstream in(argv[1]);
    nlohmann::json dump = nlohmann::json::parse(in, nullptr, false);
    if (!dump.is_object()) return 1;
    const float w = std::atof(argv[3]), h = std::atof(argv[4]);
    const float scale = std::min(w / 3840, h / 2160);
    for (auto& o : dump["objects"])
        if ((o["name"] == argv[2] || o["path"] == argv[2]) && o["activeInHierarchy"].get<bool>()) {
            float x = o["position"][0].get<float>(), y = o["position"][1].get<float>();
            std::printf("%d %d\n", static_cast<int>(w / 2 + x * scale), static_cast<int>(h / 2 - y * scale));
            return 0;
        }
    return 1;
}
