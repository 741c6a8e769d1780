// Reads a .ksy (YAML) into a Format, checking every key it meets: a format that is not valid is refused
// with its file, line and column.
#include <yaml-cpp/yaml.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "KsError.h"
#include "KsFormat.h"

namespace zpeek::ks {

namespace {

constexpr int kMostImports = 64;  // a chain of imports deeper than this is a cycle or a mistake

// Loads one file; an import gets a Loader of its own. load() parses the YAML, type() builds the
// tree of types and hands the parts to meta(), attr() and enumSpec(), and checkTypes() runs last,
// when the types that names may refer to exist. The first problem throws, so a Format that is
// returned has passed these checks.
struct Loader {
    std::string file;
    // A reference, shared with the loaders of imports, so the caller's object must live until
    // loading ends.
    const FormatPaths& paths;
    // Zero for the file the caller asked for, one more for each step down a chain of imports.
    int depth = 0;

    // yaml-cpp counts lines and columns from 0, messages from 1.
    [[noreturn]] void fail(const YAML::Node& at, const std::string& what) const {
        const YAML::Mark m = at.Mark();
        throw KsError(ErrorKind::Format, file + ":" + std::to_string(m.line + 1) + ":" +
                                             std::to_string(m.column + 1) + ": " + what);
    }

    // A key with nothing after it is null in YAML and not a scalar, so it fails here too.
    std::string scalar(const YAML::Node& n, const char* what) const {
        if (!n.IsScalar()) fail(n, std::string(what) + " must be a single value");
        return n.Scalar();
    }

    // Accepts just these two spellings; yes, on or True are refused.
    bool flag(const YAML::Node& n, const char* what) const {
        const std::string s = scalar(n, what);
        if (s == "true") return true;
        if (s == "false") return false;
        fail(n, std::string(what) + " must be true or false");
    }

    // Adds the place in the file to the parser's message, which itself knows just the column
    // within the expression. For a size of "1 +" that inner column is 4, one past the text.
    ExprPtr expr(const YAML::Node& n, const char* what) const {
        try {
            return parseExpression(scalar(n, what));
        } catch (const KsError& e) {
            fail(n, std::string(what) + ": " + e.what());
        }
    }

    // The value goes through the expression parser, so 0x10 and 1_000 work. Nothing is evaluated:
    // 2 + 3 is refused, and a minus sign has to be undone by hand because the parser gives -1 as a
    // Unary over the Int 1.
    std::int64_t integer(const YAML::Node& n, const char* what) const {
        const ExprPtr e = expr(n, what);
        if (e->op == Expr::Op::Int) return e->i;
        if (e->op == Expr::Op::Unary && e->text == "-" && e->kids[0]->op == Expr::Op::Int)
            return -e->kids[0]->i;
        fail(n, std::string(what) + " must be an integer");
    }

    // Keys with a leading dash pass onlyKeys() wherever they stand. Of these the loader reads
    // -zpeek-magic alone, in the top level's meta; others are ignored.
    static bool isExtension(const std::string& key) { return !key.empty() && key[0] == '-'; }

    // Also makes sure that the node is a map, which callers rely on when they look up keys
    // afterwards.
    void onlyKeys(const YAML::Node& map, const std::set<std::string>& allowed, const char* where) const {
        if (!map.IsMap()) fail(map, std::string(where) + " must be a map");
        for (const auto& kv : map) {
            const std::string key = scalar(kv.first, "a key");
            if (!allowed.count(key) && !isExtension(key))
                fail(kv.first, "unknown key '" + key + "' in " + where);
        }
    }

    // The first character must be a letter, so a format cannot define a name like _root or _io
    // that would hide a built-in one.
    static bool validId(const std::string& id) {
        if (id.empty() || !std::islower(static_cast<unsigned char>(id[0]))) return false;
        for (const char c : id)
            if (!std::islower(static_cast<unsigned char>(c)) &&
                !std::isdigit(static_cast<unsigned char>(c)) && c != '_')
                return false;
        return true;
    }

