#pragma once

#include "engine/Registry.h"
#include "game/core/AdPlacements.h"

#include <array>
#include <cstdint>
#include <vector>

namespace dt {

// Scene files store these numbers. The interstitial and the rewarded lists number Ironsource and
// Vexel the other way round, so each keeps its own order.
enum class InterstitialAdNetwork : std::int32_t { None = 0, Admob = 1, Ironsource = 2, Vexel = 3, Applovin = 4 };
enum class RewardedAdNetwork : std::int32_t { None = 0, Admob = 1, Vexel = 2, Ironsource = 3, Applovin = 4 };
enum class BannerAdNetwork : std::int32_t { None = 0, Admob = 1 };
enum class BigBannerAdNetwork : std::int32_t { None = 0, Admob = 1 };

inline auto enumNames(AdScene)
{
    return std::array{
        EnumName<AdScene>{static_cast<AdScene>(0), "Mainmenu"},
        EnumName<AdScene>{static_cast<AdScene>(1), "Loading1"},
        EnumName<AdScene>{AdScene::Loading2, "Loading2"},
        EnumName<AdScene>{AdScene::Pause, "Pause"},
        EnumName<AdScene>{AdScene::Complete, "Complete"},
        EnumName<AdScene>{AdScene::Fail, "Fail"},
        EnumName<AdScene>{static_cast<AdScene>(6), "Rewarded"},
        EnumName<AdScene>{static_cast<AdScene>(7), "AppExit"},
        EnumName<AdScene>{static_cast<AdScene>(8), "SelectionScene"},
    };
}

inline auto enumNames(InterstitialAdNetwork)
{
    using E = InterstitialAdNetwork;
    return std::array{EnumName<E>{E::None, "None"}, EnumName<E>{E::Admob, "Admob"}, EnumName<E>{E::Ironsource, "Ironsource"},
                      EnumName<E>{E::Vexel, "Vexel"}, EnumName<E>{E::Applovin, "Applovin"}};
}

inline auto enumNames(RewardedAdNetwork)
{
    using E = RewardedAdNetwork;
    return std::array{EnumName<E>{E::None, "None"}, EnumName<E>{E::Admob, "Admob"}, EnumName<E>{E::Vexel, "Vexel"},
                      EnumName<E>{E::Ironsource, "Ironsource"}, EnumName<E>{E::Applovin, "Applovin"}};
}

inline auto enumNames(BannerAdNetwork)
{
    using E = BannerAdNetwork;
    return std::array{EnumName<E>{E::None, "None"}, EnumName<E>{E::Admob, "Admob"}};
}

inline auto enumNames(BigBannerAdNetwork)
{
    using E = BigBannerAdNetwork;
    return std::array{EnumName<E>{E::None, "None"}, EnumName<E>{E::Admob, "Admob"}};
}

// One placement: the networks asked in turn, the one asked once more when the chosen one has nothing
// ready, and the banner networks. The record at position n of the manager's list serves placement n.
struct AdPlaceholder {
    static constexpr const char* kRecordName = "AdPlaceholder";
    static void describeRecord(RecordBuilder<AdPlaceholder>& b)
    {
        b.field("adScene", &AdPlaceholder::adScene);
        b.field("interstitialAds", &AdPlaceholder::interstitialAds);
        b.field("interstitialFailAd", &AdPlaceholder::interstitialFailAd);
        b.field("interstitialAdCallIndex", &AdPlaceholder::interstitialAdCallIndex);
        b.field("rewardedAds", &AdPlaceholder::rewardedAds);
        b.field("rewardedFailAd", &AdPlaceholder::rewardedFailAd);
        b.field("rewardedAdCallIndex", &AdPlaceholder::rewardedAdCallIndex);
        b.field("bannerAd", &AdPlaceholder::bannerAd);
        b.field("bigBannerAd", &AdPlaceholder::bigBannerAd);
    }

    AdScene adScene = static_cast<AdScene>(0);   // a label only: the position in the list decides
    std::vector<InterstitialAdNetwork> interstitialAds;
    InterstitialAdNetwork interstitialFailAd = InterstitialAdNetwork::None;
    int interstitialAdCallIndex = 0;
    std::vector<RewardedAdNetwork> rewardedAds;
    RewardedAdNetwork rewardedFailAd = RewardedAdNetwork::None;
    int rewardedAdCallIndex = 0;
    BannerAdNetwork bannerAd = BannerAdNetwork::None;
    BigBannerAdNetwork bigBannerAd = BigBannerAdNetwork::None;
};

} // namespace dt
