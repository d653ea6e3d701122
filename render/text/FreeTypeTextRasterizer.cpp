#include "render/text/FreeTypeTextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "platform/gpu/BufferPool.h"
#include "platform/gpu/ContextFamily.h"
#include "platform/gpu/ImageBuffer.h"

namespace quillora {
namespace {

// One loaded font: the FreeType face that draws and the HarfBuzz font that shapes, in font
// units (so that layout scales exactly with the size).
struct LoadedFont {
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    double unitsPerEm = 1000;
    double ascender = 800;
    double lineHeight = 1200;
    std::unordered_map<std::string, double> widths;

    ~LoadedFont() {
        if (font) hb_font_destroy(font);
        if (face) FT_Done_Face(face);
    }

    // The advance of the text shaped as one run, in font units.
    double width(const std::string& text) {
        if (text.empty()) return 0;
        if (auto found = widths.find(text); found != widths.end()) return found->second;
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        double advance = 0;
        for (unsigned i = 0; i < count; ++i) advance += positions[i].x_advance;
        hb_buffer_destroy(buffer);
        if (widths.size() > 4096) widths.clear();
        widths.emplace(text, advance);
        return advance;
    }
};

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Lines of a paragraph set greedily into the width (font units); a word wider than the width
// gets a line of its own and makes the layout not fit.
struct Wrapped {
    std::vector<std::string> lines;
    bool fits = true;
};

Wrapped wrap(LoadedFont& font, const std::vector<std::vector<std::string>>& paragraphs, double maximumWidth) {
    Wrapped result;
    double space = font.width(" ");
    for (const auto& words : paragraphs) {
        std::string line;
        double lineWidth = 0;
        bool lineStarted = false;
        for (const std::string& word : words) {
            double wordWidth = font.width(word);
            if (!lineStarted) {
                line = word;
                lineWidth = wordWidth;
                lineStarted = true;
            } else if (lineWidth + space + wordWidth <= maximumWidth) {
                line += ' ';
                line += word;
                lineWidth += space + wordWidth;
            } else {
                result.lines.push_back(std::move(line));
                line = word;
                lineWidth = wordWidth;
            }
            if (wordWidth > maximumWidth) result.fits = false;
        }
        result.lines.push_back(std::move(line));
    }
    return result;
}

uint8_t toByte(double value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); }

}  // namespace

struct FreeTypeTextRasterizer::Fonts {
    FT_Library library = nullptr;
    FcConfig* config = nullptr;
    std::unordered_map<std::string, std::unique_ptr<LoadedFont>> loaded;

    Fonts() {
        FT_Init_FreeType(&library);
        config = FcInitLoadConfigAndFonts();
    }
    ~Fonts() {
        loaded.clear();
        if (library) FT_Done_FreeType(library);
        if (config) FcConfigDestroy(config);
    }

    // The file fontconfig matches for a name: the whole name as a family first, then, for a
    // "Family-Style" name, that family and style.
    std::pair<std::string, int> match(const std::string& name) {
        if (!config) return {};
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        size_t dash = name.find('-');
        if (dash != std::string::npos && dash > 0) {
            std::string family = name.substr(0, dash);
            std::string style = name.substr(dash + 1);
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
            if (!style.empty()) FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
        }
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(config, pattern, &result);
        std::pair<std::string, int> file;
        if (found) {
            FcChar8* path = nullptr;
            int index = 0;
            if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path) {
                FcPatternGetInteger(found, FC_INDEX, 0, &index);
                file = {reinterpret_cast<const char*>(path), index};
            }
            FcPatternDestroy(found);
        }
        FcPatternDestroy(pattern);
        return file;
    }

    LoadedFont* font(const std::string& name) {
        if (auto found = loaded.find(name); found != loaded.end()) return found->second.get();
        auto [path, index] = match(name);
        std::unique_ptr<LoadedFont> font;
        FT_Face face = nullptr;
        if (library && !path.empty() && FT_New_Face(library, path.c_str(), index, &face) == 0) {
            font = std::make_unique<LoadedFont>();
            font->face = face;
            hb_face_t* shapingFace = hb_ft_face_create_referenced(face);
            font->font = hb_font_create(shapingFace);
            hb_face_destroy(shapingFace);
            int unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;
            hb_font_set_scale(font->font, unitsPerEm, unitsPerEm);
            font->unitsPerEm = unitsPerEm;
            if (face->height > 0) {
                font->ascender = face->ascender;
                font->lineHeight = face->height;
            } else {
                font->ascender = unitsPerEm * 0.8;
                font->lineHeight = unitsPerEm * 1.2;
            }
        }
        LoadedFont* result = font.get();
        loaded.emplace(name, std::move(font));
        return result;
    }
};

FreeTypeTextRasterizer::FreeTypeTextRasterizer() : fonts_(std::make_unique<Fonts>()) {}

FreeTypeTextRasterizer::~FreeTypeTextRasterizer() = default;

void FreeTypeTextRasterizer::install() { TextRasterizer::setShared(std::make_shared<FreeTypeTextRasterizer>()); }

std::string FreeTypeTextRasterizer::fontFileFor(const std::string& fontName) {
    std::lock_guard lock(lock_);
    return fonts_->match(fontName).first;
}