    std::string identifier(const YAML::Node& n, const char* what) const {
        const std::string id = scalar(n, what);
        if (!validId(id))
            fail(n, std::string(what) + " '" + id + "' is not a valid identifier (lower case, digits, _)");
        return id;
    }

    // A single value is taken as its characters. In a list, an unquoted integer is one byte and
    // anything else is text: [0x50, K] gives the two bytes PK.
    std::string bytesOf(const YAML::Node& n) const {
        if (n.IsScalar()) return n.Scalar();
        if (!n.IsSequence()) fail(n, "contents must be a string or a list of bytes and strings");
        std::string out;
        for (const auto& item : n) {
            const std::string text = scalar(item, "contents");
            ExprPtr e;
            if (item.Tag() != "!") {  // a quoted item is a string, whatever it spells
                try {
                    e = parseExpression(text);
                } catch (const KsError&) {
                }
            }
            if (e && e->op == Expr::Op::Int) {
                // A literal past INT64_MAX arrives as a negative i, so the lower bound catches it.
                if (e->i < 0 || e->i > 255) fail(item, "a byte of contents must be 0 to 255");
                out += static_cast<char>(e->i);
            } else {
                out += text;
            }
        }
        return out;
    }

    // Sets either the fixed endian or the switch with its cases, not both.
    void endian(const YAML::Node& n, TypeSpec& t) const {
        if (n.IsScalar()) {
            t.endian = n.Scalar();
            if (t.endian != "le" && t.endian != "be") fail(n, "endian must be le or be");
            return;
        }
        onlyKeys(n, {"switch-on", "cases"}, "endian");
        if (!n["switch-on"] || !n["cases"] || !n["cases"].IsMap())
            fail(n, "a switched endian needs switch-on and cases");
        t.endianSwitch = expr(n["switch-on"], "switch-on");
        for (const auto& kv : n["cases"]) {
            const std::string v = scalar(kv.second, "an endian case");
            if (v != "le" && v != "be") fail(kv.second, "an endian case must be le or be");
            const std::string key = scalar(kv.first, "a case");
            // A null key marks the default case, as in typeRef().
            t.endianCases.emplace_back(key == "_" ? nullptr : expr(kv.first, "a case"), v);
        }
    }

    // For a nested type format is null, and just its endian, bit-endian and encoding are taken;
    // what describes the whole file belongs to the top level.
    void meta(const YAML::Node& n, TypeSpec& t, Format* format) {
        onlyKeys(n,
                 {"id", "title", "application", "file-extension", "xref", "license", "ks-version", "ks-debug",
                  "ks-opaque-types", "imports", "encoding", "endian", "bit-endian", "tags"},
                 "meta");
        if (n["endian"]) endian(n["endian"], t);
        if (n["bit-endian"]) {
            t.bitEndian = scalar(n["bit-endian"], "bit-endian");
            if (t.bitEndian != "le" && t.bitEndian != "be")
                fail(n["bit-endian"], "bit-endian must be le or be");
        }
        if (n["encoding"]) t.encoding = scalar(n["encoding"], "encoding");
        if (!format) return;
        if (n["id"]) format->id = identifier(n["id"], "meta/id");
        if (n["title"]) format->title = scalar(n["title"], "title");
        if (n["imports"]) imports(n["imports"], *format);
        // Needs no entry in the list of allowed keys above because of its leading dash.
        if (const YAML::Node magic = n["-zpeek-magic"]) {
            onlyKeys(magic, {"at", "contents"}, "-zpeek-magic");
            if (!magic["at"] || !magic["contents"]) fail(magic, "-zpeek-magic needs at and contents");
            format->magicOffset = integer(magic["at"], "at");
            format->magic = bytesOf(magic["contents"]);
        }
    }

