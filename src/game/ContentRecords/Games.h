#pragma once
// The games, one row each: the game, the content tool (build and check), the soak and the tests all read
// this table, so that a new game is its record kind, its manager, its scene, its word-list section and a
// row here.
#include <array>
#include <string>
#include <string_view>

#include "RecordKinds.h"

namespace brumelka {

struct GameColours {
    std::string_view main, dark, light;  // "#RRGGBB"
};

struct GameInfo {
    // The word-list section ([key N]) and games.txt's ([key]); the pack list packs/<phoneme>/<key>.json;
    // the spoken name and task snd/games/<key>_nazwa.ogg, <key>_opis.ogg; the picture img/games/<key>.png.
    std::string_view key;
    std::string_view title;  // its name where the adult reads it
    RecordKind record;
    bool boards;                  // a phoneme's records are a list of boards ([key N]); else one record
    std::string_view manager;     // its controller on BoardManager, as the scenes name it
    std::string_view packPrefix;  // its pack fields on the manager: prefix + phoneme index
    int scene;                    // index in scenes/scenes.json
    std::string_view sceneFile;
    std::string_view menuButton;  // its button in the phoneme menu
    bool echo;                    // its screen speaks a model the child repeats into the microphone
    std::string_view counted;     // what the check's summary counts of it for each phoneme
    std::string_view numbered;    // a board's recording in the corner's lists, before its number; empty:
                                  // named by its words
    std::string_view emoji;       // its button's picture
    GameColours colours;
};

inline constexpr std::array<GameInfo, 5> kGames = {{
    {.key = "memo",
     .title = "Memo",
     .record = {"Memo", "Memo.json", record_fields::memo},
     .boards = false,
     .manager = "MemoManager",
     .packPrefix = "memo_",
     .scene = 3,
     .sceneFile = "scenes/memo.json",
     .menuButton = "btnGameMemo",
     .echo = false,
     .counted = "memo",
     .numbered = "",
     .emoji = "🃏",
     .colours = {"#FF8A65", "#E96A45", "#FFE3D9"}},
    {.key = "slowa",
     .title = "Słowa",
     .record = {"Slowa", "Slowa.json", record_fields::slowa},
     .boards = true,
     .manager = "SlowaManager",
     .packPrefix = "slowa_",
     .scene = 4,
     .sceneFile = "scenes/slowa.json",
     .menuButton = "btnGameSlowa",
     .echo = true,
     .counted = "words",
     .numbered = "",
     .emoji = "🔤",
     .colours = {"#4FB3E8", "#2F93CB", "#DAF0FB"}},
    {.key = "sylaby",
     .title = "Sylaby",
     .record = {"Sylaby", "Sylaby.json", record_fields::sylaby},
     .boards = true,
     .manager = "SylabyManager",
     .packPrefix = "sylaby_",
     .scene = 5,
     .sceneFile = "scenes/sylaby.json",
     .menuButton = "btnGameSylaby",
     .echo = true,
     .counted = "syllables",
     .numbered = "",
     .emoji = "🗣️",
     .colours = {"#7CC35A", "#5CA23D", "#E3F4DA"}},
    {.key = "zdania",
     .title = "Zdania",
     .record = {"Zdania", "Zdania.json", record_fields::zdania},
     .boards = true,
     .manager = "ZdaniaManager",
     .packPrefix = "zdania_",
     .scene = 6,
     .sceneFile = "scenes/zdania.json",
     .menuButton = "btnGameZdania",
     .echo = true,
     .counted = "sentences",
     .numbered = "zdanie",
     .emoji = "💬",
     .colours = {"#A98BEA", "#8769CC", "#EEE7FC"}},
    {.key = "zwroty",
     .title = "Zwroty",
     .record = {"Zwroty", "Zwroty.json", record_fields::zwroty},
     .boards = true,
     .manager = "ZwrotyManager",
     .packPrefix = "zwroty_",
     .scene = 7,
     .sceneFile = "scenes/zwroty.json",
     .menuButton = "btnGameZwroty",
     .echo = false,
     .counted = "phrases",
     .numbered = "zwrot",
     .emoji = "🧩",
     .colours = {"#FFB547", "#E7952A", "#FFF0D6"}},
}};

// The game of that key, record kind, manager or scene index, or null.
inline const GameInfo* FindGameByKey(std::string_view key) {
    for (const GameInfo& game : kGames)
        if (game.key == key) return &game;
    return nullptr;
}
inline const RecordKind* FindRecordKind(std::string_view name) {
    for (const GameInfo& game : kGames)
        if (game.record.name == name) return &game.record;
    return nullptr;
}
inline const GameInfo* FindGameByManager(std::string_view manager) {
    for (const GameInfo& game : kGames)
        if (game.manager == manager) return &game;
    return nullptr;
}
inline const GameInfo* FindGameByScene(int scene) {
    for (const GameInfo& game : kGames)
        if (game.scene == scene) return &game;
    return nullptr;
}

// "a, b, c": what each row gives, for the messages that say what is known.
template <class Name>
std::string GameList(Name name, std::string_view separator = ", ") {
    std::string out;
    for (const GameInfo& game : kGames) out += (out.empty() ? "" : std::string(separator)) + name(game);
    return out;
}

}  // namespace brumelka
