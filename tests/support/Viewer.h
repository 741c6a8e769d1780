#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FakeSurface.h"
#include "FindAll.h"
#include "MemoryFiles.h"
#include "zPeek.h"

namespace zpeek::test {

struct Message {
    std::string text;
    MessageIcon icon;
    std::string title;
};

class RecordingMessages : public MessageBox {
public:
    std::vector<Message> shown;
    void show(const std::string& text, MessageIcon icon, const std::string& title) override {
        shown.push_back({text, icon, title});
    }
};

// Runs the handler queued for the nth pause (counting from 1), so tests can act in the middle of a search.
class ScriptedPump : public EventPump {
public:
    int pauses = 0;
    std::map<int, std::function<void()>> at;
    void processEvents() override {
        auto it = at.find(++pauses);
        if (it != at.end()) {
            auto f = std::move(it->second);
            at.erase(it);
            f();
        }
    }
};

class RecordingRecorder : public OpenRecorder {
public:
    std::vector<std::string> paths;
    bool fail = false;
    void recordOpened(const std::string& path) override {
        if (fail) throw std::runtime_error("settings unavailable");
        paths.push_back(path);
    }
};

// Hears how every search, Find all and Previous ends.
struct RecordingObserver : SearchObserver {
    int started = 0;
    std::vector<std::pair<End, std::int64_t>> ended;
    void searchStarted(std::int64_t) override { ++started; }
    void searchProgress(std::int64_t, std::int64_t) override {}
    void searchEnded(End how, std::int64_t offset) override { ended.emplace_back(how, offset); }
};

// A viewer wired to fakes, with the bars' Change notifications bound as the window binds them.
struct Viewer {
    FakeSurface surface;
    MemoryFiles files;
    RecordingMessages messages;
    ScriptedPump pump;
    RecordingRecorder recorder;
    zPeek z{surface, files, messages, pump, recorder};
    FindAll all{z, surface, files, pump};
    RecordingObserver observer;  // told only where a test sets it

    Viewer() {
        surface.onChange = [this](Bar b) { b == Bar::Blobs ? z.BlobsChange() : z.BytesChange(); };
    }
    ViewerState& st() { return z.state(); }
    // Puts bytes in a file and opens it as the File menu does.
    void open(const std::string& bytes, const std::string& path = "/data/file.bin") {
        files.add(path, bytes);
        z.openAndShow(path);
    }
    std::string label(Element e) const { return surface.text(e); }
};

}  // namespace zpeek::test
