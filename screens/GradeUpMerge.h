// Raising an owned weapon's or part's grade by one, paid with the materials picked for it.
#pragma once

#include "catalogue/InfoAmmo.h"
#include "catalogue/InfoPart.h"
#include "screens/Outcome.h"

class GradeUpMerge {
public:
    // Refused with "pool_item" (nothing consumed) unless the picks pay for the next grade. Otherwise
    // every picked item is removed from the owned items, the lists re-sorted, the grade raised by one
    // (the level stays), the grade mission told the new grade and both documents saved.
    static Outcome Merge(InfoAmmo& target);
    static Outcome Merge(InfoPart& target);
};
