#include "platform/isf/ISFExpression.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

namespace quillora::isf {

namespace {

bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdentChar(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

struct Function {
    std::string_view name;
    int minArgs;
    int maxArgs;  // -1: any number
};

constexpr Function kFunctions[] = {
    {"floor", 1, 1}, {"ceil", 1, 1},     {"round", 1, 1},  {"trunc", 1, 1}, {"abs", 1, 1},     {"sqrt", 1, 1},
    {"exp", 1, 1},   {"ln", 1, 1},       {"log", 1, 1},    {"log2", 1, 1},  {"log10", 1, 1},   {"sin", 1, 1},
    {"cos", 1, 1},   {"tan", 1, 1},      {"asin", 1, 1},   {"acos", 1, 1},  {"atan", 1, 2},    {"atan2", 2, 2},
    {"sinh", 1, 1},  {"cosh", 1, 1},     {"tanh", 1, 1},   {"sign", 1, 1},  {"fract", 1, 1},   {"int", 1, 1},
    {"float", 1, 1}, {"pow", 2, 2},      {"mod", 2, 2},    {"min", 1, -1},  {"max", 1, -1},    {"clamp", 3, 3},
    {"mix", 3, 3},   {"step", 2, 2},     {"hypot", 2, 2},  {"exp2", 1, 1},  {"radians", 1, 1}, {"degrees", 1, 1},
    {"sum", 1, -1},  {"average", 1, -1}, {"random", 0, 0},
};

const Function* findFunction(std::string_view name) {
    for (auto& f : kFunctions)
        if (f.name == name) return &f;
    return nullptr;
}

std::string quoted(std::string_view text) {
    std::string out = "\"";
    out.append(text.substr(0, 200));
    if (text.size() > 200) out += "…";
    out += "\"";
    return out;
}

}  // namespace

// Recursive descent over the text; depth is bounded by ISFExpression::maxDepth.
class ISFExpressionParser {
public:
    explicit ISFExpressionParser(ISFExpression& target) : e_(target), s_(target.text_) {}

    void run() {
        if (s_.size() > ISFExpression::maxLength) return fail("the expression is longer than 4096 characters");
        skipSpace();
        if (pos_ >= s_.size()) return fail("the expression is empty");
        int root = parseConditional(0);
        if (!ok()) return;
        skipSpace();
        if (pos_ < s_.size())
            return fail(std::string("unexpected '") + s_[pos_] + "' at position " + std::to_string(pos_ + 1));
        e_.root_ = root;
    }

private:
    using Op = ISFExpression::Node::Op;

    bool ok() const { return e_.error_.empty(); }
    void fail(const std::string& why) {
        if (ok()) e_.error_ = "bad expression " + quoted(s_) + ": " + why;
    }
    void skipSpace() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r'))
            ++pos_;
    }
    bool accept(std::string_view token) {
        skipSpace();
        if (s_.compare(pos_, token.size(), token) == 0) {
            pos_ += token.size();
            return true;
        }
        return false;
    }
    bool peek(std::string_view token) {
        skipSpace();
        return s_.compare(pos_, token.size(), token) == 0;
    }
    int add(ISFExpression::Node node) {
        // The height bounds the evaluator's recursion. The evaluator walks the left operands of a
        // left-associative chain in a loop, so only its right operands count here: "a+b+c+…"
        // stays as shallow as "a+b" however long it is.
        bool chain = ISFExpression::leftAssociative(node.op);
        int height = 1;
        for (size_t i = 0; i < node.children.size(); ++i) {
            int child = node.children[i];
            if (child < 0) {
                fail("it is incomplete");
                return -1;
            }
            int below = heights_[static_cast<size_t>(child)];
            height = std::max(height, chain && i == 0 ? below : below + 1);
        }
        if (height > ISFExpression::maxDepth) {
            fail("it is nested too deeply");
            return -1;
        }
        e_.nodes_.push_back(std::move(node));
        heights_.push_back(height);
        return static_cast<int>(e_.nodes_.size() - 1);
    }
    int binary(Op op, int a, int b) {
        ISFExpression::Node n;
        n.op = op;
        n.children = {a, b};
        return add(std::move(n));
    }
    int unary(Op op, int a) {
        ISFExpression::Node n;
        n.op = op;
        n.children = {a};
        return add(std::move(n));
    }
    bool tooDeep(int depth) {
        if (depth > ISFExpression::maxDepth) {
            fail("it is nested too deeply");
            return true;
        }
        return false;
    }

