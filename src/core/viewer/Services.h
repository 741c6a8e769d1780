#pragma once

#include <cstdint>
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

// Told how a search goes, for a progress line; every call comes on the user-interface thread.
class SearchObserver {
public:
    enum class End { Found, EndOfFile, Stopped, ReadError, NoneBefore };
    virtual ~SearchObserver() = default;
    // A search starts at the page beginning at 1-based position from.
    virtual void searchStarted(std::int64_t from) = 0;
    // The search has examined the file up to 1-based position examined of length; called at each pause.
    virtual void searchProgress(std::int64_t examined, std::int64_t length) = 0;
    // The search ended: Found with the match's 0-based offset, EndOfFile with the length, Stopped with
    // the 0-based offset of the last byte examined, ReadError with the 0-based offset a read failed at
    // (also for Find all and Previous), NoneBefore (Previous) with the 0-based offset before which no
    // match starts. Not called for a search whose file was replaced meanwhile.
    virtual void searchEnded(End how, std::int64_t offset) = 0;
};

}  // namespace zpeek
