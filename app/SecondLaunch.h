#pragma once
// One window per player: a second launch of the game on a data folder that another copy plays asks
// that copy, through a socket beside the folder's lock, to bring its window to the front, as a
// desktop user expects of a launcher they click twice. The socket is made by the copy that holds the
// lock (so a stale one from a crash is simply replaced) and answers only "raise".
#include <functional>
#include <string>
#include <thread>

namespace numerge::app {

class SecondLaunchListener {
public:
    static constexpr const char* kFileName = "numerge.sock";

    SecondLaunchListener() = default;
    ~SecondLaunchListener();
    SecondLaunchListener(const SecondLaunchListener&) = delete;
    SecondLaunchListener& operator=(const SecondLaunchListener&) = delete;

    // Listens in `folder` (whose lock this process holds); `onRaise` runs on the listener's own
    // thread for each request. False, with the reason, when the socket cannot be made (the game
    // plays on; a second launch then only gets its message).
    bool Start(const std::string& folder, std::function<void()> onRaise, std::string& why);
    void Stop();

private:
    void Serve();

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::string m_path;
    std::function<void()> m_onRaise;
    std::thread m_thread;
};

// Asks the copy playing `folder` to raise its window; true once it said it did (within about a
// second).
bool AskToRaise(const std::string& folder);

}  // namespace numerge::app