    int parseConditional(int depth) {
        if (tooDeep(depth)) return -1;
        int condition = parseOr(depth + 1);
        if (!ok()) return -1;
        if (accept("?")) {
            int a = parseConditional(depth + 1);
            if (!ok()) return -1;
            if (!accept(":")) {
                fail("'?' without ':'");
                return -1;
            }
            int b = parseConditional(depth + 1);
            if (!ok()) return -1;
            ISFExpression::Node n;
            n.op = Op::Conditional;
            n.children = {condition, a, b};
            return add(std::move(n));
        }
        return condition;
    }
    int parseOr(int depth) {
        int left = parseAnd(depth + 1);
        while (ok() && accept("||")) left = binary(Op::Or, left, parseAnd(depth + 1));
        return ok() ? left : -1;
    }
    int parseAnd(int depth) {
        int left = parseComparison(depth + 1);
        while (ok() && accept("&&")) left = binary(Op::And, left, parseComparison(depth + 1));
        return ok() ? left : -1;
    }
    int parseComparison(int depth) {
        int left = parseAdditive(depth + 1);
        while (ok()) {
            Op op;
            if (accept("=="))
                op = Op::Equal;
            else if (accept("!="))
                op = Op::NotEqual;
            else if (accept("<="))
                op = Op::LessEqual;
            else if (accept(">="))
                op = Op::GreaterEqual;
            else if (accept("<"))
                op = Op::Less;
            else if (accept(">"))
                op = Op::Greater;
            else
                break;
            left = binary(op, left, parseAdditive(depth + 1));
        }
        return ok() ? left : -1;
    }
    int parseAdditive(int depth) {
        int left = parseMultiplicative(depth + 1);
        while (ok()) {
            if (accept("+"))
                left = binary(Op::Add, left, parseMultiplicative(depth + 1));
            else if (accept("-"))
                left = binary(Op::Subtract, left, parseMultiplicative(depth + 1));
            else
                break;
        }
        return ok() ? left : -1;
    }
    int parseMultiplicative(int depth) {
        int left = parseUnary(depth + 1);
        while (ok()) {
            if (peek("**")) break;
            if (accept("*"))
                left = binary(Op::Multiply, left, parseUnary(depth + 1));
            else if (accept("/"))
                left = binary(Op::Divide, left, parseUnary(depth + 1));
            else if (accept("%"))
                left = binary(Op::Modulo, left, parseUnary(depth + 1));
            else
                break;
        }
        return ok() ? left : -1;
    }
    int parseUnary(int depth) {
        if (tooDeep(depth)) return -1;
        if (accept("-")) {
            int a = parseUnary(depth + 1);
            return ok() ? unary(Op::Negate, a) : -1;
        }
        if (accept("+")) return parseUnary(depth + 1);
        if (peek("!") && !peek("!=")) {
            accept("!");
            int a = parseUnary(depth + 1);
            return ok() ? unary(Op::Not, a) : -1;
        }
        return parsePower(depth + 1);
    }
    int parsePower(int depth) {
        int base = parsePostfix(depth + 1);
        if (!ok()) return -1;
        if (accept("**") || accept("^")) {
            int exponent = parseUnary(depth + 1);  // right-associative
            return ok() ? binary(Op::Power, base, exponent) : -1;
        }
        return base;
    }
    int parsePostfix(int depth) {
        int value = parsePrimary(depth + 1);
        while (ok() && peek("!") && !peek("!=")) {
            accept("!");
            value = unary(Op::Factorial, value);
        }
        return ok() ? value : -1;
    }
    int parsePrimary(int depth) {
        if (tooDeep(depth)) return -1;
        skipSpace();
        if (pos_ >= s_.size()) {
            fail("it ends too early");
            return -1;
        }
        char c = s_[pos_];
        if (c == '(') {
            ++pos_;
            int inner = parseConditional(depth + 1);
            if (!ok()) return -1;
            if (!accept(")")) {
                fail("missing ')'");
                return -1;
            }
            return inner;
        }
        if (isDigit(c) || (c == '.' && pos_ + 1 < s_.size() && isDigit(s_[pos_ + 1]))) return parseNumber();
        if (c == '$') {
            ++pos_;
            if (pos_ >= s_.size() || !isIdentStart(s_[pos_])) {
                fail("'$' must be followed by a name");
                return -1;
            }
            return variable(readIdentifier());
        }
        if (isIdentStart(c)) {
            std::string name = readIdentifier();
            if (accept("(")) return parseCall(name, depth);
            return variable(name);
        }
        fail(std::string("unexpected '") + c + "' at position " + std::to_string(pos_ + 1));
        return -1;
    }
    int parseNumber() {
        size_t start = pos_;
        while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            size_t save = pos_;
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (pos_ < s_.size() && isDigit(s_[pos_])) {
                while (pos_ < s_.size() && isDigit(s_[pos_])) ++pos_;
            } else {
                pos_ = save;
            }
        }
        std::string digits = s_.substr(start, pos_ - start);
        ISFExpression::Node n;
        n.op = Op::Number;
        n.number = std::strtod(digits.c_str(), nullptr);
        return add(std::move(n));
    }
    std::string readIdentifier() {
        size_t start = pos_;
        while (pos_ < s_.size() && isIdentChar(s_[pos_])) ++pos_;
        return s_.substr(start, pos_ - start);
    }
    int variable(const std::string& name) {
        if (std::find(e_.variables_.begin(), e_.variables_.end(), name) == e_.variables_.end())
            e_.variables_.push_back(name);
        ISFExpression::Node n;
        n.op = Op::Variable;
        n.name = name;
        return add(std::move(n));
    }
    int parseCall(const std::string& name, int depth) {
        const Function* f = findFunction(name);
        if (!f) {
            fail("unknown function '" + name + "'");
            return -1;
        }
        ISFExpression::Node n;
        n.op = Op::Call;
        n.name = name;
        if (!accept(")")) {
            while (true) {
                int arg = parseConditional(depth + 1);
                if (!ok()) return -1;
                n.children.push_back(arg);
                if (n.children.size() > 64) {
                    fail("too many arguments to '" + name + "'");
                    return -1;
                }
                if (accept(")")) break;
                if (!accept(",")) {
                    fail("missing ')' after the arguments of '" + name + "'");
                    return -1;
                }
            }
        }
        int count = static_cast<int>(n.children.size());
        if (count < f->minArgs || (f->maxArgs >= 0 && count > f->maxArgs)) {
            fail("'" + name + "' takes " +
                 (f->minArgs == f->maxArgs ? std::to_string(f->minArgs) : "at least " + std::to_string(f->minArgs)) +
                 " argument(s), not " + std::to_string(count));
            return -1;
        }
        return add(std::move(n));
    }

