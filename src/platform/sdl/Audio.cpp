#include "platform/sdl/Audio.h"

#include <SDL.h>

#include "platform/Assets.h"
#include "platform/Log.h"

namespace numerge::platform::sdl {

namespace {
constexpr int kChannels = 16;  // merges of a long chain may overlap
constexpr int kSampleRate = 44100;
constexpr int kChunkFrames = 1024;
}  // namespace

Audio::~Audio() {
    Close();
}

bool Audio::Open() {
    if (m_open) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No sound: the audio system did not start (") + SDL_GetError() + ")");
        return false;
    }
    if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
        Log::Warning(std::string("No sound: no audio device could be opened (") + Mix_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_Init(MIX_INIT_OGG);  // wave needs no decoder; without the ogg one only .wav sounds play
    Mix_AllocateChannels(kChannels);
    m_open = true;
    return true;
}

void Audio::Close() {
    if (!m_open) return;
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : m_chunks)
        if (chunk) Mix_FreeChunk(chunk);
    m_chunks.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
}

void Audio::SetMuted(bool muted) {
    m_muted = muted;
    if (m_open && muted) Mix_HaltChannel(-1);
}

Mix_Chunk* Audio::Load(const std::string& name) {
    auto it = m_chunks.find(name);
    if (it != m_chunks.end()) return it->second;
    Mix_Chunk* chunk = nullptr;
    std::string tried;
    for (const char* ext : {".wav", ".ogg"}) {
        const std::string asset = "Assets/Pellago/Sounds/" + name + ext;
        if (!Assets::Exists(asset)) continue;
        chunk = Mix_LoadWAV(Assets::PathOf(asset).c_str());
        if (chunk) break;
        tried = std::string(" (") + Mix_GetError() + ")";
    }
    if (!chunk)
        Log::Warning("Sound '" + name + "' could not be loaded from Assets/Pellago/Sounds/" + tried +
                     "; it stays silent");
    m_chunks.emplace(name, chunk);
    return chunk;
}

bool Audio::Play(const std::string& name) {
    if (!m_open || m_muted) return false;
    Mix_Chunk* chunk = Load(name);
    if (!chunk) return false;
    if (Mix_PlayChannel(-1, chunk, 0) < 0) return false;  // every channel busy: this one is dropped
    ++m_played;
    return true;
}

}  // namespace numerge::platform::sdl
