#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace brumelka::content {

// Every scene of the content folder's scene list read as the game reads it: loaded in turn, from the start
// scene on, into a world with no window and the game's classes registered (built and awake, not started),
// and each of its templates copied once. Returns the faults the game would log, in its words and in the order
// met; a scene list or start scene the game could not use at all is the one fault.
std::vector<std::string> SceneFaultsAsGame(const std::filesystem::path& root);

}  // namespace brumelka::content