std::optional<RasterImage> FreeTypeTextRasterizer::rasterize(const TextCanvas& canvas, int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    RasterImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);

    std::lock_guard lock(lock_);
    LoadedFont* font = fonts_->font(canvas.font);
    double availableWidth = width - 2 * TextCanvas::padding;
    double availableHeight = height - 2 * TextCanvas::padding;
    if (!font || canvas.text.empty() || availableWidth <= 0 || availableHeight <= 0) return image;

    std::vector<std::vector<std::string>> paragraphs;
    if (canvas.multiline) {
        for (const std::string& paragraph : split(canvas.text, '\n')) paragraphs.push_back(split(paragraph, ' '));
    } else {
        std::string line = canvas.text;
        std::replace(line.begin(), line.end(), '\n', ' ');
        paragraphs.push_back({line});
    }

    // The largest size that fits, searched between the smallest and the largest allowed.
    auto layoutAt = [&](double size) {
        double unitsPerPixel = font->unitsPerEm / size;
        Wrapped wrapped = wrap(*font, paragraphs, availableWidth * unitsPerPixel);
        double blockHeight = static_cast<double>(wrapped.lines.size()) * font->lineHeight / unitsPerPixel;
        if (blockHeight > availableHeight) wrapped.fits = false;
        return wrapped;
    };
    double smallest = TextCanvas::largestFontSize * TextCanvas::minimumScaleFactor;
    double size = TextCanvas::largestFontSize;
    if (!layoutAt(size).fits) {
        double low = smallest;
        double high = size;
        for (int step = 0; step < 24; ++step) {
            double middle = (low + high) / 2;
            if (layoutAt(middle).fits)
                low = middle;
            else
                high = middle;
        }
        size = low;
    }
    Wrapped layout = layoutAt(size);

    FT_Face face = font->face;
    FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64)), 72, 72);
    double scale = size / font->unitsPerEm;
    double lineHeight = font->lineHeight * scale;
    double top = (height - lineHeight * static_cast<double>(layout.lines.size())) / 2;
    double red = std::clamp<double>(canvas.color.r, 0, 1);
    double green = std::clamp<double>(canvas.color.g, 0, 1);
    double blue = std::clamp<double>(canvas.color.b, 0, 1);
    double alpha = std::clamp<double>(canvas.color.a, 0, 1);

    hb_buffer_t* buffer = hb_buffer_create();
    for (size_t lineIndex = 0; lineIndex < layout.lines.size(); ++lineIndex) {
        const std::string& line = layout.lines[lineIndex];
        if (line.empty()) continue;
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, line.data(), static_cast<int>(line.size()), 0, static_cast<int>(line.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font->font, buffer, nullptr, 0);
        unsigned count = 0;
        hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
        hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        double lineWidth = 0;
        for (unsigned i = 0; i < count; ++i) lineWidth += positions[i].x_advance * scale;

        double penX = (width - lineWidth) / 2;
        double baseline = top + lineHeight * static_cast<double>(lineIndex) + font->ascender * scale;
        for (unsigned i = 0; i < count; ++i) {
            double x = penX + positions[i].x_offset * scale;
            double y = baseline - positions[i].y_offset * scale;
            penX += positions[i].x_advance * scale;
            // Whole pixels place the bitmap; the fraction moves the outline.
            double originX = std::floor(x);
            double originY = std::floor(y);
            FT_Vector shift{static_cast<FT_Pos>(std::lround((x - originX) * 64)),
                            static_cast<FT_Pos>(-std::lround((y - originY) * 64))};
            FT_Set_Transform(face, nullptr, &shift);
            if (FT_Load_Glyph(face, glyphs[i].codepoint, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) continue;
            if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) continue;
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
            int left = static_cast<int>(originX) + face->glyph->bitmap_left;
            int glyphTop = static_cast<int>(originY) - face->glyph->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                int py = glyphTop + static_cast<int>(row);
                if (py < 0 || py >= height) continue;
                const unsigned char* source = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    int px = left + static_cast<int>(column);
                    if (px < 0 || px >= width || source[column] == 0) continue;
                    double coverage = source[column] / 255.0 * alpha;
                    uint8_t* pixel = image.pixels.data() + (static_cast<size_t>(py) * width + px) * 4;
                    double keep = 1 - coverage;
                    pixel[0] = toByte(red * coverage + pixel[0] / 255.0 * keep);
                    pixel[1] = toByte(green * coverage + pixel[1] / 255.0 * keep);
                    pixel[2] = toByte(blue * coverage + pixel[2] / 255.0 * keep);
                    pixel[3] = toByte(coverage + pixel[3] / 255.0 * keep);
                }
            }
        }
    }
    FT_Set_Transform(face, nullptr, nullptr);
    hb_buffer_destroy(buffer);
    return image;
}

std::shared_ptr<gpu::ImageBuffer> FreeTypeTextRasterizer::makeBuffer(const RasterImage& image) {
    std::shared_ptr<gpu::BufferPool> pool = gpu::BufferPool::global();
    if (!pool || image.isEmpty() || !gpu::ContextFamily::ensureCurrent()) return nullptr;
    std::shared_ptr<gpu::ImageBuffer> buffer = pool->allocBuffer(image.width, image.height);
    if (!buffer || !buffer->texture().upload(std::span<const uint8_t>(image.pixels))) return nullptr;
    buffer->setFlipped(true);
    buffer->markProduced();
    return buffer;
}

}  // namespace quillora
