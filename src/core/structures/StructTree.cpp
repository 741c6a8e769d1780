#include "StructTree.h"

#include <algorithm>

#include "FileHandles.h"
#include "StructDump.h"
#include "StructurePrint.h"

namespace zpeek::ks {

namespace {

std::unique_ptr<StructTree::Node> nodeOf(const Field& f, StructTree::Node* parent, int row) {
    auto n = std::make_unique<StructTree::Node>();
    n->name = f.spec ? f.spec->id : "?";
    n->span = f.span;
    n->value = f.value;
    n->doc = f.spec ? f.spec->doc : "";
    n->parent = parent;
    n->row = row;
    return n;
}

}  // namespace

StructTree::StructTree(std::shared_ptr<const Format> format, FileHandles& files, int no, std::int64_t at,
                       const std::atomic<bool>* stop)
    : m_format(std::move(format)), m_parser(std::make_unique<KsParser>(m_format, files, no, at)) {
    m_parser->stopWith(stop);
    m_rootObj = m_parser->parse();
    m_parser->stopWith(nullptr);
    m_failure = m_parser->failure();
    m_root = std::make_unique<Node>();
    m_root->name = m_format->id;
    m_root->value = Value::structValue(m_rootObj);
    m_root->span = m_rootObj->span;
    m_root->doc = m_format->root->doc;
}

StructTree::~StructTree() = default;

void StructTree::open(Node& node) {
    if (node.m_opened) return;
    node.m_opened = true;
    if (node.value.kind == Value::Kind::Array) {
        node.m_kids.resize(node.value.array->items.size());
        return;
    }
    if (node.value.kind != Value::Kind::Struct) return;
    StructObj& obj = *node.value.obj;
    for (const Field& f : obj.fields)
        node.m_kids.push_back(nodeOf(f, &node, static_cast<int>(node.m_kids.size())));
    for (const AttrSpec& a : obj.type->instances) {
        try {
            const Field f = m_parser->instance(obj, a);
            if (f.value.kind == Value::Kind::None) continue;  // an if that was false
            node.m_kids.push_back(nodeOf(f, &node, static_cast<int>(node.m_kids.size())));
        } catch (const KsError& e) {
            if (!m_failure) m_failure = ParseFailure{e, (node.parent ? pathOf(node) + "." : "") + a.id};
        }
    }
}

int StructTree::childCount(Node& node) {
    open(node);
    return static_cast<int>(node.m_kids.size());
}

StructTree::Node& StructTree::child(Node& node, int row) {
    open(node);
    auto& slot = node.m_kids.at(static_cast<std::size_t>(row));
    if (!slot) {
        const ArrayObj& array = *node.value.array;
        slot = std::make_unique<Node>();
        slot->name = indexText(row);
        slot->value = array.items[static_cast<std::size_t>(row)];
        if (static_cast<std::size_t>(row) < array.spans.size())
            slot->span = array.spans[static_cast<std::size_t>(row)];
        slot->doc = node.doc;
        slot->parent = &node;
        slot->row = row;
    }
    return *slot;
}

std::string StructTree::pathOf(const Node& node) {
    if (!node.parent) return {};
    const std::string up = pathOf(*node.parent);
    if (node.name.starts_with("[")) return up + node.name;
    return up.empty() ? node.name : up + "." + node.name;
}

StructTree::Node* StructTree::fieldAt(std::int64_t offset) {
    auto holds = [offset](const Span& s) { return s.start >= 0 && s.start <= offset && offset < s.end; };
    Node* at = nullptr;
    Node* n = m_root.get();
    for (int depth = 0; n && depth < 512; ++depth) {
        Node* next = nullptr;
        if (n->value.kind == Value::Kind::Array) {
            // Elements read one after another lie in order: the last that starts at or before offset.
            const auto& spans = n->value.array->spans;
            auto it = std::upper_bound(spans.begin(), spans.end(), offset,
                                       [](std::int64_t o, const Span& s) { return o < s.start; });
            if (it != spans.begin() && holds(*(it - 1)))
                next = &child(*n, static_cast<int>(it - spans.begin() - 1));
        } else if (n->value.kind == Value::Kind::Struct) {
            for (int i = 0; i < childCount(*n) && !next; ++i)
                if (holds(child(*n, i).span)) next = &child(*n, i);
        }
        if (!next) break;
        at = next;
        n = next;
    }
    return at;
}

std::vector<Span> StructTree::leavesIn(std::int64_t from, std::int64_t to, std::size_t most) {
    std::vector<Span> out;
    leavesOf(*m_root, from, to, most, out, 0);
    return out;
}

void StructTree::leavesOf(Node& node, std::int64_t from, std::int64_t to, std::size_t most,
                          std::vector<Span>& out, int depth) {
    const auto meets = [&](const Span& s) {
        return s.start >= 0 && s.end > s.start && s.start < to && s.end > from;
    };
    if (out.size() >= most || depth > 512) return;
    if (node.value.kind == Value::Kind::Array) {
        const auto& spans = node.value.array->spans;
        // Elements lie in order: start from the last one that starts at or before from.
        auto it = std::upper_bound(spans.begin(), spans.end(), from,
                                   [](std::int64_t o, const Span& s) { return o < s.start; });
        for (auto i = static_cast<int>(it == spans.begin() ? 0 : it - spans.begin() - 1);
             i < static_cast<int>(spans.size()) && spans[static_cast<std::size_t>(i)].start < to &&
             out.size() < most;
             ++i)
            if (meets(spans[static_cast<std::size_t>(i)]))
                leavesOf(child(node, i), from, to, most, out, depth + 1);
        return;
    }
    if (node.value.kind == Value::Kind::Struct && childCount(node) > 0) {
        // Its fields, then its instances read from the file (a table a header points to).
        for (int i = 0; i < childCount(node) && out.size() < most; ++i)
            if (Node& c = child(node, i); meets(c.span)) leavesOf(c, from, to, most, out, depth + 1);
        return;
    }
    if (meets(node.span)) out.push_back(node.span);
}

std::string StructTree::jsonLines() {
    std::string out;
    auto failure = walkTree(*m_parser, *m_rootObj, [&](const DumpNode& n) { out += jsonLine(n); });
    if (m_parser->failure()) failure = m_parser->failure();
    if (failure)
        out += "{\"error\": \"" + std::string(kindName(failure->error.kind())) +
               "\", \"path\": " + jsonQuoted(failure->path) + ", \"offset\": " +
               (failure->error.offset() < 0 ? std::string("null") : std::to_string(failure->error.offset())) +
               ", \"message\": " + jsonQuoted(failure->error.what()) + "}\n";
    return out;
}

}  // namespace zpeek::ks
