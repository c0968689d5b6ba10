// libFuzzer target for the loaders: any bytes read as one of the default content's scene files (the parts,
// records and pictures it names coming from the content folder), built, started and played for a few frames;
// or read as a content record of each kind. Whatever the bytes, the game reports faults and goes on: an
// exception that escapes, a crash or a sanitizer report is a finding.
#include <cstdint>
#include <memory>
#include <string>

#include "ContentJson.h"
#include "ContentRecords/Memo.h"
#include "ContentRecords/Slowa.h"
#include "ContentRecords/Sylaby.h"
#include "ContentRecords/Zdania.h"
#include "ContentRecords/Zwroty.h"
#include "Driver.h"
#include "Registration.h"
#include "World.h"

#ifndef BRUMELKA_CONTENT
#define BRUMELKA_CONTENT "content"
#endif

namespace {

// One game for many inputs; made afresh now and then so that what inputs leave behind (faults, cached
// names) stays bounded.
struct Game {
    eng::HeadlessSdl sdl;
    std::unique_ptr<eng::World> world;
    std::unique_ptr<eng::Headless> driver;
    int inputs = 0;

    void Fresh() {
        driver.reset();  // it draws the world it was made for
        world = std::make_unique<eng::World>(BRUMELKA_CONTENT);
        brumelka::SetUpGameWorld(*world);
        world->faultsToStderr = false;
        world->assets.decodeAhead = false;
        // A request to it fails at once, without opening libcurl: its opening thread would otherwise still
        // run when the fuzzer ends the process without taking the game down (the reply has its own fuzz
        // target).
        world->http.endpointOverride = "https://fuzz.invalid/register.php";
        world->Seed(1);
        world->Boot();
        driver = std::make_unique<eng::Headless>(*world, 160, 90);
        inputs = 0;
    }
};

Game* g_game = nullptr;

template <class Record>
void ReadRecord(const std::string& text, eng::Assets& assets) {
    try {
        auto record = Record::FromJson(eng::ParseContentJson(text, "packs/fuzz/Record.json"),
                                       "packs/fuzz/Record.json", assets);
        (void)record;
    } catch (const eng::ContentFault&) {
        // a fault named: what the game does with it
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_game = new Game;
    g_game->Fresh();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (++g_game->inputs > 400) g_game->Fresh();
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::World& world = *g_game->world;
    eng::Headless& driver = *g_game->driver;
    // The length picks what the bytes stand for, so that every seed reaches every reader as it mutates.
    const size_t target = size % 16;
    if (target < 11) {
        if (!world.LoadSceneNow(static_cast<int>(target % world.sceneCount()), &text)) return 0;
        driver.drawFrames = size % 7 == 0;  // now and then drawn, as the window would
        driver.Frames(2);
        driver.TapAt({0, 0});
        driver.Press({-900, -500});
        driver.Move({900, 500});
        driver.Release();
        return 0;
    }
    switch (target) {
        case 11:
            ReadRecord<brumelka::Memo>(text, world.assets);
            break;
        case 12:
            ReadRecord<brumelka::Slowa>(text, world.assets);
            break;
        case 13:
            ReadRecord<brumelka::Sylaby>(text, world.assets);
            break;
        case 14:
            ReadRecord<brumelka::Zdania>(text, world.assets);
            break;
        default:
            ReadRecord<brumelka::Zwroty>(text, world.assets);
            break;
    }
    return 0;
}