    // Loads the imported files completely, their own imports included, while the importing file's
    // meta is being read. Their types are therefore at hand when checkTypes() runs for the
    // importing file.
    void imports(const YAML::Node& n, Format& format) {
        if (!n.IsSequence()) fail(n, "imports must be a list");
        // A file at depth 64 still loads but may not import further. This is what ends a cycle,
        // since files already being loaded are not remembered.
        if (depth >= kMostImports) fail(n, "imports nest too deep (a cycle?)");
        const std::string folder =
            file.find('/') == std::string::npos ? "." : file.substr(0, file.rfind('/'));
        for (const auto& item : n) {
            const std::string name = scalar(item, "an import");
            std::vector<std::string> tries;
            // A leading slash means the search folders alone; with folder lib, /a/b is tried as
            // lib/a/b.ksy. Other names are tried beside the importing file first, so a local file
            // wins over one of the same name in a search folder.
            if (!name.empty() && name[0] == '/') {
                for (const std::string& f : paths.folders) tries.push_back(f + name + ".ksy");
            } else {
                tries.push_back(folder + "/" + name + ".ksy");
                for (const std::string& f : paths.folders) tries.push_back(f + "/" + name + ".ksy");
            }
            std::shared_ptr<const Format> found;
            for (const std::string& path : tries) {
                std::ifstream in(path, std::ios::binary);
                // Just a file that cannot be opened moves the search on. The first that opens is
                // used, and an error inside it ends the whole load.
                if (!in) continue;
                std::stringstream text;
                text << in.rdbuf();
                // The path that was found becomes the inner loader's file, so its messages name
                // the import and its relative imports start from its own folder.
                Loader inner{path, paths, depth + 1};
                found = inner.load(text.str());
                break;
            }
            if (!found) fail(item, "the import '" + name + "' is not found");
            format.imports.push_back(found);
        }
    }

    // Reads a plain name, a name with arguments or a switch. A case's value goes through here
    // again, so it can have arguments too. Whether the name exists is left to checkTypes(), as
    // types may be defined further down.
    TypeRef typeRef(const YAML::Node& n) const {
        TypeRef r;
        if (n.IsMap()) {
            onlyKeys(n, {"switch-on", "cases"}, "type");
            if (!n["switch-on"] || !n["cases"] || !n["cases"].IsMap())
                fail(n, "a switch needs switch-on and cases");
            r.switchOn = expr(n["switch-on"], "switch-on");
            for (const auto& kv : n["cases"]) {
                const std::string key = scalar(kv.first, "a case");
                r.cases.push_back({key == "_" ? nullptr : expr(kv.first, "a case"), typeRef(kv.second)});
            }
            return r;
        }
        const std::string text = scalar(n, "type");
        const std::size_t open = text.find('(');
        r.name = text.substr(0, open);
        if (open == std::string::npos) return r;
        if (text.back() != ')') fail(n, "a type's arguments end with ')'");
        // Drops both brackets: foo(1, 2) has 9 characters and open is 3, so 4 characters from
        // position 4 give "1, 2".
        const std::string inner = text.substr(open + 1, text.size() - open - 2);
        for (const std::string& arg : splitArgs(inner, n)) {
            try {
                r.args.push_back(parseExpression(arg));
            } catch (const KsError& e) {
                fail(n, e.what());
            }
        }
        return r;
    }

    // Splits at the commas outside brackets and quotes.
    std::vector<std::string> splitArgs(const std::string& s, const YAML::Node& at) const {
        // For "1, f(2, 3)" the second comma is at nesting 1, so the result is "1" and " f(2, 3)";
        // the parser skips the leading space. Kinds of brackets are not told apart here, as
        // parsing the pieces catches a mismatch.
        std::vector<std::string> out;
        int nesting = 0;
        char quote = 0;
        std::string cur;
        for (const char c : s) {
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '\'' || c == '"') {
                quote = c;
            } else if (c == '(' || c == '[') {
                ++nesting;
            } else if (c == ')' || c == ']') {
                --nesting;
            } else if (c == ',' && nesting == 0) {
                out.push_back(cur);
                cur.clear();
                continue;
            }
            cur += c;
        }
        if (nesting != 0 || quote) fail(at, "unbalanced arguments");
        // Empty text gives no arguments, while a trailing comma gives an empty last one, which
        // then fails to parse as an expression.
        if (!cur.empty() || !out.empty()) out.push_back(cur);
        return out;
    }

