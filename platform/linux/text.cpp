// Text through FreeType, in the one font that the build found.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

#include "platform/gl.h"
#include "platform/gl_surface.h"
#include "platform/linux/raster.h"

namespace qv::platform {
namespace {

// Owns one FreeType library and face at one size. Test it before calling `ascent` or `glyph`,
// which use the face unchecked.
class Font {
public:
    // The descender is negative, so subtracting it gives the full line height. With 2048 units to
    // the em, ascender 1900 and descender -500, a line of 16 pixels gives 16 * 2048 / 2400, an em
    // of 13.
    explicit Font(int lineHeight) {
        if (FT_Init_FreeType(&library_) || FT_New_Face(library_, QV_FONT_FILE, 0, &face_)) return;
        // Whole pixels to the em, for which the glyphs are hinted.
        const int em = lineHeight * face_->units_per_EM / (face_->ascender - face_->descender);
        usable_ = FT_Set_Pixel_Sizes(face_, 0, FT_UInt(em)) == 0;
    }
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    // Frees the face along with the library, hence no separate call for it.
    ~Font() { FT_Done_FreeType(library_); }

    explicit operator bool() const { return usable_; }
    // FreeType gives the metrics in 64ths of a pixel.
    int ascent() const { return int(face_->size->metrics.ascender / 64); }

    /// Valid until the next call; null when the glyph cannot be made.
    FT_GlyphSlot glyph(unsigned char character, FT_Int32 target) {
        return FT_Load_Char(face_, character, FT_LOAD_RENDER | target) ? nullptr : face_->glyph;
    }

private:
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    bool usable_ = false;
};

int advanceOf(FT_GlyphSlot glyph) { return int(glyph->advance.x / 64); }

// Darkens each pixel towards black by the glyph's coverage: 255 gives black, 0 leaves it alone,
// and 155 turns a level of 200 into 200 * 100 / 255 = 78.
void inkGlyph(Raster& raster, int left, int top, const FT_Bitmap& coverage) {
    for (int y = 0; y < int(coverage.rows); ++y) {
        for (int x = 0; x < int(coverage.width); ++x) {
            if (!raster.contains(left + x, top + y)) continue;
            const int paper = 255 - coverage.buffer[y * coverage.pitch + x];
            Rgb8& pixel = raster.at(left + x, top + y);
            for (std::uint8_t* level : {&pixel.red, &pixel.green, &pixel.blue})
                *level = std::uint8_t(*level * paper / 255);
        }
    }
}

/// OpenGL wants the bottom row first, and each row padded to four bytes.
void compileGlyph(GLuint list, FT_GlyphSlot glyph) {
    const FT_Bitmap& mask = glyph->bitmap;
    // The mask has one bit a pixel, rounded up here to whole groups of 32: 9 pixels take 4 bytes,
    // 33 take 8.
    const std::size_t rowBytes = (mask.width + 31) / 32 * 4;
    std::vector<GLubyte> rows(rowBytes * mask.rows);
    for (std::size_t y = 0; y < mask.rows; ++y) {
        const unsigned char* row = mask.buffer + (mask.rows - 1 - y) * std::size_t(mask.pitch);
        std::copy_n(row, (mask.width + 7) / 8, rows.data() + y * rowBytes);
    }
    glNewList(list, GL_COMPILE);
    // The origin is measured from the bitmap's lower left corner: with 10 rows and a top 7 above
    // the baseline, 3 rows hang below it. The advance moves the raster position even for a blank
    // glyph, so spaces work.
    glBitmap(GLsizei(mask.width), GLsizei(mask.rows), float(-glyph->bitmap_left),
             float(int(mask.rows) - glyph->bitmap_top), float(advanceOf(glyph)), 0, rows.data());
    glEndList();
}

}  // namespace

// `y` is the top of the line. With `y` 5, an ascent of 12 and a glyph rising 9 above the baseline,
// its first row lands at 8.
void drawText(DeviceContext* context, int x, int y, std::string_view text, const FontChoice& choice) {
    Font font(choice.height);
    if (!font) return;
    for (const char character : text) {
        const FT_GlyphSlot glyph = font.glyph(static_cast<unsigned char>(character), FT_LOAD_TARGET_LIGHT);
        // A character without a glyph is skipped and takes up no width.
        if (!glyph) continue;
        inkGlyph(*context, x + glyph->bitmap_left, y + font.ascent() - glyph->bitmap_top, glyph->bitmap);
        x += advanceOf(glyph);
    }
}

// Makes `count` consecutive display lists, the one for character `first + i` at base + i, and
// returns the base, or 0 if the font or the lists could not be had. The lists hold their own
// bitmaps, so the font can go at the end.
unsigned createFontLists(DeviceContext* /*context*/, int height, int first, int count) {
    Font font(height);
    const GLuint base = font ? glGenLists(count) : 0;
    for (int i = 0; base && i < count; ++i) {
        // The mono target renders the one-bit masks that `compileGlyph` expects. Where a glyph
        // fails, its list stays empty and the others keep their places.
        if (const FT_GlyphSlot glyph = font.glyph(static_cast<unsigned char>(first + i), FT_LOAD_TARGET_MONO))
            compileGlyph(base + GLuint(i), glyph);
    }
    return base;
}

}  // namespace qv::platform
