/*
 * Drives the ad manager and the consent dialog through whole runs of a small test app and judges
 * them by the trace the app writes, not by the networks themselves. A run loads the ads menu
 * scene, an answer to the dialog starts the simulated networks, and requests then go through the
 * live manager. Tests take a mark, act, and compare the ad calls and log lines recorded since that
 * mark, so the order of steps matters. Network state is forced through fill settings, and delays
 * are covered by running frames of 1/60 s. A later start of the game is a second run built from
 * the first one's stored settings.
 */
#include "engine/App.h"
#include "engine/EngineComponents.h"
#include "engine/GameObject.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "engine/physics/PhysicsComponents.h"
#include "game/GameComponents.h"
#include "game/ads/AdsManager.h"
#include "game/ads/ConsentScript.h"
#include "game/level/UIController.h"
#include "engine/SettingsStore.h"
#include "platform/ads/AdNetworks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt {
namespace {

// Hands the same registry to each app the tests build. It is shared as const, so no run can
// register something that a later run would then see.
std::shared_ptr<const Registry> adsRegistry()
{
    // A function-local static is initialised once, on the first call, so a test that builds
    // several runs registers the components a single time.
    static std::shared_ptr<const Registry> shared = [] {
        auto r = std::make_shared<Registry>();
        registerEngineComponents(*r);
        registerPhysicsComponents(*r);
        registerGameComponents(*r);
        return r;
    }();
    return shared;
}

// The helpers below read the app's trace back after the fact, so the records have to be kept for
// the whole run.
AppOptions keepTrace()
{
    AppOptions o;
    o.keepTrace = true;
    return o;
}

// One run of the game from the ads menu (scene 0; scene 1 is a level), with the stored settings an
// earlier run left.
struct AdsRun {
    // Mutable because the read-only helpers are const yet look things up through the app, and the
    // tests that take a const run do the same.
    mutable App app{adsRegistry(), keepTrace()};

    // Stored settings are written before the menu scene loads, because the consent script reads
    // them when that scene starts. Setting them afterwards would test a fresh install instead.
    // With no argument the run is a fresh install.
    explicit AdsRun(const SettingsStore::Values& stored = {})
    {
        installSceneLoader(app);
        std::vector<LoadProblem> problems;
        app.buildList() = loadBuildList(std::string(DT_SOURCE_DIR) + "/tests/game/ads/build.json", problems);
        // A problem in the build list is reported here but does not stop the constructor, so later
        // failures in the same test may only follow from this one.
        EXPECT_TRUE(problems.empty());
        for (const auto& [k, v] : stored) app.prefs().setInt(k, v);
        load(0);
    }
    // Kept as a void function of its own because gtest's ASSERT macros return from the function
    // they stand in and cannot be used in a constructor. A failed ASSERT leaves only this
    // function; the caller carries on.
    void load(int index)
    {
        app.loadScene(index);
        app.frame();   // the load happens at the end of this frame
        app.frame();   // the new scene's first frame
        ASSERT_FALSE(app.failure().has_value());
        ASSERT_EQ(app.sceneIndex(), index);
    }
    // Looks the manager up afresh on each call, so a test sees whichever one is live after a scene
    // change. It dereferences the result, so a manager has to be alive.
    AdsManager& ads() const { return *liveAdsManager(app); }
    ConsentScript& consent() const { return *app.findById("consent")->getComponent<ConsentScript>(); }
    AdNetworks& nets() { return adNetworks(app); }
    // A placement number outside the list throws from at(), and a negative one becomes a huge
    // size_t and throws too. Only the manager's own methods can be given bad numbers in a test.
    AdPlaceholder& place(int n) { return ads().adPlaceholdersList.at(static_cast<std::size_t>(n)); }
    // The number of records so far is also the index the next record gets. With 40 records the
    // mark is 40, and a scan from 40 sees only what happened after it.
    std::size_t mark() const { return app.trace().records().size(); }

