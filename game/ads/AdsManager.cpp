/*
 * Chooses and shows ads by placement number. A request takes the placement's record, picks the
 * network at its rotation index and calls that network's show method; if nothing is ready there,
 * the adfail latch lets one further try go to the record's fail network. Initialize has to run
 * first with the consent answer: it stores the consent, sets started_ and starts the networks, and
 * until then shows count as not ready. The networks report back through callbacks that hold a Ref
 * to the manager, and finished rewarded videos meet in RewardedAdCompletedCallback.
 */
#include "game/ads/AdsManager.h"

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/UI.h"
#include "game/core/AdPlacements.h"
#include "game/core/PrefsKeys.h"
#include "engine/SettingsStore.h"
#include "platform/ads/AdNetworks.h"

#include <charconv>

namespace dt {

namespace {
// The spelling matters beyond the log: Initialize also passes this text to AppLovin as the consent
// value.
const char* trueFalse(bool b) { return b ? "True" : "False"; }
} // namespace

// The shared handle stores a plain Component, so the cast recovers the full type. Gives null when
// no manager is live, or when the live component is of another type.
AdsManager* liveAdsManager(App& app)
{
    const AdsInstance& inst = app.shared<AdsInstance>();
    return inst.live() ? dynamic_cast<AdsManager*>(inst.component.get()) : nullptr;
}

// The names in quotes are the ones used from outside the class, in scene data and in startRoutine
// calls, and need not match the C++ member. Renaming one breaks whatever refers to it by text.
void AdsManager::describe(TypeBuilder<AdsManager>& t)
{
    t.summary("The one ad manager of the run (survives scene loads; later copies remove themselves): placement "
              "rotation over the networks with one fail-over and its latch, banners, rewarded videos, and the "
              "start of the four networks with the user's consent.");
    t.field("adfail", &AdsManager::adfail);
    // Registered with a getter alone, because the value lives in the shared AdsConsent and is
    // written by Initialize.
    t.property("userConsent", &AdsManager::userConsent);
    t.field("adPlaceholdersList", &AdsManager::adPlaceholdersList);
    t.field("AdmobAppId", &AdsManager::AdmobAppId);
    t.field("AdmobInterstitialId", &AdsManager::AdmobInterstitialId);
    t.field("AdmobBannerId", &AdsManager::AdmobBannerId);
    t.field("AdmobBigBannerId", &AdsManager::AdmobBigBannerId);
    t.field("AdmobRewardedVideoId", &AdsManager::AdmobRewardedVideoId);
    t.field("VexelAdsId", &AdsManager::VexelAdsId);
    t.field("IronSourceappKey", &AdsManager::IronSourceappKey);
    t.property("uniqueUserId", &AdsManager::uniqueUserId);
    t.field("AppLovin_SDK_KEY", &AdsManager::AppLovin_SDK_KEY);
    t.op("ShowInterstitial", &AdsManager::ShowInterstitial);
    // Scenes reach rewarded videos through showRewardedVideoFromScene, not through the method of
    // the same name, which returns a bool.
    t.op("ShowRewardedVideo", &AdsManager::showRewardedVideoFromScene);
    t.op("ShowBanner", &AdsManager::ShowBanner);
    t.op("HideBanner", &AdsManager::HideBanner);
    t.op("ShowBigBanner", &AdsManager::ShowBigBanner);
    t.op("HideBigBanner", &AdsManager::HideBigBanner);
    t.op("Initialize", &AdsManager::Initialize);
    t.op("RewardedAdCompletedCallback", &AdsManager::RewardedAdCompletedCallback);
    t.op("LoadInterstitialButtonClicked", &AdsManager::LoadInterstitialButtonClicked);
    t.op("ShowInterstitialButtonClicked", &AdsManager::ShowInterstitialButtonClicked);
    t.op("AdCallbackhanler", &AdsManager::AdCallbackhanler);
    t.op("onAppLovinEventReceived", &AdsManager::onAppLovinEventReceived);
    // startRoutine asks for these two routines by name, so the text here and in those calls must
    // stay the same.
    t.routine("waitToCallFail", &AdsManager::waitToCallFail);
    t.routine("LoadIronSouce", &AdsManager::LoadIronSouce);
}

// Read from the App's shared state at each call, so requests built after a new Initialize follow
// the new answer.
bool AdsManager::userConsent() const { return app().shared<AdsConsent>().userConsent; }

// The first manager to wake claims the shared handle and is kept across scene loads. A later copy
// finds a live one and destroys its whole game object, with whatever else is on it, before it can
// replace the handle.
void AdsManager::awake()
{
    AdsInstance& inst = app().shared<AdsInstance>();
    // The comparison with this lets the manager that already holds the handle pass, so it does not
    // destroy itself.
    if (inst.live() && inst.component.get() != this) {
        app().destroy(&gameObject());
        return;
    }
    inst.component = this;
    inst.requests = this;
    app().dontDestroyOnLoad(gameObject());
}

// A stored value other than 0 means ads are off, and a missing key reads as 0, so ads are on by
// default. Interstitials and banners ask this; the rewarded video path does not.
bool AdsManager::adsOff() const { return app().prefs().getInt(prefs::kShowAds, 0) != 0; }

// Null for a negative number or one past the end: with three records, 0 to 2 are valid and 3 gives
// null. The pointer goes into the vector, so it must not be kept across a change of the list.
AdPlaceholder* AdsManager::placement(int sceneIndex)
{
    if (sceneIndex < 0 || sceneIndex >= static_cast<int>(adPlaceholdersList.size())) return nullptr;
    return &adPlaceholdersList[static_cast<std::size_t>(sceneIndex)];
}

// True only for the failure that sets the latch. Further failures get false until a show succeeds
// or waitToCallFail clears it. This also ends the recursion: a fail network that is not ready
// either finds the latch set and stops, even when it is the same network that failed first.
bool AdsManager::latchFailure()
{
    if (adfail) return false;
    adfail = true;
    startRoutine("waitToCallFail");
    return true;
}

// ---- Placements -----------------------------------------------------------------------------------

void AdsManager::ShowInterstitial(int sceneIndex)
{
    if (adsOff()) return;
    AdPlaceholder* p = placement(sceneIndex);
    if (!p || p->interstitialAds.empty()) return;
    const int count = static_cast<int>(p->interstitialAds.size());
    // The index is a plain field of the record that scene data can set, so it is checked before
    // use. An index out of range shows nothing and is left as it is.
    if (p->interstitialAdCallIndex < 0 || p->interstitialAdCallIndex >= count) return;
    // The call comes before the increment because CallInterstitialAd reads the same index. The
    // rotation moves on whether or not an ad was shown: with three networks, index 2 is used,
    // becomes 3 and wraps to 0.
    CallInterstitialAd(sceneIndex, false);
    if (++p->interstitialAdCallIndex == count) p->interstitialAdCallIndex = 0;
}

// Serves both the first try and the fail-over. The fail call takes the record's fixed fail network
// and ignores the rotation index, which ShowInterstitial advances only after this returns.
void AdsManager::CallInterstitialAd(int sceneIndex, bool isFailCall)
{
    AdPlaceholder* p = placement(sceneIndex);
    if (!p) return;
    InterstitialAdNetwork network = InterstitialAdNetwork::None;
    if (isFailCall) {
        network = p->interstitialFailAd;
    } else {
        if (p->interstitialAdCallIndex < 0 || p->interstitialAdCallIndex >= static_cast<int>(p->interstitialAds.size())) return;
        network = p->interstitialAds[static_cast<std::size_t>(p->interstitialAdCallIndex)];
    }
    InterstitialCallByEnumIndex(network, sceneIndex);
}

void AdsManager::InterstitialCallByEnumIndex(InterstitialAdNetwork adIndex, int sceneIndex)
{
    switch (adIndex) {
    case InterstitialAdNetwork::Admob: ShowAdmobInterstitial(sceneIndex); break;
    case InterstitialAdNetwork::Ironsource: ShowIronsourceInterstitial(sceneIndex); break;
    case InterstitialAdNetwork::Vexel: ShowVexelAd(sceneIndex); break;
    case InterstitialAdNetwork::Applovin: ShowApplovinAd(sceneIndex); break;
    // None lands here, so a record without a fail network ends the request quietly, with the latch
    // already set by the first network.
    default: break;
    }
}

// Rotates like ShowInterstitial but reports whether a video was started. True does not mean the
// reward is earned; that comes later through the network's callback.
bool AdsManager::ShowRewardedVideo(int sceneIndex)
{
    AdPlaceholder* p = placement(sceneIndex);
    if (!p || p->rewardedAds.empty()) return false;
    const int count = static_cast<int>(p->rewardedAds.size());
    if (p->rewardedAdCallIndex < 0 || p->rewardedAdCallIndex >= count) return false;
    bool result = CallRewardedAd(sceneIndex, false);
    if (++p->rewardedAdCallIndex == count) p->rewardedAdCallIndex = 0;
    return result;
}

// Hands the show method's result straight back, so a successful fail-over also makes the outer
// ShowRewardedVideo return true.
bool AdsManager::CallRewardedAd(int sceneIndex, bool isFailCall)
{
    AdPlaceholder* p = placement(sceneIndex);
    if (!p) return false;
    RewardedAdNetwork network = RewardedAdNetwork::None;
    if (isFailCall) {
        network = p->rewardedFailAd;
    } else {
        if (p->rewardedAdCallIndex < 0 || p->rewardedAdCallIndex >= static_cast<int>(p->rewardedAds.size())) return false;
        network = p->rewardedAds[static_cast<std::size_t>(p->rewardedAdCallIndex)];
    }
    return RewardedCallByEnumIndex(network, sceneIndex);
}

// Uses the rewarded enum, whose numbers for Vexel and Ironsource are swapped against the
// interstitial one; the two must not be cast into each other. None gives false without touching
// the latch.
bool AdsManager::RewardedCallByEnumIndex(RewardedAdNetwork adIndex, int sceneIndex)
{
    switch (adIndex) {
    case RewardedAdNetwork::Admob: return ShowRewardedAdmob(sceneIndex);
    case RewardedAdNetwork::Vexel: return ShowAdRewardedVexel(sceneIndex);
    case RewardedAdNetwork::Ironsource: return ShowRewardedAdIronsource(sceneIndex);
    default: return false;
    }
}

void AdsManager::ShowBanner(int sceneIndex)
{
    if (adsOff()) return;
    // Banners have no rotation and no latch: a placement names one network, and None shows
    // nothing.
    if (AdPlaceholder* p = placement(sceneIndex)) BannerCallByEnumIndex(p->bannerAd);
}

void AdsManager::ShowBigBanner(int sceneIndex)
{
    if (adsOff()) return;
    if (AdPlaceholder* p = placement(sceneIndex)) BigBannerCallByEnumIndex(p->bigBannerAd);
}

void AdsManager::BannerCallByEnumIndex(BannerAdNetwork adIndex)
{
    if (adIndex == BannerAdNetwork::Admob) ShowAdmobBanner();
}

void AdsManager::BigBannerCallByEnumIndex(BigBannerAdNetwork adIndex)
{
    if (adIndex == BigBannerAdNetwork::Admob) ShowAdmobBigBanner();
}

// Hiding does not ask adsOff, so a banner already on screen can still be taken down after ads are
// turned off.
void AdsManager::HideBanner() { HideAdmobBanner(); }
void AdsManager::HideBigBanner() { HideAdmobBigBanner(); }

// The common end of a finished rewarded video, reached from the Admob and Ironsource reward events
// and from a Vexel result of Finished.
void AdsManager::RewardedAdCompletedCallback()
{
    app().log(ads::kRewardGiven);
    // The label is optional: a scene without this object, or with one that has no Text, only gets
    // the log line.
    if (GameObject* o = app().find("DebugText"))
        if (auto* label = o->getComponent<Text>()) label->text = std::string(ads::kRewardGiven);
}

// Waits in seconds and not in the realSeconds that LoadIronSouce uses, so the latch holds longer
// while game time stands still.
Routine AdsManager::waitToCallFail()
{
    co_await seconds(kFailLatchSeconds);
    adfail = false;
}

// ---- Starting the networks ------------------------------------------------------------------------

void AdsManager::Initialize(bool usercon)
{
    // Stored before anything else because the steps below read it back through userConsent(): the
    // Admob request, the AppLovin consent and the Ironsource start.
    app().shared<AdsConsent>().userConsent = usercon;
    started_ = true;
    app().log(std::string("FromAds") + trueFalse(usercon));
    InitializeVexelAd();
    InitializeAdmob();
    // Set ahead of ApplovinInit, so the SDK already has the answer when it starts and preloads its
    // first ad.
    adNetworks(app()).applovin().setUserConsent(trueFalse(userConsent()));
    ApplovinInit();
    IronSourceInit();
    IronsourceRewardedEventsRegister();
    startRoutine("LoadIronSouce", Arg(kIronsourceFirstLoad));
}

// The check makes repeated calls harmless to a running SDK, which matters because a failed Vexel
// show calls this again.
void AdsManager::InitializeVexelAd()
{
    VexelSdk& vexel = adNetworks(app()).vexel();
    if (!vexel.isInitialized()) vexel.initialize(VexelAdsId, false);
}

// The SDK starts before any ad object is made from it, and the rewarded handlers are attached
// before the first video is requested, so the outcome of that load is not missed.
void AdsManager::InitializeAdmob()
{
    AdmobSdk& admob = adNetworks(app()).admob();
    admob.initialize(AdmobAppId);
    RequestInterstitial();
    RequestBanner();
    RequestBigBanner();
    rewardBasedVideo = &admob.rewardedVideo();
    RewardedEvents();
    RequestRewardBasedVideo();
}

// Assigning a new object drops the previous interstitial. A failed Admob show comes here too, to
// have a fresh one loading for a later request.
void AdsManager::RequestInterstitial()
{
    interstitial = adNetworks(app()).admob().createInterstitial(AdmobInterstitialId);
    interstitial->loadAd(createAdRequest());
}

// Only creates the banner. Loading waits for ShowAdmobBanner, so the request carries the consent
// valid at that time.
void AdsManager::RequestBanner()
{
    admobBanner = adNetworks(app()).admob().createBanner(AdmobBannerId, AdSize::Banner, AdPosition::Top);
}

void AdsManager::RequestBigBanner()
{
    admobBigBanner = adNetworks(app()).admob().createBanner(AdmobBigBannerId, AdSize::MediumRectangle, AdPosition::BottomRight);
}

// The handlers capture a Ref and test it, because the video object belongs to the SDK and may
// report after this component is destroyed. Assigning them replaces earlier ones, so a second
// Initialize does not make an event count twice.
void AdsManager::RewardedEvents()
{
    if (!rewardBasedVideo) return;
    Ref<AdsManager> self(this);
    auto& e = rewardBasedVideo->events;
    e.loaded = [self] {
        if (self) self->HandleRewardBasedVideoLoaded();
    };
    e.failedToLoad = [self](const std::string& message) {
        if (self) self->HandleRewardBasedVideoFailedToLoad(message);
    };
    e.opening = [self] {
        if (self) self->HandleRewardBasedVideoOpened();
    };
    e.started = [self] {
        if (self) self->HandleRewardBasedVideoStarted();
    };
    e.rewarded = [self](const std::string& type, double amount) {
        if (self) self->HandleRewardBasedVideoRewarded(type, amount);
    };
    e.closed = [self] {
        if (self) self->HandleRewardBasedVideoClosed();
    };
    e.leftApplication = [self] {
        if (self) self->HandleRewardBasedVideoLeftApplication();
    };
}

void AdsManager::RequestRewardBasedVideo()
{
    if (rewardBasedVideo) rewardBasedVideo->loadAd(AdRequestBuilder().build(), AdmobRewardedVideoId);
}

// Without consent the npa extra asks Admob for non-personalized ads. The request is built anew for
// each load, so it does not keep an old answer.
AdRequest AdsManager::createAdRequest() const
{
    AdRequestBuilder b;
    if (userConsent()) b.addExtra("color_bg", "9B30FF");
    else b.addExtra("npa", "1");
    return b.build();
}

// The key has to be set before the SDK starts. The preload follows at once because ShowApplovinAd
// shows only an interstitial that is already preloaded.
void AdsManager::ApplovinInit()
{
    ApplovinSdk& applovin = adNetworks(app()).applovin();
    applovin.setSdkKey(AppLovin_SDK_KEY);
    applovin.initializeSdk();
    applovin.preloadInterstitial();
    app().log("ApplovinInit");
}

// Consent and user id go in before init. Besides Initialize, ShowIronsourceInterstitial calls this
// after a show and after a latched failure.
void AdsManager::IronSourceInit()
{
    IronsourceSdk& iron = adNetworks(app()).ironsource();
    iron.setConsent(userConsent());
    iron.setUserId(std::string(kUniqueUserId));
    iron.init(IronSourceappKey);
    app().log("Ironsource initialize");
}

// Same guard as in RewardedEvents: an event that arrives after the manager is gone finds an empty
// Ref and does nothing.
void AdsManager::IronsourceRewardedEventsRegister()
{
    Ref<AdsManager> self(this);
    auto& e = adNetworks(app()).ironsource().rewardedEvents;
    e.opened = [self] {
        if (self) self->RewardedVideoAdOpenedEvent();
    };
    e.closed = [self] {
        if (self) self->RewardedVideoAdClosedEvent();
    };
    e.availabilityChanged = [self](bool available) {
        if (self) self->RewardedVideoAvailabilityChangedEvent(available);
    };
    e.started = [self] {
        if (self) self->RewardedVideoAdStartedEvent();
    };
    e.ended = [self] {
        if (self) self->RewardedVideoAdEndedEvent();
    };
    e.rewarded = [self](const std::string& placement) {
        if (self) self->RewardedVideoAdRewardedEvent(placement);
    };
    e.showFailed = [self](const std::string& error) {
        if (self) self->RewardedVideoAdShowFailedEvent(error);
    };
}

// tme is the delay in seconds. Initialize passes the first-load delay, and
// ShowIronsourceInterstitial the reload delay.
Routine AdsManager::LoadIronSouce(int tme)
{
    // Real time: the first load falls due while the consent dialog or a result panel holds time at 0.
    co_await realSeconds(tme);
    LoadIronsourceInterstitial();
}

void AdsManager::LoadIronsourceInterstitial()
{
    app().log("Ironsource load hogya h  ");
    adNetworks(app()).ironsource().loadInterstitial();
}

void AdsManager::LoadInterstitialButtonClicked()
{
    app().log("vexel-script: LoadInterstitialButtonClicked");
    // A button can be pressed before the consent answer, so the load is skipped until Initialize
    // has run.
    if (started_) adNetworks(app()).ironsource().loadInterstitial();
}

// Goes directly to Ironsource, outside the placements: it neither moves a rotation index nor
// touches the latch.
void AdsManager::ShowInterstitialButtonClicked()
{
    app().log("vexel-script: ShowInterstitialButtonClicked");
    IronsourceSdk& iron = adNetworks(app()).ironsource();
    if (started_ && iron.isInterstitialReady()) iron.showInterstitial();
    else app().log("vexel-script: IronSource.Agent.isInterstitialReady - False");
}

// ---- Network show operations ----------------------------------------------------------------------
// Before Initialize (no consent answer yet) no network is asked anything: a show counts as not ready,
// and the network starts or reloads that a failed show would make are left out.

void AdsManager::ShowAdmobInterstitial(int sceneIndex)
{
    if (adsOff()) return;
    if (started_ && interstitial && interstitial->isLoaded()) {
        interstitial->show();
        // Clearing the latch on success lets the next failure fall over at once instead of waiting
        // for the timer.
        adfail = false;
        return;
    }
    // Example: Admob is chosen with Vexel as fail network. Admob has nothing, sets the latch and
    // calls Vexel; if Vexel has nothing either, its own latchFailure returns false and the request
    // ends there.
    if (!latchFailure()) return;
    if (started_) RequestInterstitial();
    CallInterstitialAd(sceneIndex, true);
}

void AdsManager::ShowIronsourceInterstitial(int sceneIndex)
{
    if (adsOff()) return;
    app().log("showironsource interstitial ");
    IronsourceSdk& iron = adNetworks(app()).ironsource();
    if (started_ && iron.isInterstitialReady()) {
        iron.showInterstitial();
        app().log("Ironsource ka ads aagya h ");
        adfail = false;
        IronSourceInit();
        // The next ad is loaded after a delay rather than at once; the failure branch below
        // schedules the same reload.
        startRoutine("LoadIronSouce", Arg(kIronsourceReload));
        return;
    }
    if (!latchFailure()) return;
    if (started_) {
        IronSourceInit();
        startRoutine("LoadIronSouce", Arg(kIronsourceReload));
    }
    CallInterstitialAd(sceneIndex, true);
}

void AdsManager::ShowVexelAd(int sceneIndex)
{
    if (adsOff()) return;
    VexelSdk& vexel = adNetworks(app()).vexel();
    if (started_ && vexel.isReady()) {
        vexel.show();
        adfail = false;
        return;
    }
    if (!latchFailure()) return;
    if (started_) InitializeVexelAd();
    CallInterstitialAd(sceneIndex, true);
}

// Last stop of an interstitial request: a miss sets the latch and preloads again but calls no fail
// network, so the placement number is not needed.
void AdsManager::ShowApplovinAd(int)
{
    if (adsOff()) return;
    app().log("ShowInter_Applovin_Bhair");
    ApplovinSdk& applovin = adNetworks(app()).applovin();
    if (started_ && applovin.hasPreloadedInterstitial()) {
        app().log("ShowInter_Applovin");
        applovin.showInterstitial();
        // One preloaded ad serves one show, so the next is ordered right away.
        applovin.preloadInterstitial();
        adfail = false;
        return;
    }
    if (!latchFailure()) return;
    if (started_) applovin.preloadInterstitial();
    app().log("Fail_Applovin");
}

// Returns true when a video was started by Admob or by the fail network. A failure while the latch
// is set gives false at once, without a new load.
bool AdsManager::ShowRewardedAdmob(int sceneIndex)
{
    if (started_ && rewardBasedVideo && rewardBasedVideo->isLoaded()) {
        rewardBasedVideo->show();
        adfail = false;
        return true;
    }
    if (!latchFailure()) return false;
    if (started_) RequestRewardBasedVideo();
    return CallRewardedAd(sceneIndex, true);
}

bool AdsManager::ShowAdRewardedVexel(int sceneIndex)
{
    app().log("rewardedvideo");
    Ref<AdsManager> self(this);
    VexelShowOptions options;
    // The result goes through AdCallbackhanler as an int because that method is also an op that
    // scenes can call with a number.
    options.resultCallback = [self](VexelShowResult result) {
        if (self) self->AdCallbackhanler(static_cast<int>(result));
    };
    VexelSdk& vexel = adNetworks(app()).vexel();
    // Readiness is asked for the rewarded placement by name, the same one that is shown;
    // ShowVexelAd uses the SDK's default instead.
    if (started_ && vexel.isReady(VexelSdk::kRewardedPlacement)) {
        vexel.show(VexelSdk::kRewardedPlacement, options);
        adfail = false;
        return true;
    }
    if (!latchFailure()) return false;
    if (started_) InitializeVexelAd();
    return CallRewardedAd(sceneIndex, true);
}

bool AdsManager::ShowRewardedAdIronsource(int sceneIndex)
{
    IronsourceSdk& iron = adNetworks(app()).ironsource();
    if (started_ && iron.isRewardedVideoAvailable()) {
        iron.showRewardedVideo();
        adfail = false;
        return true;
    }
    if (!latchFailure()) return false;
    return CallRewardedAd(sceneIndex, true);
}

// The banner is null until InitializeAdmob has made it, which keeps this quiet before the consent
// answer. Each show loads a new ad first.
void AdsManager::ShowAdmobBanner()
{
    if (adsOff() || !admobBanner) return;
    admobBanner->loadAd(createAdRequest());
    admobBanner->show();
}

void AdsManager::ShowAdmobBigBanner()
{
    if (adsOff() || !admobBigBanner) return;
    admobBigBanner->loadAd(createAdRequest());
    admobBigBanner->show();
}

// Hides but keeps the object, so a later ShowAdmobBanner can use it again.
void AdsManager::HideAdmobBanner()
{
    if (admobBanner) admobBanner->hide();
}

void AdsManager::HideAdmobBigBanner()
{
    if (admobBigBanner) admobBigBanner->hide();
}

// ---- Network callbacks ----------------------------------------------------------------------------

void AdsManager::HandleRewardBasedVideoLoaded() { app().log("HandleRewardBasedVideoLoaded event received"); }

void AdsManager::HandleRewardBasedVideoFailedToLoad(const std::string& message)
{
    app().log("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void AdsManager::HandleRewardBasedVideoOpened() { app().log("HandleRewardBasedVideoOpened event received"); }
void AdsManager::HandleRewardBasedVideoStarted() { app().log("HandleRewardBasedVideoStarted event received"); }
void AdsManager::HandleRewardBasedVideoClosed() { app().log("HandleRewardBasedVideoClosed event received"); }

// The amount and type are only logged; the reward step is the same whatever they say.
void AdsManager::HandleRewardBasedVideoRewarded(const std::string& type, double amount)
{
    RewardedAdCompletedCallback();
    app().log("HandleRewardBasedVideoRewarded event received for " + formatNumber(amount) + " " + type);
}

void AdsManager::HandleRewardBasedVideoLeftApplication()
{
    app().log("HandleRewardBasedVideoLeftApplication event received");
}

void AdsManager::RewardedVideoAdRewardedEvent(const std::string&) { RewardedAdCompletedCallback(); }

// Only Finished gives the reward. A number outside the known results falls to the default and is
// ignored.
void AdsManager::AdCallbackhanler(int result)
{
    switch (static_cast<VexelShowResult>(result)) {
    case VexelShowResult::Finished:
        RewardedAdCompletedCallback();
        app().log("Ad Finished. Rewarding player...");
        break;
    case VexelShowResult::Skipped: app().log("Ad Skipped"); break;
    case VexelShowResult::Failed: app().log("Ad failed"); break;
    default: break;
    }
}

// Takes AppLovin's event text. A reward event is split at the bars: REWARDAPPROVEDINFO|10|coins
// gives three fields, with amount 10 and unit coins. It only writes to the log and does not call
// RewardedAdCompletedCallback.
void AdsManager::onAppLovinEventReceived(std::string ev)
{
    app().log(ev);
    if (ev == "DISPLAYEDINTER" || ev == "VIDEOBEGAN") app().log("Inter_ApplovinShow");
    if (ev.find("REWARD") == std::string::npos) return;
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        std::size_t bar = ev.find('|', from);
        // Without a further bar the rest of the text becomes the last field. Two bars in a row
        // give an empty field, so positions stay fixed.
        fields.push_back(ev.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) break;
        from = bar + 1;
    }
    // Other events that merely contain REWARD stop here, as does a text with too few fields;
    // fields after the third are ignored.
    if (fields.size() < 3 || fields[0] != "REWARDAPPROVEDINFO") return;
    // An amount that is not a number is only logged, never taken as zero.
    double amount = 0;
    const std::string& text = fields[1];
    auto [end, err] = std::from_chars(text.data(), text.data() + text.size(), amount);
    // Both tests are needed: for 10x the parse succeeds with 10 but stops before the x, and the
    // end check refuses it.
    if (err != std::errc() || end != text.data() + text.size()) return;
    app().log("Rewarded " + formatNumber(amount) + " " + fields[2]);
}

} // namespace dt
