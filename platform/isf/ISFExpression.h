#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillora::isf {

// A pass size expression such as "$WIDTH/16.0" or "max(floor($WIDTH*$scale), 1.0)".
// Numbers, $names (and bare names of known variables), + - * / % ** ^ (power), comparisons,
// && || ! ?:, parentheses and the usual math functions (floor, ceil, round, min, max, pow, …).
// Parsing never throws; nesting (parentheses, calls, unary and power operators, ?:) is limited so
// hostile text cannot exhaust the stack, while a flat chain such as "a+b+c+…" is bounded by the
// length alone.
class ISFExpression {
public:
    // Looks a variable up by name (without the "$"); none when it is unknown.
    using Lookup = std::function<std::optional<double>(std::string_view)>;

    struct Evaluation {
        double value = 0.0;
        std::string error;  // empty on success
        bool ok() const { return error.empty(); }
    };

    static constexpr size_t maxLength = 4096;
    static constexpr int maxDepth = 128;

    // A failed parse keeps its readable error.
    static ISFExpression parse(std::string_view text);

    bool valid() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const std::string& text() const { return text_; }
    // The variable names the expression reads (without "$"), in first-use order.
    const std::vector<std::string>& variables() const { return variables_; }

    // Division by zero, unknown variables and results that are not finite are errors.
    Evaluation evaluate(const Lookup& lookup) const;

private:
    struct Node {
        enum class Op {
            Number,
            Variable,
            Negate,
            Not,
            Factorial,
            Add,
            Subtract,
            Multiply,
            Divide,
            Modulo,
            Power,
            Less,
            LessEqual,
            Greater,
            GreaterEqual,
            Equal,
            NotEqual,
            And,
            Or,
            Conditional,
            Call
        };
        Op op = Op::Number;
        double number = 0.0;
        std::string name;           // variable or function name
        std::vector<int> children;  // indices into nodes_
    };
    friend class ISFExpressionParser;

    // Left-associative binary operators: a flat chain of them grows along its left operands.
    static bool leftAssociative(Node::Op op);
    Evaluation evaluateNode(int index, const Lookup& lookup) const;
    Evaluation evaluateChain(int index, const Lookup& lookup) const;

    std::string text_;
    std::string error_;
    std::vector<Node> nodes_;
    int root_ = -1;
    std::vector<std::string> variables_;
};

}  // namespace quillora::isf
