#pragma once

namespace brumelka {

// Enters every component class of the game in the engine's table, by class name.
void RegisterGameClasses();

}  // namespace brumelka
