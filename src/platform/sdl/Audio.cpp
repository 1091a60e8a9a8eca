#include "platform/sdl/Audio.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/services/Assets.h"
#include "platform/services/Log.h"

namespace numerge::platform::sdl {

namespace {
constexpr int kChannels = 2;
constexpr Uint16 kBufferFrames = 1024;
// While a sound plays the frame loop looks in this often to let the device fall silent after it.
constexpr int64_t kPlayingPoll = 50000;
// A device that blocks never takes more than its own few buffers ahead of the clock; past this the
// mixer waits, down to kKeepAhead, so a device that does not block is fed at the pace it plays.
constexpr int64_t kAheadMicros = 100000;
constexpr int64_t kKeepAheadMicros = 50000;
// Waited this long in all for a device that should have waited itself, the device does not keep time.
constexpr int64_t kNoTimeMicros = 500000;

int64_t SteadyMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// The callback holds a pointer to this object, so the device has to be closed before the members
// go.
Audio::~Audio() {
    Close();
}

SDL_AudioDeviceID Audio::OpenDevice(bool start, std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("the audio system did not start (") + SDL_GetError() + ")";
        return 0;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kBufferFrames;
    want.callback = &Audio::Mix;
    want.userdata = this;
    SDL_AudioSpec have{};
    m_paceFrames = 0;  // the device thread is not running yet
    m_sleptMicros = 0;
    // SDL converts to whatever the device wants: the mixer always sees this format.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        why = std::string("no audio device could be opened (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    if (start) SDL_PauseAudioDevice(id, 0);  // from now on the mixer is called, silent or not
    return id;
}

void Audio::CloseDevice(SDL_AudioDeviceID id) {
    SDL_CloseAudioDevice(id);  // waits for the device thread's last buffer
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Audio::Open() {
    if (m_open) return true;
    std::string why;
    const SDL_AudioDeviceID id = OpenDevice(false, why);
    if (id == 0) {
        Log::Warning("No sound: " + why);
        return false;
    }
    CloseDevice(id);  // nothing to play yet
    m_open = true;
    return true;
}

void Audio::Close() {
    {
        std::lock_guard<std::mutex> lock(m_control);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    } else {
        std::unique_lock<std::mutex> lock(m_control);  // the web's device, opened on the main loop
        CloseAtQuit(lock);
    }
    m_quit = false;
    m_wantOpen = false;
    ClearVoices();
    m_sounds.clear();
    m_open = false;
    m_device = Device::Closed;
}

void Audio::Request(bool open) {
#ifdef __EMSCRIPTEN__
    // A page has no thread to spare, and the browser's audio opens and closes without waiting:
    // the device is opened or closed here, on the main loop.
    std::unique_lock<std::mutex> lock(m_control);
    m_wantOpen = open;
    if (m_wantOpen != (m_id != 0)) Turn(lock);
    return;
#endif
    {
        std::lock_guard<std::mutex> lock(m_control);
        m_wantOpen = open;
        if (open && !m_thread.joinable()) m_thread = std::thread([this] { Worker(); });
    }
    m_wake.notify_all();
}

void Audio::Worker() {
    std::unique_lock<std::mutex> lock(m_control);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || m_wantOpen != (m_id != 0); });
        if (m_quit) break;
        Turn(lock);
    }
    CloseAtQuit(lock);
    SDL_TLSCleanup();  // what SDL kept for this thread (its error text), as SDL's own threads do
}

// Opens or closes the device as the game now wants it; `lock` holds m_control, and is let go
// while the device opens or closes.
void Audio::Turn(std::unique_lock<std::mutex>& lock) {
    m_busy = true;
    if (m_wantOpen) {
        lock.unlock();
        std::string why;
        const SDL_AudioDeviceID id = OpenDevice(true, why);
        lock.lock();
        if (id != 0) {
            m_id = id;  // closed again at the next turn if the game no longer wants it
            m_deviceOpen = true;
        } else {
            m_wantOpen = false;
            m_openError = why;
            m_trouble = Trouble::OpenFailed;
        }
    } else {
        const SDL_AudioDeviceID id = m_id;
        m_id = 0;  // nobody asks the device anything from now on
        lock.unlock();
        m_closing = true;
        CloseDevice(id);
        m_closing = false;
        lock.lock();
        m_deviceOpen = false;
    }
    m_busy = false;
    m_wake.notify_all();
}

void Audio::CloseAtQuit(std::unique_lock<std::mutex>& lock) {
    if (m_id == 0) return;
    const SDL_AudioDeviceID id = m_id;
    m_id = 0;
    lock.unlock();
    m_closing = true;
    CloseDevice(id);
    m_closing = false;
    m_deviceOpen = false;
    lock.lock();
}

void Audio::Settle() {
    std::unique_lock<std::mutex> lock(m_control);
    m_wake.wait_for(lock, std::chrono::seconds(10),
                    [this] { return !m_busy && (m_quit || m_wantOpen == (m_id != 0)); });
}

void Audio::ClearVoices() {
    std::lock_guard<std::mutex> lock(m_mixLock);
    m_voices.fill({});
    m_playing = 0;
}

void Audio::SetMuted(bool muted) {
    m_muted = muted;
    if (muted) ClearVoices();
}

