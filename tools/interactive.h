// The numrt command on a terminal: a prompt, line editing, history and Tab
// completion (libedit when the build found it), help and help NAME, quit,
// and Ctrl-C, which drops the line being typed or stops the evaluation at
// its next slot call and keeps the session.
#pragma once

#include <functional>
#include <string>

#include "expression/session.h"

namespace numrt::cli {

// Reads lines from the terminal until quit, exit or end of input and hands
// each other line with its number to run.  The session's variables feed
// the completion; its interrupt flag is Ctrl-C's while a line runs.  The
// history is kept in $XDG_STATE_HOME/numrt/history
// (~/.local/state/numrt/history).
bool RunInteractive(const std::string& libraryPath, expression::Session& session,
                    const std::function<bool(const std::string&, int)>& run);

}  // namespace numrt::cli
