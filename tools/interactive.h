// The numrt command on a terminal: a prompt, line editing and history
// (libedit when the build found it), help and quit.
#pragma once

#include <functional>
#include <string>

namespace numrt::cli {

// Reads lines from the terminal until quit, exit or end of input and hands
// each other line with its number to run.  The history is kept in
// $XDG_STATE_HOME/numrt/history (~/.local/state/numrt/history).
bool RunInteractive(const std::string& libraryPath,
                    const std::function<bool(const std::string&, int)>& run);

}  // namespace numrt::cli
