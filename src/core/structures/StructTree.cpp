/*
 * Keeps a parsed file as nodes that are filled in on demand. child() and childCount() go through
 * open(), which makes a node's children once; value() reads an array element when asked and queues
 * it in m_read, so that old ones can be let go. The searches by offset go down through these same
 * calls, and so open nodes and read elements as they pass. m_failure holds the first failure met,
 * the parse's own before any later one.
 */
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
    // The flag is lent for the parse alone and taken back after it, so that instances worked out
    // later are not cut off by a stop raised earlier.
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
    // Read before m_opened is set, which from then on keeps value() from letting it go: the
    // children below depend on it. An element that fails to read is None here, and so is opened
    // with no children.
    const Value& v = value(node);
    node.m_opened = true;
    if (v.kind == Value::Kind::Array) {
        // Empty slots, one an element; child() fills them.
        node.m_kids.resize(static_cast<std::size_t>(v.array->size()));
        return;
    }
    if (v.kind != Value::Kind::Struct) return;
    StructObj& obj = *v.obj;
    for (const Field& f : obj.fields)
        node.m_kids.push_back(nodeOf(f, &node, static_cast<int>(node.m_kids.size())));
    for (const AttrSpec& a : obj.type->instances) {
        try {
            const Field f = m_parser->instance(obj, a);
            if (f.value.kind == Value::Kind::None) continue;  // an if that was false
            // The row is the place in m_kids, not in the format's list, since instances that fail
            // or are None take no row.
            node.m_kids.push_back(nodeOf(f, &node, static_cast<int>(node.m_kids.size())));
        } catch (const KsError& e) {
            // The loop goes on after a failure, so the other instances still get their nodes. The
            // root's path is empty, hence no dot for its own instances.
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
        slot = std::make_unique<Node>();
        slot->name = indexText(row);
        // node.value can be used directly: open() has read it, and an opened node keeps it.
        slot->span = node.value.array->span(row);
        slot->parent = &node;
        slot->row = row;
        slot->m_element = true;
        slot->m_read = false;
    }
    return *slot;
}

const Value& StructTree::value(Node& node) {
    if (node.m_read) return node.value;
    // Set before the attempt, so an element that fails is not tried again at each call but stays
    // None until it is let go.
    node.m_read = true;
    try {
        node.value = node.parent->value.array->at(node.row);
    } catch (const KsError& e) {
        if (!m_failure) m_failure = ParseFailure{e, pathOf(node)};
    }
    // The elements read longest ago are let go, but for those opened (whose children need them).
    constexpr std::size_t kRead = 1024;
    // The 1025th element read lets the first go, so a reference from value() to an unopened
    // element shows None once enough others are read. An opened one leaves the queue for good with
    // its value kept. The pointers stay good because nodes are not removed from m_kids.
    m_read.push_back(&node);
    while (m_read.size() > kRead) {
        Node* old = m_read.front();
        m_read.pop_front();
        if (old->m_opened) continue;
        old->value = Value{};
        old->m_read = false;
    }
    return node.value;
}

bool StructTree::mayHaveChildren(Node& node, int row) {
    const auto kind = [](const Value& v) {
        return v.kind == Value::Kind::Struct || (v.kind == Value::Kind::Array && v.array->size() > 0);
    };
    open(node);
    const auto& slot = node.m_kids.at(static_cast<std::size_t>(row));
    // Fields and instances end here, as their nodes are made with the value in place; what goes on
    // is an array element not read now.
    if (slot && slot->m_read) return kind(slot->value);
    if (node.value.kind != Value::Kind::Array) return slot && kind(slot->value);
    const ArrayObj& array = *node.value.array;
    return array.items.empty() || kind(array.items.front());
}

const std::string& StructTree::docOf(const Node& node) {
    // Climbs through arrays of arrays to the field that has the doc.
    return node.m_element && node.parent ? docOf(*node.parent) : node.doc;
}

std::string StructTree::pathOf(const Node& node) {
    if (!node.parent) return {};
    const std::string up = pathOf(*node.parent);
    if (node.name.starts_with("[")) return up + node.name;
    return up.empty() ? node.name : up + "." + node.name;
}

StructTree::Node* StructTree::fieldAt(std::int64_t offset) {
    // Spans are half open: 16 to 20 holds 19 but not 20. A negative start marks bytes that are not
    // the file's.
    auto holds = [offset](const Span& s) { return s.start >= 0 && s.start <= offset && offset < s.end; };
    Node* at = nullptr;
    Node* n = m_root.get();
    for (int depth = 0; n && depth < 512; ++depth) {
        Node* next = nullptr;
        const Value& v = value(*n);
        if (v.kind == Value::Kind::Array) {
            // Elements read one after another lie in order: the last that starts at or before offset.
            const std::int64_t i = v.array->places.lastStartingBy(offset);
            // The last element to start by offset may end before it, so its span is checked too.
            if (i >= 0 && holds(v.array->span(i))) next = &child(*n, static_cast<int>(i));
        } else if (v.kind == Value::Kind::Struct) {
            // The first child that holds offset wins, so where spans overlap a field comes before
            // an instance.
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
    const Value& v = value(node);
    if (v.kind == Value::Kind::Array) {
        // Elements lie in order: start from the last one that starts at or before from.
        const ArrayObj& array = *v.array;
        // With 16-byte elements from 0 and a from of 100, this starts at element 6 (96 to 112), so
        // a long array costs no more than the part in range. A negative result, when all start
        // later, becomes 0.
        for (std::int64_t i = std::max<std::int64_t>(0, array.places.lastStartingBy(from));
             i < array.size() && array.span(i).start < to && out.size() < most; ++i)
            if (meets(array.span(i)))
                leavesOf(child(node, static_cast<int>(i)), from, to, most, out, depth + 1);
        return;
    }
    if (v.kind == Value::Kind::Struct && childCount(node) > 0) {
        // Its fields, then its instances read from the file (a table a header points to).
        for (int i = 0; i < childCount(node) && out.size() < most; ++i)
            if (Node& c = child(node, i); meets(c.span)) leavesOf(c, from, to, most, out, depth + 1);
        return;
    }
    // Scalars get here, and so do structs without children and elements that could not be read,
    // which stand for their own bytes.
    if (meets(node.span)) out.push_back(node.span);
}

std::string StructTree::jsonLines() {
    std::string out;
    auto failure = walkTree(*m_parser, *m_rootObj, [&](const DumpNode& n) { out += jsonLine(n); });
    // The parse's failure goes before one the walk met. The walk uses the parsed objects, not the
    // nodes, so it opens none and leaves m_failure alone.
    if (m_parser->failure()) failure = m_parser->failure();
    if (failure)
        out += "{\"error\": \"" + std::string(kindName(failure->error.kind())) +
               "\", \"path\": " + jsonQuoted(failure->path) + ", \"offset\": " +
               (failure->error.offset() < 0 ? std::string("null") : std::to_string(failure->error.offset())) +
               ", \"message\": " + jsonQuoted(failure->error.what()) + "}\n";
    return out;
}

}  // namespace zpeek::ks
