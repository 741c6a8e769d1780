/*
 * Turns the text of one expression into an immutable tree of Expr nodes, or throws KsError with
 * the column at which the text stops making sense. The lexer cuts tokens on demand, and the parser
 * holds one at a time: the next token not yet used. A parsing method starts on that token and
 * leaves the one after its own text in place. Each precedence level asks the next tighter one for
 * its operands and wraps the results in a new node. Nothing is evaluated or looked up: names, type
 * paths and enum labels go into the tree as written.
 */
#include "KsExpression.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "KsError.h"

namespace zpeek::ks {

namespace {

// A default-constructed token is End, which is how next() reports the end of the text. The offset
// at is 0-based and is carried along for error messages.
struct Token {
    enum class Type { End, Number, Float, String, Name, Punct } type = Type::End;
    std::string text;
    std::uint64_t number = 0;
    double real = 0;
    std::size_t at = 0;
};

class Lexer {
public:
    explicit Lexer(const std::string& text) : m_text(text) {}

    // At the end of the text m_at no longer moves, so further calls keep giving End.
    Token next() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at]))) ++m_at;
        Token t;
        t.at = m_at;
        if (m_at >= m_text.size()) return t;
        const char c = m_text[m_at];
        if (std::isdigit(static_cast<unsigned char>(c))) return number(t);
        // Words such as and, or, not, as and true are ordinary names here; the parser tells them
        // apart by their text and place.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            t.type = Token::Type::Name;
            while (m_at < m_text.size() &&
                   (std::isalnum(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '_'))
                t.text += m_text[m_at++];
            return t;
        }
        if (c == '\'' || c == '"') return string(t, c);
        t.type = Token::Type::Punct;
        // Two-character signs are tried first, or <= would come out as < followed by a stray =.
        for (const char* two : {"::", "<<", ">>", "<=", ">=", "==", "!="})
            if (m_text.compare(m_at, 2, two) == 0) {
                t.text = two;
                m_at += 2;
                return t;
            }
        // A lone = or ! is not in this list, so it is refused here and does not reach the parser.
        if (std::string("+-*/%&|^~?:.,()[]<>").find(c) == std::string::npos)
            fail("an unexpected character", m_at);
        t.text = std::string(1, c);
        ++m_at;
        return t;
    }

    // The offset is 0-based and the reported column 1-based: offset 0 reads as column 1.
    [[noreturn]] void fail(const std::string& what, std::size_t at) const {
        throw KsError(ErrorKind::Format,
                      "expression '" + m_text + "': " + what + " at column " + std::to_string(at + 1));
    }

