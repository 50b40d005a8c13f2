// A rewarded video's reward promised before the video shows, kept in the progress document so that a
// program ended while the video played pays it at the next start. Cleared in the save that pays it.
#pragma once

struct AdPromise {
    // The shop offer whose video plays; 0 when nothing is promised.
    int offer = 0;
    // What the offer gives: E_Resources, the goods or item index, the amount.
    int rewardType = 0;
    int rewardIndex = 0;
    int rewardCount = 0;
    // The server time when the video started; its cool-down counts from there.
    unsigned int serverTime = 0;

    bool pending() const { return offer != 0; }
    bool operator==(const AdPromise&) const = default;
};