// The returned pointer stays valid until Close: the map owns each vector through a unique_ptr, so
// adding sounds never moves the samples a voice is reading.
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
                // SDL converts in place, so the buffer needs room for the largest stage. Mono at
                // 22050 Hz, for example, grows about fourfold as stereo at 44100 Hz.
                std::vector<Uint8> buffer(static_cast<size_t>(bytes) *
                                          static_cast<size_t>(std::max(1, cvt.len_mult)));
                std::memcpy(buffer.data(), data, bytes);
                cvt.buf = buffer.data();
                cvt.len = static_cast<int>(bytes);
                if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                    // len_cvt is the converted size in bytes and is set only by a conversion;
                    // otherwise the file's own size holds.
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
    // A failed load is stored as null, so later calls find the entry and neither read the file nor
    // warn again.
    return m_sounds.emplace(name, std::move(pcm)).first->second.get();
}

bool Audio::Play(const std::string& name) {
    if (!m_open || m_muted) return false;
    const std::vector<int16_t>* pcm = Load(name);
    if (!pcm || pcm->empty()) return false;
    bool taken = false;
    {
        std::lock_guard<std::mutex> lock(m_mixLock);
        for (Voice& v : m_voices)
            if (!v.pcm) {
                v = {pcm, 0};
                ++m_playing;
                taken = true;
                break;
            }
    }
    if (!taken) return false;                       // every voice busy: this one is dropped
    if (m_device == Device::Closed) Request(true);  // the voice waits for the device
    m_device = Device::Playing;
    ++m_played;
    return true;
}

void Audio::Update(int64_t now) {
    if (m_device == Device::Closed) return;
    Trouble trouble = m_trouble.exchange(Trouble::None);
    if (trouble == Trouble::None) {
        std::lock_guard<std::mutex> lock(m_control);
        if (m_id != 0 && SDL_GetAudioDeviceStatus(m_id) == SDL_AUDIO_STOPPED) trouble = Trouble::Lost;
    }
    if (trouble != Trouble::None) {
        // Said once: the game is silent from now on, so nothing asks for the device again.
        switch (trouble) {
            case Trouble::Lost:
                Log::Warning("The sound device went away: the game goes on in silence");
                break;
            case Trouble::NoTime:
                Log::Warning(
                    "No sound: the audio device takes sound faster than it can play it (a null device?); it "
                    "is closed and the game goes on in silence");
                break;
            case Trouble::OpenFailed: {
                std::lock_guard<std::mutex> lock(m_control);
                Log::Warning("No sound: " + m_openError);
                break;
            }
            case Trouble::None:
                break;
        }
        m_open = false;
        ClearVoices();
        Request(false);
        m_device = Device::Closed;
        return;
    }
    if (m_device == Device::Playing && m_playing.load() == 0) {
        m_device = Device::Paused;  // the device plays silence until the linger is over
        m_pausedAt = now;
    } else if (m_device == Device::Paused && now - m_pausedAt >= m_linger) {
        Request(false);
        m_device = Device::Closed;
    }
}

int64_t Audio::WaitMicros(int64_t now) const {
    switch (m_device) {
        case Device::Playing:
            return kPlayingPoll;
        case Device::Paused:
            // Clamped at zero when the close is overdue, because a negative result means there is
            // nothing to wait for.
            return std::max<int64_t>(0, m_pausedAt + m_linger - now);
        case Device::Closed:
            break;
    }
    return -1;
}

// On the device's thread.
void Audio::Mix(void* self, Uint8* stream, int len) {
    auto* a = static_cast<Audio*>(self);
    const size_t n = static_cast<size_t>(len) / sizeof(int16_t);
    std::memset(stream, 0, static_cast<size_t>(len));
    bool sounding = false;
    {
        std::lock_guard<std::mutex> lock(a->m_mixLock);
        for (Voice& v : a->m_voices) {
            if (!v.pcm) continue;
            const size_t take = std::min(n, v.pcm->size() - v.at);
            SDL_MixAudioFormat(stream, reinterpret_cast<const Uint8*>(v.pcm->data() + v.at), AUDIO_S16SYS,
                               static_cast<Uint32>(take * sizeof(int16_t)), SDL_MIX_MAXVOLUME);
            sounding = true;
            v.at += take;
            if (v.at >= v.pcm->size()) {
                v = {};
                --a->m_playing;
            }
        }
    }
    if (sounding) a->m_mixed += n / kChannels;
    a->Pace(static_cast<int>(n / kChannels));
}

// On the device's thread: keeps the sound handed out within a few buffers of real time.
void Audio::Pace(int frames) {
    // SDL calls the mixer with the device locked, and closing the device takes that lock: a mixer
    // that waited now would keep the close waiting for as long as the device thread runs. (A device
    // that does not block is fed unpaced for the moment the close takes to get in, once.)
    if (m_closing.load()) return;
    ++m_callbacks;
    const int64_t now = SteadyMicros();
    if (m_paceFrames == 0) m_paceStart = now;
    m_paceFrames += static_cast<uint64_t>(frames);
    const int64_t handed = static_cast<int64_t>(m_paceFrames * 1000000 / kSampleRate);
    const int64_t ahead = m_paceStart + handed - now;
    if (ahead <= kAheadMicros) return;
    const int64_t wait = ahead - kKeepAheadMicros;
    SDL_Delay(static_cast<Uint32>(wait / 1000));
    m_sleptMicros += wait;
    if (m_sleptMicros > kNoTimeMicros && m_trouble.load() == Trouble::None) m_trouble = Trouble::NoTime;
}

}  // namespace numerge::platform::sdl
