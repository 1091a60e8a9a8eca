#pragma once
// The frame loop on a virtual clock, the device clock following it, and the client told to trust the
// loopback servers' authority. Real time passes between frames so the servers' threads can answer.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

#include "LoopbackHttps.h"
#include "platform/engine/Engine.h"
#include "platform/services/Config.h"
#include "platform/services/Log.h"
#include "time/DeviceClock.h"
#include "time/TimeHelper.h"
#include "time/TimeModule.h"

namespace numerge::time::testing {

class ServerTimeFixture : public ::testing::Test {
protected:
    // The device clock at the start of each test (and of each table row).
    static DateTime Base() { return MakeDateTime(2024, 3, 5, 12, 0, 0); }
    static int64_t BaseTimestamp() { return TimeHelper::ToTimestampLong(Base()); }  // 1709611200000

    void SetUp() override {
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        Restart();
    }
    void TearDown() override {
        service.reset();
        platform::ProcessReset::RunAll();
        platform::Config::Clear();
    }

    // A new process: clocks at zero, settings trusting the test authority, a timer service on the loop.
    void Restart() {
        service.reset();
        platform::ProcessReset::RunAll();
        platform::Config::Clear();
        platform::Log::SetConsoleEnabled(false);
        platform::Config::Set("time.ca_file", TestAuthority::Get().CaFile());
        platform::Config::Set("time.timeout_ms", "3000");
        DeviceClock::Set(
            [] { return Base() + std::chrono::milliseconds(platform::Engine::RealTimeMicros() / 1000); });
        service = std::make_unique<TimeModule>();
        service->AttachToFrameLoop();
    }

    // One 1/60 s frame of the game, after a millisecond of real time.
    static void Frame() {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        platform::Engine::RunFrame(16667);
    }

    // Frames until `done` holds (bounded by ten seconds of real time); the number of frames run.
    static int FramesUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int frames = 0;
        while (!done() && std::chrono::steady_clock::now() < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }

    std::unique_ptr<TimeModule> service;
};

}  // namespace numerge::time::testing
