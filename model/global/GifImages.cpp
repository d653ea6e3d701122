#include "model/global/GifImages.h"

#include "platform/coding/Codable.h"

namespace quillora {

GifImages GifImages::decode(const Decoder& decoder) {
    KeyedDecodingContainer container = decoder.container();
    try {
        GifImages images;
        images.fixedWidthSmallStill = container.decodeIfPresent<GifImage>("fixed_width_small_still");
        images.still480w = container.decodeIfPresent<GifImage>("480w_still");
        images.fixedWidthSmall = container.decode<GifImage>("fixed_width_downsampled");
        images.fixedWidth = container.decode<GifImage>("fixed_width");
        images.fixedHeight = container.decode<GifImage>("fixed_height");
        return images;
    } catch (const DecodingError&) {
        throw DecodingError::typeMismatch("GifImage", decoder, "Wrong type for GifImage");
    }
}

void GifImages::encode(Encoder& encoder) const {
    KeyedEncodingContainer container = encoder.container();
    container.encode("fixed_width_small_still", fixedWidthSmallStill);
    container.encode("fixed_width_downsampled", fixedWidthSmall);
    container.encode("fixed_width", fixedWidth);
    container.encode("fixed_height", fixedHeight);
}

}  // namespace quillora