    ISFExpression& e_;
    const std::string& s_;
    size_t pos_ = 0;
    std::vector<int> heights_;
};

ISFExpression ISFExpression::parse(std::string_view text) {
    ISFExpression e;
    e.text_.assign(text.substr(0, maxLength + 1));
    ISFExpressionParser(e).run();
    if (!e.error_.empty()) {
        e.nodes_.clear();
        e.root_ = -1;
    }
    return e;
}

ISFExpression::Evaluation ISFExpression::evaluate(const Lookup& lookup) const {
    if (!valid()) return {0.0, error_};
    Evaluation result = evaluateNode(root_, lookup);
    if (result.ok() && !std::isfinite(result.value))
        result.error = "expression " + quoted(text_) + " does not give a finite number";
    return result;
}

bool ISFExpression::leftAssociative(Node::Op op) {
    using Op = Node::Op;
    switch (op) {
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide:
        case Op::Modulo:
        case Op::Less:
        case Op::LessEqual:
        case Op::Greater:
        case Op::GreaterEqual:
        case Op::Equal:
        case Op::NotEqual:
        case Op::And:
        case Op::Or:
            return true;
        default:
            return false;
    }
}

ISFExpression::Evaluation ISFExpression::evaluateChain(int index, const Lookup& lookup) const {
    using Op = Node::Op;
    auto failed = [&](const std::string& why) { return Evaluation{0.0, "expression " + quoted(text_) + ": " + why}; };
    // Down the left operands in a loop, then fold back up: recursion only into right operands.
    std::vector<int> spine;
    int at = index;
    while (leftAssociative(nodes_[static_cast<size_t>(at)].op)) {
        spine.push_back(at);
        at = nodes_[static_cast<size_t>(at)].children[0];
    }
    Evaluation left = evaluateNode(at, lookup);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        if (!left.ok()) return left;
        const Node& n = nodes_[static_cast<size_t>(*it)];
        // && and || do not evaluate their right operand once the left decides.
        if (n.op == Op::And && left.value == 0.0) {
            left.value = 0.0;
            continue;
        }
        if (n.op == Op::Or && left.value != 0.0) {
            left.value = 1.0;
            continue;
        }
        Evaluation right = evaluateNode(n.children[1], lookup);
        if (!right.ok()) return right;
        double a = left.value, b = right.value;
        switch (n.op) {
            case Op::Add:
                left.value = a + b;
                break;
            case Op::Subtract:
                left.value = a - b;
                break;
            case Op::Multiply:
                left.value = a * b;
                break;
            case Op::Divide:
                if (b == 0.0) return failed("division by zero");
                left.value = a / b;
                break;
            case Op::Modulo:
                if (b == 0.0) return failed("modulo by zero");
                left.value = std::fmod(a, b);
                break;
            case Op::Less:
                left.value = a < b;
                break;
            case Op::LessEqual:
                left.value = a <= b;
                break;
            case Op::Greater:
                left.value = a > b;
                break;
            case Op::GreaterEqual:
                left.value = a >= b;
                break;
            case Op::Equal:
                left.value = a == b;
                break;
            case Op::NotEqual:
                left.value = a != b;
                break;
            case Op::And:
            case Op::Or:
                left.value = b != 0.0;
                break;
            default:
                return failed("unknown operator");
        }
    }
    return left;
}