    // "Network op" of every ad call since `from`.
    std::vector<std::string> adCalls(std::size_t from = 0) const
    {
        // The kind is tested before network and op are read, because records of other kinds, such
        // as log lines, need not have those fields.
        std::vector<std::string> out;
        const auto& rs = app.trace().records();
        for (std::size_t i = from; i < rs.size(); ++i)
            if (rs[i]["kind"] == "ad") out.push_back(rs[i]["network"].get<std::string>() + " " + rs[i]["op"].get<std::string>());
        return out;
    }
    // The first ad record of that network and op since `from`.
    OrderedJson adRecord(const std::string& network, const std::string& op, std::size_t from = 0) const
    {
        // The match is returned as a copy. If nothing matches, the result is a JSON null, which
        // equals none of the values the tests expect, so a missing call shows up as a failed
        // comparison.
        const auto& rs = app.trace().records();
        for (std::size_t i = from; i < rs.size(); ++i)
            if (rs[i]["kind"] == "ad" && rs[i]["network"] == network && rs[i]["op"] == op) return rs[i];
        return nullptr;
    }
    std::vector<std::string> logsSince(std::size_t from) const
    {
        std::vector<std::string> out;
        const auto& rs = app.trace().records();
        for (std::size_t i = from; i < rs.size(); ++i)
            if (rs[i]["kind"] == "log") out.push_back(rs[i]["text"].get<std::string>());
        return out;
    }
    int count(const std::vector<std::string>& items, const std::string& item) const
    {
        return static_cast<int>(std::count(items.begin(), items.end(), item));
    }
    // The dialog answered with Yes, networks started and their first loads done.
    void answered()
    {
        // 30 frames are half a second: enough for the first Admob interstitial and the first
        // rewarded videos, but far short of the five seconds Ironsource waits before its first
        // interstitial load. Tests that need an Ironsource interstitial set its fill themselves.
        consent().Yes();
        app.runFrames(30);
    }
    void fill(AdNetworkSim& n, AdFormat f, AdFill how) { n.setFill(f, how); }
};

// ---- Rotation and fail-over -----------------------------------------------------------------------

TEST(AdsManager, RotationWalksTheListAndWrapsAfterEachRequest)
{
    // Placement 0 lists [Admob, Vexel] and starts at index 0. The network at the index is asked,
    // then the index moves on: 0 to 1 after Admob, 1 back to 0 after Vexel, 0 to 1 again. The
    // expected index is therefore the one left for the next request.
    AdsRun run;
    run.answered();
    // Ready holds over repeated shows. Without it the third request would find Admob used up and
    // go to the fail network instead.
    run.fill(run.nets().admob(), AdFormat::Interstitial, AdFill::Ready);
    run.fill(run.nets().vexel(), AdFormat::Interstitial, AdFill::Ready);
    const std::vector<std::pair<std::string, int>> expected = {{"Admob", 1}, {"Vexel", 0}, {"Admob", 1}};
    for (const auto& [network, index] : expected) {
        std::size_t m = run.mark();
        run.ads().ShowInterstitial(0);
        EXPECT_EQ(run.adCalls(m), std::vector<std::string>{network + " show_interstitial"});
        EXPECT_EQ(run.place(0).interstitialAdCallIndex, index);
        run.app.frame();
    }
    // A one-entry list asks the same network each time and its index stays 0.
    for (int i = 0; i < 3; ++i) {
        std::size_t m = run.mark();
        run.ads().ShowInterstitial(2);
        EXPECT_EQ(run.adCalls(m), std::vector<std::string>{"Admob show_interstitial"});
        EXPECT_EQ(run.place(2).interstitialAdCallIndex, 0);
    }
}

TEST(AdsManager, SceneDataNumbersTheTwoNetworkListsEachInItsOwnOrder)
{
    // The two stored number series differ: 2 means Ironsource among interstitials but Vexel among
    // rewarded videos, and 3 is the reverse. A number read through the wrong enum would pick
    // another network without any error.
    AdsRun run;
    // Placement 3 stores [1, 3] fail 2 for interstitials; placement 7 stores [2] fail 3 for rewarded.
    EXPECT_EQ(run.place(3).interstitialAds, (std::vector{InterstitialAdNetwork::Admob, InterstitialAdNetwork::Vexel}));
    EXPECT_EQ(run.place(3).interstitialFailAd, InterstitialAdNetwork::Ironsource);
    EXPECT_EQ(run.place(7).rewardedAds, std::vector{RewardedAdNetwork::Vexel});
    EXPECT_EQ(run.place(7).rewardedFailAd, RewardedAdNetwork::Ironsource);
}

TEST(AdsManager, AnUnreadyNetworkFallsBackOnceToAReadyFailNetwork)
{
    // One request runs the whole fail-over: Admob is asked, has nothing and starts a load for
    // later, then the fail network is tried at once. A fallback that shows leaves the latch clear,
    // unlike one that finds nothing.
    AdsRun run;
    run.answered();
    run.fill(run.nets().admob(), AdFormat::Interstitial, AdFill::Empty);
    run.fill(run.nets().ironsource(), AdFormat::Interstitial, AdFill::Ready);
    std::size_t m = run.mark();
    run.ads().ShowInterstitial(3);   // [Admob, Vexel], fail Ironsource
    // Admob asks for a new interstitial; Ironsource shows, starts again and schedules its next load.
    EXPECT_EQ(run.adCalls(m), (std::vector<std::string>{"Admob create_interstitial", "Admob load_interstitial",
                                                        "Ironsource show_interstitial", "Ironsource set_consent",
                                                        "Ironsource set_user_id", "Ironsource init"}));
    EXPECT_FALSE(run.ads().adfail);
    // The index moves on by request, not by success: Admob showed nothing, yet the next request
    // for this placement begins with Vexel.
    EXPECT_EQ(run.place(3).interstitialAdCallIndex, 1);
    EXPECT_EQ(run.count(run.logsSince(m), "Ironsource ka ads aagya h "), 1);
}

TEST(AdsManager, TheLatchStopsFallbacksForHalfASecondOfScaledTime)
{
    // The latch is set when the fallback finds nothing as well. While it is set, a request to an
    // unready network neither reloads that network nor tries the fail one, so repeated requests do
    // not pile up loads.
    AdsRun run;
    run.answered();
    run.fill(run.nets().admob(), AdFormat::Interstitial, AdFill::Empty);
    run.fill(run.nets().ironsource(), AdFormat::Interstitial, AdFill::Empty);

    std::size_t m = run.mark();
    run.ads().ShowInterstitial(2);   // [Admob], fail Ironsource: neither has anything
    EXPECT_TRUE(run.ads().adfail);
    EXPECT_EQ(run.adCalls(m), (std::vector<std::string>{"Admob create_interstitial", "Admob load_interstitial"}));
    EXPECT_EQ(run.logsSince(m), std::vector<std::string>{"showironsource interstitial "});   // asked once, no reload

    run.app.runFrames(12);   // 0.2 s: still latched
    m = run.mark();
    run.ads().ShowInterstitial(2);
    EXPECT_TRUE(run.adCalls(m).empty());
    EXPECT_TRUE(run.logsSince(m).empty());

    // 12 and 24 frames make 36, or 0.6 s, past the half second. Had the request at 0.2 s restarted
    // the wait, it would end at 0.7 s and the latch would still be set here, so the wait counts
    // from the first failure.
    run.app.runFrames(24);   // 0.6 s after the first: the latch is clear and the fallback runs again
    EXPECT_FALSE(run.ads().adfail);
    m = run.mark();
    run.ads().ShowInterstitial(2);
    EXPECT_EQ(run.adCalls(m), (std::vector<std::string>{"Admob create_interstitial", "Admob load_interstitial"}));
    EXPECT_EQ(run.logsSince(m), std::vector<std::string>{"showironsource interstitial "});
}

TEST(AdsManager, ALatchSetOnAResultScreenStaysSetWhileTimeStands)
{
    AdsRun run;
    run.answered();
    run.fill(run.nets().admob(), AdFormat::Interstitial, AdFill::Empty);
    run.fill(run.nets().ironsource(), AdFormat::Interstitial, AdFill::Empty);
    run.fill(run.nets().applovin(), AdFormat::Interstitial, AdFill::Empty);
    // The latch is timed in scaled time, so at scale 0 its wait makes no progress: 180 frames are
    // three real seconds and it is still set.
    run.app.time().setTimeScale(0);   // a result panel
    run.ads().ShowInterstitial(2);
    run.app.runFrames(180);
    EXPECT_TRUE(run.ads().adfail);
    // The latch belongs to the manager, not to a placement, so a failure on placement 2 also holds
    // back placement 4. Applovin logs its opening line but not "Fail_Applovin", because the
    // latched request goes no further.
    std::size_t m = run.mark();
    run.ads().ShowInterstitial(4);   // another placement, another network: nothing more either
    EXPECT_TRUE(run.adCalls(m).empty());
    EXPECT_EQ(run.logsSince(m), std::vector<std::string>{"ShowInter_Applovin_Bhair"});
    run.app.time().setTimeScale(1);
    // 31 frames come to about 0.517 s, one frame more than the half second, so the check does not
    // rest on how the exact boundary is rounded.
    run.app.runFrames(31);
    EXPECT_FALSE(run.ads().adfail);
}

TEST(AdsManager, AnUnreadyApplovinInterstitialOnlyPreloadsAndNeverFallsBack)
{
    // The fail network is made ready on purpose: an Admob show in the trace would mean a fallback
    // had run. Applovin's unready path sets the latch all the same, so other placements are held
    // back for half a second too.
    AdsRun run;
    run.answered();
    run.fill(run.nets().applovin(), AdFormat::Interstitial, AdFill::Empty);
    run.fill(run.nets().admob(), AdFormat::Interstitial, AdFill::Ready);
    std::size_t m = run.mark();
    run.ads().ShowInterstitial(4);   // [Applovin], fail Admob
    EXPECT_EQ(run.adCalls(m), std::vector<std::string>{"Applovin preload_interstitial"});
    EXPECT_EQ(run.logsSince(m), (std::vector<std::string>{"ShowInter_Applovin_Bhair", "Fail_Applovin"}));
    EXPECT_TRUE(run.ads().adfail);

    // Ready: shown, and the next one preloaded.
    run.app.runFrames(31);
    run.fill(run.nets().applovin(), AdFormat::Interstitial, AdFill::Ready);
    m = run.mark();
    run.ads().ShowInterstitial(4);
    EXPECT_EQ(run.adCalls(m), (std::vector<std::string>{"Applovin show_interstitial", "Applovin preload_interstitial"}));
    EXPECT_EQ(run.logsSince(m), (std::vector<std::string>{"ShowInter_Applovin_Bhair", "ShowInter_Applovin"}));
}

TEST(AdsManager, AShownAdmobInterstitialIsNotReplacedSoTheNextRequestFallsBack)
{
    AdsRun run;
    run.answered();   // by now the first interstitial has loaded
    // Ironsource is emptied so that the second request ends with a fallback that shows nothing.
    // Its log line is then the only sign that it was asked.
    run.fill(run.nets().ironsource(), AdFormat::Interstitial, AdFill::Empty);
    // This run leaves Admob's fill alone, so the interstitial loaded after the answer is the only
    // one. Showing it starts no new load; the next request finds nothing, and only then are a
    // create and a load issued.
    std::size_t m = run.mark();
    run.ads().ShowInterstitial(2);
    EXPECT_EQ(run.adCalls(m), std::vector<std::string>{"Admob show_interstitial"});
    run.app.frame();
    m = run.mark();
    run.ads().ShowInterstitial(2);
    EXPECT_EQ(run.adCalls(m), (std::vector<std::string>{"Admob create_interstitial", "Admob load_interstitial"}));
    EXPECT_EQ(run.logsSince(m), std::vector<std::string>{"showironsource interstitial "});
}

TEST(AdsManager, ShowAdsOneSilencesInterstitialsAndBannersButNotRewardedVideos)
{
    AdsRun run;
    run.answered();
    run.fill(run.nets().admob(), AdFormat::Interstitial, AdFill::Ready);
    run.fill(run.nets().admob(), AdFormat::Rewarded, AdFill::Ready);
    // The setting is written after the networks have started and with ads ready, so it is the only
    // thing that can hold the requests back. It is read per request, with no restart needed.
    run.app.prefs().setInt("ShowAds", 1);
    std::size_t m = run.mark();
    for (int p = 0; p < 6; ++p) run.ads().ShowInterstitial(p);
    run.ads().ShowBanner(0);
    run.ads().ShowBigBanner(0);
    // Goes through the scene's button component by name, to cover the route a button takes besides
    // direct calls to the manager.
    run.app.findById("adsButtons")->getComponent("AdsCall")->call("Addscall", Arg(3));
    EXPECT_TRUE(run.adCalls(m).empty());
    EXPECT_TRUE(run.logsSince(m).empty());
    // The indexes stay at 0, so a silenced request ends before the rotation step. Placement 0
    // would otherwise be at 1 after its single request.
    for (int p = 0; p < 6; ++p) EXPECT_EQ(run.place(p).interstitialAdCallIndex, 0);

    EXPECT_TRUE(run.ads().ShowRewardedVideo(0));
    EXPECT_EQ(run.adCalls(m), std::vector<std::string>{"Admob show_rewarded"});
}

TEST(AdsManager, ARewardedListOfOnlyApplovinShowsNothing)
{
    AdsRun run;
    run.answered();
    run.fill(run.nets().admob(), AdFormat::Rewarded, AdFill::Ready);
    // Admob is ready and named as the fail network, so nothing but the treatment of Applovin keeps
    // a video from showing. The clear latch confirms that the request ended before any fallback,
    // leaving other placements free.
    std::size_t m = run.mark();
    EXPECT_FALSE(run.ads().ShowRewardedVideo(6));   // [Applovin], fail Admob: no fallback either
    EXPECT_TRUE(run.adCalls(m).empty());
    EXPECT_EQ(run.place(6).rewardedAdCallIndex, 0);
    EXPECT_FALSE(run.ads().adfail);
}

TEST(AdsManager, RequestsOutsideTheListsShowAndChangeNothing)
{
    AdsRun run;
    run.answered();
    run.fill(run.nets().admob(), AdFormat::Interstitial, AdFill::Ready);
    run.fill(run.nets().admob(), AdFormat::Rewarded, AdFill::Ready);
    // 7 lies past the two interstitial entries and 5 past the single rewarded entry. The stored
    // index has to be checked against its own list before use, and a bad one is left as it is,
    // neither wrapped nor reset.
    run.place(0).interstitialAdCallIndex = 7;
    run.place(0).rewardedAdCallIndex = 5;
    std::size_t m = run.mark();
    // Placements are numbered 0 to 8, so -1 and 9 are the nearest values outside on either side
    // and 100 is one far away.
    for (int p : {-1, 9, 100}) {
        run.ads().ShowInterstitial(p);
        EXPECT_FALSE(run.ads().ShowRewardedVideo(p));
        run.ads().ShowBanner(p);
        run.ads().ShowBigBanner(p);
    }
    run.ads().ShowInterstitial(0);                   // call index past the list
    EXPECT_FALSE(run.ads().ShowRewardedVideo(0));    // likewise
    run.ads().ShowInterstitial(8);                   // empty lists
    EXPECT_FALSE(run.ads().ShowRewardedVideo(1));
    EXPECT_TRUE(run.adCalls(m).empty());
    EXPECT_EQ(run.place(0).interstitialAdCallIndex, 7);
    EXPECT_EQ(run.place(0).rewardedAdCallIndex, 5);
    EXPECT_FALSE(run.ads().adfail);
}

TEST(AdsManager, ASecondManagerRemovesItselfAndTheFirstKeepsItsIndexes)
{
    AdsRun run;
    run.answered();
    run.fill(run.nets().admob(), AdFormat::Interstitial, AdFill::Ready);
    run.fill(run.nets().vexel(), AdFormat::Interstitial, AdFill::Ready);
    // The address is kept to prove identity after the scene change. Equal index values alone could
    // also come from a new manager that had copied them.
    AdsManager* first = &run.ads();
    run.ads().ShowInterstitial(0);
    run.ads().ShowInterstitial(2);   // latch clear: both shown
    ASSERT_EQ(run.place(0).interstitialAdCallIndex, 1);

    run.load(1);   // the level holds a manager of its own, with other placements
    run.app.frame();
    EXPECT_EQ(&run.ads(), first);
    EXPECT_EQ(run.app.findById("levelAds"), nullptr);
    EXPECT_NE(run.app.findById("ads"), nullptr);
    EXPECT_EQ(run.place(0).interstitialAdCallIndex, 1);
    // Index 1 of the first manager's placement 0 is Vexel, and using it wraps the index to 0. The
    // level's own placements play no part, so rotation carries over from the menu.
    std::size_t m = run.mark();
    run.ads().ShowInterstitial(0);
    EXPECT_EQ(run.adCalls(m), std::vector<std::string>{"Vexel show_interstitial"});
    EXPECT_EQ(run.place(0).interstitialAdCallIndex, 0);
}

TEST(AdsManager, TheLevelUIControllerAsksForOnePauseInterstitial)
{
    // Each setting gets a fresh run, because showing the one loaded Admob interstitial in the
    // first pass would leave nothing to show in the second.
    for (int showAds : {0, 1}) {
        SCOPED_TRACE(showAds);
        AdsRun run;
        run.answered();   // the first Admob interstitial has loaded
        run.load(1);
        run.app.prefs().setInt("ShowAds", showAds);
        std::size_t m = run.mark();
        run.app.findById("ui")->getComponent<UIController>()->PauseGame();
        // Checked before the split, since pausing must stop time whether or not an ad is asked
        // for.
        EXPECT_DOUBLE_EQ(run.app.time().timeScale(), 0.0);
        if (showAds == 0) {
            EXPECT_EQ(run.count(run.logsSince(m), "Pause ads call"), 1);
            EXPECT_EQ(run.adCalls(m), std::vector<std::string>{"Admob show_interstitial"});
            EXPECT_EQ(run.place(3).interstitialAdCallIndex, 1);
        } else {
            EXPECT_EQ(run.count(run.logsSince(m), "Pause ads call"), 0);
            EXPECT_TRUE(run.adCalls(m).empty());
            EXPECT_EQ(run.place(3).interstitialAdCallIndex, 0);
        }
    }
}

// ---- Network adapters -----------------------------------------------------------------------------

TEST(AdsManager, RequestExtrasFollowTheConsentAndNoKeyReachesTheTrace)
{
    for (bool consent : {true, false}) {
        SCOPED_TRACE(consent);
        AdsRun run;
        // The mark is taken before the answer, so it covers the start of the networks as well as
        // the banner calls further down. The full list at the end therefore closes with five
        // banner calls that the test made itself.
        std::size_t m = run.mark();
        if (consent) run.consent().Yes();
        else run.consent().No();
        // The answer picks one extras pair, used for interstitial and banner requests. Rewarded
        // requests carry an empty object either way. Applovin takes the answer as the text "True"
        // or "False", Ironsource as a boolean.
        const OrderedJson pair = consent ? OrderedJson{{"color_bg", "9B30FF"}} : OrderedJson{{"npa", "1"}};
        EXPECT_EQ(run.adRecord("Admob", "load_interstitial", m)["extras"], pair);
        EXPECT_EQ(run.adRecord("Admob", "load_rewarded", m)["extras"], OrderedJson::object());
        EXPECT_EQ(run.adRecord("Ironsource", "set_consent", m)["consent"], consent);
        EXPECT_EQ(run.adRecord("Ironsource", "set_user_id", m)["user_id"], "demoUserVexel");
        EXPECT_EQ(run.adRecord("Applovin", "set_consent", m)["consent"], consent ? "True" : "False");
        EXPECT_EQ(run.count(run.logsSince(m), consent ? "FromAdsTrue" : "FromAdsFalse"), 1);
        EXPECT_EQ(run.ads().userConsent(), consent);
        std::size_t b = run.mark();
        run.ads().ShowBanner(0);
        run.ads().ShowBigBanner(0);
        EXPECT_EQ(run.adCalls(b), (std::vector<std::string>{"Admob load_banner", "Admob show_banner", "Admob load_banner",
                                                            "Admob show_banner"}));
        EXPECT_EQ(run.adRecord("Admob", "load_banner", b)["extras"], pair);
        run.ads().HideBanner();
        EXPECT_EQ(run.adRecord("Admob", "hide_banner", b)["size"], "banner");

        // Everything Initialize starts, in order.
        EXPECT_EQ(run.adCalls(m), (std::vector<std::string>{
                                      "Vexel init", "Admob init", "Admob create_interstitial", "Admob load_interstitial",
                                      "Admob create_banner", "Admob create_banner", "Admob load_rewarded",
                                      "Applovin set_consent", "Applovin set_sdk_key", "Applovin init",
                                      "Applovin preload_interstitial", "Ironsource set_consent", "Ironsource set_user_id",
                                      "Ironsource init", "Admob load_banner", "Admob show_banner", "Admob load_banner",
                                      "Admob show_banner", "Admob hide_banner"}));
        // 400 frames are about 6.7 s, past Ironsource's load at five seconds, so records written
        // late are searched as well. The whole record is searched as text, which covers each field
        // without naming any.
        run.app.runFrames(400);
        for (const auto& r : run.app.trace().records()) EXPECT_EQ(r.dump().find("secret"), std::string::npos) << r.dump();
    }
}

TEST(AdsManager, IronsourceLoadsFiveSecondsAfterStartAndThreeAfterEveryShow)
{
    AdsRun run;
    std::size_t m = run.mark();
    run.consent().Yes();
    // Has to follow Yes, because the answer sets the time scale back to 1. 299 frames are just
    // under five seconds and 301 just over, which pins the load to that moment to within two
    // frames.
    run.app.time().setTimeScale(0);   // real time: the first load comes while time stands
    run.app.runFrames(299);
    EXPECT_EQ(run.count(run.adCalls(m), "Ironsource load_interstitial"), 0);
    run.app.runFrames(2);
    EXPECT_EQ(run.count(run.adCalls(m), "Ironsource load_interstitial"), 1);
    EXPECT_EQ(run.count(run.logsSince(m), "Ironsource load hogya h  "), 1);

    // Two shows within 3 s schedule a load each.
    run.fill(run.nets().ironsource(), AdFormat::Interstitial, AdFill::Ready);
    // Counting frames from the first show, the shows fall at 0 and 60 and their loads are due at
    // 180 and 240. The checks come at frame 185, with one load, and at 245, with both. A shared
    // timer would give one load in total.
    m = run.mark();
    run.ads().ShowInterstitial(1);
    run.app.runFrames(60);
    run.ads().ShowInterstitial(1);
    EXPECT_EQ(run.count(run.adCalls(m), "Ironsource show_interstitial"), 2);
    run.app.runFrames(125);
    EXPECT_EQ(run.count(run.adCalls(m), "Ironsource load_interstitial"), 1);
    run.app.runFrames(60);
    EXPECT_EQ(run.count(run.adCalls(m), "Ironsource load_interstitial"), 2);
}

TEST(AdsManager, IronsourceTestButtons)
{
    AdsRun run;
    run.answered();
    // Only about 0.8 s pass since the answer, so Ironsource's own load at five seconds cannot add
    // a call. The buttons skip the fallback and the latch, and their show does not start the
    // network again as a placement's show does.
    std::size_t m = run.mark();
    run.ads().ShowInterstitialButtonClicked();   // nothing loaded yet
    run.ads().LoadInterstitialButtonClicked();
    run.app.runFrames(20);
    run.ads().ShowInterstitialButtonClicked();
    EXPECT_EQ(run.adCalls(m), (std::vector<std::string>{"Ironsource load_interstitial", "Ironsource show_interstitial"}));
    EXPECT_EQ(run.logsSince(m), (std::vector<std::string>{"vexel-script: ShowInterstitialButtonClicked",
                                                          "vexel-script: IronSource.Agent.isInterstitialReady - False",
                                                          "vexel-script: LoadInterstitialButtonClicked",
                                                          "vexel-script: ShowInterstitialButtonClicked"}));
    EXPECT_FALSE(run.ads().adfail);
}

// One ending of a rewarded video. The placement decides which network plays it, and the test maps
// the same numbers back to the network it must end.
struct VideoCase {
    const char* name;
    int placement;
    VideoEnd end;
    std::vector<std::string> logs;   // delivered in the frame after the end
};

TEST(AdsManager, RewardedVideosEndThroughTheirNetworksCallbacks)
{
    // The networks report differently: Vexel logs a line for each of its three endings, Admob
    // reports the reward before the close and on a skip only the close, and a failed Ironsource
    // video logs nothing. An empty list means that silence is expected.
    const std::vector<VideoCase> cases = {
        {"VexelFinished", 7, VideoEnd::Finish, {"Reward Given", "Ad Finished. Rewarding player..."}},
        {"VexelSkipped", 7, VideoEnd::Skip, {"Ad Skipped"}},
        {"VexelFailed", 7, VideoEnd::Fail, {"Ad failed"}},
        {"AdmobFinished", 0, VideoEnd::Finish,
         {"Reward Given", "HandleRewardBasedVideoRewarded event received for 10 coins", "HandleRewardBasedVideoClosed event received"}},
        {"AdmobSkipped", 0, VideoEnd::Skip, {"HandleRewardBasedVideoClosed event received"}},
        {"IronsourceFinished", 8, VideoEnd::Finish, {"Reward Given"}},
        {"IronsourceFailed", 8, VideoEnd::Fail, {}},
    };
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.name);
        AdsRun run;
        run.answered();   // each network has its first rewarded video by now
        ASSERT_TRUE(run.ads().ShowRewardedVideo(c.placement));
        run.app.runFrames(2);   // opening and started
        // Placements 7 and 0 are matched by number and any other goes to Ironsource, so a case on
        // a new placement needs a branch here. The casts give the conditional one common type.
        AdNetworkSim& network = c.placement == 7 ? static_cast<AdNetworkSim&>(run.nets().vexel())
                                : c.placement == 0 ? static_cast<AdNetworkSim&>(run.nets().admob())
                                                   : static_cast<AdNetworkSim&>(run.nets().ironsource());
        std::size_t e = run.mark();
        network.endVideo(c.end);   // between frames: as at the start of the next one
        run.app.frame();
        EXPECT_TRUE(run.logsSince(e).empty());   // not in the frame of the event: in the one after
        run.app.frame();
        std::vector<std::string> logs = run.logsSince(e);
        EXPECT_EQ(logs, c.logs);
        // Taken from the logs of this run, so text on screen and log must agree: a reward line
        // that left the text empty would fail, and so would text without the line.
        bool rewarded = run.count(logs, "Reward Given") == 1;
        EXPECT_EQ(run.app.findById("debugText")->getComponent<Text>()->text, rewarded ? "Reward Given" : "");
        run.app.runFrames(3);
        EXPECT_EQ(run.logsSince(e), c.logs);   // nothing more follows
    }
}

