#pragma once
// One-shot sounds through SDL's own audio: "Assets/Pellago/Sounds/<name>.wav", loaded on first use
// (converted once to the device's format) and kept; a small mixer plays a few overlapping sounds.
// The device runs only while something plays: it is paused when the last sound ends and closed (its
// thread gone) after a short linger, and opened again for the next sound, so an idle game costs the
// audio system nothing. Without an audio device the game goes on in silence (one warning); an
// unknown sound is reported once and then skipped.
#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace numerge::platform::sdl {

class Audio {
public:
    enum class Device { Closed, Paused, Playing };

    static constexpr int kVoices = 8;                  // merges of a long chain may overlap
    static constexpr int64_t kLingerMicros = 3000000;  // paused this long, the device is closed

    Audio() = default;
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // Checks that an audio device can be opened (and closes it again until a sound plays); false
    // (with a warning) when there is none: the game stays silent.
    bool Open();
    bool IsOpen() const { return m_open; }
    void Close();

    // Plays a sound once unless muted or silent. True when a voice took it.
    bool Play(const std::string& name);
    void SetMuted(bool muted);
    bool Muted() const { return m_muted; }
    int PlayedCount() const { return m_played; }

    // Pauses the device once nothing plays and closes it after the linger; called with each frame.
    void Update(int64_t nowMicros);
    // Microseconds from `now` until Update has something to do (-1: nothing until the next sound).
    int64_t WaitMicros(int64_t nowMicros) const;
    Device State() const { return m_device; }
    void SetLinger(int64_t micros) { m_linger = micros; }
    // Sample frames the mixer has put out since start (the device thread at work).
    uint64_t MixedFrames() const { return m_mixed.load(); }

private:
    struct Voice {
        const std::vector<int16_t>* pcm = nullptr;  // interleaved stereo
        size_t at = 0;
    };

    bool OpenDevice();
    void CloseDevice();
    const std::vector<int16_t>* Load(const std::string& name);
    static void Mix(void* self, Uint8* stream, int len);

    bool m_open = false;
    bool m_muted = false;
    int m_played = 0;
    Device m_device = Device::Closed;
    SDL_AudioDeviceID m_id = 0;
    int64_t m_pausedAt = 0;
    int64_t m_linger = kLingerMicros;
    std::array<Voice, kVoices> m_voices{};  // guarded by the device lock
    std::atomic<int> m_playing{0};
    std::atomic<uint64_t> m_mixed{0};
    std::map<std::string, std::unique_ptr<std::vector<int16_t>>, std::less<>> m_sounds;  // null: missing
};

}  // namespace numerge::platform::sdl
