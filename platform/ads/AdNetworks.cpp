/*
 * Simulates four advertising SDKs: loads finish after a real-time delay, a fill policy can
 * overrule them, and outcomes come back as queued callbacks. An object that survives scene loads
 * runs AdNetworks::dispatch() each frame, which polls the networks and then delivers what earlier
 * frames queued. Showing a rewarded video ends in videoStarted(), and endVideo() passes the chosen
 * end to the network's videoEnded(), which queues the matching callbacks. adNetworks() keeps one
 * AdNetworks per app, and that object owns both the simulators and the queue.
 */
#include "platform/ads/AdNetworks.h"

#include "engine/App.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

namespace dt {

using OJson = nlohmann::ordered_json;

namespace {

// Runs the SDK dispatcher each frame, whatever the time scale, from an object that survives scene
// loads (the way an SDK's main-thread helper object does).
class AdCallbackDispatcher : public Component {
public:
    explicit AdCallbackDispatcher(AdNetworks& networks) : networks_(networks) {}
    void update() override { networks_.dispatch(); }

private:
    // Not owned: the networks must outlive this component, which calls into them every frame it
    // runs.
    AdNetworks& networks_;
};

const char* sizeName(AdSize s) { return s == AdSize::Banner ? "banner" : "medium_rectangle"; }
const char* positionName(AdPosition p) { return p == AdPosition::Top ? "top" : "bottom_right"; }

// Can exist empty, since AdNetworks needs the app to be built; adNetworks() fills it on first use.
struct NetworksSlot {
    std::unique_ptr<AdNetworks> networks;
};

} // namespace

OJson secretArg(const std::string& value) { return value.empty() ? "" : "(hidden)"; }

OJson AdRequest::extrasJson() const
{
    // Starting from an object makes a request without extras show as {} rather than null. A
    // repeated key keeps its first place and takes the last value.
    OJson j = OJson::object();
    for (const auto& [k, v] : extras) j[k] = v;
    return j;
}

// ---- AdNetworkSim ---------------------------------------------------------------------------------

AdNetworkSim::AdNetworkSim(AdNetworks& owner, std::string name) : owner_(owner), name_(std::move(name)) {}

App& AdNetworkSim::app() const { return owner_.app(); }
// Real time, so loads also finish while the game runs at time scale 0.
double AdNetworkSim::now() const { return owner_.app().time().realTime(); }

void AdNetworkSim::record(std::string_view op, OJson args) { app().trace().ad(name_, op, args); }

void AdNetworkSim::post(std::function<void()> callback) { owner_.post(std::move(callback)); }

// The policy comes before the load: Ready answers true with nothing loaded, and Empty answers
// false even after a load succeeded.
bool AdNetworkSim::readyBy(AdFormat f, bool loadedFlag) const
{
    switch (fill(f)) {
    case AdFill::Ready: return true;
    case AdFill::Empty: return false;
    case AdFill::Loaded: return loadedFlag;
    }
    return false;
}

void AdNetworkSim::endVideo(VideoEnd how)
{
    // The flag is cleared before the callbacks are queued, so a second call does not end the same
    // video twice. It is kept for the next video instead, and a later call replaces the end that
    // was waiting.
    if (videoShowing_) {
        videoShowing_ = false;
        videoEnded(how);
    } else {
        pendingEnd_ = how;
    }
}

void AdNetworkSim::videoStarted()
{
    // The flag must be set first, or endVideo() would only store the end again. The exchange
    // clears the waiting end so that it applies to one video.
    videoShowing_ = true;
    if (pendingEnd_ != VideoEnd::None) endVideo(std::exchange(pendingEnd_, VideoEnd::None));
}

// ---- Admob ----------------------------------------------------------------------------------------

AdmobSdk::AdmobSdk(AdNetworks& owner) : AdNetworkSim(owner, "Admob"), rewarded_(*this) {}

void AdmobSdk::initialize(const std::string& appId)
{
    record("init", {{"app_id", secretArg(appId)}});
    initialized_ = true;
    // Made here already, because poll() has to run for a load to settle and report its event even
    // if nobody asks isLoaded().
    owner_.ensureDispatcher();
}

std::shared_ptr<AdmobInterstitial> AdmobSdk::createInterstitial(const std::string& unitId)
{
    record("create_interstitial", {{"unit_id", secretArg(unitId)}});
    auto ad = std::make_shared<AdmobInterstitial>(*this, unitId);
    // The caller owns the advert and the list only watches it; dropping expired entries here keeps
    // the list from growing with each new one.
    std::erase_if(interstitials_, [](const auto& w) { return w.expired(); });
    interstitials_.push_back(ad);
    return ad;
}

std::shared_ptr<AdmobBannerView> AdmobSdk::createBanner(const std::string& unitId, AdSize size, AdPosition position)
{
    record("create_banner", {{"unit_id", secretArg(unitId)}, {"size", sizeName(size)}, {"position", positionName(position)}});
    return std::make_shared<AdmobBannerView>(*this, unitId, size, position);
}

void AdmobSdk::settle(PendingLoad& load, AdFormat f, bool rewardedEvents)
{
    // Both poll() and isLoaded() come here, and clearing `loading` makes the first one past the
    // due time settle the load, so its event is queued once. The small margin absorbs rounding in
    // the clock.
    if (!load.loading || now() + 1e-6 < load.due) return;
    load.loading = false;
    // Initialization and policy are read when the load settles, not when it starts: a load begun
    // before initialize() can still succeed if that call comes in time.
    load.loaded = initialized_ && fill(f) != AdFill::Empty;
    if (!rewardedEvents) return;
    // The handler is looked up at delivery, so one that is set or replaced after this point still
    // receives the event.
    if (load.loaded)
        post([this] {
            if (rewarded_.events.loaded) rewarded_.events.loaded();
        });
    else
        post([this] {
            if (rewarded_.events.failedToLoad) rewarded_.events.failedToLoad(kNoFill);
        });
}

void AdmobSdk::poll()
{
    // lock() keeps the advert alive while it is settled and skips those their owner has released.
    // Interstitials have no events, hence false.
    for (const auto& w : interstitials_)
        if (auto ad = w.lock()) settle(ad->load_, AdFormat::Interstitial, false);
    settle(rewarded_.load_, AdFormat::Rewarded, true);
}

void AdmobSdk::videoEnded(VideoEnd how)
{
    // The reward is queued before the close, and the queue keeps that order, so a close handler
    // can already see whether a reward was given.
    if (how == VideoEnd::Finish)
        post([this] {
            if (rewarded_.events.rewarded) rewarded_.events.rewarded(kRewardType, kRewardAmount);
        });
    // Admob reports no failed show: a video that fails or is skipped just closes.
    post([this] {
        if (rewarded_.events.closed) rewarded_.events.closed();
    });
}

void AdmobInterstitial::loadAd(const AdRequest& request)
{
    sdk_.record("load_interstitial", {{"extras", request.extrasJson()}});
    // Loading again discards an advert that was already loaded and restarts the wait.
    load_ = {true, sdk_.now() + AdNetworks::kLoadSeconds, false};
}

bool AdmobInterstitial::isLoaded()
{
    // Settling here keeps the answer current even when the due time has passed since the last
    // poll.
    sdk_.settle(load_, AdFormat::Interstitial, false);
    return sdk_.initialized_ && sdk_.readyBy(AdFormat::Interstitial, load_.loaded);
}

void AdmobInterstitial::show()
{
    sdk_.record("show_interstitial");
    // A shown interstitial is used up; only a new one can be shown again.
    load_.loaded = false;
}

// Banners take no part in the fill policy or the load timing: loading is only traced, and showing
// does not depend on it.
void AdmobBannerView::loadAd(const AdRequest& request)
{
    sdk_.record("load_banner", {{"size", sizeName(size_)}, {"extras", request.extrasJson()}});
}

void AdmobBannerView::show()
{
    sdk_.record("show_banner", {{"size", sizeName(size_)}});
    shown_ = true;
}

void AdmobBannerView::hide()
{
    sdk_.record("hide_banner", {{"size", sizeName(size_)}});
    shown_ = false;
}

void AdmobRewardedVideo::loadAd(const AdRequest& request, const std::string& unitId)
{
    sdk_.record("load_rewarded", {{"extras", request.extrasJson()}, {"unit_id", secretArg(unitId)}});
    load_ = {true, sdk_.now() + AdNetworks::kLoadSeconds, false};
}

bool AdmobRewardedVideo::isLoaded()
{
    sdk_.settle(load_, AdFormat::Rewarded, true);
    return sdk_.initialized_ && sdk_.readyBy(AdFormat::Rewarded, load_.loaded);
}

void AdmobRewardedVideo::show()
{
    sdk_.record("show_rewarded");
    load_.loaded = false;
    sdk_.post([this] {
        if (events.opening) events.opening();
    });
    sdk_.post([this] {
        if (events.started) events.started();
    });
    // Comes last because an end that is already waiting queues its callbacks at once, and these
    // must follow opening and started.
    sdk_.videoStarted();
}

// ---- Ironsource -----------------------------------------------------------------------------------

IronsourceSdk::IronsourceSdk(AdNetworks& owner) : AdNetworkSim(owner, "Ironsource") {}

void IronsourceSdk::setConsent(bool consent) { record("set_consent", {{"consent", consent}}); }

void IronsourceSdk::setUserId(const std::string& id) { record("set_user_id", {{"user_id", id}}); }

void IronsourceSdk::init(const std::string& appKey)
{
    record("init", {{"app_key", secretArg(appKey)}});
    // Only the first init starts the wait, so calling it again does not delay a video that is on
    // its way.
    if (!initialized_) rewardedDue_ = now() + AdNetworks::kLoadSeconds;   // it fetches a rewarded video by itself
    initialized_ = true;
    owner_.ensureDispatcher();
}

void IronsourceSdk::loadInterstitial()
{
    record("load_interstitial");
    interstitial_ = {true, now() + AdNetworks::kLoadSeconds, false};
}

bool IronsourceSdk::isInterstitialReady()
{
    // poll() does not touch this load; it settles at the first question after its due time, under
    // the policy of that moment.
    if (interstitial_.loading && now() + 1e-6 >= interstitial_.due) {
        interstitial_.loading = false;
        interstitial_.loaded = initialized_ && fill(AdFormat::Interstitial) != AdFill::Empty;
    }
    return initialized_ && readyBy(AdFormat::Interstitial, interstitial_.loaded);
}

void IronsourceSdk::showInterstitial()
{
    record("show_interstitial");
    interstitial_.loaded = false;
}

bool IronsourceSdk::isRewardedVideoAvailable()
{
    // A video on screen makes the next one unavailable even under the Ready policy.
    return initialized_ && !videoShowing_ && readyBy(AdFormat::Rewarded, now() + 1e-6 >= rewardedDue_);
}

void IronsourceSdk::showRewardedVideo()
{
    record("show_rewarded");
    // The next video starts loading as this one starts. Shown at 10.0, it is followed by one that
    // is due at 10.25, so a video that ends later than that finds its successor waiting.
    rewardedDue_ = now() + AdNetworks::kLoadSeconds;
    post([this] {
        if (rewardedEvents.opened) rewardedEvents.opened();
    });
    post([this] {
        if (rewardedEvents.started) rewardedEvents.started();
    });
    videoStarted();
}

void IronsourceSdk::videoEnded(VideoEnd how)
{
    // A failed show reports showFailed alone, without closed. A finished one gives ended, rewarded
    // and closed in that order, a skipped one just closed.
    if (how == VideoEnd::Fail) {
        post([this] {
            if (rewardedEvents.showFailed) rewardedEvents.showFailed(kShowError);
        });
        return;
    }
    if (how == VideoEnd::Finish) {
        post([this] {
            if (rewardedEvents.ended) rewardedEvents.ended();
        });
        post([this] {
            if (rewardedEvents.rewarded) rewardedEvents.rewarded(kRewardedPlacement);
        });
    }
    post([this] {
        if (rewardedEvents.closed) rewardedEvents.closed();
    });
}

void IronsourceSdk::poll()
{
    if (!initialized_) return;
    bool available = isRewardedVideoAvailable();
    // Only changes are reported. The remembered state starts as false, so the first event a game
    // gets is true, and showing a video then brings a false.
    if (available == reportedAvailable_) return;
    reportedAvailable_ = available;
    // The value is copied into the callback, so it tells what this poll found even if availability
    // has changed by the time of delivery.
    post([this, available] {
        if (rewardedEvents.availabilityChanged) rewardedEvents.availabilityChanged(available);
    });
}

// ---- Vexel ----------------------------------------------------------------------------------------

VexelSdk::VexelSdk(AdNetworks& owner) : AdNetworkSim(owner, "Vexel") {}

void VexelSdk::initialize(const std::string& gameId, bool testMode)
{
    record("init", {{"game_id", secretArg(gameId)}, {"test_mode", testMode}});
    if (initialized_) return;
    initialized_ = true;
    // Both placements fill without a load call. No dispatcher is needed yet: this network has
    // nothing to poll, and post() makes one for the first callback.
    interstitialDue_ = rewardedDue_ = now() + AdNetworks::kLoadSeconds;
}

bool VexelSdk::isReady() { return initialized_ && readyBy(AdFormat::Interstitial, now() + 1e-6 >= interstitialDue_); }

bool VexelSdk::isReady(const std::string& placement)
{
    // Another placement name is never ready, whatever the policy says.
    if (placement != kRewardedPlacement) return false;
    return initialized_ && !videoShowing_ && readyBy(AdFormat::Rewarded, now() + 1e-6 >= rewardedDue_);
}

void VexelSdk::show()
{
    record("show_interstitial");
    interstitialDue_ = now() + AdNetworks::kLoadSeconds;
}

void VexelSdk::show(const std::string& placement, const VexelShowOptions& options)
{
    record("show_rewarded", {{"placement", placement}});
    rewardedDue_ = now() + AdNetworks::kLoadSeconds;
    // The options must be stored before videoStarted(), since a waiting end calls videoEnded() at
    // once and takes the callback from them.
    showing_ = options;
    videoStarted();
}

void VexelSdk::videoEnded(VideoEnd how)
{
    VexelShowResult result = how == VideoEnd::Finish ? VexelShowResult::Finished
                             : how == VideoEnd::Skip ? VexelShowResult::Skipped
                                                     : VexelShowResult::Failed;
    // Taking the callback out lets it run once per show, and the copy in the queue is unaffected
    // when the next show replaces the options.
    auto callback = std::exchange(showing_.resultCallback, nullptr);
    post([callback, result] {
        if (callback) callback(result);
    });
}

// ---- Applovin -------------------------------------------------------------------------------------

ApplovinSdk::ApplovinSdk(AdNetworks& owner) : AdNetworkSim(owner, "Applovin") {}

void ApplovinSdk::setSdkKey(const std::string& key) { record("set_sdk_key", {{"sdk_key", secretArg(key)}}); }

void ApplovinSdk::initializeSdk()
{
    record("init");
    // No dispatcher is made, as this network queues no callbacks and settles its load when asked.
    initialized_ = true;
}

void ApplovinSdk::preloadInterstitial()
{
    record("preload_interstitial");
    interstitial_ = {true, now() + AdNetworks::kLoadSeconds, false};
}

bool ApplovinSdk::hasPreloadedInterstitial()
{
    // Settled on the first question past the due time; until then the earlier `loaded` value,
    // reset by preloading, stands.
    if (interstitial_.loading && now() + 1e-6 >= interstitial_.due) {
        interstitial_.loading = false;
        interstitial_.loaded = initialized_ && fill(AdFormat::Interstitial) != AdFill::Empty;
    }
    return initialized_ && readyBy(AdFormat::Interstitial, interstitial_.loaded);
}

void ApplovinSdk::showInterstitial()
{
    record("show_interstitial");
    interstitial_.loaded = false;
}

void ApplovinSdk::setUserConsent(const std::string& consent) { record("set_consent", {{"consent", consent}}); }

// ---- AdNetworks -----------------------------------------------------------------------------------

AdNetworks::AdNetworks(App& app) : app_(app), admob_(*this), ironsource_(*this), vexel_(*this), applovin_(*this) {}

AdNetworks::~AdNetworks() = default;

bool AdNetworks::knownName(std::string_view name)
{
    return name == "Admob" || name == "Ironsource" || name == "Vexel" || name == "Applovin";
}

AdNetworkSim* AdNetworks::byName(std::string_view name)
{
    for (AdNetworkSim* n : {static_cast<AdNetworkSim*>(&admob_), static_cast<AdNetworkSim*>(&ironsource_),
                            static_cast<AdNetworkSim*>(&vexel_), static_cast<AdNetworkSim*>(&applovin_)})
        if (n->name() == name) return n;
    return nullptr;
}

void AdNetworks::post(std::function<void()> callback)
{
    // The frame number marks when the event happened; dispatch() holds the callback back until a
    // later frame.
    pending_.push_back({app_.time().frame(), std::move(callback)});
    ensureDispatcher();
}

void AdNetworks::ensureDispatcher()
{
    if (dispatcher_) return;
    GameObject* o = app_.createObject("AdNetworkDispatcher");
    app_.dontDestroyOnLoad(*o);
    o->addComponent<AdCallbackDispatcher>(*this);
    dispatcher_ = o;
}

void AdNetworks::dispatch()
{
    // Polling comes before the sorting, so events found now carry this frame's number and wait as
    // well.
    admob_.poll();
    ironsource_.poll();
    vexel_.poll();
    applovin_.poll();
    // Callbacks may queue more; those wait for the next frame.
    std::uint64_t frame = app_.time().frame();
    std::vector<Pending> due, later;
    // In frame 8, entries from frames 7, 7 and 8 split into two due and one later, each group in
    // its old order.
    for (auto& p : pending_) (p.frame < frame ? due : later).push_back(std::move(p));
    // The queue is replaced before any callback runs, because a callback may call post() and grow
    // pending_, which would break a loop over it.
    pending_ = std::move(later);
    for (auto& p : due) p.callback();
}

AdNetworks& adNetworks(App& app)
{
    auto& slot = app.shared<NetworksSlot>();
    // The slot belongs to the app, so separate apps do not share policies, timers or callbacks.
    if (!slot.networks) slot.networks = std::make_unique<AdNetworks>(app);
    return *slot.networks;
}

} // namespace dt
