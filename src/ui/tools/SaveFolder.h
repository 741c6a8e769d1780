#pragma once

#include <string>

namespace zpeek {

struct ToolContext;

// Where the save dialogs (Save Selection As, Export CSV) start: in the folder last saved to (kept in the
// settings) while it exists, or else in the viewed file's folder.
class SaveFolder {
public:
    explicit SaveFolder(const ToolContext& tools) : m_tools(tools) {}

    // The folder to start in; empty without either.
    std::string start() const;
    // A file was saved at path: its folder is where the next dialog starts.
    void used(const std::string& path);

private:
    const ToolContext& m_tools;
};

}  // namespace zpeek
