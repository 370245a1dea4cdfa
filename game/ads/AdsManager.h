#pragma once

#include "engine/Component.h"
#include "game/ads/AdPlaceholder.h"
#include "game/ads/AdsInstance.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace dt {

class AdmobInterstitial;
class AdmobBannerView;
class AdmobRewardedVideo;
struct AdRequest;

// The user's consent as last passed to Initialize, one value for the whole game.
struct AdsConsent {
    bool userConsent = false;
};

// The one ad manager of the run: survives scene loads, keeps each placement's rotation indexes and
// the fail-over latch, and starts, loads and shows the four networks. Later copies remove themselves.
class AdsManager : public Component, public InterstitialRequests {
public:
    static constexpr std::string_view kTypeName = "AdsManager";
    static void describe(TypeBuilder<AdsManager>& t);

    static constexpr std::string_view kUniqueUserId = "demoUserVexel";
    // How long a failed request holds the latch, in scaled seconds.
    static constexpr double kFailLatchSeconds = 0.5;
    static constexpr int kIronsourceFirstLoad = 5;
    static constexpr int kIronsourceReload = 3;

    bool adfail = false;
    std::vector<AdPlaceholder> adPlaceholdersList;
    // Designer settings of the scene; never written to the log.
    std::string AdmobAppId;
    std::string AdmobInterstitialId;
    std::string AdmobBannerId;
    std::string AdmobBigBannerId;
    std::string AdmobRewardedVideoId;
    std::string VexelAdsId;
    std::string IronSourceappKey;
    std::string AppLovin_SDK_KEY;

    // The network objects, made by Initialize.
    std::shared_ptr<AdmobInterstitial> interstitial;
    std::shared_ptr<AdmobBannerView> admobBanner;
    std::shared_ptr<AdmobBannerView> admobBigBanner;
    AdmobRewardedVideo* rewardBasedVideo = nullptr;

    bool userConsent() const;
    std::string uniqueUserId() const { return std::string(kUniqueUserId); }

    void awake() override;

    // Placements.
    void ShowInterstitial(int sceneIndex) override;
    bool ShowRewardedVideo(int sceneIndex);
    void ShowBanner(int sceneIndex);
    void HideBanner();
    void ShowBigBanner(int sceneIndex);
    void HideBigBanner();
    void RewardedAdCompletedCallback();

    // Starting the networks.
    void Initialize(bool usercon);
    void InitializeVexelAd();
    void InitializeAdmob();
    void ApplovinInit();
    void IronSourceInit();
    void IronsourceRewardedEventsRegister();
    void RewardedEvents();
    void RequestInterstitial();
    void RequestBanner();
    void RequestBigBanner();
    void RequestRewardBasedVideo();
    AdRequest createAdRequest() const;
    Routine LoadIronSouce(int tme);
    void LoadIronsourceInterstitial();
    void LoadInterstitialButtonClicked();
    void ShowInterstitialButtonClicked();

    // Network show operations.
    void ShowAdmobInterstitial(int sceneIndex);
    void ShowIronsourceInterstitial(int sceneIndex);
    void ShowVexelAd(int sceneIndex);
    void ShowApplovinAd(int sceneIndex);
    bool ShowRewardedAdmob(int sceneIndex);
    bool ShowAdRewardedVexel(int sceneIndex);
    bool ShowRewardedAdIronsource(int sceneIndex);
    void ShowAdmobBanner();
    void HideAdmobBanner();
    void ShowAdmobBigBanner();
    void HideAdmobBigBanner();

    // Network callbacks.
    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoRewarded(const std::string& type, double amount);
    void HandleRewardBasedVideoLeftApplication();
    void RewardedVideoAdOpenedEvent() {}
    void RewardedVideoAdClosedEvent() {}
    void RewardedVideoAvailabilityChangedEvent(bool) {}
    void RewardedVideoAdStartedEvent() {}
    void RewardedVideoAdEndedEvent() {}
    void RewardedVideoAdRewardedEvent(const std::string& placement);
    void RewardedVideoAdShowFailedEvent(const std::string&) {}
    void AdCallbackhanler(int result);
    void onAppLovinEventReceived(std::string ev);

    // Internal steps of the rotation.
    void CallInterstitialAd(int sceneIndex, bool isFailCall);
    void InterstitialCallByEnumIndex(InterstitialAdNetwork adIndex, int sceneIndex);
    bool CallRewardedAd(int sceneIndex, bool isFailCall);
    bool RewardedCallByEnumIndex(RewardedAdNetwork adIndex, int sceneIndex);
    void BannerCallByEnumIndex(BannerAdNetwork adIndex);
    void BigBannerCallByEnumIndex(BigBannerAdNetwork adIndex);
    Routine waitToCallFail();

    // Initialize has run, so the user has answered the consent question.
    bool started() const { return started_; }

private:
    // For scene buttons, which take no result.
    void showRewardedVideoFromScene(int sceneIndex) { ShowRewardedVideo(sceneIndex); }
    bool adsOff() const;
    AdPlaceholder* placement(int sceneIndex);
    // Steps 2 and 3 of the fail-over: false when the latch was already set (nothing more to do).
    bool latchFailure();

    bool started_ = false;
};

// The live ad manager, or null.
AdsManager* liveAdsManager(App& app);

} // namespace dt
