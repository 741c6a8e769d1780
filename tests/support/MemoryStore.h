/*
 * Keeps settings and menu captions in maps, so tests can run the settings classes without a real
 * store or menu and inspect what was written.
 */
#pragma once

#include <map>
#include <string>
#include <tuple>

#include "RecentFiles.h"
#include "SettingsStore.h"

namespace zpeek::test {

class MemoryStore : public SettingsStore {
public:
    // Keyed by application, section and key, in that order.
    std::map<std::tuple<std::string, std::string, std::string>, std::string> values;
    std::string read(const std::string& a, const std::string& s, const std::string& k) override {
        auto it = values.find({a, s, k});
        // A missing key reads as empty, just like a stored empty string; only values tells them
        // apart.
        return it == values.end() ? std::string() : it->second;
    }
    void write(const std::string& a, const std::string& s, const std::string& k,
               const std::string& v) override {
        values[{a, s, k}] = v;
    }
};

class FakeMenu : public RecentMenu {
public:
    std::map<int, std::string> captions{{3, "Recent File 1"}, {4, "Recent File 2"}, {5, "Recent File 3"}};
    void setRecentCaption(int item, const std::string& c) override { captions[item] = c; }
    // Throws std::out_of_range for an item that has no caption.
    std::string recentCaption(int item) const override { return captions.at(item); }
};

}  // namespace zpeek::test
