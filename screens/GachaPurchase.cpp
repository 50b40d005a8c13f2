/*
 * Prices, describes and carries out random draws, with the item type and draw number selecting
 * everything from the game tables. The texts and the purchase both read their figures through
 * GetOffer, so what the player confirms is what is charged. Buy runs its checks before it changes
 * anything, then takes the price, adds the items and saves once.
 */
#include "screens/GachaPurchase.h"

#include <cmath>
#include <type_traits>
#include <vector>

#include "catalogue/GameMgr.h"
#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "profile/UserInfo.h"
#include "screens/OwnedItems.h"

namespace {

constexpr int kDrawnLevel = 1;
constexpr int kDrawnGrade = 1;

bool isRareDraw(int draw) {
    return draw >= 3;
}

// A chance as a percentage with at most two decimals and no trailing zeros: "50%", "0.43%".
std::string percentText(double chance) {
    // The decimal point stops the stripping, so zeros of the whole part survive: 0.5 becomes
    // "50.00", then "50." and at last "50%".
    std::string text = TextFormat::Format("%.2f", chance * 100);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text + "%";
}

}  // namespace

GachaPurchase::Offer GachaPurchase::GetOffer(ItemType type, int draw) {
    return Offer{GameMgr::GetGachaPriceIndex(type, draw), GameMgr::GetGachaPriceCount(type, draw),
                 GameMgr::GetGachaRewardCount(type, draw)};
}

std::string GachaPurchase::GetButtonTitle(ItemType type, int draw) {
    const char* key = type == ITEM_AMMO ? (isRareDraw(draw) ? "gacha_ammo_2" : "gacha_ammo_1")
                                        : (isRareDraw(draw) ? "gacha_part_2" : "gacha_part_1");
    return TextFormat::Format(Language::Lang(key), GetOffer(type, draw).count);
}

std::string GachaPurchase::GetConfirmTitle() {
    return Language::Lang("gacha_buy_title");
}

std::string GachaPurchase::GetConfirmText(ItemType type, int draw) {
    const Offer offer = GetOffer(type, draw);
    // The count chooses the plural form here; the names and numbers are filled in below.
    const std::string format =
        Language::LangForCount(type == ITEM_AMMO ? "gacha_buy_ammo" : "gacha_buy_part", offer.count);
    const std::string goodsName = GameMgr::GetResourcesName(RESOURCES_GOODS, offer.goods);
    // Each language's text names goods, price and count in its own order.
    std::string text = Language::IsKorean() ? TextFormat::Format(format, goodsName, offer.price, offer.count)
                                            : TextFormat::Format(format, offer.count, goodsName, offer.price);
    // This goes by the goods actually charged, not by the draw number.
    if (offer.goods == GOODS_RUBY)
        text += "\n\n" + Language::Lang(type == ITEM_AMMO ? "gacha_buy_ruby_ammo" : "gacha_buy_ruby_part");
    return text + "\n\n" + GetOddsText(type, draw);
}

std::string GachaPurchase::GetOddsText(ItemType type, int draw) {
    const E_Resources resource = type == ITEM_AMMO ? RESOURCES_AMMO : RESOURCES_PART;
    const std::vector<GameMgr::GachaOdds> odds = GameMgr::GetGachaOdds(type, draw);
    std::string lines;
    // Each pass turns one run of neighbouring entries with equal chance into a line. Chances 0.5,
    // 0.2, 0.2, 0.1 give three lines, the middle one naming two kinds. Equal chances that are not
    // adjacent stay on separate lines.
    for (std::size_t first = 0; first < odds.size();) {
        std::size_t end = first;
        std::string names;
        for (; end < odds.size() && odds[end].chance == odds[first].chance; ++end)
            names += (names.empty() ? "" : ", ") + GameMgr::GetResourcesName(resource, odds[end].kind);
        const std::string chance = percentText(odds[first].chance);
        lines += (lines.empty() ? "" : "\n") +
                 (end - first == 1 ? names + " " + chance
                                   : TextFormat::Format(Language::Lang("gacha_odds_each"), names, chance));
        // The inner loop takes at least the entry at first, so this jump always moves forward.
        first = end;
    }
    return TextFormat::Format(Language::Lang("gacha_odds"), lines);
}

GachaPurchase::Result GachaPurchase::Buy(ItemType type, int draw) {
    UserInfo* user = UserInfo::Instance();
    const Offer offer = GetOffer(type, draw);
    // The sum is made in long long so that it cannot overflow an int. Filling the storage exactly
    // is allowed: with room for 100, 90 owned plus 10 passes and 91 plus 10 is refused.
    if (static_cast<long long>(ownedCount(type)) + offer.count > storageCapacity(type))
        return {Outcome::refused("pool_bag"), {}};
    // Whole goods are compared as doubles: a balance beyond the int range must not wrap.
    if (std::trunc(user->getGoods(offer.goods)) < static_cast<double>(offer.price))
        return {Outcome::shortOf(offer.goods), {}};

    // Both refusals lie above this point, so a refused purchase leaves the balance and items
    // untouched.
    user->subGoods(offer.goods, offer.price);
    std::vector<int> kinds = GameMgr::GetGachaIndex(type, draw);
    // Only the type of tag matters, not its value: with the pointer removed, it names the item
    // class whose owned list receives the kinds.
    withItemType(type, [&kinds](auto* tag) {
        for (int kind : kinds)
            OwnedItems<std::remove_pointer_t<decltype(tag)>>::add(kind, kDrawnLevel, kDrawnGrade);
    });
    user->hints.armoryDrawn = true;
    // Counts items rather than taps, so a draw that yields ten kinds adds 10.
    user->stats.draws += static_cast<double>(kinds.size());
    user->saveAllData();
    // The list is moved out last, after the loop and the statistics have read it.
    return {Outcome::done(), std::move(kinds)};
}