    void process(const YAML::Node& n, AttrSpec& a) const {
        const std::string text = scalar(n, "process");
        const std::size_t open = text.find('(');
        a.process = text.substr(0, open);
        if (a.process != "xor" && a.process != "rol" && a.process != "ror" && a.process != "zlib")
            fail(n, "unknown process '" + a.process + "' (xor, rol, ror, zlib)");
        if (open != std::string::npos) {
            if (text.back() != ')') fail(n, "a process's arguments end with ')'");
            for (const std::string& arg : splitArgs(text.substr(open + 1, text.size() - open - 2), n)) {
                try {
                    a.processArgs.push_back(parseExpression(arg));
                } catch (const KsError& e) {
                    fail(n, e.what());
                }
            }
        }
        // The two sides differ when zlib has arguments or another process has none.
        if ((a.process == "zlib") != a.processArgs.empty())
            fail(n,
                 "process " + a.process + " takes " + (a.process == "zlib" ? "no argument" : "one argument"));
    }

    // A single value is short for eq. The map form may combine several keys.
    void valid(const YAML::Node& n, AttrSpec& a) const {
        ValidSpec v;
        if (n.IsScalar()) {
            v.eq = expr(n, "valid");
        } else {
            onlyKeys(n, {"eq", "min", "max", "any-of", "in-enum", "expr"}, "valid");
            if (n["eq"]) v.eq = expr(n["eq"], "eq");
            if (n["min"]) v.min = expr(n["min"], "min");
            if (n["max"]) v.max = expr(n["max"], "max");
            if (n["expr"]) v.expr = expr(n["expr"], "expr");
            if (n["in-enum"]) v.inEnum = flag(n["in-enum"], "in-enum");
            if (n["any-of"]) {
                if (!n["any-of"].IsSequence()) fail(n["any-of"], "any-of must be a list");
                for (const auto& item : n["any-of"]) v.anyOf.push_back(expr(item, "any-of"));
            }
            // Reads enumName, so attr() must have handled the enum key before it calls this.
            if (v.inEnum && a.enumName.empty()) fail(n, "in-enum needs the attribute's enum");
        }
        a.valid = v;
    }

    // Reads one entry of seq or instances. An instance is named by its key in the map, a seq
    // attribute by its optional id. Rules that involve several keys come last, in checkAttr(),
    // once the fields are filled.
    AttrSpec attr(const YAML::Node& n, bool instance, const std::string& instanceId) const {
        std::set<std::string> keys = {"id",           "doc",       "doc-ref",    "type",    "size",
                                      "size-eos",     "contents",  "terminator", "consume", "include",
                                      "eos-error",    "pad-right", "encoding",   "repeat",  "repeat-expr",
                                      "repeat-until", "if",        "process",    "enum",    "valid"};
        // These three keys are refused in a seq attribute as unknown.
        if (instance) keys.insert({"pos", "io", "value"});
        onlyKeys(n, keys, instance ? "an instance" : "a seq attribute");
        AttrSpec a;
        a.isInstance = instance;
        // Kept because checkTypes() reports problems later without the attribute's node.
        a.line = n.Mark().line + 1;
        a.column = n.Mark().column + 1;
        if (instance)
            a.id = instanceId;
        else if (n["id"])
            a.id = identifier(n["id"], "id");
        if (n["doc"]) a.doc = scalar(n["doc"], "doc");
        if (n["type"]) a.type = typeRef(n["type"]);
        if (n["size"]) a.size = expr(n["size"], "size");
        if (n["size-eos"]) a.sizeEos = flag(n["size-eos"], "size-eos");
        if (n["contents"]) a.contents = bytesOf(n["contents"]);
        if (n["terminator"]) {
            // Kept at 64 bits until the range check, so a large number cannot shrink into a valid
            // byte.
            const std::int64_t t = integer(n["terminator"], "terminator");
            if (t < 0 || t > 255) fail(n["terminator"], "terminator must be a byte");
            a.terminator = static_cast<int>(t);
        }
        if (n["pad-right"]) {
            const std::int64_t p = integer(n["pad-right"], "pad-right");
            if (p < 0 || p > 255) fail(n["pad-right"], "pad-right must be a byte");
            a.padRight = static_cast<int>(p);
        }
        if (n["consume"]) a.consume = flag(n["consume"], "consume");
        if (n["include"]) a.include = flag(n["include"], "include");
        if (n["eos-error"]) a.eosError = flag(n["eos-error"], "eos-error");
        if (n["encoding"]) a.encoding = scalar(n["encoding"], "encoding");
        if (n["if"]) a.ifExpr = expr(n["if"], "if");
        if (n["process"]) process(n["process"], a);
        if (n["enum"]) a.enumName = scalar(n["enum"], "enum");
        // Must come after enum, which the in-enum check looks at.
        if (n["valid"]) valid(n["valid"], a);
        if (n["pos"]) a.pos = expr(n["pos"], "pos");
        if (n["io"]) a.io = expr(n["io"], "io");
        if (n["value"]) a.value = expr(n["value"], "value");
        repeat(n, a);
        checkAttr(n, a);
        return a;
    }