private:
    // Reads a literal that starts with a digit, dropping underscores, so 1_000 gives the digits
    // 1000. A decimal literal with a fraction or exponent becomes a Float, any other a Number.
    Token number(Token& t) {
        std::string digits;
        int base = 10;
        // strchr also finds the terminating zero of its string, so a zero byte in the text after
        // the 0 has to be ruled out separately.
        if (m_text[m_at] == '0' && m_at + 1 < m_text.size() && std::strchr("xXbBoO", m_text[m_at + 1]) &&
            m_text[m_at + 1] != '\0') {
            const char b = static_cast<char>(std::tolower(static_cast<unsigned char>(m_text[m_at + 1])));
            base = b == 'x' ? 16 : b == 'b' ? 2 : 8;
            m_at += 2;
        }
        while (m_at < m_text.size() &&
               (std::isxdigit(static_cast<unsigned char>(m_text[m_at])) || m_text[m_at] == '_')) {
            if (base == 10 && m_text[m_at] != '_' &&
                !std::isdigit(static_cast<unsigned char>(m_text[m_at]))) {
                // In a decimal literal an e starts the exponent, while in hexadecimal it is a
                // digit: 0x1e is 30.
                if (m_text[m_at] == 'e' || m_text[m_at] == 'E') break;
                fail("a malformed number", t.at);
            }
            if (m_text[m_at] != '_') digits += m_text[m_at];
            ++m_at;
        }
        // For 1.5e3 the loop above stops at the dot with digits holding 1; the code below takes
        // .5e3 from the text, and strtod reads 1.5e3 as 1500.
        if (base == 10 && isFloatTail()) {
            std::size_t end = m_at;
            if (m_text[end] == '.') {
                ++end;
                while (end < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[end]))) ++end;
            }
            if (end < m_text.size() && (m_text[end] == 'e' || m_text[end] == 'E')) {
                ++end;
                if (end < m_text.size() && (m_text[end] == '+' || m_text[end] == '-')) ++end;
                while (end < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[end]))) ++end;
            }
            std::string text = digits + m_text.substr(m_at, end - m_at);
            m_at = end;
            t.type = Token::Type::Float;
            t.real = std::strtod(text.c_str(), nullptr);
            return t;
        }
        if (digits.empty()) fail("a number without digits", t.at);
        // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
        // otherwise fail a good number.
        errno = 0;
        char* end = nullptr;
        t.number = std::strtoull(digits.c_str(), &end, base);
        // A digit outside the base stops strtoull early and leaves *end non-zero, as the 2 in 0b12
        // does.
        if (errno == ERANGE || *end) fail("a number that does not fit 64 bits", t.at);
        t.type = Token::Type::Number;
        return t;
    }

    bool isFloatTail() const {
        if (m_at >= m_text.size()) return false;
        // A dot counts as a fraction only when a digit follows, so 5.to_s stays the number 5 with
        // a member access after it.
        if (m_text[m_at] == '.')
            return m_at + 1 < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[m_at + 1]));
        return m_text[m_at] == 'e' || m_text[m_at] == 'E';
    }

    // Single quotes are raw: a backslash stays in the text, and the next single quote ends the
    // string. Double quotes process escapes.
    Token string(Token& t, char quote) {
        ++m_at;
        t.type = Token::Type::String;
        while (m_at < m_text.size() && m_text[m_at] != quote) {
            const char c = m_text[m_at++];
            if (c != '\\' || quote == '\'') {
                t.text += c;
                continue;
            }
            // A backslash as the last character has nothing to escape; leaving the loop here ends
            // in the missing quote error below.
            if (m_at >= m_text.size()) break;
            escape(t.text);
        }
        if (m_at >= m_text.size()) fail("a string without its closing quote", t.at);
        ++m_at;
        return t;
    }

    // Expects m_at on the character after the backslash, which string() has checked to exist. A
    // character with no special meaning stands for itself, so an escaped quote or backslash adds
    // just that character.
    void escape(std::string& out) {
        const char e = m_text[m_at++];
        switch (e) {
            case 'n':
                out += '\n';
                return;
            case 't':
                out += '\t';
                return;
            case 'r':
                out += '\r';
                return;
            case 'a':
                out += '\a';
                return;
            case 'b':
                out += '\b';
                return;
            case 'f':
                out += '\f';
                return;
            case 'v':
                out += '\v';
                return;
            case 'e':
                out += '\x1b';
                return;
            case 'u': {
                const unsigned long cp = std::strtoul(m_text.substr(m_at, 4).c_str(), nullptr, 16);
                // Fewer than four characters may be left; the clamp keeps m_at inside the text so
                // that string() can then report the missing quote.
                m_at = std::min(m_text.size(), m_at + 4);
                appendUtf8(out, cp);
                return;
            }
            default:
                break;
        }
        // Takes up to three octal digits: \101 is 1*64 + 0*8 + 1 = 65, the letter A. The value is
        // a code point and not a raw byte, so \377 adds the two bytes C3 BF.
        if (e >= '0' && e <= '7') {
            unsigned v = static_cast<unsigned>(e - '0');
            for (int n = 0; n < 2 && m_at < m_text.size() && m_text[m_at] >= '0' && m_text[m_at] <= '7'; ++n)
                v = v * 8 + static_cast<unsigned>(m_text[m_at++] - '0');
            appendUtf8(out, v);
            return;
        }
        out += e;
    }

    // Three bytes reach up to 0xFFFF, the largest value four hex digits spell. For 0x20AC the last
    // branch gives E2 82 AC.
    static void appendUtf8(std::string& out, unsigned long cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // A reference, not a copy: the text must outlive the lexer.
    const std::string& m_text;
    std::size_t m_at = 0;
};

// Recursive descent, lowest precedence first: ternary, or, and, not, comparison, |, ^, &, shifts, + -,
// * / %, unary - ~, then the postfix . [] ().
class Parser {
public:
    // Reads the first token at once, since the parsing methods expect m_tok to be filled.
    explicit Parser(const std::string& text) : m_lexer(text) { advance(); }

    // Requires End after the expression, so leftovers are refused: 1 2 fails at the 2.
    ExprPtr all() {
        ExprPtr e = ternary();
        if (m_tok.type != Token::Type::End)
            m_lexer.fail("'" + m_tok.text + "' where the expression ends", m_tok.at);
        return e;
    }

private:
    // Nesting is bounded so that no text, however deep its brackets or signs, runs the parser out of stack.
    class Nested {
    public:
        // Both ternary() and unary() hold one of these, so a pair of brackets costs two: with the
        // outermost two, 99 nested pairs reach exactly 200 and the next one fails.
        explicit Nested(Parser& p) : m_p(p) {
            if (++m_p.m_nesting > 200) m_p.m_lexer.fail("the expression nests too deep", m_p.m_tok.at);
        }
        ~Nested() { --m_p.m_nesting; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        Parser& m_p;
    };