TEST(AdsManager, AnUnreadyRewardedNetworkFallsBackOnce)
{
    AdsRun run;
    run.answered();
    run.fill(run.nets().vexel(), AdFormat::Rewarded, AdFill::Empty);
    run.fill(run.nets().ironsource(), AdFormat::Rewarded, AdFill::Ready);
    // The result is true when any video was shown, the fallback's included. Vexel starts no load
    // when it is unready, while Admob further down does, hence the different call lists.
    std::size_t m = run.mark();
    EXPECT_TRUE(run.ads().ShowRewardedVideo(7));   // [Vexel], fail Ironsource
    EXPECT_EQ(run.adCalls(m), std::vector<std::string>{"Ironsource show_rewarded"});
    EXPECT_EQ(run.logsSince(m), std::vector<std::string>{"rewardedvideo"});
    EXPECT_FALSE(run.ads().adfail);

    run.fill(run.nets().ironsource(), AdFormat::Rewarded, AdFill::Empty);
    run.app.frame();
    m = run.mark();
    EXPECT_TRUE(run.ads().ShowRewardedVideo(8));   // [Ironsource], fail Admob: Admob is ready
    EXPECT_EQ(run.adCalls(m), std::vector<std::string>{"Admob show_rewarded"});
    run.app.runFrames(40);
    // Vexel is still empty from the first step, so with Admob emptied neither the listed nor the
    // fail network can show, and the result is false.
    run.fill(run.nets().admob(), AdFormat::Rewarded, AdFill::Empty);
    m = run.mark();
    EXPECT_FALSE(run.ads().ShowRewardedVideo(0));   // [Admob], fail Vexel: neither
    EXPECT_EQ(run.adCalls(m), std::vector<std::string>{"Admob load_rewarded"});
    EXPECT_EQ(run.logsSince(m), std::vector<std::string>{"rewardedvideo"});
    run.app.runFrames(20);   // the failed load is only logged
    EXPECT_EQ(run.count(run.logsSince(m), "HandleRewardBasedVideoFailedToLoad event received with message: No fill"), 1);
}

