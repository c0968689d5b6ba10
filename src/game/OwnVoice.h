#pragma once
#include <SDL.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Assets.h"

namespace brumelka {

// The adult's own recordings, one for any clip of the content: kept in the user's data folder
// (voice/<clip path>, Ogg Vorbis), never in the content, so they outlive an update of either. A clip with
// her recording plays it on every screen (Assets::SetOwnClip).
class OwnVoice {
  public:
    // `folder` empty: nowhere to keep them (nothing is saved, nothing fails).
    OwnVoice(eng::Assets& assets, std::filesystem::path folder);
    static std::filesystem::path DefaultFolder();
    // Finds her recordings, hands them to the assets, clears what a crash left half written.
    void Load();
    bool Has(const std::string& clip) const { return own_.count(clip) > 0; }
    const std::set<std::string>& clips() const { return own_; }
    // Trims, brings to the common loudness, encodes and stores a take as the clip's recording. False
    // with a message for her (in Polish) when it cannot be kept; the earlier recording then stays.
    bool Save(const std::string& clip, const std::vector<Sint16>& take, std::string& message);
    bool Remove(const std::string& clip, std::string& message);
    // All her recordings as one file, to move them to another device; and back.
    bool Export(const std::filesystem::path& file, std::string& message) const;
    bool Import(const std::filesystem::path& file, std::string& message);
    // The take as it will be stored (trimmed, at the common loudness); empty when it holds no speech.
    static std::vector<Sint16> Prepare(const std::vector<Sint16>& take);
    std::filesystem::path FileOf(const std::string& clip) const;

  private:
    eng::Assets& assets_;
    std::filesystem::path folder_;
    std::set<std::string> own_;
};

// The recordings a phoneme's screens play: every clip its packs name, in order.
std::vector<std::string> ClipsOfGloska(eng::Assets& assets, int gloska);
// A short name for a clip, for her lists: what it says, as the phoneme's word list spells it (`texts`, from
// ClipTexts), or else from its file name ("zdanie 3", "nazwa: Słowa").
std::string ClipLabel(const std::string& clip, const std::map<std::string, std::string>& texts = {});
// What each recording of a phoneme says (its pack's labels.json); empty when the pack has none.
std::map<std::string, std::string> ClipTexts(eng::Assets& assets, int gloska);

}  // namespace brumelka