    void advance() { m_tok = m_lexer.next(); }
    bool isPunct(const char* p) const { return m_tok.type == Token::Type::Punct && m_tok.text == p; }
    bool isWord(const char* w) const { return m_tok.type == Token::Type::Name && m_tok.text == w; }
    void expect(const char* p) {
        if (!isPunct(p)) m_lexer.fail(std::string("'") + p + "' expected", m_tok.at);
        advance();
    }

    static ExprPtr make(Expr e) { return std::make_shared<const Expr>(std::move(e)); }
    static ExprPtr binary(std::string op, ExprPtr a, ExprPtr b) {
        Expr e;
        e.op = Expr::Op::Binary;
        e.text = std::move(op);
        e.kids = {std::move(a), std::move(b)};
        return make(std::move(e));
    }

    // Both branches parse as full ternaries, so a ? b : c ? d : e groups as a ? b : (c ? d : e).
    ExprPtr ternary() {
        const Nested nested(*this);
        ExprPtr c = orTest();
        if (!isPunct("?")) return c;
        advance();
        ExprPtr a = ternary();
        expect(":");
        ExprPtr b = ternary();
        Expr e;
        e.op = Expr::Op::Ternary;
        e.kids = {c, a, b};
        return make(std::move(e));
    }

    // Folds a chain to the left: a or b or c becomes (a or b) or c.
    ExprPtr orTest() {
        ExprPtr a = andTest();
        while (isWord("or")) {
            advance();
            a = binary("or", a, andTest());
        }
        return a;
    }

    ExprPtr andTest() {
        ExprPtr a = notTest();
        while (isWord("and")) {
            advance();
            a = binary("and", a, notTest());
        }
        return a;
    }

    // Binds looser than a comparison, so not a == b means not (a == b).
    ExprPtr notTest() {
        if (!isWord("not")) return comparison();
        const Nested nested(*this);
        advance();
        Expr e;
        e.op = Expr::Op::Unary;
        e.text = "not";
        e.kids = {notTest()};
        return make(std::move(e));
    }

    // Takes at most one comparison: in a < b < c the second < is left over and the caller refuses
    // it.
    ExprPtr comparison() {
        ExprPtr a = level(0);
        for (const char* op : {"==", "!=", "<=", ">=", "<", ">"})
            if (isPunct(op)) {
                advance();
                return binary(op, a, level(0));
            }
        return a;
    }

    // The binary levels from | down to * / %.
    ExprPtr level(int n) {
        // The index is the precedence, loosest first. For 1 + 2 * 3, level 4 reads 1, sees + and
        // asks level 5 for its right side, which takes 2 * 3 whole.
        static const std::vector<std::vector<std::string>> levels = {
            {"|"}, {"^"}, {"&"}, {"<<", ">>"}, {"+", "-"}, {"*", "/", "%"}};
        if (n == static_cast<int>(levels.size())) return unary();
        ExprPtr a = level(n + 1);
        for (;;) {
            bool found = false;
            for (const std::string& op : levels[static_cast<std::size_t>(n)])
                if (m_tok.type == Token::Type::Punct && m_tok.text == op) {
                    advance();
                    // The right operand comes from the tighter level, so equal operators group to
                    // the left: 10 - 4 - 3 is (10 - 4) - 3. The name op refers to the table, so
                    // advance() does not change it.
                    a = binary(op, a, level(n + 1));
                    found = true;
                    break;
                }
            if (!found) return a;
        }
    }

    // The operand includes its postfix parts: -a.b is -(a.b). A unary plus leaves no node behind.
    ExprPtr unary() {
        const Nested nested(*this);
        if (isPunct("-") || isPunct("~") || isPunct("+")) {
            // Copied because advance() overwrites m_tok.
            const std::string op = m_tok.text;
            advance();
            ExprPtr operand = unary();
            if (op == "+") return operand;
            Expr e;
            e.op = Expr::Op::Unary;
            e.text = op;
            e.kids = {operand};
            return make(std::move(e));
        }
        return postfix(atom());
    }

    // A type name in angle brackets: u4, bytes, foo::bar.
    std::vector<std::string> typeInBrackets() {
        expect("<");
        std::vector<std::string> path;
        for (;;) {
            if (m_tok.type != Token::Type::Name) m_lexer.fail("a type name expected", m_tok.at);
            path.push_back(m_tok.text);
            advance();
            if (!isPunct("::")) break;
            advance();
        }
        expect(">");
        return path;
    }