TEST(AdsManager, ApplovinEventStrings)
{
    struct Case {
        std::string ev;
        std::vector<std::string> logs;
    };
    // The string is split at "|" into name, amount and currency, and is logged whole in each case.
    // The second line needs an amount that is a number and a currency: "12.5|coins" gives
    // "Rewarded 12.5 coins", while leaving out the currency gives just the echo.
    const std::vector<Case> cases = {
        {"REWARDAPPROVEDINFO|12.5|coins", {"REWARDAPPROVEDINFO|12.5|coins", "Rewarded 12.5 coins"}},
        {"REWARDAPPROVEDINFO", {"REWARDAPPROVEDINFO"}},
        {"REWARDAPPROVEDINFO|12.5", {"REWARDAPPROVEDINFO|12.5"}},
        {"REWARDAPPROVEDINFO|lots|coins", {"REWARDAPPROVEDINFO|lots|coins"}},   // not a number: only logged
        {"REWARDREJECTED|3|coins", {"REWARDREJECTED|3|coins"}},
        {"DISPLAYEDINTER", {"DISPLAYEDINTER", "Inter_ApplovinShow"}},
        {"VIDEOBEGAN", {"VIDEOBEGAN", "Inter_ApplovinShow"}},
        {"LOADED", {"LOADED"}},
    };
    AdsRun run;
    for (const Case& c : cases) {
        std::size_t m = run.mark();
        // Called by name with a single string, as a callback from outside would arrive. No answer
        // to the dialog is needed for it.
        run.ads().call("onAppLovinEventReceived", Arg(c.ev));
        EXPECT_EQ(run.logsSince(m), c.logs) << c.ev;
    }
    EXPECT_EQ(run.app.findById("debugText")->getComponent<Text>()->text, "");   // no reward from Applovin
}

