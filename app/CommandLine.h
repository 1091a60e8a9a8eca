#pragma once
// The programs' command line: one table of options, each with its help line and what it sets. Every
// option reads both `--opt value` and `--opt=value`; a flag takes no value. The first wrong argument
// stops the parse with a message that names it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace numerge::app {

class CommandLine {
public:
    // Reads an option's value into the program's options: empty when the value is good, else the
    // message (which names the option).
    using Setter = std::function<std::string(const std::string& value)>;

    // An option that takes a value, shown in the help as `name placeholder`.
    CommandLine& Value(std::string name, std::string placeholder, std::string help, Setter set);
    // An option whose value may be left out (`--opt`, `--opt VALUE` or `--opt=VALUE`): the next
    // argument is its value unless it starts with '-'; left out, the setter gets an empty value.
    CommandLine& OptionalValue(std::string name, std::string placeholder, std::string help, Setter set);
    // An option without a value; `alias` is a second spelling such as "-h".
    CommandLine& Flag(std::string name, std::string help, std::function<void()> set, std::string alias = {});

    // Reads the arguments after the program name in order; false, with the message in `error`, at the
    // first one that is unknown, lacks its value, gives a flag a value or has a bad value.
    bool Parse(const std::vector<std::string>& args, std::string& error) const;

    // One line per option (continuations indented under the text), the option column `width` wide.
    std::string Help(size_t width = 21) const;

private:
    struct Option {
        std::string name;
        std::string alias;
        std::string placeholder;  // empty for a flag
        std::string help;
        Setter set;
        std::function<void()> flag;
        bool optionalValue = false;
    };
    const Option* Find(const std::string& name) const;

    std::vector<Option> m_options;
};

// The value readers the programs share. Each returns the message for a bad value, empty when good.
std::string ReadSeed(const std::string& option, const std::string& value, std::optional<uint32_t>& into);
std::string ReadFolder(const std::string& option, const std::string& value, std::string& into);
std::string ReadFile(const std::string& option, const std::string& value, std::string& into);

// Today's date on this machine's calendar, YYYY-MM-DD.
std::string TodayDate();

// The data folder a replay plays in when none is given, so that it never touches the player's own
// save: made in the temporary folder as "numerge-replay-<process id>-XXXXXX", removed with
// everything in it when this goes.
class ReplayFolder {
public:
    ReplayFolder() = default;
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;
    ~ReplayFolder();
    bool Make();  // false when it cannot be made
    // Removes the folders in `tempDir` (empty: the temporary folder) of replays whose process no
    // longer runs (killed, crashed); every start of the game calls it.
    static void RemoveStale(std::string tempDir = {});
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace numerge::app
