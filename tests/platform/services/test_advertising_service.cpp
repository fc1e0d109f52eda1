/*
 * Checks that the two advertising services show something only while their readiness allows it,
 * and that they count and announce what they did. Readiness is none, always, or a stock that each
 * successful show uses up; it is given to the constructor or, in the second service's test, set
 * afterwards. The tests compare the observer's lines as a whole list, so wording and order count,
 * and so does silence after a refused show.
 */
#include "platform/services/AdvertisingService.h"
#include "platform/services/SecondAdvertisingService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sf {
namespace {

struct Lines {
  std::vector<std::string> seen;
  // The returned function holds a pointer to this object, so a test declares its Lines before the
  // service that calls it. Each line is copied, since a string_view does not own its text.
  auto sink() {
    return [this](std::string_view line) { seen.emplace_back(line); };
  }
};

TEST(AdvertisingService, StockOfOneShowsOnceThenNothing) {
  Lines lines;
  AdvertisingService ads(AdReadiness::stock(1), AdReadiness::stock(1), lines.sink());
  EXPECT_TRUE(ads.interstitialReady());
  EXPECT_TRUE(ads.showInterstitial());
  EXPECT_FALSE(ads.interstitialReady());
  // A refused show returns false, leaves the count at 1 and adds no line. The readiness question
  // before the first show used up no stock.
  EXPECT_FALSE(ads.showInterstitial());
  EXPECT_EQ(ads.interstitialsShown(), 1);

  EXPECT_TRUE(ads.rewardedReady()) << "placements have their own stock";
  EXPECT_TRUE(ads.showRewarded());
  EXPECT_FALSE(ads.showRewarded());
  EXPECT_EQ(ads.rewardedShown(), 1);
  EXPECT_EQ(lines.seen, (std::vector<std::string>{"interstitial shown", "rewarded shown"}));
}

TEST(AdvertisingService, AlwaysAndNone) {
  AdvertisingService always(AdReadiness::always(), AdReadiness::always());
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(always.showInterstitial());
    EXPECT_TRUE(always.showRewarded());
  }
  EXPECT_TRUE(always.interstitialReady());
  EXPECT_EQ(always.interstitialsShown(), 5);
  EXPECT_EQ(always.rewardedShown(), 5);

  Lines lines;
  AdvertisingService none;  // the default: nothing ready
  none.setObserver(lines.sink());
  EXPECT_FALSE(none.interstitialReady());
  EXPECT_FALSE(none.rewardedReady());
  EXPECT_FALSE(none.showInterstitial());
  EXPECT_FALSE(none.showRewarded());
  EXPECT_EQ(none.interstitialsShown() + none.rewardedShown(), 0);
  EXPECT_TRUE(lines.seen.empty());
  // A stock of zero or less compares equal to none, so a negative number cannot act as an endless
  // supply.
  EXPECT_EQ(AdReadiness::stock(0), AdReadiness::none());
  EXPECT_EQ(AdReadiness::stock(-3), AdReadiness::none());
}

TEST(AdvertisingService, StartFetchAndBannerAreCountedAndTold) {
  Lines lines;
  AdvertisingService ads(AdReadiness::none(), AdReadiness::stock(2), lines.sink());
  EXPECT_FALSE(ads.started());
  ads.start("pub-123");
  // A second start is accepted: it replaces the publisher and the flags and raises the count to 2.
  // The flags appear in the line only here, where they are given.
  ads.start("pub-456", 0x3);
  ads.fetchRewarded();
  ads.hideBanner();
  EXPECT_TRUE(ads.started());
  EXPECT_EQ(ads.startCount(), 2);
  EXPECT_EQ(ads.publisherId(), "pub-456");
  EXPECT_EQ(ads.startFlags(), 0x3u);
  EXPECT_EQ(ads.rewardedFetches(), 1);
  EXPECT_EQ(ads.bannerHides(), 1);
  EXPECT_EQ(lines.seen, (std::vector<std::string>{"started pub-123", "started pub-456 flags 3",
                                                  "rewarded fetched", "banner hidden"}));
}

TEST(SecondAdvertisingService, ShowsOnlyWhenReadyAndQuietlyOtherwise) {
  Lines lines;
  SecondAdvertisingService second(AdReadiness::stock(1), lines.sink());
  EXPECT_TRUE(second.showInterstitial());
  EXPECT_FALSE(second.showInterstitial());
  EXPECT_EQ(second.interstitialsShown(), 1);
  EXPECT_EQ(lines.seen, (std::vector<std::string>{"second interstitial shown"}));

  SecondAdvertisingService unset;
  EXPECT_FALSE(unset.showInterstitial());
  // Readiness can change after construction, and the next show follows the new value.
  unset.setInterstitialReadiness(AdReadiness::always());
  EXPECT_TRUE(unset.showInterstitial());
  EXPECT_TRUE(unset.showInterstitial());
  EXPECT_EQ(unset.interstitialsShown(), 2);
}

}  // namespace
}  // namespace sf
