// Feeds arbitrary bytes to the ISF document reader as an unsaved shader, then translates what it
// accepts and evaluates its pass sizes; the same bytes also go to the expression parser and the
// driver-log rewriter. Any crash, hang or sanitizer report is a bug.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/isf/ISFAttrib.h"
#include "platform/isf/ISFDoc.h"
#include "platform/isf/ISFExpression.h"
#include "platform/isf/ISFLineMap.h"
#include "platform/isf/ISFShaderTranslator.h"

using namespace quillora::isf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);

    auto doc = ISFDoc::fromSource(text);
    if (doc->valid()) {
        auto translation = ISFShaderTranslator::translate(*doc);
        (void)translation.fragmentLines.rewriteLog(text.substr(0, 2048));
        auto lookup = [&](std::string_view name) -> std::optional<double> {
            if (name == "WIDTH" || name == "HEIGHT") return 640.0;
            if (auto attrib = doc->input(name)) return attrib->currentVal().components[0];
            return std::nullopt;
        };
        for (const ISFPass& pass : doc->passes()) {
            (void)ISFExpression::parse(pass.widthExpression).evaluate(lookup);
            (void)ISFExpression::parse(pass.heightExpression).evaluate(lookup);
        }
        for (const auto& attrib : doc->inputs()) {
            (void)attrib->valueForLabelIndex(static_cast<std::int64_t>(size));
            (void)attrib->defaultVal().description();
        }
    }

    if (size <= ISFExpression::maxLength) {
        ISFExpression expression = ISFExpression::parse(text);
        (void)expression.evaluate([](std::string_view) -> std::optional<double> { return 3.0; });
    }
    (void)ISFLineMap(7).rewriteLog(text);
    (void)ISFShaderTranslator::rewriteAuthorCode(std::string(text), ISFShaderTranslator::Stage::Vertex, {"TIME"});
    return 0;
}
