#include "model/modulation/TrigCondition.h"

#include <cmath>
#include <limits>

#include "platform/coding/Codable.h"

namespace quillora {
namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

std::string TrigCondition::label() const {
    return std::visit(
        Overloaded{[](const Probability& p) -> std::string {
                       double percent = std::trunc(static_cast<double>(p.chance) * 100);
                       // Only a malformed file reaches a chance beyond the integer range.
                       if (!std::isfinite(percent) || std::fabs(percent) > 9.0e18) return "?%";
                       return std::to_string(static_cast<int64_t>(percent)) + "%";
                   },
                   [](const Cycle& c) -> std::string { return std::to_string(c.pass) + ":" + std::to_string(c.of); },
                   [](const Fill&) -> std::string { return "FILL"; },
                   [](const NotFill&) -> std::string { return "!FILL"; },
                   [](const Pre&) -> std::string { return "PRE"; },
                   [](const NotPre&) -> std::string { return "!PRE"; },
                   [](const First&) -> std::string { return "1ST"; },
                   [](const Last&) -> std::string { return "LAST"; }},
        value);
}

std::string TrigCondition::typeTag() const {
    static constexpr const char* tags[] = {"probability", "cycle", "fill", "notFill", "pre", "notPre", "first", "last"};
    return tags[value.index()];
}

bool operator==(const TrigCondition& a, const TrigCondition& b) {
    if (a.value.index() != b.value.index()) return false;
    if (auto* p = std::get_if<TrigCondition::Probability>(&a.value))
        return p->chance == std::get<TrigCondition::Probability>(b.value).chance;
    if (auto* c = std::get_if<TrigCondition::Cycle>(&a.value)) {
        const auto& other = std::get<TrigCondition::Cycle>(b.value);
        return c->pass == other.pass && c->of == other.of;
    }
    return true;
}

TrigCondition TrigCondition::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    std::string type = container.decode<std::string>("type");
    if (type == "probability") return probability(container.decode<float>("value"));
    if (type == "cycle") return cycle(container.decode<int64_t>("pass"), container.decode<int64_t>("of"));
    if (type == "fill") return fill();
    if (type == "notFill") return notFill();
    if (type == "pre") return pre();
    if (type == "notPre") return notPre();
    if (type == "first") return first();
    if (type == "last") return last();
    throw DecodingError::dataCorruptedForKey("type", container,
                                             "Cannot initialize TypeTag from invalid String value " + type);
}

void TrigCondition::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("type", typeTag());
    if (auto* p = std::get_if<Probability>(&value)) container.encode("value", p->chance);
    if (auto* c = std::get_if<Cycle>(&value)) {
        container.encode("pass", c->pass);
        container.encode("of", c->of);
    }
}

}  // namespace quillora
