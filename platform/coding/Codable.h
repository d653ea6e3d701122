#pragma once

// Everything a stored type's source file needs to decode and encode itself.

#include "platform/coding/AnyCodingKey.h"
#include "platform/coding/CodableType.h"
#include "platform/coding/Coding.h"
#include "platform/coding/CollectionCoding.h"
#include "platform/coding/DecodingError.h"
#include "platform/coding/EncodingError.h"
#include "platform/coding/Resilient.h"