    // A count or condition without repeat is refused, since it would otherwise have no effect.
    void repeat(const YAML::Node& n, AttrSpec& a) const {
        if (!n["repeat"]) {
            if (n["repeat-expr"] || n["repeat-until"]) fail(n, "repeat-expr and repeat-until need repeat");
            return;
        }
        const std::string r = scalar(n["repeat"], "repeat");
        if (r == "expr") {
            if (!n["repeat-expr"]) fail(n, "repeat: expr needs repeat-expr");
            a.repeat = AttrSpec::Repeat::Expr;
            a.repeatExpr = expr(n["repeat-expr"], "repeat-expr");
        } else if (r == "eos") {
            a.repeat = AttrSpec::Repeat::Eos;
        } else if (r == "until") {
            if (!n["repeat-until"]) fail(n, "repeat: until needs repeat-until");
            a.repeat = AttrSpec::Repeat::Until;
            a.repeatUntil = expr(n["repeat-until"], "repeat-until");
        } else {
            fail(n["repeat"], "repeat must be expr, eos or until");
        }
    }

    void checkAttr(const YAML::Node& n, const AttrSpec& a) const {
        if (a.size && a.sizeEos) fail(n, "size and size-eos together");
        // Asks the node for type, because a switched type leaves a.type.name empty.
        if (a.value && (n["type"] || a.size || a.contents)) fail(n, "a value instance reads nothing");
        if (a.contents && n["type"]) fail(n, "contents with a type");
        const std::string& t = a.type.name;
        // Plain bytes and str have no length of their own, so something must give one. A strz
        // passes without it, and a switch is exempt because its empty name does not mean bytes
        // here.
        if ((t == "str" || t.empty()) && !a.type.switchOn && !a.contents && !a.value && !a.size &&
            !a.sizeEos && !a.terminator)
            fail(n, a.type.name.empty() ? "bytes need size, size-eos or terminator"
                                        : "str needs size, size-eos or terminator");
    }

