#pragma once
// One-shot sounds through SDL_mixer: "Assets/Pellago/Sounds/<name>.wav" (or .ogg), loaded on first use
// and kept; overlapping plays share a pool of channels. Without an audio device the game goes on in
// silence (one warning); an unknown sound is reported once and then skipped.
#include <SDL_mixer.h>

#include <map>
#include <string>

namespace numerge::platform::sdl {

class Audio {
public:
    Audio() = default;
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Opens the audio device; false (with a warning) when there is none.
    bool Open();
    bool IsOpen() const { return m_open; }
    void Close();

    // Plays a sound once unless muted or silent. True when a channel took it.
    bool Play(const std::string& name);
    void SetMuted(bool muted);
    bool Muted() const { return m_muted; }
    int PlayedCount() const { return m_played; }

private:
    Mix_Chunk* Load(const std::string& name);

    bool m_open = false;
    bool m_muted = false;
    int m_played = 0;
    std::map<std::string, Mix_Chunk*, std::less<>> m_chunks;  // null: known to be missing
};

}  // namespace numerge::platform::sdl
