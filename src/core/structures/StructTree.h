#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KsParser.h"

namespace zpeek {
class FileHandles;
}

namespace zpeek::ks {

// A parsed file as a tree a view opens a level at a time: a struct's children are its fields, then its
// instances, worked out when the struct is first opened; an array's are its elements, made when first
// asked for (a million elements cost a pointer each until then), each read when its value is first asked
// for and let go again, unless opened, once many others have been read since.
class StructTree {
public:
    struct Node {
        std::string name;  // "header", "[3]"
        Span span;
        Value value;      // an array element's: through StructTree::value()
        std::string doc;  // an array element's: its array's
        Node* parent = nullptr;
        int row = 0;

    private:
        friend class StructTree;
        bool m_opened = false;
        bool m_element = false, m_read = true;      // an array's element, and whether its value is read
        std::vector<std::unique_ptr<Node>> m_kids;  // an array's are made as they are asked for
    };

    // Parses the file open under no with format from offset at; a failure is kept, with what was read.
    // stop, when given, ends the parse early once raised (from another thread).
    StructTree(std::shared_ptr<const Format> format, FileHandles& files, int no, std::int64_t at = 0,
               const std::atomic<bool>* stop = nullptr);
    ~StructTree();

    Node& root() { return *m_root; }
    // Children of node (none for a scalar); opening a struct works out its instances, and one that fails
    // is kept as the tree's failure and left out.
    int childCount(Node& node);
    Node& child(Node& node, int row);
    // node's value, read where it is an array's element not read yet (one that fails to read again is
    // kept as the tree's failure and is nothing).
    const Value& value(Node& node);
    // Whether child row of node may have children, without making or reading an element: one not read
    // is taken to be of the kind of its array's first.
    bool mayHaveChildren(Node& node, int row);
    // node's doc: an element's is its array's.
    static const std::string& docOf(const Node& node);
    const std::optional<ParseFailure>& failure() const { return m_failure; }
    const Format& format() const { return *m_format; }
    // The dotted path of node: "sections[3].sh_offset".
    static std::string pathOf(const Node& node);
    // The innermost field whose bytes hold offset, going down through each struct's fields and the
    // instances it reads (opening the structs on the way); nothing where no field does.
    Node* fieldAt(std::int64_t offset);
    // The spans of the innermost fields and instances that lie in [from, to) (a field that holds others
    // is left for them), a struct's fields before its instances: at most most of them.
    std::vector<Span> leavesIn(std::int64_t from, std::int64_t to, std::size_t most = 1000);
    // Every node as JSON lines (instances worked out), then, where the parse failed, a line that says so.
    std::string jsonLines();

private:
    void open(Node& node);
    void leavesOf(Node& node, std::int64_t from, std::int64_t to, std::size_t most, std::vector<Span>& out,
                  int depth);

    std::shared_ptr<const Format> m_format;
    std::unique_ptr<KsParser> m_parser;
    std::shared_ptr<StructObj> m_rootObj;
    std::unique_ptr<Node> m_root;
    std::optional<ParseFailure> m_failure;
    std::deque<Node*> m_read;  // the elements read, the oldest first
};

}  // namespace zpeek::ks
