#pragma once

#include <functional>

class QObject;

namespace zpeek {

// SIGTERM, the way a task manager ends a program here. The first one is handed to the event loop;
// a second one, or a first that the program has not ended on within two seconds, ends the process
// at once with status 143.
class TermSignal {
public:
    // Installs the handler; call before anything that might block at start-up.
    static void install();
    // Runs onTerm in the event loop of context's thread for each SIGTERM received.
    static void connect(QObject* context, std::function<void()> onTerm);
};

}  // namespace zpeek
