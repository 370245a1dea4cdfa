/*
 * Passes a UI event's placement number on to whichever ad manager is live, looking it up on each
 * call rather than holding a pointer, so a call made with no live manager does nothing.
 */
#include "game/ads/AdsCall.h"

#include "game/ads/AdsManager.h"

namespace dt {

void AdsCall::describe(TypeBuilder<AdsCall>& t)
{
    t.summary("Forwards UI events to the live ad manager: an interstitial, a banner or a big banner at a placement.");
    t.op("Addscall", &AdsCall::Addscall);
    t.op("AddsBanner", &AdsCall::AddsBanner);
    t.op("BigBannerCall", &AdsCall::BigBannerCall);
}

void AdsCall::Addscall(int ad)
{
    if (AdsManager* m = liveAdsManager(app())) m->ShowInterstitial(ad);
}

void AdsCall::AddsBanner(int ad)
{
    if (AdsManager* m = liveAdsManager(app())) m->ShowBanner(ad);
}

void AdsCall::BigBannerCall(int ad)
{
    if (AdsManager* m = liveAdsManager(app())) m->ShowBigBanner(ad);
}

} // namespace dt
