#include "platform/isf/ISFDoc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "platform/isf/ISFAttrib.h"
#include "platform/isf/ISFExpression.h"

namespace quillora::isf {

using nlohmann::json;

namespace {

constexpr size_t kMaxInputs = 1024;
constexpr size_t kMaxPasses = 64;
constexpr size_t kMaxImports = 64;
constexpr size_t kMaxListEntries = 4096;

std::string lowercase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Exact key first; hand-written files also use other letter cases ("persistent").
const json* member(const json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto exact = object.find(std::string(key));
    if (exact != object.end()) return &*exact;
    std::string wanted = lowercase(key);
    for (auto it = object.begin(); it != object.end(); ++it)
        if (lowercase(it.key()) == wanted) return &*it;
    return nullptr;
}

std::optional<double> number(const json* value) {
    if (!value) return std::nullopt;
    if (value->is_number()) {
        double v = value->get<double>();
        return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
    }
    if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
    if (value->is_string()) {
        const std::string& s = value->get_ref<const std::string&>();
        if (s.empty() || s.size() > 64) return std::nullopt;
        char* end = nullptr;
        double v = std::strtod(s.c_str(), &end);
        while (end && (*end == ' ' || *end == '\t')) ++end;
        if (end && *end == '\0' && std::isfinite(v)) return v;
        std::string lower = lowercase(s);
        if (lower == "true" || lower == "yes") return 1.0;
        if (lower == "false" || lower == "no") return 0.0;
    }
    if (value->is_array() && value->size() == 1) return number(&(*value)[0]);
    return std::nullopt;
}

bool flag(const json* value) {
    std::optional<double> v = number(value);
    return v && *v > 0.0;
}

std::string text(const json* value) {
    if (!value) return {};
    if (value->is_string()) return value->get<std::string>();
    if (value->is_number_integer()) return std::to_string(value->get<long long>());
    if (value->is_number()) {
        std::ostringstream out;
        out << value->get<double>();
        return out.str();
    }
    return {};
}

// Reads up to count numbers from an array (or one number repeated); missing components keep
// the fallback.
std::optional<std::array<double, 4>> numbers(const json* value, size_t count, std::array<double, 4> fallback) {
    if (!value) return std::nullopt;
    if (value->is_array()) {
        if (value->empty()) return std::nullopt;
        std::array<double, 4> out = fallback;
        for (size_t i = 0; i < count && i < value->size(); ++i) {
            std::optional<double> v = number(&(*value)[i]);
            if (!v) return std::nullopt;
            out[i] = *v;
        }
        return out;
    }
    if (value->is_object()) {
        // {"x":…,"y":…} or {"r":…,…}
        static constexpr std::string_view keys[2][4] = {{"x", "y", "z", "w"}, {"r", "g", "b", "a"}};
        for (auto& names : keys) {
            std::array<double, 4> out = fallback;
            bool any = false;
            for (size_t i = 0; i < count; ++i)
                if (auto v = number(member(*value, names[i]))) {
                    out[i] = *v;
                    any = true;
                }
            if (any) return out;
        }
        return std::nullopt;
    }
    std::optional<double> single = number(value);
    if (!single) return std::nullopt;
    std::array<double, 4> out = fallback;
    for (size_t i = 0; i < count; ++i) out[i] = *single;
    if (count == 4) out[3] = fallback[3];
    return out;
}

bool isIdentifier(std::string_view name) {
    if (name.empty() || name.size() > 256) return false;
    auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (!start(name[0])) return false;
    for (char c : name)
        if (!start(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}

std::string nameProblem(std::string_view name) {
    if (!isIdentifier(name)) return "is not a valid GLSL name (letters, digits and '_', not starting with a digit)";
    if (name.starts_with("gl_")) return "starts with \"gl_\", which GLSL reserves";
    if (name.find("__") != std::string_view::npos) return "contains \"__\", which GLSL reserves";
    static const std::set<std::string, std::less<>> reserved = {
        "PASSINDEX", "RENDERSIZE", "TIME",  "TIMEDELTA", "DATE",   "FRAMEINDEX", "isf_FragNormCoord",
        "main",      "void",       "float", "int",       "bool",   "vec2",       "vec3",
        "vec4",      "uniform",    "in",    "out",       "if",     "else",       "for",
        "while",     "return",     "true",  "false",     "struct", "sampler2D"};
    if (reserved.count(name)) return "is a name the shader language or ISF already uses";
    return {};
}

// Line and column (1-based) of a byte offset in text.
std::pair<size_t, size_t> lineAndColumn(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < offset; ++i)
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    return {line, offset - lineStart + 1};
}

// Drops commas that directly precede } or ] (outside strings); hand-edited headers often have them.
std::string withoutTrailingCommas(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    bool inString = false;
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (inString) {
            out.push_back(c);
            if (c == '\\' && i + 1 < in.size())
                out.push_back(in[++i]);
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') inString = true;
        if (c == ',') {
            size_t j = i + 1;
            while (j < in.size() && (in[j] == ' ' || in[j] == '\t' || in[j] == '\n' || in[j] == '\r')) ++j;
            if (j < in.size() && (in[j] == '}' || in[j] == ']')) {
                out.push_back(' ');
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}

// Headers saved in Latin-1 or MacRoman (a copyright sign in a credit line) are not UTF-8; their
// stray bytes are read as Latin-1 so the JSON reader accepts them.
std::string repairedUTF8(std::string_view in) {
    std::string out;
    out.reserve(in.size() + 16);
    for (size_t i = 0; i < in.size();) {
        auto c = static_cast<unsigned char>(in[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= in.size();
        for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        if (valid) {
            out.append(in.substr(i, length));
            i += length;
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
            ++i;
        }
    }
    return out;
}

// Deepest bracket nesting outside strings; copies and dumps of parsed JSON recurse that deep.
size_t nestingDepth(std::string_view in) {
    size_t depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == '}' || c == ']') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// The message of a JSON parse error without the library's prefix.
std::string describeParseError(const std::string& what) {
    size_t column = what.find("column ");
    size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
    if (colon != std::string::npos) return what.substr(colon + 2);
    size_t bracket = what.find("] ");
    return bracket == std::string::npos ? what : what.substr(bracket + 2);
}

bool readFile(const std::filesystem::path& path, std::string& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "file not found: " + path.string();
        return false;
    }
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        error = "cannot read " + path.string() + ": " + ec.message();
        return false;
    }
    if (size > ISFDoc::maxSourceBytes) {
        error = path.string() + " is larger than 4 MB; it is not a shader";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path.string();
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool containsWord(std::string_view text, std::string_view word) {
    size_t at = 0;
    while ((at = text.find(word, at)) != std::string_view::npos) {
        auto identChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
        bool before = at > 0 && identChar(text[at - 1]);
        bool after = at + word.size() < text.size() && identChar(text[at + word.size()]);
        if (!before && !after) return true;
        at += word.size();
    }
    return false;
}

}  // namespace

std::shared_ptr<ISFDoc> ISFDoc::fromFile(const std::filesystem::path& path) {
    std::shared_ptr<ISFDoc> doc(new ISFDoc());
    doc->path_ = path;
    doc->folder_ = path.parent_path();
    std::string fragment, error;
    if (!readFile(path, fragment, error)) {
        doc->fail(ISFError::Kind::File, error);
        return doc;
    }
    std::filesystem::path vertexPath = companionPath(path);
    std::error_code ec;
    if (std::filesystem::exists(vertexPath, ec)) {
        std::string vertex;
        if (!readFile(vertexPath, vertex, error)) {
            doc->fail(ISFError::Kind::File, "vertex shader: " + error);
            return doc;
        }
        // An empty companion file stands for the default vertex shader.
        if (vertex.find_first_not_of(" \t\r\n") != std::string::npos) {
            doc->vertexPath_ = vertexPath;
            doc->vertexSource_ = std::move(vertex);
        }
    }
    doc->parse(fragment);
    return doc;
}

std::filesystem::path ISFDoc::companionPath(const std::filesystem::path& fragmentPath) {
    std::filesystem::path vertexPath = fragmentPath;
    if (fragmentPath.extension() == ".fs")
        vertexPath.replace_extension(".vs");
    else
        vertexPath += ".vs";
    return vertexPath;
}

std::shared_ptr<ISFDoc> ISFDoc::fromSource(std::string_view fragmentSource, std::optional<std::string> vertexSource,
                                           const std::filesystem::path& folder) {
    std::shared_ptr<ISFDoc> doc(new ISFDoc());
    doc->folder_ = folder;
    if (fragmentSource.size() > maxSourceBytes) {
        doc->fail(ISFError::Kind::File, "the shader text is larger than 4 MB");
        return doc;
    }
    if (vertexSource && vertexSource->size() > maxSourceBytes) {
        doc->fail(ISFError::Kind::File, "the vertex shader text is larger than 4 MB");
        return doc;
    }
    if (vertexSource && vertexSource->find_first_not_of(" \t\r\n") == std::string::npos) vertexSource.reset();
    doc->vertexSource_ = std::move(vertexSource);
    doc->parse(fragmentSource);
    return doc;
}

void ISFDoc::fail(ISFError::Kind kind, std::string message) {
    if (!error_) error_ = ISFError{kind, std::move(message)};
}

std::shared_ptr<ISFAttrib> ISFDoc::input(std::string_view name) const {
    for (auto& attrib : inputs_)
        if (attrib->attribName() == name) return attrib;
    return nullptr;
}

std::vector<std::string> ISFDoc::targetNames() const {
    std::vector<std::string> names;
    for (auto& pass : passes_)
        if (!pass.target.empty() && std::find(names.begin(), names.end(), pass.target) == names.end())
            names.push_back(pass.target);
    return names;
}

bool ISFDoc::isPersistentTarget(std::string_view name) const {
    return std::any_of(passes_.begin(), passes_.end(),
                       [&](const ISFPass& p) { return p.target == name && p.persistent; });
}

bool ISFDoc::isFloatTarget(std::string_view name) const {
    return std::any_of(passes_.begin(), passes_.end(),
                       [&](const ISFPass& p) { return p.target == name && p.floatTarget; });
}

void ISFDoc::parse(std::string_view source) {
    try {
        rawFragment_.assign(source);
        size_t start = 0;
        if (source.starts_with("\xEF\xBB\xBF")) start = 3;

        // The header is the first block comment that holds a JSON object.
        size_t open = std::string_view::npos, close = std::string_view::npos;
        for (size_t at = source.find("/*", start); at != std::string_view::npos; at = source.find("/*", close + 2)) {
            close = source.find("*/", at + 2);
            if (close == std::string_view::npos) {
                size_t line = lineAndColumn(source, at).first;
                return fail(ISFError::Kind::Header,
                            "the comment opened on line " + std::to_string(line) + " is never closed with */");
            }
            std::string_view inner = source.substr(at + 2, close - at - 2);
            size_t first = inner.find_first_not_of(" \t\r\n");
            if (first != std::string_view::npos && (inner[first] == '{' || inner[first] == '[')) {
                open = at;
                break;
            }
        }
        if (open == std::string_view::npos)
            return fail(ISFError::Kind::Header,
                        "no ISF header: the file must begin with a /* … */ comment holding a JSON object");

        jsonString_.assign(source.substr(open + 2, close - open - 2));
        fragmentBody_.assign(source);
        if (start == 3) fragmentBody_.replace(0, 3, "   ");
        for (size_t i = open; i < close + 2; ++i)
            if (fragmentBody_[i] != '\n' && fragmentBody_[i] != '\r') fragmentBody_[i] = ' ';

        if (nestingDepth(jsonString_) > 64)
            return fail(ISFError::Kind::Header, "the JSON header is nested more than 64 levels deep");
        json header;
        try {
            header = json::parse(jsonString_, nullptr, true, true);
        } catch (const json::parse_error& strictError) {
            try {
                header = json::parse(withoutTrailingCommas(repairedUTF8(jsonString_)), nullptr, true, true);
                warnings_.push_back("the JSON header has trailing commas or text that is not UTF-8");
            } catch (const json::exception&) {
                size_t offset = open + 2 + (strictError.byte > 0 ? strictError.byte - 1 : 0);
                auto [line, column] = lineAndColumn(source, offset);
                return fail(ISFError::Kind::Header, "JSON header, line " + std::to_string(line) + " column " +
                                                        std::to_string(column) + ": " +
                                                        describeParseError(strictError.what()));
            }
        }
        if (!header.is_object()) return fail(ISFError::Kind::Header, "the JSON header must be an object ({ … })");

        description_ = text(member(header, "DESCRIPTION"));
        credit_ = text(member(header, "CREDIT"));
        vsn_ = text(member(header, "VSN"));
        if (const json* categories = member(header, "CATEGORIES")) {
            if (categories->is_array()) {
                for (auto& c : *categories)
                    if (c.is_string() && categories_.size() < kMaxListEntries)
                        categories_.push_back(c.get<std::string>());
            } else if (categories->is_string()) {
                categories_.push_back(categories->get<std::string>());
            }
        }

        const json* persistentBuffers = member(header, "PERSISTENT_BUFFERS");
        std::string versionText = text(member(header, "ISFVSN"));
        if (!versionText.empty()) {
            isfVersion_ = std::max(1, std::atoi(versionText.c_str()));
        } else {
            bool v1Names = containsWord(fragmentBody_, "vv_FragNormCoord") ||
                           (vertexSource_ && (containsWord(*vertexSource_, "vv_FragNormCoord") ||
                                              containsWord(*vertexSource_, "vv_vertShaderInit")));
            isfVersion_ = (persistentBuffers || v1Names) ? 1 : 2;
        }

        std::set<std::string, std::less<>> names;  // every sampler and uniform name the header declares
        auto claim = [&](const std::string& name, const std::string& what) {
            if (!names.insert(name).second) {
                fail(ISFError::Kind::Header, "the name \"" + name + "\" is declared twice (" + what + ")");
                return false;
            }
            return true;
        };

        // INPUTS
        if (const json* inputs = member(header, "INPUTS")) {
            if (!inputs->is_array() && !inputs->is_null())
                return fail(ISFError::Kind::Header, "INPUTS must be an array of input objects");
            if (inputs->is_array() && inputs->size() > kMaxInputs)
                return fail(ISFError::Kind::Header, "INPUTS has more than 1024 entries");
            size_t index = 0;
            for (const json& entry : inputs->is_array() ? *inputs : json::array()) {
                ++index;
                std::string where = "input " + std::to_string(index);
                if (!entry.is_object()) return fail(ISFError::Kind::Header, where + " is not an object");
                ISFAttrib::Declaration d;
                const json* nameValue = member(entry, "NAME");
                if (nameValue && !nameValue->is_string())
                    return fail(ISFError::Kind::Header, where + ": NAME must be a string");
                d.name = text(nameValue);
                if (!d.name.empty()) where += " (\"" + d.name + "\")";
                const json* typeValue = member(entry, "TYPE");
                if (!typeValue || !typeValue->is_string())
                    return fail(ISFError::Kind::Header, where + " has no TYPE string");
                std::string typeName = typeValue->get<std::string>();
                auto type = isfAttribTypeFromName(typeName);
                if (!type)
                    return fail(ISFError::Kind::Header,
                                where + " has the unknown TYPE \"" + typeName.substr(0, 64) +
                                    "\" (expected event, bool, long, float, point2D, color, image, audio, audioFFT "
                                    "or cube)");
                d.type = *type;
                if (!d.name.empty()) {
                    std::string problem = nameProblem(d.name);
                    if (!problem.empty()) return fail(ISFError::Kind::Header, where + ": the name " + problem);
                    if (!claim(d.name, "input")) return;
                }
                d.label = text(member(entry, "LABEL"));
                d.description = text(member(entry, "DESCRIPTION"));
                const json* def = member(entry, "DEFAULT");
                const json* min = member(entry, "MIN");
                const json* max = member(entry, "MAX");
                const json* identity = member(entry, "IDENTITY");
                auto badValue = [&](const char* key) {
                    fail(ISFError::Kind::Header,
                         where + ": " + key + " is not a " + std::string(isfAttribTypeName(d.type)) + " value");
                };
                switch (d.type) {
                    case ISFAttribType::Event:
                    case ISFAttribType::Bool: {
                        std::optional<double> v = number(def);
                        if (def && !v && !def->is_null()) return badValue("DEFAULT");
                        d.defaultVal = ISFVal::makeBool(d.type == ISFAttribType::Bool && v && *v > 0.0);
                        d.minVal = ISFVal::makeBool(false);
                        d.maxVal = ISFVal::makeBool(true);
                        d.identityVal = ISFVal::makeBool(flag(identity));
                        break;
                    }
                    case ISFAttribType::Long: {
                        if (const json* values = member(entry, "VALUES"); values && values->is_array())
                            for (auto& v : *values)
                                if (auto n = number(&v); n && d.values.size() < kMaxListEntries)
                                    d.values.push_back(static_cast<int64_t>(std::llround(std::clamp(*n, -9e15, 9e15))));
                        if (const json* labels = member(entry, "LABELS"); labels && labels->is_array())
                            for (auto& l : *labels)
                                if (d.labels.size() < kMaxListEntries)
                                    d.labels.push_back(l.is_string() ? l.get<std::string>() : text(&l));
                        if (d.values.empty() && !d.labels.empty())
                            for (size_t i = 0; i < d.labels.size(); ++i) d.values.push_back(static_cast<int64_t>(i));
                        auto whole = [](std::optional<double> v) {
                            return static_cast<int64_t>(std::llround(std::clamp(*v, -9e15, 9e15)));
                        };
                        std::optional<double> lo = number(min), hi = number(max), start = number(def);
                        if (def && !start && !def->is_null()) return badValue("DEFAULT");
                        int64_t minimum =
                            lo ? whole(lo)
                               : (d.values.empty() ? 0 : *std::min_element(d.values.begin(), d.values.end()));
                        int64_t maximum =
                            hi ? whole(hi)
                               : (d.values.empty() ? minimum : *std::max_element(d.values.begin(), d.values.end()));
                        d.minVal = ISFVal::makeLong(minimum);
                        d.maxVal = ISFVal::makeLong(maximum);
                        d.defaultVal =
                            ISFVal::makeLong(start ? whole(start) : (d.values.empty() ? minimum : d.values.front()));
                        d.identityVal =
                            ISFVal::makeLong(number(identity) ? whole(number(identity)) : d.defaultVal.getLong());
                        break;
                    }
                    case ISFAttribType::Float: {
                        std::optional<double> lo = number(min), hi = number(max), start = number(def);
                        if (def && !start && !def->is_null()) return badValue("DEFAULT");
                        double minimum = lo.value_or(0.0);
                        double maximum = hi.value_or(lo && *lo >= 1.0 ? *lo + 1.0 : 1.0);
                        d.minVal = ISFVal::makeFloat(minimum);
                        d.maxVal = ISFVal::makeFloat(maximum);
                        d.defaultVal = ISFVal::makeFloat(start.value_or(minimum));
                        d.identityVal = ISFVal::makeFloat(number(identity).value_or(d.defaultVal.getFloat()));
                        break;
                    }
                    case ISFAttribType::Point2D: {
                        auto read = [&](const json* v) { return numbers(v, 2, {0, 0, 0, 0}); };
                        auto start = read(def);
                        if (def && !start && !def->is_null()) return badValue("DEFAULT");
                        auto p = start.value_or(std::array<double, 4>{0, 0, 0, 0});
                        auto lo = read(min).value_or(std::array<double, 4>{0, 0, 0, 0});
                        auto hi = read(max).value_or(std::array<double, 4>{0, 0, 0, 0});
                        auto id = read(identity).value_or(p);
                        d.defaultVal = ISFVal::makePoint2D(p[0], p[1]);
                        d.minVal = ISFVal::makePoint2D(lo[0], lo[1]);
                        d.maxVal = ISFVal::makePoint2D(hi[0], hi[1]);
                        d.identityVal = ISFVal::makePoint2D(id[0], id[1]);
                        break;
                    }
                    case ISFAttribType::Color: {
                        auto start = numbers(def, 4, {0, 0, 0, 1});
                        if (def && !start && !def->is_null()) return badValue("DEFAULT");
                        auto c = start.value_or(std::array<double, 4>{0, 0, 0, 1});
                        auto lo = numbers(min, 4, {0, 0, 0, 0}).value_or(std::array<double, 4>{0, 0, 0, 0});
                        auto hi = numbers(max, 4, {1, 1, 1, 1}).value_or(std::array<double, 4>{1, 1, 1, 1});
                        auto id = numbers(identity, 4, {0, 0, 0, 1}).value_or(c);
                        d.defaultVal = ISFVal::makeColor(c[0], c[1], c[2], c[3]);
                        d.minVal = ISFVal::makeColor(lo[0], lo[1], lo[2], lo[3]);
                        d.maxVal = ISFVal::makeColor(hi[0], hi[1], hi[2], hi[3]);
                        d.identityVal = ISFVal::makeColor(id[0], id[1], id[2], id[3]);
                        break;
                    }
                    case ISFAttribType::Audio:
                    case ISFAttribType::AudioFFT:
                        if (auto samples = number(max); samples && *samples >= 1.0)
                            d.maxSamples = static_cast<int>(std::min(*samples, 16384.0));
                        break;
                    case ISFAttribType::Image:
                    case ISFAttribType::Cube:
                        break;
                }
                inputs_.push_back(std::make_shared<ISFAttrib>(std::move(d)));
            }
        }

        // PASSES
        if (const json* passes = member(header, "PASSES")) {
            json list = passes->is_object() ? json::array({*passes}) : (passes->is_array() ? *passes : json::array());
            if (!passes->is_array() && !passes->is_object() && !passes->is_null())
                return fail(ISFError::Kind::Pass, "PASSES must be an array of pass objects");
            if (list.size() > kMaxPasses) return fail(ISFError::Kind::Pass, "PASSES has more than 64 entries");
            size_t index = 0;
            for (const json& entry : list) {
                std::string where = "pass " + std::to_string(index++);
                if (!entry.is_object()) return fail(ISFError::Kind::Pass, where + " is not an object");
                ISFPass pass;
                const json* target = member(entry, "TARGET");
                if (target && !target->is_string() && !target->is_null())
                    return fail(ISFError::Kind::Pass, where + ": TARGET must be a string");
                pass.target = text(target);
                pass.persistent = flag(member(entry, "PERSISTENT"));
                pass.floatTarget = flag(member(entry, "FLOAT"));
                pass.description = text(member(entry, "DESCRIPTION"));
                for (auto [key, expression] :
                     {std::pair{"WIDTH", &pass.widthExpression}, std::pair{"HEIGHT", &pass.heightExpression}}) {
                    const json* value = member(entry, key);
                    if (!value || value->is_null()) continue;
                    if (!value->is_string() && !value->is_number())
                        return fail(ISFError::Kind::Pass,
                                    where + ": " + key + " must be a number or an expression string");
                    *expression = text(value);
                }
                passes_.push_back(std::move(pass));
            }
        }
        if (passes_.empty()) passes_.push_back(ISFPass{});

        // Version 1: PERSISTENT_BUFFERS lists the persistent targets (a list of names, or an
        // object of name → {WIDTH, HEIGHT, FLOAT}).
        if (persistentBuffers) {
            std::vector<std::pair<std::string, const json*>> buffers;
            if (persistentBuffers->is_string())
                buffers.emplace_back(persistentBuffers->get<std::string>(), nullptr);
            else if (persistentBuffers->is_array()) {
                for (auto& b : *persistentBuffers)
                    if (b.is_string())
                        buffers.emplace_back(b.get<std::string>(), nullptr);
                    else if (b.is_object() && member(b, "NAME"))
                        buffers.emplace_back(text(member(b, "NAME")), &b);
            } else if (persistentBuffers->is_object()) {
                for (auto it = persistentBuffers->begin(); it != persistentBuffers->end(); ++it)
                    buffers.emplace_back(it.key(), &*it);
            }
            for (auto& [name, details] : buffers) {
                bool used = false;
                for (ISFPass& pass : passes_) {
                    if (pass.target != name) continue;
                    used = true;
                    pass.persistent = true;
                    if (details) {
                        if (flag(member(*details, "FLOAT"))) pass.floatTarget = true;
                        if (pass.widthExpression.empty()) pass.widthExpression = text(member(*details, "WIDTH"));
                        if (pass.heightExpression.empty()) pass.heightExpression = text(member(*details, "HEIGHT"));
                    }
                }
                if (!used && !name.empty() && nameProblem(name).empty() &&
                    std::find(unrenderedBuffers_.begin(), unrenderedBuffers_.end(), name) == unrenderedBuffers_.end()) {
                    warnings_.push_back("persistent buffer \"" + name + "\" is the target of no pass");
                    unrenderedBuffers_.push_back(name);
                }
            }
        }

        for (const std::string& buffer : unrenderedBuffers_)
            if (!claim(buffer, "persistent buffer")) return;
        for (const std::string& target : targetNames()) {
            std::string problem = nameProblem(target);
            if (!problem.empty())
                return fail(ISFError::Kind::Pass, "pass target \"" + target.substr(0, 64) + "\": the name " + problem);
            if (names.count(target))
                return fail(ISFError::Kind::Pass, "pass target \"" + target + "\" has the name of an input");
            names.insert(target);
        }

        // Size expressions: they must parse, read only known names and give a number for a
        // typical size with the inputs at their defaults.
        auto lookup = [&](std::string_view name) -> std::optional<double> {
            if (name == "WIDTH" || name == "width") return 1920.0;
            if (name == "HEIGHT" || name == "height") return 1080.0;
            if (auto attrib = input(name)) {
                const ISFVal& v = attrib->defaultVal();
                if (v.kind == ISFVal::Kind::Bool || v.kind == ISFVal::Kind::Long || v.kind == ISFVal::Kind::Float)
                    return v.components[0];
            }
            return std::nullopt;
        };
        for (size_t i = 0; i < passes_.size(); ++i)
            for (const std::string* expression : {&passes_[i].widthExpression, &passes_[i].heightExpression}) {
                if (expression->empty()) continue;
                std::string where = "pass " + std::to_string(i) +
                                    (expression == &passes_[i].widthExpression ? " WIDTH: " : " HEIGHT: ");
                ISFExpression parsed = ISFExpression::parse(*expression);
                if (!parsed.valid()) return fail(ISFError::Kind::Pass, where + parsed.error());
                ISFExpression::Evaluation e = parsed.evaluate(lookup);
                if (!e.ok()) return fail(ISFError::Kind::Pass, where + e.error);
            }

        // IMPORTED: {name: {PATH}} or {name: "path"} or [{NAME, PATH}]; cube maps list six paths.
        if (const json* imported = member(header, "IMPORTED")) {
            std::vector<std::pair<std::string, const json*>> entries;
            if (imported->is_object()) {
                for (auto it = imported->begin(); it != imported->end(); ++it) entries.emplace_back(it.key(), &*it);
            } else if (imported->is_array()) {
                for (auto& e : *imported) entries.emplace_back(text(member(e, "NAME")), &e);
            } else if (!imported->is_null()) {
                return fail(ISFError::Kind::Import, "IMPORTED must be an object of name → {\"PATH\": …}");
            }
            if (entries.size() > kMaxImports) return fail(ISFError::Kind::Import, "IMPORTED has more than 64 entries");
            std::error_code ec;
            std::filesystem::path base = folder_.empty() ? folder_ : std::filesystem::weakly_canonical(folder_, ec);
            for (auto& [name, entry] : entries) {
                ISFImport import;
                import.name = name;
                std::string problem = nameProblem(name);
                if (!problem.empty())
                    return fail(ISFError::Kind::Import,
                                "imported image \"" + name.substr(0, 64) + "\": the name " + problem);
                const json* pathValue = entry->is_string() ? entry : member(*entry, "PATH");
                if (const json* type = member(*entry, "TYPE"); type && lowercase(text(type)) == "cube")
                    import.cube = true;
                if (pathValue && pathValue->is_string())
                    import.paths.push_back(pathValue->get<std::string>());
                else if (pathValue && pathValue->is_array())
                    for (auto& p : *pathValue)
                        if (p.is_string() && import.paths.size() < 6) import.paths.push_back(p.get<std::string>());
                if (import.paths.empty())
                    return fail(ISFError::Kind::Import, "imported image \"" + name + "\" has no PATH string");
                if (import.cube && import.paths.size() != 6)
                    return fail(ISFError::Kind::Import, "imported cube map \"" + name + "\" needs six PATH entries");
                if (!import.cube && import.paths.size() > 1) import.paths.resize(1);
                for (const std::string& relative : import.paths) {
                    if (base.empty())
                        return fail(ISFError::Kind::Import,
                                    "imported image \"" + name +
                                        "\" cannot be found: the shader has no folder (save it first)");
                    std::filesystem::path wanted(relative);
                    // A shader from elsewhere may only read images inside its own folder.
                    std::filesystem::path resolved = std::filesystem::weakly_canonical(base / wanted, ec);
                    auto [baseEnd, resolvedAt] =
                        std::mismatch(base.begin(), base.end(), resolved.begin(), resolved.end());
                    if (wanted.is_absolute() || ec || baseEnd != base.end())
                        return fail(ISFError::Kind::Import, "imported image \"" + name + "\": the path \"" + relative +
                                                                "\" leaves the shader's folder");
                    if (!std::filesystem::is_regular_file(resolved, ec))
                        return fail(ISFError::Kind::Import,
                                    "imported image \"" + name + "\": file not found: " + resolved.string());
                    import.resolvedPaths.push_back(resolved);
                }
                if (!claim(name, "imported image")) return;
                imports_.push_back(std::move(import));
            }
        }

        // The version 2 form of the header, for tools that show or store it.
        json upgraded = header;
        upgraded.erase("PERSISTENT_BUFFERS");
        if (persistentBuffers) {
            json passes = json::array();
            for (const ISFPass& pass : passes_) {
                json p = json::object();
                if (!pass.target.empty()) p["TARGET"] = pass.target;
                if (pass.persistent) p["PERSISTENT"] = true;
                if (pass.floatTarget) p["FLOAT"] = true;
                if (!pass.widthExpression.empty()) p["WIDTH"] = pass.widthExpression;
                if (!pass.heightExpression.empty()) p["HEIGHT"] = pass.heightExpression;
                if (!pass.description.empty()) p["DESCRIPTION"] = pass.description;
                passes.push_back(std::move(p));
            }
            upgraded["PASSES"] = std::move(passes);
        }
        if (!member(header, "ISFVSN")) upgraded["ISFVSN"] = "2";
        upgradedJSON_ = upgraded.dump(2, ' ', false, json::error_handler_t::replace);
    } catch (const std::exception& e) {
        fail(ISFError::Kind::Header, std::string("the header could not be read: ") + e.what());
    }
}

}  // namespace quillora::isf
