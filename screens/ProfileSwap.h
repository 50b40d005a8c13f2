// Puts a restored profile, or the one a restore replaced, into play the way start-up does: the
// profile is reloaded from its stored documents (already written), a new game scene is built on it
// in place of the running one, and a message there says it is done.
#pragma once

#include "profile/ProfileRestore.h"

class ProfileSwap {
public:
    // False, changing nothing and showing no message, when the stored settings fail.
    static bool Restore(const ProfileRestore::Backup& backup);
    static bool Undo();

private:
    static void restartWith(const char* titleKey, const char* textKey);
};