    // Builds one type and, by recursion, those nested in it. Names used by its attributes are not
    // resolved yet, so types may refer to each other in either order.
    std::unique_ptr<TypeSpec> type(const YAML::Node& n, const std::string& name, const TypeSpec* parent,
                                   Format* format, bool top) {
        std::set<std::string> keys = {"meta",  "doc",       "doc-ref", "seq",
                                      "types", "instances", "enums",   "params"};
        onlyKeys(n, keys, top ? "the format" : "a type");
        // The type stays at this heap address when the unique_ptr moves to its owner, so the raw
        // parent and owner pointers taken from t below remain valid.
        auto t = std::make_unique<TypeSpec>();
        t->name = name;
        t->parent = parent;
        t->format = format;
        // Passing null for a nested type keeps its meta from changing the file's id, title or
        // imports.
        if (n["meta"]) meta(n["meta"], *t, top ? format : nullptr);
        if (n["doc"]) t->doc = scalar(n["doc"], "doc");
        if (n["params"]) {
            if (!n["params"].IsSequence()) fail(n["params"], "params must be a list");
            for (const auto& p : n["params"]) {
                onlyKeys(p, {"id", "type", "doc", "doc-ref", "enum"}, "a param");
                if (!p["id"]) fail(p, "a param needs an id");
                t->params.push_back(
                    {identifier(p["id"], "a param's id"), p["type"] ? scalar(p["type"], "type") : ""});
            }
        }
        if (n["seq"]) {
            if (!n["seq"].IsSequence()) fail(n["seq"], "seq must be a list");
            for (const auto& item : n["seq"]) t->seq.push_back(attr(item, false, ""));
        }
        if (n["instances"]) {
            if (!n["instances"].IsMap()) fail(n["instances"], "instances must be a map");
            for (const auto& kv : n["instances"])
                t->instances.push_back(attr(kv.second, true, identifier(kv.first, "an instance's name")));
        }
        if (n["enums"]) {
            if (!n["enums"].IsMap()) fail(n["enums"], "enums must be a map");
            for (const auto& kv : n["enums"]) {
                auto e = enumSpec(kv.second);
                e->name = identifier(kv.first, "an enum's name");
                e->owner = t.get();
                // std::move is just a cast, and the pointer is taken inside the assignment, so
                // e->name can still be read for the key.
                t->enums[e->name] = std::move(e);
            }
        }
        if (n["types"]) {
            if (!n["types"].IsMap()) fail(n["types"], "types must be a map");
            for (const auto& kv : n["types"]) {
                const std::string id = identifier(kv.first, "a type's name");
                t->types[id] = type(kv.second, id, t.get(), format, false);
            }
        }
        return t;
    }

    // Fills both directions, value to entry and label to value.
    std::unique_ptr<EnumSpec> enumSpec(const YAML::Node& n) const {
        if (!n.IsMap()) fail(n, "an enum must map values to labels");
        auto e = std::make_unique<EnumSpec>();
        for (const auto& kv : n) {
            // Keys may be written like other integers: 0x10 is stored as 16, -1 as -1.
            const std::int64_t v = integer(kv.first, "an enum's value");
            EnumEntry entry;
            if (kv.second.IsMap()) {
                onlyKeys(kv.second, {"id", "doc", "doc-ref"}, "an enum value");
                if (!kv.second["id"]) fail(kv.second, "an enum value needs an id");
                entry.id = identifier(kv.second["id"], "an enum label");
                if (kv.second["doc"]) entry.doc = scalar(kv.second["doc"], "doc");
            } else {
                entry.id = identifier(kv.second, "an enum label");
            }
            // The maps overwrite: if 1 and 2 share a label, byLabel keeps the one read last, while
            // byValue has an entry for both.
            e->byLabel[entry.id] = v;
            e->byValue[v] = entry;
        }
        return e;
    }

    std::shared_ptr<const Format> load(const std::string& text) {
        YAML::Node doc;
        try {
            doc = YAML::Load(text);
        } catch (const YAML::Exception& e) {
            // Text that is not YAML has no node to point at, so the place comes from the
            // exception, again counted from 0.
            throw KsError(ErrorKind::Format, file + ":" + std::to_string(e.mark.line + 1) + ":" +
                                                 std::to_string(e.mark.column + 1) + ": " + e.msg);
        }
        if (!doc.IsMap()) throw KsError(ErrorKind::Format, file + ":1:1: a format is a YAML map");
        if (!doc["meta"] || !doc["meta"]["id"]) fail(doc, "the format needs meta/id");
        auto format = std::make_shared<Format>();
        format->path = file;
        format->root = type(doc, "", nullptr, format.get(), true);
        // The id is known once type() has read meta, so the root is built without a name and gets
        // it here.
        format->root->name = format->id;
        // Needs the finished tree and format->root, because findType() searches from both.
        checkTypes(*format, *format->root, doc);
        return format;
    }