// ---- Consent --------------------------------------------------------------------------------------

TEST(AdsManager, NoNetworkIsAskedAnythingBeforeTheConsentAnswer)
{
    AdsRun run;
    // Ads are made ready in advance, so the open consent question is the only thing that can keep
    // a request from showing. Rewarded is set only where the network has that format.
    for (AdNetworkSim* n : {static_cast<AdNetworkSim*>(&run.nets().admob()), static_cast<AdNetworkSim*>(&run.nets().ironsource()),
                            static_cast<AdNetworkSim*>(&run.nets().vexel()), static_cast<AdNetworkSim*>(&run.nets().applovin())}) {
        n->setFill(AdFormat::Interstitial, AdFill::Ready);
        if (n->hasFormat(AdFormat::Rewarded)) n->setFill(AdFormat::Rewarded, AdFill::Ready);
    }
    std::size_t first = run.mark();
    run.ads().ShowInterstitial(4);   // shown as not ready: no preload before the answer
    EXPECT_EQ(run.logsSince(first), (std::vector<std::string>{"ShowInter_Applovin_Bhair", "Fail_Applovin"}));
    for (int round = 0; round < 3; ++round) {
        for (int p = 0; p < 9; ++p) {
            run.ads().ShowInterstitial(p);
            run.ads().ShowRewardedVideo(p);
            run.ads().ShowBanner(p);
            run.ads().ShowBigBanner(p);
        }
        run.ads().HideBanner();
        run.ads().HideBigBanner();
        run.ads().LoadInterstitialButtonClicked();
        run.ads().ShowInterstitialButtonClicked();
        run.app.time().setTimeScale(1);   // let the latch run out between rounds
        // 400 frames also pass the five seconds after which Ironsource would load, so a start or
        // load scheduled too early would be caught.
        run.app.runFrames(400);
    }
    EXPECT_TRUE(run.adCalls().empty());
    EXPECT_EQ(run.app.findById("debugText")->getComponent<Text>()->text, "");

    // The answer then brings calls at once, which shows that the empty trace before came from
    // waiting for it and not from networks that record nothing.
    std::size_t m = run.mark();
    run.app.findById("yesButton")->getComponent<Button>()->click();
    EXPECT_EQ(run.adCalls(m).front(), "Vexel init");
}

