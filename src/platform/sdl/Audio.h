#pragma once
// One-shot sounds through SDL's own audio: "Assets/Pellago/Sounds/<name>.wav", loaded on first use
// (converted once to the device's format) and kept; a small mixer plays a few overlapping sounds.
//
// The device runs only around sounds: it is opened for the first sound, plays silence once the
// last sound ends, and is closed (its thread gone) after a short linger, so an idle game costs the
// audio system nothing. Opening and closing a device can take tens of milliseconds (a driver's
// start-up, the device thread's last buffer), so both happen on a thread of the mixer's own, never
// in the frame loop; the frame loop only hands sounds to the mixer.
//
// A device that does not block (ALSA's null device, common in virtual machines and containers)
// would have SDL's device thread call the mixer as fast as it can: the mixer paces itself by the
// clock instead, never running more than a few buffers ahead of real time, and a device that keeps
// taking sound faster than it can play it is closed for good (silence, one warning). A device that
// goes away mid-game leaves the game silent with one warning. Without an audio device the game goes
// on in silence (one warning); an unknown sound is reported once and then skipped.
#include <SDL.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace numerge::platform::sdl {

class Audio {
public:
    // What the game asked of the device: closed, open and silent (lingering), or playing.
    enum class Device { Closed, Paused, Playing };

    static constexpr int kVoices = 8;                  // merges of a long chain may overlap
    static constexpr int64_t kLingerMicros = 3000000;  // silent this long, the device is closed
    static constexpr int kSampleRate = 44100;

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

    // Lets the device fall silent once nothing plays and closes it after the linger; reports (once)
    // a device that was lost or does not keep time. Called with each frame.
    void Update(int64_t nowMicros);
    // Microseconds from `now` until Update has something to do (-1: nothing until the next sound).
    int64_t WaitMicros(int64_t nowMicros) const;
    Device State() const { return m_device; }
    void SetLinger(int64_t micros) { m_linger = micros; }
    // Sample frames the mixer has put sound into since start (silence is not counted).
    uint64_t MixedFrames() const { return m_mixed.load(); }
    // Times the device thread has asked the mixer for sound while open, silence included (not while
    // the device is being closed).
    uint64_t Callbacks() const { return m_callbacks.load(); }
    // Whether a device is open at this moment (the mixer's thread opens and closes it).
    bool DeviceOpen() const { return m_deviceOpen.load(); }
    // Waits (up to ten seconds) until the mixer's thread has done what was asked of it; for tests.
    void Settle();

private:
    struct Voice {
        const std::vector<int16_t>* pcm = nullptr;  // interleaved stereo
        size_t at = 0;
    };
    enum class Trouble { None, Lost, NoTime, OpenFailed };

    SDL_AudioDeviceID OpenDevice(bool start, std::string& why);
    static void CloseDevice(SDL_AudioDeviceID id);
    void Request(bool open);
    void Worker();
    void Turn(std::unique_lock<std::mutex>& lock);
    void CloseAtQuit(std::unique_lock<std::mutex>& lock);
    void ClearVoices();
    const std::vector<int16_t>* Load(const std::string& name);
    static void Mix(void* self, Uint8* stream, int len);
    void Pace(int frames);

    // The frame loop's side.
    bool m_open = false;
    bool m_muted = false;
    int m_played = 0;
    Device m_device = Device::Closed;
    int64_t m_pausedAt = 0;
    int64_t m_linger = kLingerMicros;
    std::map<std::string, std::unique_ptr<std::vector<int16_t>>, std::less<>> m_sounds;  // null: missing

    // The mixer's thread, which alone opens and closes the device.
    std::thread m_thread;
    mutable std::mutex m_control;  // guards the fields below up to m_voices
    std::condition_variable m_wake;
    bool m_wantOpen = false;
    bool m_quit = false;
    bool m_busy = false;  // a request is being carried out
    SDL_AudioDeviceID m_id = 0;
    std::string m_openError;
    std::atomic<Trouble> m_trouble{Trouble::None};
    std::atomic<bool> m_deviceOpen{false};
    std::atomic<bool> m_closing{false};  // the mixer's thread is closing the device

    // The device thread's side.
    std::mutex m_mixLock;  // guards the voices (never SDL's own device lock: the mixer may sleep)
    std::array<Voice, kVoices> m_voices{};
    std::atomic<int> m_playing{0};
    std::atomic<uint64_t> m_mixed{0};
    std::atomic<uint64_t> m_callbacks{0};
    int64_t m_paceStart = 0;    // steady-clock microseconds of the first buffer since the device opened
    uint64_t m_paceFrames = 0;  // frames handed to the device since then
    int64_t m_sleptMicros = 0;  // time the mixer waited for a device that did not wait itself
};

}  // namespace numerge::platform::sdl