    // Every user type and enum an attribute names must exist, and a str must know its encoding.
    void checkTypes(const Format& format, const TypeSpec& t, const YAML::Node& at) const {
        // A lambda cannot name itself, so it is handed in as self to follow the cases of a switch,
        // which may be switches themselves.
        auto check = [&](const TypeRef& r, const AttrSpec& a, auto& self) -> void {
            if (r.switchOn) {
                for (const auto& [key, sub] : r.cases) self(sub, a, self);
                return;
            }
            if (r.name.empty() || isBuiltin(r.name)) {
                // The encoding is looked for on the attribute first, then on the type and outward
                // through its parents.
                if ((r.name == "str" || r.name == "strz") && a.encoding.empty() && encodingOf(t).empty())
                    failAt(a, "a string needs an encoding (the attribute's or meta's)");
                return;
            }
            // Searches in the scope of t, the type that holds the attribute, and not from the
            // root.
            if (!format.findType(&t, splitPath(r.name))) failAt(a, "unknown type '" + r.name + "'");
        };
        for (const auto* list : {&t.seq, &t.instances})
            for (const AttrSpec& a : *list) {
                check(a.type, a, check);
                if (!a.enumName.empty() && !format.findEnum(&t, splitPath(a.enumName)))
                    failAt(a, "unknown enum '" + a.enumName + "'");
            }
        // Nested types are checked in their own scope. Imported ones are not visited, as their own
        // loader has checked them.
        for (const auto& [name, sub] : t.types) checkTypes(format, *sub, at);
    }

    // Works from the place saved in the attribute and adds its id when it has one.
    [[noreturn]] void failAt(const AttrSpec& a, const std::string& what) const {
        throw KsError(ErrorKind::Format, file + ":" + std::to_string(a.line) + ":" +
                                             std::to_string(a.column) + ": " +
                                             (a.id.empty() ? "" : a.id + ": ") + what);
    }

    // The nearest encoding wins. An imported format's root has no parent, so the importing file's
    // encoding does not reach into it.
    static std::string encodingOf(const TypeSpec& t) {
        for (const TypeSpec* s = &t; s; s = s->parent)
            if (!s->encoding.empty()) return s->encoding;
        return {};
    }

public:
    // The result has at least one part, which lookIn() and findType() rely on when they take the
    // first or last: "a::b" gives a and b, "a" gives just a.
    static std::vector<std::string> splitPath(const std::string& name) {
        std::vector<std::string> out;
        std::size_t from = 0;
        for (std::size_t at; (at = name.find("::", from)) != std::string::npos; from = at + 2)
            out.push_back(name.substr(from, at - from));
        out.push_back(name.substr(from));
        return out;
    }

    static bool isBuiltin(const std::string& n) {
        if (n == "str" || n == "strz") return true;
        std::string base = n;
        // The suffix is removed only if something is left in front of it, so the name "be" stays
        // whole.
        if (base.size() > 2 && (base.ends_with("le") || base.ends_with("be"))) base.resize(base.size() - 2);
        static const std::set<std::string> fixed = {"u1", "u2", "u4", "u8", "s1",
                                                    "s2", "s4", "s8", "f4", "f8"};
        // One-byte numbers have no byte order: u1 is built in but u1le is not, while u4, u4le and
        // u4be are.
        if (fixed.count(base)) return !(n != base && (base == "u1" || base == "s1"));
        if (base.size() >= 2 && base[0] == 'b' &&
            base.find_first_not_of("0123456789", 1) == std::string::npos) {
            const int bits = std::atoi(base.c_str() + 1);
            // b1 to b64 pass; b0 and b65 count as user type names.
            return bits >= 1 && bits <= 64;
        }
        return false;
    }
};

// Finds a type or an enum, depending on which map of TypeSpec member points to. The result belongs
// to the format's tree and lives as long as it does.
template <typename Spec, typename Map>
const Spec* lookIn(const TypeSpec* t, const std::vector<std::string>& path, Map TypeSpec::*member) {
    // The first name is looked for among t's own, then its parents'; the rest go down from there.
    for (const TypeSpec* s = t; s; s = s->parent) {
        const TypeSpec* at = s;
        bool found = true;
        // Goes down through types for the parts before the last; the last is looked up in the
        // chosen map. For a::b that is types[a], then b in its map.
        for (std::size_t i = 0; i + 1 < path.size() && found; ++i) {
            auto it = at->types.find(path[i]);
            if (it == at->types.end())
                found = false;
            else
                at = it->second.get();
        }
        // A scope where the path breaks off does not end the search; the next parent is tried with
        // the whole path again.
        if (!found) continue;
        const auto& map = at->*member;
        if (auto it = map.find(path.back()); it != map.end()) return it->second.get();
    }
    return nullptr;
}

}  // namespace