// The next start of the game, with what this one stored.
AdsRun nextVisit(const AdsRun& run) { return AdsRun(run.app.prefs().values()); }

// The dialog has to be found by id even while it is inactive, since false is read from the object
// itself.
bool dialogShown(const AdsRun& run) { return run.app.findById("dialog")->activeSelf(); }

TEST(ConsentScript, FreshInstallShowsTheDialogAndYesStartsTheNetworksWithConsent)
{
    AdsRun run;
    EXPECT_TRUE(dialogShown(run));
    EXPECT_DOUBLE_EQ(run.app.time().timeScale(), 0.0);
    // The whole log of a fresh start is this single line, spelled as the game writes it.
    // Correcting the spelling on one side only would break the test.
    EXPECT_EQ(run.logsSince(0), std::vector<std::string>{"Initailizing start called..."});
    run.app.runFrames(600);
    EXPECT_TRUE(run.adCalls().empty());

    std::size_t m = run.mark();
    run.app.findById("yesButton")->getComponent<Button>()->click();
    EXPECT_FALSE(dialogShown(run));
    EXPECT_DOUBLE_EQ(run.app.time().timeScale(), 1.0);
    EXPECT_EQ(run.app.prefs().getInt("showConsent", 0), 1);
    EXPECT_EQ(run.app.prefs().getInt("setConsent", 0), 1);
    EXPECT_EQ(run.adRecord("Ironsource", "set_consent", m)["consent"], true);
    // Yes starts the networks first and logs its own line last; No and Decline log theirs first.
    // The front and back checks hold that order.
    std::vector<std::string> logs = run.logsSince(m);
    EXPECT_EQ(logs.front(), "FromAdsTrue");
    EXPECT_EQ(logs.back(), "Consent: Yes pressed Consent Given 1");

    AdsRun next = nextVisit(run);
    EXPECT_FALSE(dialogShown(next));
    EXPECT_DOUBLE_EQ(next.app.time().timeScale(), 1.0);
    EXPECT_EQ(next.adRecord("Admob", "load_interstitial")["extras"], (OrderedJson{{"color_bg", "9B30FF"}}));
    logs = next.logsSince(0);
    // Guards the index below: with fewer than two lines, size() - 2 would wrap around to a huge
    // number and read outside the vector.
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(logs[logs.size() - 2], "Consent Given as True");
    EXPECT_EQ(logs.back(), "Initailizing start called...");
}

