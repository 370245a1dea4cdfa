#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// A hint object that hides itself when play starts, until something shows it.
class ToolTip : public Component {
public:
    static constexpr std::string_view kTypeName = "ToolTip";
    static void describe(TypeBuilder<ToolTip>& t);

    bool m_disableOnStart = true;

    void start() override;
};

} // namespace dt
