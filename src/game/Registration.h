#pragma once

namespace eng {
class World;
}

namespace brumelka {

// Readies a world to play the game's scenes: every component class of the game is in the engine's table, by
// class name, and the world's start scene must hold the game's controllers (GameManager, SoundManager).
void SetUpGameWorld(eng::World& world);

}  // namespace brumelka
