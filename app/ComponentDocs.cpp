#include "app/ComponentDocs.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace dt {

namespace {

// A table cell: pipes would end it, and line breaks would end the row.
std::string cell(std::string_view text)
{
    std::string s;
    for (char c : text) {
        if (c == '|') s += "\\|";
        else if (c == '\n') s += ' ';
        else s += c;
    }
    return s;
}

// Inline code that may itself hold backticks.
std::string code(std::string_view text)
{
    const std::string fence = text.find('`') == std::string_view::npos ? "`" : "`` ";
    const std::string close = fence == "`" ? "`" : " ``";
    return fence + cell(text) + close;
}

std::string anchor(std::string_view name)
{
    std::string s;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::string componentReference(const Registry& registry)
{
    std::vector<const TypeInfo*> types;
    for (const auto& t : registry.types()) types.push_back(t.get());
    std::sort(types.begin(), types.end(), [](const TypeInfo* a, const TypeInfo* b) { return a->name < b->name; });

    std::string md;
    md += "# Components\n\n";
    md += "Every component type the game registers, with the fields scene files set and scenario scripts read, the\n"
          "operations that bindings, messages and `call` reach by name, and the routines that start by name.\n"
          "Generated from the registry by `downtown components` (`make docs`); do not edit it by hand.\n\n";
    for (std::size_t i = 0; i < types.size(); ++i)
        md += (i ? ", " : "") + std::string("[") + types[i]->name + "](#" + anchor(types[i]->name) + ")";
    md += "\n\n";

    for (const TypeInfo* t : types) {
        md += "## " + t->name + "\n\n";
        if (!t->summary.empty()) md += t->summary + "\n\n";
        if (t->fields.empty()) {
            md += "No fields.\n\n";
        } else {
            md += "| field | type | default |\n|---|---|---|\n";
            for (const auto& f : t->fields)
                md += "| " + code(f.name) + " | " + cell(f.typeName) + " | " + code(f.defaultValue.dump()) + " |\n";
            md += "\n";
        }
        if (!t->ops.empty()) {
            md += "| operation | argument |\n|---|---|\n";
            for (const auto& o : t->ops) md += "| " + code(o.name) + " | " + argKindName(o.arg) + " |\n";
            md += "\n";
        }
        if (!t->routines.empty()) {
            md += "| routine | argument |\n|---|---|\n";
            for (const auto& r : t->routines) md += "| " + code(r.name) + " | " + argKindName(r.arg) + " |\n";
            md += "\n";
        }
    }
    // One newline at the end, none doubled.
    while (md.size() > 1 && md[md.size() - 1] == '\n' && md[md.size() - 2] == '\n') md.pop_back();
    return md;
}

} // namespace dt
