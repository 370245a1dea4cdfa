#pragma once

#include "engine/App.h"
#include "engine/Component.h"
#include "engine/Ref.h"

namespace dt {

// What the rest of the game asks of the ad manager.
class InterstitialRequests {
public:
    virtual ~InterstitialRequests() = default;
    // Requests the interstitial of a placement (its number in the manager's placement list).
    virtual void ShowInterstitial(int placement) = 0;
};

// The one live ad manager of the run, kept in the App. The manager stores itself here when it is
// created; the handle reads as empty once its component is destroyed.
struct AdsInstance {
    Ref<Component> component;
    InterstitialRequests* requests = nullptr;

    InterstitialRequests* live() const { return component ? requests : nullptr; }
};

inline InterstitialRequests* adsInstance(App& app)
{
    return app.shared<AdsInstance>().live();
}

} // namespace dt
