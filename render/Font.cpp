/*
 * Bakes one TrueType font into a single-channel atlas texture and turns strings into placed quads
 * with atlas coordinates. load must succeed before width or layout is used, since both read the
 * character table it fills. They add up the same advances, so a caller can centre text with width
 * and then place it with layout.
 */
#include "render/Font.h"

#include <epoxy/gl.h>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace dt {

namespace {

constexpr int kAtlas = 512;
constexpr float kBakedPixels = 40.0f;
constexpr int kFirst = 32, kCount = 95;   // printable ASCII; anything else shows as '?'

} // namespace

// A non-empty environment variable is tried before the system font.
std::vector<std::string> fontCandidates()
{
    std::vector<std::string> out;
    if (const char* f = std::getenv("DOWNTOWN_FONT"); f && *f) out.emplace_back(f);
    out.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    return out;
}

Font::~Font()
{
    if (texture_) glDeleteTextures(1, &texture_);
}

// Uses the first path that opens; later ones are not tried even if baking then fails. Needs a
// current GL context.
bool Font::load(std::string& error)
{
    std::vector<unsigned char> file;
    std::string tried;
    for (const auto& path : fontCandidates()) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            tried += (tried.empty() ? "" : ", ") + path;
            continue;
        }
        file.assign(std::istreambuf_iterator<char>(in), {});
        break;
    }
    if (file.empty()) {
        error = "no font found (tried " + tried + "); install fonts-dejavu-core";
        return false;
    }
    std::vector<unsigned char> pixels(kAtlas * kAtlas);
    std::vector<stbtt_bakedchar> chars(kCount);
    // Zero or less means that not all the characters fitted into the atlas.
    if (stbtt_BakeFontBitmap(file.data(), 0, kBakedPixels, pixels.data(), kAtlas, kAtlas, kFirst, kCount, chars.data()) <= 0) {
        error = "the font file could not be read as a TrueType font";
        return false;
    }
    chars_.clear();
    for (const auto& c : chars) chars_.push_back({float(c.x0), float(c.y0), float(c.x1), float(c.y1), c.xoff, c.yoff, c.xadvance});
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Rows are packed bytes, while GL's default expects each row to start on a multiple of four.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlas, kAtlas, 0, GL_RED, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// Works byte by byte: 'A' is 65, so index 33, and a UTF-8 character of two bytes shows as two '?'.
const Font::Baked& Font::baked(unsigned char c) const
{
    if (c < kFirst || c >= kFirst + kCount) c = '?';
    return chars_[c - kFirst];
}

float Font::width(const std::string& text, float pixels) const
{
    const float k = pixels / kBakedPixels;
    float w = 0;
    for (unsigned char c : text) w += baked(c).advance * k;
    return w;
}

std::vector<Glyph> Font::layout(const std::string& text, float pixels, float x, float baseline) const
{
    const float k = pixels / kBakedPixels;
    std::vector<Glyph> out;
    for (unsigned char c : text) {
        const Baked& b = baked(c);
        const float w = (b.x1 - b.x0) * k, h = (b.y1 - b.y0) * k;
        // A space has no picture, so it adds no quad but still moves x on.
        if (w > 0 && h > 0) {
            // The atlas runs top down, the target bottom up.
            const float top = baseline - b.yoff * k;
            // yoff is negative above the baseline: at 20 pixels k is 0.5, so yoff -30 and baseline
            // 100 put the top at 115.
            out.push_back({x + b.xoff * k, top - h, w, h, b.x0 / kAtlas, b.y0 / kAtlas, b.x1 / kAtlas, b.y1 / kAtlas});
        }
        x += b.advance * k;
    }
    return out;
}

} // namespace dt
