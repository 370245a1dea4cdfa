#pragma once

#include "engine/Ref.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dt {

class App;
class GameObject;

// Stand-ins for the four advertising network SDKs. Each offers only what the game uses of it, answers
// "ready" per format from a policy a scenario can change, and records every call in the trace (never
// the text of a key or unit id: only whether one was given). Callbacks are queued and delivered on
// the main thread in the frame after the event, as the real SDKs' main-thread dispatchers do.

enum class AdFormat { Interstitial, Rewarded };

// Default: an advert is ready once a load has finished (a short real-time delay). Ready: every
// question answers ready. Empty: nothing is ever ready and loads fail.
enum class AdFill { Loaded, Ready, Empty };

// How a rewarded video that is showing (or the next one shown) ends.
enum class VideoEnd { None, Finish, Skip, Fail };

class AdNetworks;

// What all four simulators share: the policy per format, the trace, the clock and the callback queue.
class AdNetworkSim {
public:
    AdNetworkSim(AdNetworks& owner, std::string name);
    virtual ~AdNetworkSim() = default;
    AdNetworkSim(const AdNetworkSim&) = delete;
    AdNetworkSim& operator=(const AdNetworkSim&) = delete;

    const std::string& name() const { return name_; }
    virtual bool hasFormat(AdFormat f) const { return f == AdFormat::Interstitial || f == AdFormat::Rewarded; }
    void setFill(AdFormat f, AdFill fill) { fill_[static_cast<int>(f)] = fill; }
    AdFill fill(AdFormat f) const { return fill_[static_cast<int>(f)]; }
    // Ends the rewarded video that is showing now; with none showing, the next one ends so as soon
    // as it is shown.
    void endVideo(VideoEnd how);

    // Completes due loads and notices availability changes (the dispatcher calls it every frame).
    virtual void poll() {}

protected:
    App& app() const;
    double now() const;
    void record(std::string_view op, nlohmann::ordered_json args = nlohmann::ordered_json::object());
    void post(std::function<void()> callback);
    // A loaded advert of this format is usable now: policy Ready, or Loaded and `loadedFlag`.
    bool readyBy(AdFormat f, bool loadedFlag) const;
    // The rewarded video began; ends it at once when an end was asked for before.
    void videoStarted();
    virtual void videoEnded(VideoEnd how) = 0;

    AdNetworks& owner_;
    bool videoShowing_ = false;

private:
    std::string name_;
    AdFill fill_[2] = {AdFill::Loaded, AdFill::Loaded};
    VideoEnd pendingEnd_ = VideoEnd::None;
};

// The text of a key or id as the trace shows it: never the key itself.
nlohmann::ordered_json secretArg(const std::string& value);

// A timed load: due at a real time, then done.
struct PendingLoad {
    bool loading = false;
    double due = 0;
    bool loaded = false;
};

// ---- Admob ----------------------------------------------------------------------------------------

struct AdRequest {
    std::vector<std::pair<std::string, std::string>> extras;
    nlohmann::ordered_json extrasJson() const;
};

class AdRequestBuilder {
public:
    AdRequestBuilder& addExtra(std::string key, std::string value)
    {
        request_.extras.emplace_back(std::move(key), std::move(value));
        return *this;
    }
    AdRequest build() const { return request_; }

private:
    AdRequest request_;
};

class AdmobSdk;

class AdmobInterstitial {
public:
    AdmobInterstitial(AdmobSdk& sdk, std::string unitId) : sdk_(sdk), unitId_(std::move(unitId)) {}
    void loadAd(const AdRequest& request);
    bool isLoaded();
    void show();

private:
    friend class AdmobSdk;
    AdmobSdk& sdk_;
    std::string unitId_;
    PendingLoad load_;
};

enum class AdSize { Banner, MediumRectangle };
enum class AdPosition { Top, BottomRight };

class AdmobBannerView {
public:
    AdmobBannerView(AdmobSdk& sdk, std::string unitId, AdSize size, AdPosition position)
        : sdk_(sdk), unitId_(std::move(unitId)), size_(size), position_(position)
    {
    }
    void loadAd(const AdRequest& request);
    void show();
    void hide();
    bool shown() const { return shown_; }

private:
    AdmobSdk& sdk_;
    std::string unitId_;
    AdSize size_;
    AdPosition position_;
    bool shown_ = false;
};

// The network's single rewarded-video object and its events. Setting a handler replaces the one
// before, so starting the networks again never doubles a callback.
class AdmobRewardedVideo {
public:
    struct Events {
        std::function<void()> loaded;
        std::function<void(const std::string& message)> failedToLoad;
        std::function<void()> opening;
        std::function<void()> started;
        std::function<void(const std::string& type, double amount)> rewarded;
        std::function<void()> closed;
        std::function<void()> leftApplication;
    };
    explicit AdmobRewardedVideo(AdmobSdk& sdk) : sdk_(sdk) {}
    void loadAd(const AdRequest& request, const std::string& unitId);
    bool isLoaded();
    void show();
    Events events;

private:
    friend class AdmobSdk;
    AdmobSdk& sdk_;
    PendingLoad load_;
};

