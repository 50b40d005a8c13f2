// The profile values the catalogue's rules and records read: the balance tuning values, the stage
// mode, slot membership and mission counts. The player profile installs its own link; until it does,
// the start values of a new profile answer.
#pragma once

class ProfileLink {
public:
    virtual ~ProfileLink() = default;

    virtual int getTmpRate() const { return 1; }
    virtual float getTmpUseGold() const { return 1.5f; }
    virtual float getTmpGetGoldUp() const { return 0.1f; }
    virtual float getTmpGetGoldUnit() const { return 25.0f; }
    virtual float getTmpEnemyRateUp() const { return 0.2f; }
    virtual float getTmpEnemyRateUnit() const { return 25.0f; }
    virtual float getTmpMyRateUp() const { return 0.1f; }
    virtual float getTmpMyRateUnit() const { return 25.0f; }

    virtual int getStageMode() const { return 1; }
    // Weapon slot (1 to 5) holding the owned weapon or part with that unique number, or 0.
    virtual int isAmmoSlot(int unique) const { return 0; }
    virtual int isPartSlot(int unique) const { return 0; }
    virtual double getMissionCount(int type) const { return 0; }

    // The installed link, or the start values when none is installed.
    static const ProfileLink& current();
    // Not owned; null goes back to the start values.
    static void install(const ProfileLink* link);
};
