#pragma once

#include "engine/Component.h"

#include <string_view>

namespace dt {

// Forwards UI events to the live ad manager, number unchanged.
class AdsCall : public Component {
public:
    static constexpr std::string_view kTypeName = "AdsCall";
    static void describe(TypeBuilder<AdsCall>& t);

    void Addscall(int ad);
    void AddsBanner(int ad);
    void BigBannerCall(int ad);
};

} // namespace dt