TEST(ConsentScript, NoIsFinalAndEveryLaterStartGoesWithoutConsent)
{
    AdsRun run;
    std::size_t m = run.mark();
    run.consent().No();
    std::vector<std::string> logs = run.logsSince(m);
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(logs[0], "Consent: No pressed Consent Given 0");   // logged before the networks start
    EXPECT_EQ(logs[1], "FromAdsFalse");
    EXPECT_DOUBLE_EQ(run.app.time().timeScale(), 1.0);
    // Both visits start from what the first run stored. The answer must be found there without
    // asking again, and starting one visit must not alter the settings the other begins with.
    for (int visit = 0; visit < 2; ++visit) {
        AdsRun next = nextVisit(run);
        EXPECT_FALSE(dialogShown(next));
        EXPECT_DOUBLE_EQ(next.app.time().timeScale(), 1.0);
        EXPECT_EQ(next.count(next.logsSince(0), "Consent Given as False"), 1);
        EXPECT_EQ(next.adRecord("Admob", "load_interstitial")["extras"], (OrderedJson{{"npa", "1"}}));
        EXPECT_EQ(next.adRecord("Applovin", "set_consent")["consent"], "False");
    }
}

TEST(ConsentScript, DeclineStartsWithoutConsentAndAsksAgainNextTimeWhereYesIsTaken)
{
    AdsRun run;
    std::size_t m = run.mark();
    run.consent().Decline();
    EXPECT_EQ(run.logsSince(m).front(), "Consent: Decline pressed Consent Given 0");
    EXPECT_EQ(run.adRecord("Ironsource", "set_consent", m)["consent"], false);
    // Leaving this key unset is what sets Decline apart from No: the networks start without
    // consent in both, but here the next start finds no answer on record and opens the dialog.
    EXPECT_FALSE(run.app.prefs().hasKey("showConsent"));
    EXPECT_FALSE(dialogShown(run));
    EXPECT_DOUBLE_EQ(run.app.time().timeScale(), 1.0);

    AdsRun next = nextVisit(run);
    EXPECT_TRUE(dialogShown(next));
    EXPECT_DOUBLE_EQ(next.app.time().timeScale(), 0.0);
    next.app.runFrames(60);
    EXPECT_TRUE(next.adCalls().empty());
    next.consent().Yes();
    // The search can cover the whole trace, because the check above showed that nothing had been
    // called before Yes.
    EXPECT_EQ(next.adRecord("Ironsource", "set_consent")["consent"], true);
    EXPECT_EQ(next.adRecord("Admob", "load_interstitial")["extras"], (OrderedJson{{"color_bg", "9B30FF"}}));
    EXPECT_EQ(next.app.prefs().getInt("setConsent", 0), 1);
}