    // Wraps what it has so far at each step, so a.b[0].c becomes Attr c over Index over Attr b
    // over a. Brackets right after a plain name are not a call; a call needs the dot.
    ExprPtr postfix(ExprPtr a) {
        for (;;) {
            if (isPunct(".")) {
                advance();
                if (m_tok.type != Token::Type::Name) m_lexer.fail("a name expected after '.'", m_tok.at);
                const std::string name = m_tok.text;
                advance();
                Expr e;
                // Without a following < a member named as is an ordinary attribute or call.
                if (name == "as" && isPunct("<")) {
                    e.op = Expr::Op::Cast;
                    e.path = typeInBrackets();
                    e.kids = {a};
                } else if (isPunct("(")) {
                    advance();
                    e.op = Expr::Op::Call;
                    e.text = name;
                    e.kids = {a};
                    // Checking for the closing bracket first allows both an empty list and a
                    // trailing comma. The receiver is already kids[0], so arguments start at
                    // kids[1].
                    while (!isPunct(")")) {
                        e.kids.push_back(ternary());
                        if (!isPunct(",")) break;
                        advance();
                    }
                    expect(")");
                } else {
                    e.op = Expr::Op::Attr;
                    e.text = name;
                    e.kids = {a};
                }
                a = make(std::move(e));
            } else if (isPunct("[")) {
                advance();
                Expr e;
                e.op = Expr::Op::Index;
                e.kids = {a, ternary()};
                expect("]");
                a = make(std::move(e));
            } else {
                return a;
            }
        }
    }

    ExprPtr atom() {
        Expr e;
        switch (m_tok.type) {
            case Token::Type::Number:
                e.op = Expr::Op::Int;
                // The cast keeps the 64 bits and unsig tells how to read them:
                // 18446744073709551615 is stored as -1 with unsig set.
                e.i = static_cast<std::int64_t>(m_tok.number);
                e.unsig = m_tok.number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
                advance();
                return make(std::move(e));
            case Token::Type::Float:
                e.op = Expr::Op::Float;
                e.f = m_tok.real;
                advance();
                return make(std::move(e));
            case Token::Type::String:
                e.op = Expr::Op::Str;
                e.text = m_tok.text;
                advance();
                return make(std::move(e));
            case Token::Type::Name:
                return name();
            case Token::Type::Punct:
                if (isPunct("(")) {
                    advance();
                    ExprPtr inner = ternary();
                    expect(")");
                    return inner;
                }
                if (isPunct("[")) {
                    advance();
                    e.op = Expr::Op::Array;
                    while (!isPunct("]")) {
                        e.kids.push_back(ternary());
                        if (!isPunct(",")) break;
                        advance();
                    }
                    expect("]");
                    return make(std::move(e));
                }
                break;
            case Token::Type::End:
                break;
        }
        // fail() does not return, so no value is needed after the switch.
        m_lexer.fail(m_tok.type == Token::Type::End ? "the expression ends too soon"
                                                    : "'" + m_tok.text + "' where a value is expected",
                     m_tok.at);
    }

    ExprPtr name() {
        Expr e;
        const std::string first = m_tok.text;
        advance();
        if (first == "true" || first == "false") {
            e.op = Expr::Op::Bool;
            e.i = first == "true";
            return make(std::move(e));
        }
        // Without a following < these two words are plain names, so a field may carry them.
        if ((first == "sizeof" || first == "bit_sizeof") && isPunct("<")) {
            e.op = Expr::Op::SizeOf;
            e.i = first == "bit_sizeof";
            e.path = typeInBrackets();
            return make(std::move(e));
        }
        if (!isPunct("::")) {
            e.op = Expr::Op::Name;
            e.text = first;
            return make(std::move(e));
        }
        // Collects the whole chain: a::b::c gives the path a, b, c, where the last part is the
        // label and the one before it the enum.
        e.op = Expr::Op::EnumRef;
        e.path = {first};
        while (isPunct("::")) {
            advance();
            if (m_tok.type != Token::Type::Name) m_lexer.fail("a name expected after '::'", m_tok.at);
            e.path.push_back(m_tok.text);
            advance();
        }
        if (e.path.size() < 2) m_lexer.fail("an enum value is enum::label", m_tok.at);
        return make(std::move(e));
    }

    Lexer m_lexer;
    Token m_tok;
    int m_nesting = 0;
};

}  // namespace

// The parser and its reference to the text end with this call; the tree owns copies of its
// strings.
ExprPtr parseExpression(const std::string& text) {
    return Parser(text).all();
}

}  // namespace zpeek::ks
