#include "screens/StorageExpansion.h"

#include "catalogue/Language.h"
#include "catalogue/TextFormat.h"
#include "profile/UserInfo.h"
#include "screens/OwnedItems.h"

int StorageExpansion::GetPrice(int capacity) {
    return (capacity - 100) / 50 * 10 + 10;
}

std::string StorageExpansion::GetConfirmTitle(ItemType type) {
    return Language::Lang(type == ITEM_AMMO ? "ammo_expand_name" : "part_expand_name");
}

std::string StorageExpansion::GetConfirmText(ItemType type) {
    const char* key = type == ITEM_AMMO ? "ammo_expand_desc" : "part_expand_desc";
    return TextFormat::Format(Language::Lang(key), GetPrice(storageCapacity(type)));
}

Outcome StorageExpansion::Buy(ItemType type) {
    UserInfo* user = UserInfo::Instance();
    const int price = GetPrice(storageCapacity(type));
    if (static_cast<double>(price) > user->getGoods(GOODS_RUBY)) return Outcome::refused("pool_ruby");
    user->subGoods(GOODS_RUBY, price);
    withItemType(type, [](auto* tag) {
        using Items = OwnedItems<std::remove_pointer_t<decltype(tag)>>;
        Items::setStorage(Items::storage() + kPlacesPerPurchase);
    });
    // The capacity lives in the progress document: stored with the rubies, or the rubies could be
    // lost with no places to show for them.
    user->saveAllData();
    return Outcome::done();
}