ISFExpression::Evaluation ISFExpression::evaluateNode(int index, const Lookup& lookup) const {
    using Op = Node::Op;
    const Node& n = nodes_[static_cast<size_t>(index)];
    if (leftAssociative(n.op)) return evaluateChain(index, lookup);
    auto failed = [&](const std::string& why) { return Evaluation{0.0, "expression " + quoted(text_) + ": " + why}; };
    std::vector<double> args;
    args.reserve(n.children.size());
    if (n.op != Op::Conditional) {
        for (int child : n.children) {
            Evaluation e = evaluateNode(child, lookup);
            if (!e.ok()) return e;
            args.push_back(e.value);
        }
    }
    auto value = [](double v) { return Evaluation{v, {}}; };
    switch (n.op) {
        case Op::Number:
            return value(n.number);
        case Op::Variable: {
            std::optional<double> v = lookup ? lookup(n.name) : std::nullopt;
            if (v) return value(*v);
            if (n.name == "pi" || n.name == "PI" || n.name == "M_PI") return value(std::numbers::pi);
            if (n.name == "e" || n.name == "E") return value(std::numbers::e);
            return failed("unknown name '" + n.name + "'");
        }
        case Op::Negate:
            return value(-args[0]);
        case Op::Not:
            return value(args[0] == 0.0 ? 1.0 : 0.0);
        case Op::Factorial: {
            if (args[0] < 0 || args[0] > 170) return failed("factorial of " + std::to_string(args[0]));
            return value(std::tgamma(std::floor(args[0]) + 1.0));
        }
        case Op::Add:
        case Op::Subtract:
        case Op::Multiply:
        case Op::Divide:
        case Op::Modulo:
        case Op::Less:
        case Op::LessEqual:
        case Op::Greater:
        case Op::GreaterEqual:
        case Op::Equal:
        case Op::NotEqual:
        case Op::And:
        case Op::Or:
            return evaluateChain(index, lookup);  // not reached: chains are evaluated above
        case Op::Power:
            return value(std::pow(args[0], args[1]));
        case Op::Conditional: {
            Evaluation c = evaluateNode(n.children[0], lookup);
            if (!c.ok()) return c;
            return evaluateNode(n.children[c.value != 0.0 ? 1 : 2], lookup);
        }
        case Op::Call:
            break;
    }

    const std::string& f = n.name;
    double a = args.empty() ? 0.0 : args[0];
    double b = args.size() > 1 ? args[1] : 0.0;
    if (f == "floor") return value(std::floor(a));
    if (f == "ceil") return value(std::ceil(a));
    if (f == "round") return value(std::round(a));
    if (f == "trunc" || f == "int") return value(std::trunc(a));
    if (f == "float") return value(a);
    if (f == "abs") return value(std::fabs(a));
    if (f == "sqrt") return a < 0 ? failed("square root of a negative number") : value(std::sqrt(a));
    if (f == "exp") return value(std::exp(a));
    if (f == "exp2") return value(std::exp2(a));
    if (f == "ln") return a <= 0 ? failed("logarithm of a number not above zero") : value(std::log(a));
    if (f == "log" || f == "log10")
        return a <= 0 ? failed("logarithm of a number not above zero") : value(std::log10(a));
    if (f == "log2") return a <= 0 ? failed("logarithm of a number not above zero") : value(std::log2(a));
    if (f == "sin") return value(std::sin(a));
    if (f == "cos") return value(std::cos(a));
    if (f == "tan") return value(std::tan(a));
    if (f == "asin") return value(std::asin(a));
    if (f == "acos") return value(std::acos(a));
    if (f == "atan") return value(args.size() == 2 ? std::atan2(a, b) : std::atan(a));
    if (f == "atan2") return value(std::atan2(a, b));
    if (f == "sinh") return value(std::sinh(a));
    if (f == "cosh") return value(std::cosh(a));
    if (f == "tanh") return value(std::tanh(a));
    if (f == "sign") return value(a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0));
    if (f == "fract") return value(a - std::floor(a));
    if (f == "pow") return value(std::pow(a, b));
    if (f == "mod") return b == 0.0 ? failed("modulo by zero") : value(a - b * std::floor(a / b));
    if (f == "min") return value(*std::min_element(args.begin(), args.end()));
    if (f == "max") return value(*std::max_element(args.begin(), args.end()));
    if (f == "clamp") return value(std::min(std::max(a, b), args[2]));
    if (f == "mix") return value(a + (b - a) * args[2]);
    if (f == "step") return value(b < a ? 0.0 : 1.0);
    if (f == "hypot") return value(std::hypot(a, b));
    if (f == "radians") return value(a * std::numbers::pi / 180.0);
    if (f == "degrees") return value(a * 180.0 / std::numbers::pi);
    if (f == "sum" || f == "average") {
        double total = 0;
        for (double v : args) total += v;
        return value(f == "sum" ? total : total / static_cast<double>(args.size()));
    }
    if (f == "random") return value(0.5);  // deterministic: sizes must not change from frame to frame
    return failed("unknown function '" + f + "'");
}

}  // namespace quillora::isf
