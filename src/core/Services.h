#pragma once

#include <string>

namespace zpeek {

enum class MessageIcon { None, Exclamation };

// A modal message with one OK button.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void show(const std::string& text, MessageIcon icon, const std::string& title) = 0;
};

// Lets pending user-interface events run; a search calls it between pages.
class EventPump {
public:
    virtual ~EventPump() = default;
    virtual void processEvents() = 0;
};

// Told of every successful open, so the recent-files list can record it. May throw.
class OpenRecorder {
public:
    virtual ~OpenRecorder() = default;
    virtual void recordOpened(const std::string& path) = 0;
};

}  // namespace zpeek
