#include "engine/JsonText.h"

namespace dt {

namespace {

using nlohmann::json;

std::string scalarText(const json& v)
{
    return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Writes until `out` reaches `limit`; every level writes a bracket before it descends, so the
// recursion is no deeper than `limit`.
void excerpt(const json& v, std::size_t limit, std::string& out)
{
    if (out.size() >= limit) return;
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        out += scalarText(json(textExcerpt(s, limit - out.size())));
        return;
    }
    if (!v.is_structured()) {
        out += scalarText(v);
        return;
    }
    const bool object = v.is_object();
    out += object ? '{' : '[';
    bool first = true;
    for (auto it = v.begin(); it != v.end() && out.size() < limit; ++it) {
        if (!first) out += ',';
        first = false;
        if (object) out += scalarText(json(textExcerpt(it.key(), limit))) + ':';
        excerpt(it.value(), limit, out);
    }
    if (out.size() < limit) out += object ? '}' : ']';
}

} // namespace

std::string textExcerpt(std::string_view text, std::size_t limit)
{
    if (text.size() <= limit) return std::string(text);
    std::size_t cut = limit;
    // Not inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

std::string jsonExcerpt(const nlohmann::json& value, std::size_t limit)
{
    // One character more than shown tells a value that fits from one that was cut.
    std::string out;
    excerpt(value, limit + 1, out);
    return out.size() > limit ? textExcerpt(out, limit) : out;
}

} // namespace dt
