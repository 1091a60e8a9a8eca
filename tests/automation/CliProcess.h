#pragma once
// Runs numerge-cli as another process: either a whole script at once, or line by line through pipes
// (a state line is flushed as soon as it is printed, so a driver can wait for it).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "flow/FlowFixture.h"

extern char** environ;

namespace numerge::flow::testing {

struct CliResult {
    int status = -1;  // exit status, or -1 when killed
    std::string out;
    std::string err;
    std::vector<std::string> OutLines() const {
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < out.size()) {
            size_t nl = out.find('\n', start);
            if (nl == std::string::npos) nl = out.size();
            lines.push_back(out.substr(start, nl - start));
            start = nl + 1;
        }
        return lines;
    }
};

class CliProcess {
public:
    // Starts the tool with the arguments; its standard error goes to `errFile`.
    CliProcess(const std::vector<std::string>& args, const std::string& errFile) : m_errFile(errFile) {
        signal(SIGPIPE, SIG_IGN);  // a tool that stopped early must not take the test down
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> full = {NUMERGE_CLI_PATH};
        full.insert(full.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : full) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, full[0].c_str(), &actions, nullptr, argv.data(), environ) != 0)
            throw std::runtime_error("cannot start " + full[0]);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = fdopen(out[0], "r");
    }
    ~CliProcess() {
        if (m_pid > 0) Kill();
        if (m_out) fclose(m_out);
    }

    // False when the tool no longer reads (it has stopped).
    bool Send(const std::string& line) {
        std::string text = line + "\n";
        return write(m_in, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    // The next line of standard output ("" at its end).
    std::string ReadLine() {
        std::string line;
        for (int c; (c = fgetc(m_out)) != EOF && c != '\n';) line += static_cast<char>(c);
        return line;
    }
    // Sends a command and a state request and returns the state line.
    std::string State(const std::string& command = {}) {
        if (!command.empty()) Send(command);
        Send("state");
        return ReadLine();
    }
    // Ends the input and waits: the tool quits as at the end of a script.
    CliResult Finish() {
        CloseInput();
        CliResult r;
        for (int c; (c = fgetc(m_out)) != EOF;) r.out += static_cast<char>(c);
        r.status = Wait();
        r.err = ReadFile(m_errFile);
        return r;
    }
    // A crash in the middle of reading: killed while its input is still open, so it cannot take
    // the end of the input for the end of the script first.
    void KillWhileReading() {
        kill(m_pid, SIGKILL);
        Wait();
        CloseInput();
    }
    // Sends the signal while the input is still open and waits for the tool to end: its exit status.
    int Signal(int sig) {
        kill(m_pid, sig);
        const int status = Wait();
        CloseInput();
        return status;
    }
    // A crash: no shutdown save.
    void Kill() {
        CloseInput();
        kill(m_pid, SIGKILL);
        Wait();
    }

private:
    void CloseInput() {
        if (m_in >= 0) close(m_in);
        m_in = -1;
    }
    int Wait() {
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t m_pid = -1;
    int m_in = -1;
    FILE* m_out = nullptr;
    std::string m_errFile;
};

// Runs a whole script from standard input.
inline CliResult RunCli(const std::vector<std::string>& args, const std::string& script,
                        const std::string& errFile) {
    CliProcess p(args, errFile);
    p.Send(script);
    return p.Finish();
}

}  // namespace numerge::flow::testing