// Gives a copy of the type under the null key, or nothing when the switch has no `_` case.
std::optional<TypeRef> TypeRef::defaultCase() const {
    for (const auto& [key, type] : cases)
        if (!key) return type;
    return std::nullopt;
}

// Names in scope win over format ids, so a nested type hides an import of the same name. The path
// must not be empty.
const TypeSpec* Format::findType(const TypeSpec* from, const std::vector<std::string>& path) const {
    if (const TypeSpec* t = lookIn<TypeSpec>(from, path, &TypeSpec::types)) return t;
    // A format's id alone means its root type; further parts are looked up from that root. For a
    // format x, the path x::header finds header among the root's types.
    auto fromRoot = [&](const Format& f) -> const TypeSpec* {
        if (path.front() != f.id) return nullptr;
        if (path.size() == 1) return f.root.get();
        return lookIn<TypeSpec>(f.root.get(), {path.begin() + 1, path.end()}, &TypeSpec::types);
    };
    if (const TypeSpec* t = fromRoot(*this)) return t;
    // Looks at direct imports only: what an import itself imports is not visible under its id.
    for (const auto& imported : imports)
        if (const TypeSpec* t = fromRoot(*imported)) return t;
    return nullptr;
}

const EnumSpec* Format::findEnum(const TypeSpec* from, const std::vector<std::string>& path) const {
    if (const EnumSpec* e = lookIn<EnumSpec>(from, path, &TypeSpec::enums)) return e;
    // An import's id alone names a type, so an enum there needs at least one more part.
    for (const auto& imported : imports)
        if (path.size() > 1 && path.front() == imported->id)
            if (const EnumSpec* e =
                    lookIn<EnumSpec>(imported->root.get(), {path.begin() + 1, path.end()}, &TypeSpec::enums))
                return e;
    return nullptr;
}

// An explicit magic goes first, as it is the one that can lie at an offset other than 0.
std::optional<std::pair<std::int64_t, std::string>> Format::signature() const {
    if (magicOffset) return std::pair{*magicOffset, magic};
    // The first attribute's fixed bytes, looking into a leading user type for its own first attribute.
    const TypeSpec* t = root.get();
    // The limit of 8 ends the walk when a type begins with itself, directly or through others. An
    // empty seq or a type that is not found ends it too.
    for (int depth = 0; t && !t->seq.empty() && depth < 8; ++depth) {
        const AttrSpec& first = t->seq.front();
        // Bytes that depend on a condition may be absent, so they cannot be demanded of a file.
        if (first.ifExpr) break;
        if (first.contents) return std::pair{std::int64_t{0}, *first.contents};
        // From here on the leading bytes depend on the data, so there is nothing fixed to compare.
        if (first.type.switchOn || first.type.name.empty() || isBuiltinType(first.type.name)) break;
        t = findType(t, typePath(first.type.name));
    }
    return std::nullopt;
}

// Text without a file behind it goes through the same steps; name appears in messages, and its
// part before the last slash is the folder for imports.
std::shared_ptr<const Format> loadFormatText(const std::string& text, const std::string& name,
                                             const FormatPaths& paths) {
    Loader loader{name, paths};
    try {
        return loader.load(text);
    } catch (const YAML::Exception& e) {
        // A node used as what it is not (a scalar's key, say) that no check above caught.
        throw KsError(ErrorKind::Format, name + ":" + std::to_string(e.mark.line + 1) + ":" +
                                             std::to_string(e.mark.column + 1) + ": " + e.msg);
    }
}

// Reads the file whole and in binary mode, so line ends reach the YAML parser as they are in the
// file.
std::shared_ptr<const Format> loadFormat(const std::string& path, const FormatPaths& paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw KsError(ErrorKind::Format, path + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    return loadFormatText(text.str(), path, paths);
}

bool isBuiltinType(const std::string& name) {
    return Loader::isBuiltin(name);
}

std::vector<std::string> typePath(const std::string& name) {
    return Loader::splitPath(name);
}

}  // namespace zpeek::ks
