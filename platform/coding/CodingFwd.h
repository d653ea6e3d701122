#pragma once

#include <any>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// Forward declarations for headers of stored types: include this in a header, and
// "platform/coding/Coding.h" in the source file that decodes or encodes.
namespace quillora {

struct AnyCodingKey;
using CodingPath = std::vector<AnyCodingKey>;
// Values handed down unchanged to every nested decoder and encoder.
using CodingUserInfo = std::map<std::string, std::any>;

class Decoder;
class KeyedDecodingContainer;
class UnkeyedDecodingContainer;
class SingleValueDecodingContainer;
class Encoder;
class KeyedEncodingContainer;
class UnkeyedEncodingContainer;
class SingleValueEncodingContainer;
class DecodingError;
class EncodingError;

template <class T>
struct Coding;

template <class T>
struct Resilient;

}  // namespace quillora