class AdmobSdk : public AdNetworkSim {
public:
    static constexpr const char* kRewardType = "coins";
    static constexpr double kRewardAmount = 10;
    static constexpr const char* kNoFill = "No fill";

    explicit AdmobSdk(AdNetworks& owner);
    void initialize(const std::string& appId);
    bool initialized() const { return initialized_; }
    std::shared_ptr<AdmobInterstitial> createInterstitial(const std::string& unitId);
    std::shared_ptr<AdmobBannerView> createBanner(const std::string& unitId, AdSize size, AdPosition position);
    AdmobRewardedVideo& rewardedVideo() { return rewarded_; }
    void poll() override;

private:
    friend class AdmobInterstitial;
    friend class AdmobBannerView;
    friend class AdmobRewardedVideo;
    void settle(PendingLoad& load, AdFormat f, bool rewardedEvents);
    void videoEnded(VideoEnd how) override;

    bool initialized_ = false;
    std::vector<std::weak_ptr<AdmobInterstitial>> interstitials_;
    AdmobRewardedVideo rewarded_;
};

// ---- Ironsource -----------------------------------------------------------------------------------

class IronsourceSdk : public AdNetworkSim {
public:
    struct RewardedEvents {
        std::function<void()> opened;
        std::function<void()> closed;
        std::function<void(bool available)> availabilityChanged;
        std::function<void()> started;
        std::function<void()> ended;
        std::function<void(const std::string& placement)> rewarded;
        std::function<void(const std::string& error)> showFailed;
    };
    static constexpr const char* kRewardedPlacement = "DefaultRewardedVideo";
    static constexpr const char* kShowError = "Show failed";

    explicit IronsourceSdk(AdNetworks& owner);
    void setConsent(bool consent);
    void setUserId(const std::string& id);
    void init(const std::string& appKey);
    void loadInterstitial();
    bool isInterstitialReady();
    void showInterstitial();
    bool isRewardedVideoAvailable();
    void showRewardedVideo();
    RewardedEvents rewardedEvents;
    void poll() override;

private:
    void videoEnded(VideoEnd how) override;

    bool initialized_ = false;
    PendingLoad interstitial_;
    double rewardedDue_ = 0;      // the next rewarded video is available from then (when initialised)
    bool reportedAvailable_ = false;
};

// ---- Vexel ----------------------------------------------------------------------------------------

enum class VexelShowResult { Failed = 0, Skipped = 1, Finished = 2 };

struct VexelShowOptions {
    std::function<void(VexelShowResult)> resultCallback;
};

class VexelSdk : public AdNetworkSim {
public:
    static constexpr const char* kRewardedPlacement = "rewardedVideo";

    explicit VexelSdk(AdNetworks& owner);
    bool isInitialized() const { return initialized_; }
    void initialize(const std::string& gameId, bool testMode);
    bool isReady();
    bool isReady(const std::string& placement);
    void show();
    void show(const std::string& placement, const VexelShowOptions& options);

private:
    void videoEnded(VideoEnd how) override;

    bool initialized_ = false;
    double interstitialDue_ = 0;   // the network fills its placements by itself
    double rewardedDue_ = 0;
    VexelShowOptions showing_;
};

// ---- Applovin -------------------------------------------------------------------------------------

class ApplovinSdk : public AdNetworkSim {
public:
    explicit ApplovinSdk(AdNetworks& owner);
    bool hasFormat(AdFormat f) const override { return f == AdFormat::Interstitial; }
    void setSdkKey(const std::string& key);
    void initializeSdk();
    void preloadInterstitial();
    bool hasPreloadedInterstitial();
    void showInterstitial();
    void setUserConsent(const std::string& consent);

private:
    void videoEnded(VideoEnd) override {}

    bool initialized_ = false;
    PendingLoad interstitial_;
};

// ---- The four together ----------------------------------------------------------------------------

class AdNetworks {
public:
    // Length of a load, in real seconds.
    static constexpr double kLoadSeconds = 0.25;

    explicit AdNetworks(App& app);
    ~AdNetworks();
    AdNetworks(const AdNetworks&) = delete;
    AdNetworks& operator=(const AdNetworks&) = delete;

    App& app() const { return app_; }
    AdmobSdk& admob() { return admob_; }
    IronsourceSdk& ironsource() { return ironsource_; }
    VexelSdk& vexel() { return vexel_; }
    ApplovinSdk& applovin() { return applovin_; }
    // By the name the trace uses ("Admob", "Ironsource", "Vexel", "Applovin"); null for another.
    AdNetworkSim* byName(std::string_view name);
    static bool knownName(std::string_view name);

    // Queues a callback for the next frame.
    void post(std::function<void()> callback);
    // The dispatcher's frame: polls the networks, then delivers what was queued in earlier frames.
    void dispatch();
    // Makes the object whose frames run dispatch(), once.
    void ensureDispatcher();

private:

    struct Pending {
        std::uint64_t frame;
        std::function<void()> callback;
    };
    App& app_;
    AdmobSdk admob_;
    IronsourceSdk ironsource_;
    VexelSdk vexel_;
    ApplovinSdk applovin_;
    std::vector<Pending> pending_;
    Ref<GameObject> dispatcher_;
};

// The app's ad network simulators, made at first use.
AdNetworks& adNetworks(App& app);

} // namespace dt