TEST(ConsentScript, PrivacyPolicyThenQuitMeansNoDialogAndNoConsentLater)
{
    AdsRun run;
    run.consent().openPrivacyPolicy();
    ASSERT_EQ(run.app.trace().recordsOfKind("url").size(), 1u);
    EXPECT_EQ(run.app.trace().recordsOfKind("url")[0]["url"], "https://example.com/privacy");
    // Opening the policy already marks the question as asked, though no consent was given. The
    // next start therefore takes it as answered without consent, which is the rule this test
    // holds.
    EXPECT_EQ(run.app.prefs().getInt("showConsent", 0), 1);
    EXPECT_TRUE(dialogShown(run));   // still waiting for an answer, still paused
    EXPECT_DOUBLE_EQ(run.app.time().timeScale(), 0.0);
    run.app.quit();
    EXPECT_TRUE(run.adCalls().empty());

    AdsRun next = nextVisit(run);
    EXPECT_FALSE(dialogShown(next));
    EXPECT_DOUBLE_EQ(next.app.time().timeScale(), 1.0);
    EXPECT_EQ(next.count(next.logsSince(0), "Consent Given as False"), 1);
    EXPECT_EQ(next.adRecord("Ironsource", "set_consent")["consent"], false);
}

TEST(ConsentScript, ComingFromOtherSceneSkipsOneStartButTimeStillFollowsTheAnswer)
{
    for (int answered : {1, 0}) {
        SCOPED_TRACE(answered);
        // The flag makes the start skip both the networks and the dialog, and is then put back to
        // 0 so that the following start is a normal one. Time still depends on showConsent: 1
        // runs, 0 stands, even though setConsent is 1 in both cases.
        AdsRun next({{"showConsent", answered}, {"setConsent", 1}, {"Coming_From_OtherScene", 1}});
        EXPECT_TRUE(next.adCalls().empty());
        EXPECT_EQ(next.count(next.logsSince(0), "Initailizing start called..."), 0);
        EXPECT_EQ(next.app.prefs().getInt("Coming_From_OtherScene", -1), 0);
        EXPECT_DOUBLE_EQ(next.app.time().timeScale(), answered ? 1.0 : 0.0);
        EXPECT_TRUE(dialogShown(next));   // left as the scene has it
    }
}

TEST(ConsentScript, TheQuitHookResetsComingFromOtherScene)
{
    AdsRun run;
    run.app.prefs().setInt("Coming_From_OtherScene", 1);
    run.app.quit();
    // The default of -1 tells a stored 0 apart from a missing key, so the test passes only if the
    // hook wrote the value.
    EXPECT_EQ(run.app.prefs().getInt("Coming_From_OtherScene", -1), 0);
}

TEST(ConsentScript, ShowConsentDialogReopensItWithoutPausing)
{
    AdsRun run({{"showConsent", 1}, {"setConsent", 0}});
    ASSERT_FALSE(dialogShown(run));
    run.consent().ShowConsentDialog();
    EXPECT_TRUE(dialogShown(run));
    EXPECT_DOUBLE_EQ(run.app.time().timeScale(), 1.0);
    // The start with the stored refusal has already recorded a set_consent of false, and the
    // lookup returns the first match. Without the mark it would find that one instead of the call
    // made by Yes.
    std::size_t m = run.mark();
    run.consent().Yes();
    EXPECT_FALSE(dialogShown(run));
    EXPECT_DOUBLE_EQ(run.app.time().timeScale(), 1.0);
    EXPECT_EQ(run.adRecord("Ironsource", "set_consent", m)["consent"], true);
}

TEST(ConsentScript, EveryMenuStartWithAnAnswerStartsTheNetworksAgainAndTheRotationCarriesOn)
{
    AdsRun run;
    run.answered();
    run.fill(run.nets().admob(), AdFormat::Interstitial, AdFill::Ready);
    run.ads().ShowInterstitial(0);
    run.load(1);
    run.load(0);
    // The two starts are the Yes of the first visit and the return to the menu, where the stored
    // answer is enough. Loading the level adds none. The rotation keeps index 1 because the first
    // manager lives on through both loads.
    EXPECT_EQ(run.count(run.logsSince(0), "FromAdsTrue"), 2);
    EXPECT_EQ(run.count(run.adCalls(), "Ironsource init"), 2);
    EXPECT_EQ(run.place(0).interstitialAdCallIndex, 1);
    EXPECT_EQ(run.app.findObjectsOfType<AdsManager>().size(), 1u);

    // The networks' callbacks still arrive after the scene loads.
    ASSERT_TRUE(run.ads().ShowRewardedVideo(7));
    // The second start must not leave callbacks tied to objects of the earlier menu: the reward
    // text has to appear in the scene that is loaded now.
    run.nets().vexel().endVideo(VideoEnd::Finish);
    run.app.runFrames(3);
    EXPECT_EQ(run.app.findById("debugText")->getComponent<Text>()->text, "Reward Given");
}

} // namespace
} // namespace dt
