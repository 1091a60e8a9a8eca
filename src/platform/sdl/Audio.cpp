#include "platform/sdl/Audio.h"

#include <algorithm>
#include <cstring>

#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace numerge::platform::sdl {

namespace {
constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr Uint16 kBufferFrames = 1024;
// While a sound plays the frame loop looks in this often to pause the device after it.
constexpr int64_t kPlayingPoll = 50000;
}  // namespace

Audio::~Audio() {
    Close();
}

bool Audio::OpenDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No sound: the audio system did not start (") + SDL_GetError() + ")");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kBufferFrames;
    want.callback = &Audio::Mix;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts to whatever the device wants: the mixer always sees this format.
    m_id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_id == 0) {
        Log::Warning(std::string("No sound: no audio device could be opened (") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_device = Device::Paused;  // a device opens paused
    return true;
}

void Audio::CloseDevice() {
    if (m_id != 0) {
        SDL_CloseAudioDevice(m_id);
        m_id = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    m_voices.fill({});
    m_playing = 0;
    m_device = Device::Closed;
}

bool Audio::Open() {
    if (m_open) return true;
    if (!OpenDevice()) return false;
    CloseDevice();  // nothing to play yet
    m_open = true;
    return true;
}

void Audio::Close() {
    CloseDevice();
    m_sounds.clear();
    m_open = false;
}

void Audio::SetMuted(bool muted) {
    m_muted = muted;
    if (muted && m_id != 0) {
        SDL_LockAudioDevice(m_id);
        m_voices.fill({});
        m_playing = 0;
        SDL_UnlockAudioDevice(m_id);
    }
}

const std::vector<int16_t>* Audio::Load(const std::string& name) {
    auto it = m_sounds.find(name);
    if (it != m_sounds.end()) return it->second.get();
    std::unique_ptr<std::vector<int16_t>> pcm;
    std::string why;
    const std::string asset = "Assets/Pellago/Sounds/" + name + ".wav";
    if (Assets::Exists(asset)) {
        SDL_AudioSpec format;  // how the file is stored
        Uint8* data = nullptr;
        Uint32 bytes = 0;
        if (SDL_LoadWAV(Assets::PathOf(asset).c_str(), &format, &data, &bytes)) {
            SDL_AudioCVT cvt;
            if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS, kChannels,
                                  kSampleRate) >= 0) {
                std::vector<Uint8> buffer(static_cast<size_t>(bytes) *
                                          static_cast<size_t>(std::max(1, cvt.len_mult)));
                std::memcpy(buffer.data(), data, bytes);
                cvt.buf = buffer.data();
                cvt.len = static_cast<int>(bytes);
                if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                    const size_t out = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : bytes;
                    pcm = std::make_unique<std::vector<int16_t>>(out / sizeof(int16_t));
                    std::memcpy(pcm->data(), buffer.data(), pcm->size() * sizeof(int16_t));
                } else {
                    why = std::string(" (") + SDL_GetError() + ")";
                }
            } else {
                why = std::string(" (") + SDL_GetError() + ")";
            }
            SDL_FreeWAV(data);
        } else {
            why = std::string(" (") + SDL_GetError() + ")";
        }
    }
    if (!pcm)
        Log::Warning("Sound '" + name + "' could not be loaded from Assets/Pellago/Sounds/" + why +
                     "; it stays silent");
    return m_sounds.emplace(name, std::move(pcm)).first->second.get();
}

bool Audio::Play(const std::string& name) {
    if (!m_open || m_muted) return false;
    const std::vector<int16_t>* pcm = Load(name);
    if (!pcm || pcm->empty()) return false;
    if (m_id == 0 && !OpenDevice()) {
        m_open = false;  // the device went away: silent from now on (said once)
        return false;
    }
    bool taken = false;
    SDL_LockAudioDevice(m_id);
    for (Voice& v : m_voices)
        if (!v.pcm) {
            v = {pcm, 0};
            ++m_playing;
            taken = true;
            break;
        }
    SDL_UnlockAudioDevice(m_id);
    if (!taken) return false;  // every voice busy: this one is dropped
    if (m_device != Device::Playing) {
        SDL_PauseAudioDevice(m_id, 0);
        m_device = Device::Playing;
    }
    ++m_played;
    return true;
}

void Audio::Update(int64_t now) {
    if (m_device == Device::Playing && m_playing.load() == 0) {
        SDL_PauseAudioDevice(m_id, 1);
        m_device = Device::Paused;
        m_pausedAt = now;
    } else if (m_device == Device::Paused && now - m_pausedAt >= m_linger) {
        CloseDevice();
    }
}

int64_t Audio::WaitMicros(int64_t now) const {
    switch (m_device) {
        case Device::Playing:
            return kPlayingPoll;
        case Device::Paused:
            return std::max<int64_t>(0, m_pausedAt + m_linger - now);
        case Device::Closed:
            break;
    }
    return -1;
}

// On the device's thread, with the device locked.
void Audio::Mix(void* self, Uint8* stream, int len) {
    auto* a = static_cast<Audio*>(self);
    auto* out = reinterpret_cast<int16_t*>(stream);
    const size_t n = static_cast<size_t>(len) / sizeof(int16_t);
    std::memset(stream, 0, static_cast<size_t>(len));
    for (Voice& v : a->m_voices) {
        if (!v.pcm) continue;
        const size_t take = std::min(n, v.pcm->size() - v.at);
        const int16_t* in = v.pcm->data() + v.at;
        for (size_t i = 0; i < take; ++i)
            out[i] = static_cast<int16_t>(std::clamp(static_cast<int>(out[i]) + in[i], -32768, 32767));
        v.at += take;
        if (v.at >= v.pcm->size()) {
            v = {};
            --a->m_playing;
        }
    }
    a->m_mixed += n / kChannels;
}

}  // namespace numerge::platform::sdl
