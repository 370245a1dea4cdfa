#pragma once

#include <string>
#include <vector>

namespace dt {

struct Glyph {
    float x, y, w, h;        // target pixels, origin bottom left
    float u0, v0, u1, v1;    // in the atlas
};

// A real typeface (DejaVu Sans) baked into a texture atlas once, drawn at any height.
class Font {
public:
    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool load(std::string& error);
    unsigned texture() const { return texture_; }
    float width(const std::string& text, float pixels) const;
    std::vector<Glyph> layout(const std::string& text, float pixels, float x, float baseline) const;

private:
    struct Baked {
        float x0, y0, x1, y1;   // atlas pixels
        float xoff, yoff, advance;
    };
    const Baked& baked(unsigned char c) const;

    unsigned texture_ = 0;
    std::vector<Baked> chars_;
};

// Where the font is looked for; the first that exists is used.
std::vector<std::string> fontCandidates();

} // namespace dt
